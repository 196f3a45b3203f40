// Every card with its validity date and the days left to it.
#include "rt/dw/datawindow.h"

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
  d.text("id_t", "header", "积分卡号").at(9, 8, 250, 64).align(2).border(6);
  d.text("name_t", "header", "姓名").at(268, 8, 260, 64).align(2).border(6);
  d.text("xb_t", "header", "性别").at(537, 8, 130, 64).align(2).border(6);
  d.text("gddh_t", "header", "固定电话").at(676, 8, 380, 64).align(2).border(6);
  d.text("shouji_t", "header", "手机号码").at(1065, 8, 380, 64).align(2).border(6);
  d.text("ye_t", "header", "积分余额").at(1454, 8, 280, 64).align(2).border(6);
  d.text("khrq_t", "header", "开户日期").at(1743, 8, 300, 64).align(2).border(6);
  d.text("scfsrq_t", "header", "上次发生日").at(2052, 8, 480, 64).align(2).border(6);
  d.text("valid_t", "header", "有效期").at(2541, 8, 300, 64).align(2).border(6);
  d.text("bz_t", "header", "标志").at(2850, 8, 220, 64).align(2).border(6);
  d.text("compute_djs_t", "header", "倒计时").at(3079, 8, 200, 64).align(2).border(6);
  d.field("id").at(9, 4, 250, 64);
  d.field("name").at(268, 4, 260, 64);
  d.field("xb").at(537, 4, 130, 64);
  d.field("gddh").at(676, 4, 380, 64);
  d.field("shouji").at(1065, 4, 380, 64);
  d.field("ye").at(1454, 4, 280, 64).format("0.00").align(1);
  d.field("khrq").at(1743, 4, 300, 64).format("[shortdate]");
  d.field("scfsrq").at(2052, 4, 480, 64);
  d.field("valid").at(2541, 4, 300, 64).format("[shortdate]");
  d.field("bz").at(2850, 4, 220, 64).codeTable(
      {{"正常", "0"}, {"冻结", "1"}, {"挂失", "2"}, {"销户", "3"}, {"卡状态错", "4"}});
  d.compute("compute_djs", "detail", "daysafter( today(),  valid  )").at(3079, 4, 200, 64).align(1);
});
