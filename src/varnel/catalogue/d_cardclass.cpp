// Fuel-card classes; also the drop-down list of card classes in other grids.
#include "rt/dw/definition.h"

using namespace rt::dw;

// Registered under d_cardclass, the name the customer-class and conversion-rule grids give their
// card-class drop-downs.
static RegisterDefinition d_cardclass("d_cardclass", [](Definition& d) {
  d.style = Style::Grid;
  d.select = "SELECT id, card_class FROM card_class";
  d.updateTable = "card_class";
  d.column("id", ColType::Long).key();
  d.column("card_class", ColType::Char, 10).key();
  d.band("header", 76);
  d.band("detail", 76);
  d.text("id_t", "header", "序号").at(14, 4, 384, 64).align(2).border(6);
  d.text("card_class_t", "header", "加油卡类型").at(411, 4, 809, 64).align(2).border(6);
  d.field("id").at(14, 4, 384, 64).format("[general]").tab(10);
  // The name is capped at ten characters, its column width, and is a key column as well as the
  // number.
  d.field("card_class").at(411, 4, 809, 64).format("[general]").tab(20).limit(10);
});
