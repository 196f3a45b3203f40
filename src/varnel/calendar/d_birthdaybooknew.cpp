// Upcoming birthdays: the rows of the birthday work table.
#include "rt/dw/datawindow.h"

using namespace rt::dw;

namespace {
// Even lines light grey, odd lines white.
const char* const kStripe = "if(mod(getrow(),2)=0, rgb(246,246,246), rgb(255,255,255))";
}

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
  d.text("id_t", "header", "卡号").at(9, 8, 210, 64).align(2).border(6);
  d.text("name_t", "header", "姓名").at(228, 8, 260, 64).align(2).border(6);
  d.text("xb_t", "header", "性别").at(497, 8, 130, 64).align(2).border(6);
  d.text("gddh_t", "header", "固定电话").at(636, 8, 380, 64).align(2).border(6);
  d.text("shouji_t", "header", "手机").at(1025, 8, 380, 64).align(2).border(6);
  d.text("compute_sr_t", "header", "生日").at(1414, 8, 330, 64).align(2).border(6);
  d.text("scye_t", "header", "累计积分").at(1753, 8, 280, 64).align(2).border(6);
  d.text("ye_t", "header", "积分余额").at(2042, 8, 280, 64).align(2).border(6);
  d.text("syts_t", "header", "倒计时").at(2331, 8, 200, 64).align(2).border(6);
  d.button("b_print", "header", "打印", "print").at(2540, 4, 200, 72);
  d.field("id").at(9, 4, 210, 64).background(rgb(255, 255, 255), kStripe);
  d.field("name").at(228, 4, 260, 64).background(rgb(255, 255, 255), kStripe);
  d.field("xb").at(497, 4, 130, 64).background(rgb(255, 255, 255), kStripe);
  d.field("gddh").at(636, 4, 380, 64).background(rgb(255, 255, 255), kStripe);
  d.field("shouji").at(1025, 4, 380, 64).background(rgb(255, 255, 255), kStripe);
  // month and day without leading zeros, marked when they are lunar numbers
  d.compute("compute_sr", "detail",
            "string(month(shengri)) + '月' + string(day(shengri)) + '日' + if(srlx = '农历', '(农历)', '')")
      .at(1414, 4, 330, 64)
      .background(rgb(255, 255, 255), kStripe);
  d.field("scye").at(1753, 4, 280, 64).format("0.00").align(1).background(rgb(255, 255, 255), kStripe);
  d.field("ye").at(2042, 4, 280, 64).align(1).background(rgb(255, 255, 255), kStripe);
  d.field("syts").at(2331, 4, 200, 64).align(1).background(rgb(255, 255, 255), kStripe);
});
