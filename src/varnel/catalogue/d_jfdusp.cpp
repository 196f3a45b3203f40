// Redemption goods with their points, quantity on offer and quantity redeemed.
#include "rt/dw/definition.h"

using namespace rt::dw;

static RegisterDefinition d_jfdusp("d_jfdusp", [](Definition& d) {
  d.style = Style::Grid;
  d.select = "SELECT id, jfdhsp, limter, userd, points FROM jfdhsp";
  d.updateTable = "jfdhsp";
  d.column("id", ColType::Long).key();
  d.column("jfdhsp", ColType::Char, 20);
  d.column("limter", ColType::Long);
  d.column("userd", ColType::Long);
  // Points are kept with four decimal places, but the field below shows them with two.
  d.column("points", ColType::Decimal, 4);
  d.band("header", 76);
  d.band("detail", 76);
  d.text("id_t", "header", "商品编号").at(9, 4, 384, 64).align(2).border(6);
  d.text("jfdhsp_t", "header", "商品名称").at(402, 4, 1143, 64).align(2).border(6);
  // The points heading and field come right after the name on screen, and the tab order 10 to 50
  // follows that screen order rather than the select's.
  d.text("points_t", "header", "所需积分").at(1554, 4, 475, 64).align(2).border(6);
  d.text("limter_t", "header", "商品数量").at(2039, 4, 475, 64).align(2).border(6);
  d.text("userd_t", "header", "已兑换数量").at(2523, 4, 475, 64).align(2).border(6);
  d.field("id").at(9, 4, 384, 64).format("[general]").tab(10);
  // Typing stops at twenty characters, the column's width.
  d.field("jfdhsp").at(402, 4, 1143, 64).format("[general]").tab(20).limit(20);
  d.field("points").at(1554, 4, 475, 64).format("0.00").tab(30);
  d.field("limter").at(2039, 4, 475, 64).tab(40);
  d.field("userd").at(2523, 4, 475, 64).tab(50);
});
