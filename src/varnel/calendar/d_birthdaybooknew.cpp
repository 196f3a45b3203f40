// Upcoming birthdays: the rows of the birthday work table.
#include "rt/dw/definition.h"
#include "varnel/calendar/grid_headers.h"

using namespace rt::dw;

namespace {
// Even lines light grey, odd lines white.
const char* const kStripe = "if(mod(getrow(),2)=0, rgb(246,246,246), rgb(255,255,255))";
}  // namespace

static RegisterDefinition d_birthdaybooknew("d_birthdaybooknew", [](Definition& d) {
  d.style = Style::Grid;
  d.select = "SELECT id, name, xb, gddh, shouji, shengri, scye, ye, syts, srlx FROM shengri_tmp";
  d.column("id", ColType::Char, 6);
  d.column("name", ColType::Char, 10);
  d.column("xb", ColType::Char, 2);
  d.column("gddh", ColType::Char, 20);
  d.column("shouji", ColType::Char, 50);
  d.column("shengri", ColType::DateTime);
  d.column("scye", ColType::Decimal, 4);
  d.column("ye", ColType::Decimal, 4);
  d.column("syts", ColType::Long);
  d.column("srlx", ColType::Char, 4);
  d.band("header", 80);
  d.band("detail", 72);
  // widths hold a six-digit card number, an eleven-digit mobile, "12月31日(农历)"
  struct Col {
    const char* name;
    const char* header;
    int width;
    int align;
  };
  const Col cols[] = {
      {"id", "卡号", 290, 0},       {"name", "姓名", 300, 0},   {"xb", "性别", 160, 0},
      {"gddh", "固定电话", 540, 0}, {"shouji", "手机", 490, 0}, {"compute_sr", "生日", 510, 0},
      {"scye", "累计积分", 420, 1}, {"ye", "积分余额", 420, 1}, {"syts", "倒计时", 230, 1},
  };
  // header texts, the print button after them, then the fields, as the list was laid out
  int x = gridHeaders(d, cols);
  d.button("b_print", "header", "打印", "print").at(x, 4, 220, 72);
  x = 9;
  for (const Col& c : cols) {
    const QString n = QString::fromUtf8(c.name);
    ObjectDef& f = n == "compute_sr"
                       // month and day without leading zeros, marked when they are lunar numbers
                       ? d.compute("compute_sr", "detail",
                                   "string(month(shengri)) + '月' + string(day(shengri)) + '日' + "
                                   "if(srlx = '农历', '(农历)', '')")
                       : d.field(n);
    f.at(x, 4, c.width, 64).background(rgb(255, 255, 255), kStripe);
    if (c.align) f.align(c.align);
    if (n == "scye") f.format("0.00");
    x += c.width + 9;
  }
});
