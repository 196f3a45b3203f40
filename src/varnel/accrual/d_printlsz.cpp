// The two receipt layouts: accrual (d_printlsz) and redemption (d_print1).
// One retrieved row is one receipt; the SELECT is replaced before every retrieval.
#include "rt/dw/definition.h"

namespace {
using namespace rt::dw;

// Fill of the window and of print objects asked to be white; kText is the ink of every printed
// object and of both rules.
const long kWindowBg = rgb(255, 255, 255);
const long kText = rgb(0, 0, 0);

// Code table of lsz_tsncode on both receipts: the journal stores the code on the right, and the
// receipt prints the label on its left. journal() in posting writes "2" for an amount of zero or
// more and "4" for a negative one, so an accrual receipt shows one of those two labels.
const std::vector<CodeEntry> kTsncode = {{"使用积分", "1"},     {"添加积分", "2"}, {"使用积分冲正", "3"},
                                         {"添加积分冲正", "4"}, {"销户", "5"},     {"开户", "6"},
                                         {"清理积分", "7"}};

// Both receipts print everything in the detail band, and header, summary and footer get no height,
// so each retrieved row prints as one block of detailHeight units. That height must reach past the
// lowest object: 944 + 56 = 1000 fits d_printlsz's 1016, and 684 + 56 = 740 fits d_print1's 752.
void common(Definition& d, int detailHeight) {
  d.style = Style::Freeform;
  d.color = kWindowBg;
  d.band("header", 0);
  d.band("detail", detailHeight);
  d.band("summary", 0);
  d.band("footer", 0);
  d.printMargins = QMargins(30, 20, 30, 20);
}

// The journal columns both receipts start with, in this order.
void journalColumns(Definition& d) {
  // These eight columns come first in both SELECT strings and in the same order, and the extra
  // columns of each receipt follow in their SELECT order too; a column added here also goes into
  // the SELECT text, and the other way round.
  d.column("lsz_lsh", ColType::Long).db("lsz.lsh");
  d.column("lsz_rq", ColType::DateTime).db("lsz.rq");
  d.column("lsz_tsncode", ColType::Long).db("lsz.tsncode");
  d.column("lsz_user_id", ColType::Char, 6).db("lsz.user_id");
  d.column("lsz_user_name", ColType::Char, 10).db("lsz.user_name");
  d.column("lsz_fse", ColType::Decimal, 4).db("lsz.fse");
  d.column("lsz_ye", ColType::Decimal, 4).db("lsz.ye");
  d.column("lsz_beiyong1", ColType::Char, 40).db("lsz.beiyong1");
}

// Receipt print: Tahoma 9 in black, on white where asked, else straight on the paper.
ObjectDef& printed(ObjectDef& o, bool white = false) {
  o.font("Tahoma", -9, 400).color(kText);
  // The background colour and its mode are set as a pair: white with "2", transparent with "1".
  if (white) o.background(kWindowBg).set("background.mode", "2");
  else o.background(kTransparent).set("background.mode", "1");
  return o;
}

// Adds a label to the detail band; name and caption are converted from UTF-8 here, so callers pass
// the Chinese captions as plain char literals.
ObjectDef& text(Definition& d, const char* name, const char* t, int x, int y, int w, int h, bool white = false) {
  return printed(d.text(QString::fromUtf8(name), "detail", QString::fromUtf8(t)).at(x, y, w, h), white);
}

// Places a field for a column that the definition declares with d.column, under the same name. fmt
// is the display format, e.g. "#,##0.00" prints 1234.5 as 1,234.50.
ObjectDef& field(Definition& d, const char* col, const char* fmt, int x, int y, int w, int h) {
  return printed(d.field(QString::fromUtf8(col)).at(x, y, w, h).format(QString::fromUtf8(fmt)));
}

// Draws a rule in the detail band from (x1,y1) to (x2,y2), 5 units wide; each receipt draws one
// under its title at y 80 and one above its closing line.
void line(Definition& d, const char* name, int x1, int y1, int x2, int y2) {
  d.object(QString::fromUtf8(name), ObjType::Line, "detail")
      .set("x1", QString::number(x1))
      .set("y1", QString::number(y1))
      .set("x2", QString::number(x2))
      .set("y2", QString::number(y2))
      .set("pen.width", "5")
      .set("pen.style", "0")
      .color(kText);
}

// Accrual receipt: the journal header plus the fuel product, price per litre, sale amount, litres
// and remark, closed by the station name read from xtcs.
RegisterDefinition d_printlsz("d_printlsz", [](Definition& d) {
  common(d, 1016);
  d.select =
      "SELECT lsz.lsh, lsz.rq, lsz.tsncode, lsz.user_id, lsz.user_name, lsz.fse, lsz.ye, lsz.beiyong1, "
      "lsz.dgy, lsz.jfsp, lsz.petrolfse, lsz.petrolliters, lsz.petrolPrice, lsz.beiyong2, xtcs.name "
      "FROM lsz, xtcs";
  journalColumns(d);
  d.column("lsz_dgy", ColType::Char, 20).db("lsz.dgy");
  d.column("jfsp", ColType::Char, 40).db("lsz.jfsp");
  d.column("petrolfse", ColType::Decimal, 4).db("lsz.petrolfse");
  d.column("petrolliters", ColType::Decimal, 4).db("lsz.petrolliters");
  d.column("petrolprice", ColType::Decimal, 4).db("lsz.petrolPrice");
  d.column("beiyong2", ColType::Char, 40).db("lsz.beiyong2");
  d.column("xtcs_name", ColType::Char, 50).db("xtcs.name");

  text(d, "t_1", "积分交易清单", 146, 8, 558, 56).align(2);
  line(d, "l_2", 0, 80, 754, 80);
  text(d, "lsz_rq_t", "日期:", 5, 96, 174, 56);
  field(d, "lsz_rq", "[shortdate] [time]", 192, 96, 526, 64);
  // Hidden; the station name reaches the paper only through compute_1's expression at the foot of
  // the receipt.
  field(d, "xtcs_name", "[general]", 439, 100, 306, 56).visible(false);
  text(d, "lsz_tsncode_t", "交易类型:", 5, 164, 256, 64);
  // Prints the kTsncode label in place of the stored code.
  field(d, "lsz_tsncode", "[general]", 274, 164, 425, 64).codeTable(kTsncode);
  text(d, "lsz_user_id_t", "积分卡号:", 5, 236, 256, 64);
  field(d, "lsz_user_id", "[general]", 270, 236, 265, 64);
  text(d, "lsz_user_name_t", "姓名:", 5, 308, 256, 64);
  field(d, "lsz_user_name", "[general]", 270, 308, 352, 64);
  text(d, "t_2", "积分油品", 5, 380, 256, 56, true);
  field(d, "jfsp", "[general]", 265, 380, 475, 56);
  text(d, "t_5", "单价", 5, 444, 210, 56, true);
  field(d, "petrolprice", "0.00", 224, 444, 233, 56).align(1);
  text(d, "t_7", "元/升", 466, 444, 133, 56, true);
  text(d, "t_3", "交易金额", 5, 508, 256, 56, true);
  field(d, "petrolfse", "0.00", 265, 508, 471, 56);
  text(d, "t_4", "加油数量", 5, 572, 256, 56, true);
  field(d, "petrolliters", "0.00", 265, 572, 302, 56);
  text(d, "lsz_fse_t", "本次积分:", 5, 640, 256, 64);
  field(d, "lsz_fse", "#,##0.00", 274, 644, 265, 64);
  text(d, "lsz_ye_t", "积分余额:", 5, 712, 256, 64);
  field(d, "lsz_ye", "#,##0.00", 274, 712, 384, 64);
  text(d, "t_8", "备注:", 0, 784, 160, 56);
  field(d, "beiyong2", "[general]", 165, 788, 567, 56);
  text(d, "lsz_beiyong1_t", "操作员:", 5, 860, 201, 56);
  field(d, "lsz_beiyong1", "[general]", 229, 860, 329, 64);
  line(d, "l_1", 0, 932, 713, 932);
  // Closing line, computed for each row: the row's xtcs_name followed by a fixed phrase, so each
  // receipt carries the station name of its own row.
  printed(d.compute("compute_1", "detail", "xtcs_name + '期待您再次光临'").at(9, 944, 699, 56).format("[GENERAL]"));
});

// Redemption receipt: the same journal header, then the redeemed product, the points spent and the
// balance, with no fuel figures, which is why its detail band is 752 high instead of 1016.
RegisterDefinition d_print1("d_print1", [](Definition& d) {
  common(d, 752);
  d.select =
      "SELECT lsz.lsh, lsz.rq, lsz.tsncode, lsz.user_id, lsz.user_name, lsz.fse, lsz.ye, lsz.beiyong1, "
      "lsz.jfsp, xtcs.name FROM lsz, xtcs";
  journalColumns(d);
  d.column("jfsp", ColType::Char, 40).db("lsz.jfsp");
  d.column("xtcs_name", ColType::Char, 50).db("xtcs.name");

  text(d, "t_1", "积分交易清单", 146, 8, 558, 56).align(2);
  line(d, "l_2", 0, 80, 754, 80);
  field(d, "xtcs_name", "[general]", 466, 92, 279, 56).visible(false);
  text(d, "lsz_rq_t", "日期:", 5, 96, 174, 56);
  field(d, "lsz_rq", "[shortdate] [time]", 187, 96, 521, 64);
  text(d, "lsz_tsncode_t", "交易类型:", 5, 164, 256, 64);
  field(d, "lsz_tsncode", "[general]", 274, 164, 425, 64).codeTable(kTsncode);
  text(d, "lsz_user_id_t", "积分卡号:", 5, 236, 256, 64);
  field(d, "lsz_user_id", "[general]", 270, 236, 265, 64);
  text(d, "lsz_user_name_t", "姓名:", 5, 308, 256, 64);
  field(d, "lsz_user_name", "[general]", 265, 308, 352, 64);
  text(d, "t_4", "兑换商品", 0, 380, 256, 52, true);
  field(d, "jfsp", "[general]", 265, 380, 485, 52);
  field(d, "lsz_fse", "#,##0.00", 274, 440, 265, 64);
  text(d, "lsz_fse_t", "兑换积分:", 0, 448, 256, 52);
  field(d, "lsz_ye", "#,##0.00", 274, 508, 384, 64);
  text(d, "lsz_ye_t", "积分余额:", 5, 512, 256, 64);
  text(d, "lsz_beiyong1_t", "操作员:", 5, 600, 201, 64);
  field(d, "lsz_beiyong1", "[general]", 229, 600, 329, 64);
  line(d, "l_1", 0, 672, 713, 672);
  printed(d.compute("compute_1", "detail", "xtcs_name + '期待您再次光临'").at(0, 684, 704, 56).format("[GENERAL]"));
});
}  // namespace
