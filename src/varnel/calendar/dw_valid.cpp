// Every card with its validity date and the days left to it.
#include "rt/dw/definition.h"
#include "varnel/calendar/grid_headers.h"

using namespace rt::dw;

static RegisterDefinition dw_valid("dw_valid", [](Definition& d) {
  d.style = Style::Grid;
  d.select = "SELECT id, name, xb, gddh, shouji, ye, khrq, scfsrq, valid, bz FROM sell_user";
  d.column("id", ColType::Char, 6);
  d.column("name", ColType::Char, 10);
  d.column("xb", ColType::Char, 2);
  d.column("gddh", ColType::Char, 20);
  d.column("shouji", ColType::Char, 50);
  d.column("ye", ColType::Decimal, 4);
  d.column("khrq", ColType::DateTime);
  d.column("scfsrq", ColType::DateTime);
  d.column("valid", ColType::DateTime);
  d.column("bz", ColType::Long);
  d.band("header", 80);
  d.band("detail", 72);
  // widths hold a six-digit card number, an eleven-digit mobile and whole dates
  struct Col {
    const char* name;
    const char* header;
    int width;
  };
  // Header texts and fields are both placed from x = 9, each step being the width plus 9, so every
  // header sits above its field: id at 9, name at 9 + 290 + 9 = 308, xb at 308 + 300 + 9 = 617.
  const Col cols[] = {
      {"id", "积分卡号", 290},   {"name", "姓名", 300},          {"xb", "性别", 160},
      {"gddh", "固定电话", 540}, {"shouji", "手机号码", 490},    {"ye", "积分余额", 420},
      {"khrq", "开户日期", 420}, {"scfsrq", "上次发生日", 700},  {"valid", "有效期", 420},
      {"bz", "标志", 280},       {"compute_djs", "倒计时", 230},
  };
  gridHeaders(d, cols);
  int x = 9;
  for (const Col& c : cols) {
    const QString n = QString::fromUtf8(c.name);
    ObjectDef& f =
        n == "compute_djs" ? d.compute("compute_djs", "detail", "daysafter( today(),  valid  )").align(1) : d.field(n);
    f.at(x, 4, c.width, 64);
    x += c.width + 9;
  }
  // The fields looked up here exist only after the loop above has made them.
  d.findObject("ye")->format("0.00").align(1);
  d.findObject("khrq")->format("[shortdate]");
  d.findObject("valid")->format("[shortdate]");
  // Stored card state numbers 0 to 4 are shown as their texts.
  d.findObject("bz")->codeTable({{"正常", "0"}, {"冻结", "1"}, {"挂失", "2"}, {"销户", "3"}, {"卡状态错", "4"}});
});
