// The journal list of the main window.
#include "rt/dw/definition.h"

namespace {
using namespace rt::dw;

const long kWhite = rgb(255, 255, 255);
const long kBlack = rgb(0, 0, 0);

// Registers the grid "d_lsz" over the lsz journal table: each column is bound to its lsz field,
// the list reads with this select, and updates go to lsz with lsh as the key.
RegisterDefinition d_lsz("d_lsz", [](Definition& d) {
  d.style = Style::Grid;
  d.select =
      "SELECT lsz.lsh, lsz.user_id, lsz.user_name, lsz.tsncode, lsz.rq, lsz.fse, lsz.ye, lsz.bz, "
      "lsz.jfsp, lsz.dgy, lsz.beiyong1, lsz.petrolfse, lsz.beiyong2, lsz.yhje FROM lsz";
  d.column("lsh", ColType::Long).db("lsz.lsh").key();
  d.column("user_id", ColType::Char, 6).db("lsz.user_id");
  d.column("user_name", ColType::Char, 10).db("lsz.user_name");
  d.column("tsncode", ColType::Long).db("lsz.tsncode");
  d.column("rq", ColType::Char, 40).db("lsz.rq");
  d.column("fse", ColType::Decimal, 2).db("lsz.fse");
  d.column("ye", ColType::Decimal, 2).db("lsz.ye");
  d.column("bz", ColType::Long).db("lsz.bz");
  d.column("jfsp", ColType::Char, 40).db("lsz.jfsp");
  d.column("dgy", ColType::Char, 20).db("lsz.dgy");
  // The column is named czy but reads lsz.beiyong1, the field the main window's operator filter
  // compares with the chosen operator.
  d.column("czy", ColType::Char, 40).db("lsz.beiyong1");
  d.column("petrolfse", ColType::Decimal, 2).db("lsz.petrolfse");
  d.column("beiyong2", ColType::Char, 40).db("lsz.beiyong2");
  d.column("yhje", ColType::Decimal, 2).db("lsz.yhje");
  d.updateTable = "lsz";
  // Summary and footer get zero height, so only the header row and the detail rows take room.
  d.band("header", 76, rgb(223, 233, 247));
  d.band("detail", 68);
  d.band("summary", 0);
  d.band("footer", 0);

  struct Col {
    const char* name;
    const char* header;
    int width;
  };
  // Left to right as the list shows them.
  const Col cols[] = {
      {"lsh", "流水号", 200},       {"user_id", "客户号", 250}, {"user_name", "姓名", 250},
      {"tsncode", "交易类型", 330}, {"rq", "日期\n时间", 640},  {"petrolfse", "加油金额", 250},
      {"fse", "本次积分", 250},     {"ye", "总积分", 230},      {"jfsp", "积分/兑换商品", 380},
      {"dgy", "营销员工", 260},     {"czy", "操作员", 320},     {"bz", "标志", 190},
      {"yhje", "优惠金额", 250},    {"beiyong2", "备注", 320},
  };
  // Each column's header text (its name plus "_t") and its field share x and width, and the next
  // column starts 4 units on: lsh at 9, user_id at 213, user_name at 467.
  int x = 9;
  for (const Col& c : cols) {
    QString n = QString::fromUtf8(c.name);
    d.text(n + "_t", "header", QString::fromUtf8(c.header))
        .at(x, 4, c.width, 64)
        .font("宋体", -9, 700)
        .align(2)
        .border(0);
    ObjectDef& f = d.field(n).at(x, 4, c.width, 60).font("宋体", -9, 400).border(0);
    if (n == "lsh" || n == "petrolfse" || n == "fse" || n == "ye" || n == "yhje") f.align(1);
    x += c.width + 4;
  }

  // Rows of transaction code 1 are shaded on lsh and user_id; lsh turns red for codes 3, 4 and 7,
  // which the code table below names as the two reversals and the clearing of points.
  const QString code1Bg = "if(tsncode = 1, rgb(255,235,205), rgb(255,255,255))";
  d.findObject("lsh")
      ->background(kWhite, code1Bg)
      .color(kBlack, "if(tsncode = 3 or tsncode = 4 or tsncode = 7, rgb(255,0,0), rgb(0,0,0))");
  d.findObject("user_id")->background(kWhite, code1Bg);
  // Points show with two decimals, in red when negative or when the row clears points (code 7).
  d.findObject("fse")->format("0.00").color(kBlack, "if(fse < 0 or tsncode = 7, rgb(255,0,0), rgb(0,0,0))");
  d.findObject("bz")->codeTable({{"成功", "0"}, {"失败", "1"}}).color(kBlack, "if(bz = 1, rgb(255,0,0), rgb(0,0,0))");
  d.findObject("tsncode")->codeTable({{"使用积分", "1"},
                                      {"添加积分", "2"},
                                      {"使用积分冲正", "3"},
                                      {"添加积分冲正", "4"},
                                      {"销户", "5"},
                                      {"开户", "6"},
                                      {"清理积分", "7"},
                                      {"积分转出", "8"},
                                      {"积分转入", "9"}});
});
}  // namespace
