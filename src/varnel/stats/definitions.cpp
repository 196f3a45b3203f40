// The lists and sheets of the statistics and period-closing windows:
// d_tjdgy (salesperson statistics), dw_tongji and dw_jytj_lt (period statistics on the
// screen and on the ticket) and d_js (settlement accounts).
#include "rt/dw/definition.h"

namespace {
using namespace rt::dw;

// The text colour of every label in the two freeform period sheets.
const long kBlack = rgb(0, 0, 0);
// Evaluated per row: even rows get a light grey (246, 246, 246) and odd rows white, which stripes
// the d_tjdgy detail fields.
const char* kStripe = "IF(MOD(GETROW(),2)=0,RGB(246, 246, 246), RGB(255, 255, 255))";

// A grid over dgtj with six columns declared in the order of the select list. The 150-high header
// holds both buttons at y 4 and the column titles at y 80, above the 68-high detail band.
RegisterDefinition d_tjdgy("d_tjdgy", [](Definition& d) {
  d.style = Style::Grid;
  d.select = "SELECT dgtj.dgy, dgtj.khs, dgtj.ffjfcs, dgtj.ffjfe, dgtj.syjfcs, dgtj.syjfe FROM dgtj";
  d.column("dgy", ColType::Char, 20).db("dgtj.dgy");
  d.column("khs", ColType::Long).db("dgtj.khs");
  d.column("ffjfcs", ColType::Long).db("dgtj.ffjfcs");
  d.column("ffjfe", ColType::Decimal, 4).db("dgtj.ffjfe");
  d.column("syjfcs", ColType::Long).db("dgtj.syjfcs");
  d.column("syjfe", ColType::Decimal, 4).db("dgtj.syjfe");
  d.band("header", 150, rgb(223, 233, 247));
  d.band("detail", 68);
  d.band("summary", 0);
  d.band("footer", 0);
  struct Col {
    const char* name;
    const char* header;
    int width;
  };
  // Each title and field takes its column's width, starting from x 9 and moving on by width plus
  // 4: dgy at 9, khs at 413, ffjfcs at 667, ffjfe at 1021, syjfcs at 1375 and syjfe at 1729,
  // ending at 2079.
  const Col cols[] = {{"dgy", "导购员姓名", 400},   {"khs", "开户数", 250},          {"ffjfcs", "发放积分次数", 350},
                      {"ffjfe", "发放积分额", 350}, {"syjfcs", "使用积分次数", 350}, {"syjfe", "使用积分额", 350}};
  int x = 9;
  for (const Col& c : cols) {
    const QString n = QString::fromUtf8(c.name);
    // The title is named after its column with "_t" appended, for example "khs_t", and sits under
    // the buttons, which end at y 72.
    d.text(n + "_t", "header", QString::fromUtf8(c.header)).at(x, 80, c.width, 64).align(2).font("宋体", -9, 700);
    ObjectDef& f = d.field(n).at(x, 4, c.width, 60).font("宋体", -9, 400).background(rgb(255, 255, 255), kStripe);
    // Only ffjfe gets an explicit two-place format; the other fields keep the default one.
    if (n == "ffjfe") f.format("0.00");
    // Every field except the name column dgy gets alignment 1.
    if (n != "dgy") f.align(1);
    x += c.width + 4;
  }
  // The two buttons sit side by side at x 9 to 309 and x 320 to 620; "preview" and "print" are the
  // actions they run.
  d.button("b_2", "header", "打印预览", "preview").at(9, 4, 300, 68);
  d.button("b_1", "header", "打    印", "print").at(320, 4, 300, 68);
});

// The 19 columns both period sheets select, in their order.
void tongjiColumns(Definition& d) {
  // The column calls below follow this list's order, so a new column has to go into both at the
  // same position.
  d.select =
      "SELECT tongji_tmp.jffse_all, tongji_tmp.jfye_all, tongji_tmp.jffse, tongji_tmp.jfsye, "
      "tongji_tmp.jffsbs_all, tongji_tmp.jfsybs_all, tongji_tmp.jffsbs, tongji_tmp.jfsybs, "
      "tongji_tmp.jfkhs_all, tongji_tmp.jfxhe_all, tongji_tmp.jfkhs, tongji_tmp.jfxhs, "
      "tongji_tmp.xhqcjf_all, tongji_tmp.xhqcjf, tongji_tmp.start_date, tongji_tmp.end_date, "
      "tongji_tmp.czy, tongji_tmp.petrolfse, tongji_tmp.yhje FROM tongji_tmp";
  const char* amounts[] = {"jffse_all", "jfye_all", "jffse", "jfsye"};
  // Each db name is the column name with "tongji_tmp." in front, so "jffse" becomes
  // "tongji_tmp.jffse".
  for (const char* a : amounts) d.column(QString::fromUtf8(a), ColType::Decimal, 4).db(QString("tongji_tmp.") + a);
  const char* counts[] = {"jffsbs_all", "jfsybs_all", "jffsbs", "jfsybs", "jfkhs_all", "jfxhe_all", "jfkhs", "jfxhs"};
  for (const char* c : counts) d.column(QString::fromUtf8(c), ColType::Long).db(QString("tongji_tmp.") + c);
  d.column("xhqcjf_all", ColType::Decimal, 4).db("tongji_tmp.xhqcjf_all");
  d.column("xhqcjf", ColType::Decimal, 4).db("tongji_tmp.xhqcjf");
  d.column("start_date", ColType::Char, 10).db("tongji_tmp.start_date");
  d.column("end_date", ColType::Char, 10).db("tongji_tmp.end_date");
  d.column("czy", ColType::Char, 10).db("tongji_tmp.czy");
  d.column("petrolfse", ColType::Decimal, 4).db("tongji_tmp.petrolfse");
  d.column("yhje", ColType::Decimal, 4).db("tongji_tmp.yhje");
  // Header, summary and footer have zero height; each sheet then adds its own detail band, which
  // holds the whole layout.
  d.band("header", 0);
  d.band("summary", 0);
  d.band("footer", 0);
}

// These five columns are shown with "#,##0.00" in dw_tongji; every other field there uses
// "[general]".
bool isAmount(const QString& c) {
  return c == "jffse" || c == "jfsye" || c == "xhqcjf" || c == "petrolfse" || c == "yhje";
}

RegisterDefinition dw_tongji("dw_tongji", [](Definition& d) {
  d.style = Style::Freeform;
  tongjiColumns(d);
  d.band("detail", 1000);
  // Every label is 64 high and black at size -10. The object is returned so a caller can override
  // it, as the title does with its height and font.
  auto txt = [&](const char* n, const char* t, int x, int y, int w) -> ObjectDef& {
    return d.text(QString::fromUtf8(n), "detail", QString::fromUtf8(t))
        .at(x, y, w, 64)
        .font("宋体", -10, 400)
        .color(kBlack);
  };
  auto fld = [&](const char* c, int x, int y, int w) -> ObjectDef& {
    const QString n = QString::fromUtf8(c);
    return d.field(n).at(x, y, w, 64).font("宋体", -10, 400).format(isAmount(n) ? "#,##0.00" : "[general]");
  };
  // tall enough for the heading's whole line: nothing is cut at its top
  txt("t_title", "本交易期间数据统计", 600, 8, 1400).at(600, 8, 1400, 144).font("Tahoma", -18, 700).align(2);
  txt("t_period", "交易期间：", 40, 160, 300);
  fld("start_date", 340, 160, 330);
  txt("t_to", "至", 680, 160, 80).align(2);
  fld("end_date", 770, 160, 330);
  txt("czy_t", "操作员姓名:", 1300, 160, 400);
  fld("czy", 1710, 160, 500);
  struct Line {
    const char* col;
    const char* label;
  };
  const Line left[] = {{"jffse", "本期发放积分额:"},
                       {"jffsbs", "本期发放积分笔数:"},
                       {"jfkhs", "本期积分卡开户数:"},
                       {"petrolfse", "本期加油款项:"},
                       {"yhje", "本期优惠加油款项:"}};
  const Line right[] = {{"jfsye", "本期使用积分额:"},
                        {"jfsybs", "本期使用积分笔数:"},
                        {"jfxhs", "本期积分卡消户数:"},
                        {"xhqcjf", "本期清理积分:"}};
  // Left lines put their label at x 40 and field at 610; right lines use 1300 and 1870. Rows are
  // 120 apart from y 300, so the five left rows end at 780 + 64 = 844, inside the 1000-high detail
  // band.
  int y = 300;
  for (const Line& l : left) {
    // The label name is the column plus "_t", for example "jffse_t". The temporary byte array
    // lives until the end of the full expression, so the pointer stays valid for the call.
    txt((QString::fromUtf8(l.col) + "_t").toUtf8().constData(), l.label, 40, y, 560);
    fld(l.col, 610, y, 500).align(1);
    y += 120;
  }
  y = 300;
  for (const Line& l : right) {
    txt((QString::fromUtf8(l.col) + "_t").toUtf8().constData(), l.label, 1300, y, 560);
    fld(l.col, 1870, y, 500).align(1);
    y += 120;
  }
});

// The ticket form of the same data lies in one narrow column between x 20 and 900, with a unit
// text after each value.
RegisterDefinition dw_jytj_lt("dw_jytj_lt", [](Definition& d) {
  d.style = Style::Freeform;
  tongjiColumns(d);
  d.band("detail", 1500);
  const QString face = "新宋体";
  auto txt = [&](const QString& n, const QString& t, int x, int y, int w) -> ObjectDef& {
    return d.text(n, "detail", t).at(x, y, w, 56).font(face, -9, 400).color(kBlack);
  };
  // The title overrides the common height and size with 80 and -11.
  txt("t_title", "本交易期间数据统计", 20, 4, 900).at(20, 4, 900, 80).font(face, -11, 400);
  d.field("start_date").at(20, 90, 330, 56).font(face, -9, 400).format("[general]");
  txt("t_to", "至", 360, 90, 80);
  d.field("end_date").at(450, 90, 330, 56).font(face, -9, 400).format("[general]");
  // Draws a horizontal line from x 20 to 900 at height y, with pen width 5 and pen style 0.
  auto rule = [&](const char* n, int y) {
    d.object(QString::fromUtf8(n), ObjType::Line, "detail")
        .set("x1", "20")
        .set("y1", QString::number(y))
        .set("x2", "900")
        .set("y2", QString::number(y))
        .set("pen.width", "5")
        .set("pen.style", "0")
        .color(kBlack);
  };
  rule("l_1", 160);
  struct Line {
    const char* col;
    const char* label;
    const char* unit;
    const char* format;
  };
  // Each entry carries its label, unit and display format; yhje uses "0.00", without the thousands
  // separator the other amounts get.
  const Line lines[] = {{"jffse", "发放积分额:", "分", "#,##0.00"},   {"jffsbs", "发放积分笔数:", "笔", "[general]"},
                        {"petrolfse", "加油款项:", "元", "#,##0.00"}, {"jfkhs", "积分卡开户数:", "户", "[general]"},
                        {"jfsye", "使用积分额:", "分", "#,##0.00"},   {"jfsybs", "使用积分笔数:", "笔", "[general]"},
                        {"yhje", "优惠加油金额:", "元", "0.00"},      {"jfxhs", "积分卡销户数:", "笔", "[general]"},
                        {"xhqcjf", "清理积分:", "分", "#,##0.00"}};
  // Nine rows 70 apart from y 180 leave y at 810 after the loop, so the second rule falls at 820
  // and the operator line at 840.
  int y = 180;
  for (const Line& l : lines) {
    const QString c = QString::fromUtf8(l.col);
    txt(c + "_t", QString::fromUtf8(l.label), 20, y, 400);
    d.field(c).at(430, y, 330, 56).font(face, -9, 400).format(QString::fromUtf8(l.format)).align(1);
    txt(c + "_u", QString::fromUtf8(l.unit), 780, y, 100);
    y += 70;
  }
  rule("l_2", y + 10);
  txt("czy_t", "操作员姓名:", 20, y + 30, 400);
  d.field("czy").at(430, y + 30, 450, 56).font(face, -9, 400).format("[general]");
});

// Of the seven columns selected from sell_js, ycye and yfse get no field; the header holds the
// buttons at y 4, the title and the date near y 10, and the column titles at y 150.
RegisterDefinition d_js("d_js", [](Definition& d) {
  d.style = Style::Tabular;
  d.select =
      "SELECT sell_js.kmmc, sell_js.ycye, sell_js.yfse, sell_js.scye, sell_js.bqfse, sell_js.ye, sell_js.rq "
      "FROM sell_js";
  d.column("kmmc", ColType::Char, 40).db("sell_js.kmmc");
  d.column("ycye", ColType::Decimal, 4).db("sell_js.ycye");
  d.column("yfse", ColType::Decimal, 4).db("sell_js.yfse");
  d.column("scye", ColType::Decimal, 4).db("sell_js.scye");
  d.column("bqfse", ColType::Decimal, 4).db("sell_js.bqfse");
  d.column("ye", ColType::Decimal, 4).db("sell_js.ye");
  d.column("rq", ColType::DateTime).db("sell_js.rq");
  d.band("header", 230, rgb(223, 233, 247));
  d.band("detail", 72);
  d.band("summary", 90);
  d.band("footer", 0);
  d.button("b_preview", "header", "打印预览", "preview").at(9, 4, 300, 68);
  d.button("b_print", "header", "打  印", "print").at(320, 4, 300, 68);
  d.text("t_total", "header", "积分总额").at(700, 6, 400, 84).font("宋体", -12, 700);
  d.text("rq_t", "header", "结算日期：").at(1200, 10, 300, 64);
  // rq is a DateTime column, but only its date part is shown.
  d.field("rq").at(1510, 10, 400, 64).format("yyyy-mm-dd");
  d.text("kmmc_t", "header", "结算项目名称").at(9, 150, 500, 64).align(2);
  d.text("scye_t", "header", "上期积分").at(520, 150, 400, 64).align(2);
  d.text("bqfse_t", "header", "本期产生或使用积分").at(930, 150, 560, 64).align(2);
  d.text("ye_t", "header", "余额").at(1500, 150, 400, 64).align(2);
  // Each detail field takes the x and width of its header title, so the two line up.
  d.field("kmmc").at(9, 4, 500, 64);
  d.field("scye").at(520, 4, 400, 64).format("#,##0.00").align(1);
  d.field("bqfse").at(930, 4, 560, 64).format("#,##0.00").align(1);
  d.field("ye").at(1500, 4, 400, 64).format("#,##0.00").align(1);
});

}  // namespace
