// Conversion rules, by number; the card class is chosen by name and stored as its number.
#include "rt/dw/definition.h"

using namespace rt::dw;

static RegisterDefinition d_aotopoints("d_aotopoints", [](Definition& d) {
  d.style = Style::Grid;
  // Rows come back ordered by number.
  d.select = "SELECT id, class, org, chang, weishu, cardclass FROM autopoints ORDER BY id ASC";
  d.updateTable = "autopoints";
  d.column("id", ColType::Long).key();
  d.column("class", ColType::Char, 1);
  d.column("org", ColType::Decimal, 2);
  d.column("chang", ColType::Decimal, 2);
  d.column("weishu", ColType::Char, 1);
  // Ten characters of text, though it holds a card-class number: the drop-down below stores
  // card_class's id, not its name.
  d.column("cardclass", ColType::Char, 10);
  d.band("header", 76);
  d.band("detail", 76);
  // Each heading shares its field's x and width, so it sits above its column; headings follow
  // screen order, not select order.
  d.text("id_t", "header", "序号").at(9, 4, 238, 64).align(2).border(6);
  d.text("cardclass_t", "header", "对应加油卡类型").at(256, 4, 791, 64).align(2).border(6);
  d.text("class_t", "header", "换算类型").at(1056, 4, 389, 64).align(2).border(6);
  d.text("org_t", "header", "交易金额").at(1454, 4, 384, 64).align(2).border(6);
  d.text("chang_t", "header", "换算积分/比率").at(1847, 4, 503, 64).align(2).border(6);
  d.text("weishu_t", "header", "尾数处理").at(2359, 4, 375, 64).align(2).border(6);
  d.field("id").at(9, 4, 238, 64).format("[general]").tab(10);
  d.field("cardclass").at(256, 4, 791, 64).tab(20).dddw("d_cardclass", "card_class", "id");
  // The list shows the two conversion kinds and stores the one-character codes 1 or 2, which fit
  // the Char(1) class column.
  d.field("class").at(1056, 4, 389, 64).format("[general]").tab(30).ddlb({{"按单位金额", "1"}, {"按百分比", "2"}});
  d.field("org").at(1454, 4, 384, 64).format("[general]").tab(40);
  d.field("chang").at(1847, 4, 503, 64).tab(50);
  // Rounding choices store 0 to drop the remainder and 1 to round half up.
  d.field("weishu").at(2359, 4, 375, 64).tab(60).ddlb({{"尾数舍弃", "0"}, {"四舍五入", "1"}});
});
