// Customer classes, each filed under a card-class name chosen from the card classes.
#include "rt/dw/definition.h"

using namespace rt::dw;

static RegisterDefinition d_carclass("d_carclass", [](Definition& d) {
  d.style = Style::Grid;
  d.select = "SELECT id, card_class, car_class FROM car_class";
  d.updateTable = "car_class";
  d.column("id", ColType::Long).key();
  // All three columns are marked key, not the number alone.
  d.column("card_class", ColType::Char, 10).key();
  d.column("car_class", ColType::Char, 10).key();
  d.band("header", 76);
  d.band("detail", 76);
  d.text("id_t", "header", "序号").at(14, 4, 384, 64).align(2).border(6);
  d.text("card_class_t", "header", "加油卡类型").at(411, 4, 809, 64).align(2).border(6);
  d.text("car_class_t", "header", "客户类型").at(1234, 4, 352, 64).align(2).border(6);
  d.field("id").at(14, 4, 384, 64).format("[general]").tab(10);
  // The drop-down shows and stores the card-class name itself, unlike the conversion rules, which
  // store the card class's number.
  d.field("card_class").at(411, 4, 809, 64).format("[general]").tab(20).dddw("d_cardclass", "card_class", "card_class");
  // Typing stops at ten characters, the width of the column.
  d.field("car_class").at(1234, 4, 352, 64).tab(30).limit(10);
});
