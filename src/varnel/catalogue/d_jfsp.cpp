// Fuel products: number, name and price per litre.
#include "rt/dw/definition.h"

using namespace rt::dw;

static RegisterDefinition d_jfsp("d_jfsp", [](Definition& d) {
  d.style = Style::Grid;
  // There is no ORDER BY, so rows come in whatever order the table returns them.
  d.select = "SELECT id, jfsp, petrolprice FROM jfsp";
  d.updateTable = "jfsp";
  d.column("id", ColType::Long).key();
  d.column("jfsp", ColType::Char, 50);
  // The price keeps four decimal places; the field shows it with two ("0.00").
  d.column("petrolprice", ColType::Decimal, 4);
  d.band("header", 76);
  d.band("detail", 76);
  d.text("id_t", "header", "序号").at(14, 4, 384, 64).align(2).border(6);
  d.text("jfsp_t", "header", "积分油品型号").at(411, 4, 850, 64).align(2).border(6);
  d.text("petrolprice_t", "header", "油价").at(1275, 4, 357, 64).align(2).border(6);
  // Tab order runs number, name, price, left to right as the fields are placed.
  d.field("id").at(14, 4, 384, 64).format("[general]").tab(10);
  d.field("jfsp").at(411, 4, 850, 64).format("[general]").tab(20);
  d.field("petrolprice").at(1275, 4, 357, 64).format("0.00").tab(30);
});
