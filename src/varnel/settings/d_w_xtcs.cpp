// The system-parameter form: the one row of xtcs.
#include "rt/dw/definition.h"

namespace {
using namespace rt::dw;

// Background colour of the whole form; the labels put white text over it.
const long kBg = rgb(73, 155, 228);

// A text object in the detail band, 64 units high at the given place and width, white on a
// transparent background; callers add their alignment.
ObjectDef& label(Definition& d, const char* name, const char* text, int x, int y, int w) {
  return d.text(QString::fromUtf8(name), "detail", QString::fromUtf8(text))
      .at(x, y, w, 64)
      .font("宋体", -10, 400)
      .color(rgb(255, 255, 255))
      .background(kTransparent)
      .set("background.mode", "1");
}

// An editable column field, 72 units high, 8 more than a label, with border 5. `tab` fixes its
// place in the tab order, here in steps of 10.
ObjectDef& field(Definition& d, const char* col, int x, int y, int w, int tab) {
  return d.field(QString::fromUtf8(col)).at(x, y, w, 72).font("宋体", -10, 400).border(5).tab(tab);
}

RegisterDefinition w_xtcs("w_xtcs", [](Definition& d) {
  d.style = Style::Freeform;
  d.color = kBg;
  d.select = "SELECT name, current_data, jdbz, hkbz, limt_qiyou, lint_chaiyou FROM xtcs";
  d.updateTable = "xtcs";
  // the table has no key of its own: its one row is found by the name it had when read
  d.column("name", ColType::Char, 50).key();
  d.column("current_data", ColType::DateTime);
  d.column("jdbz", ColType::Char, 1);
  d.column("hkbz", ColType::Long);
  d.column("limt_qiyou", ColType::Long);
  d.column("lint_chaiyou", ColType::Long);
  d.band("header", 0);
  d.band("detail", 900);
  d.band("summary", 0);
  d.band("footer", 0);

  // Each row pairs a label at x 40 with its field at x 480. A label sits 8 units below its field's
  // top, and rows are about 100 units apart.
  label(d, "name_t", "商户/公司名称", 40, 40, 420).align(1);
  field(d, "name", 480, 32, 900, 10).limit(50);
  label(d, "t_hint_name", "（首次使用时请修改商户、公司名称）", 480, 116, 1100);
  label(d, "current_data_t", "系统日期", 40, 200, 420).align(1);
  field(d, "current_data", 480, 192, 500, 20).format("yyyy-mm-dd");
  label(d, "jdbz_t", "生日提醒天数", 40, 300, 420).align(1);
  std::vector<CodeEntry> days;
  // Birthday reminder choices show "1日" to "9日" and store the bare digit; for example, i = 3 shows
  // 3日 and stores "3".
  for (int i = 1; i <= 9; ++i) days.push_back({QString::number(i) + "日", QString::number(i)});
  field(d, "jdbz", 480, 292, 300, 30).ddlb(days, true);
  label(d, "hkbz_t", "划卡标志", 40, 400, 420).align(1);
  // The flag is stored as 0 for card swiping and 1 for manual entry.
  field(d, "hkbz", 480, 392, 400, 40).ddlb({{"划卡方式", "0"}, {"手工录入", "1"}}, true);
  label(d, "t_hint_hkbz", "（请根据是否采用划卡方式进行设定）", 900, 400, 1140);
  label(d, "limt_qiyou_t", "汽油当日限额", 40, 500, 420).align(1);
  // Format "0" shows the daily limit as a whole number.
  field(d, "limt_qiyou", 480, 492, 400, 50).format("0");
  label(d, "t_unit_qiyou", "元", 900, 500, 100);
  label(d, "lint_chaiyou_t", "柴油当日限额", 40, 600, 420).align(1);
  field(d, "lint_chaiyou", 480, 592, 400, 60).format("0");
  label(d, "t_unit_chaiyou", "元", 900, 600, 100);
});
}  // namespace
