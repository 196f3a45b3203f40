// The lists of the query window: the one-card form, the whole customer file and the
// per-card points statistic of a period.
#include "rt/dw/definition.h"

namespace {
using namespace rt::dw;

// This is the base text color; the conditional color expressions below switch between it and red.
const long kBlack = rgb(0, 0, 0);
// This code table shows the stored state digit of bz as the state's name.
const std::vector<CodeEntry> kCardState = {{"正常", "0"}, {"冻结", "1"}, {"挂失", "2"}, {"销户", "3"}};

// The birthday as "mm月dd日"; blank for a "no date" value or the placeholder year 1900.
const char* kBirthday = "if(isnodate(shengri) or year(shengri) = 1900, '', string(shengri, 'mm月dd日'))";
// Expiry: a "no date" value (none, 1899-12-31 or 1900-01-01) reads "无".
const char* kValidFormat = "if(isnodate(valid), '\"无\"', '[shortdate]')";

// Adds one column per name, typed by the name. Counters and flags become Long, the two balances
// two-decimal Decimal, the four dates DateTime, id a six-character key, and every other name 50
// characters, all drawn from sell_user.
void customerColumns(Definition& d, const QStringList& names) {
  for (const QString& n : names) {
    if (n == "nl" || n == "jfcs" || n == "bz" || n == "khjg") d.column(n, ColType::Long).db("sell_user." + n);
    else if (n == "scye" || n == "ye") d.column(n, ColType::Decimal, 2).db("sell_user." + n);
    else if (n == "shengri" || n == "khrq" || n == "scfsrq" || n == "valid")
      d.column(n, ColType::DateTime).db("sell_user." + n);
    else if (n == "id") d.column(n, ColType::Char, 6).db("sell_user.id").key();
    else d.column(n, ColType::Char, 50).db("sell_user." + n);
  }
  // Columns are selected in the given order, each prefixed with the table; {"id", "name"} gives
  // "SELECT sell_user.id, sell_user.name FROM sell_user".
  d.select = "SELECT sell_user." + names.join(", sell_user.") + " FROM sell_user";
  d.updateTable = "sell_user";
}

// One customer per page.
RegisterDefinition d_cardmsg("d_cardmsg", [](Definition& d) {
  d.style = Style::Freeform;
  // With one row per page, page() and pageCount() in c_page give the current customer's position
  // and the customer count, and the prior and next buttons step one customer at a time.
  d.rowsPerPage = 1;
  d.color = rgb(255, 255, 255);
  customerColumns(d,
                  {"id", "name", "xb",     "nl",    "zz", "cphm", "gddh", "shouji", "shengri", "yxyg", "jfcs", "scye",
                   "ye", "khrq", "scfsrq", "valid", "bz", "zjlx", "zjhm", "srlx",   "jyklx",   "khlx", "khjg"});
  d.band("header", 120);
  d.band("detail", 1180);
  d.band("summary", 0);
  d.band("footer", 0);
  d.text("t_title", "header", "客户信息查询结果").at(900, 16, 1200, 88).font("宋体", -14, 700).align(2);

  struct F {
    const char* label;
    const char* column;
    int col, row;
  };
  const F fields[] = {
      {"用户号", "id", 0, 0},          {"客户姓名", "name", 1, 0},       {"性  别", "xb", 2, 0},
      {"年    龄", "nl", 0, 1},        {"车牌号码", "cphm", 1, 1},       {"手机号码", "shouji", 2, 1},
      {"所在地区", "gddh", 0, 2},      {"出生日期", "shengri", 1, 2},    {"生日", "", 2, 2},
      {"积分/消费次数", "jfcs", 0, 3}, {"累计积分", "scye", 1, 3},       {"积分余额", "ye", 2, 3},
      {"开户日期", "khrq", 0, 4},      {"上次发生日期", "scfsrq", 1, 4}, {"卡有效期", "valid", 2, 4},
      {"卡状态", "bz", 0, 5},          {"证件类型", "zjlx", 1, 5},       {"证件号码", "zjhm", 2, 5},
      {"加油卡类型", "jyklx", 0, 6},   {"客户类型", "khlx", 1, 6},       {"开卡机构", "khjg", 2, 6},
      {"营销员工", "yxyg", 0, 7},      {"家庭住址", "zz", 1, 7},
  };
  for (const F& f : fields) {
    // Fields form three columns 1000 units apart and rows 110 apart; the birthday entry at col 2,
    // row 2 sits at x 2040, y 240.
    const int x = 40 + f.col * 1000, y = 20 + f.row * 110;
    const QString column = QString::fromUtf8(f.column);
    // A label is named after its column plus "_t"; the entry with no column gets the fixed name
    // t_birthday.
    const QString label = column.isEmpty() ? QString("t_birthday") : column + "_t";
    ObjectDef& t = d.text(label, "detail", QString::fromUtf8(f.label)).at(x, y, 380, 72).align(1);
    // The entry with no column shows the computed mm月dd日 text and the calendar type srlx; its
    // label and srlx turn red when srlx is '农历'.
    if (column.isEmpty()) {
      t.color(kBlack, "if(srlx = '农历', rgb(255,0,0), rgb(0,0,0))");
      d.compute("c_birthday", "detail", kBirthday).at(x + 400, y, 300, 72);
      d.field("srlx").at(x + 710, y, 200, 72).color(kBlack, "if(srlx = '农历', rgb(255,0,0), rgb(0,0,0))");
    } else {
      // The address zz is the only field given 1500 units of width instead of 560.
      d.field(column).at(x + 400, y, column == "zz" ? 1500 : 560, 72).border(5);
    }
  }
  // This form's code table has a fifth entry, "4", that the shared kCardState does not have.
  d.findObject("bz")->codeTable({{"正常", "0"}, {"冻结", "1"}, {"挂失", "2"}, {"销户", "3"}, {"卡状态错", "4"}});
  d.findObject("scye")->format("0.00");
  d.findObject("khrq")->format("[shortdate] [time]");
  // The expression gives a no-date birthday an empty format, so it shows blank; any other date
  // keeps yyyy-mm-dd.
  d.findObject("shengri")->format("yyyy-mm-dd", "if(isnodate(shengri), '\"\"', 'yyyy-mm-dd')");
  // An expiry before today shows red, while a no-date expiry stays black and reads "无".
  d.findObject("valid")
      ->format("[shortdate]", kValidFormat)
      .color(kBlack, "if(not isnodate(valid) and date(valid) < today(), rgb(255,0,0), rgb(0,0,0))");
  d.compute("c_page", "detail", "'第 ' + string(page()) + ' 条    共 ' + string(pageCount()) + '条'")
      .at(40, 920, 800, 72);
  d.button("b_2", "detail", "上一条", "pageprior").at(900, 910, 300, 96);
  d.button("b_1", "detail", "下一条", "pagenext").at(1220, 910, 300, 96);
  d.button("b_3", "detail", "", "print").at(1540, 910, 300, 96);
  d.button("b_4", "detail", "其他操作", "").at(1860, 910, 300, 96);
});

// The whole customer file.
RegisterDefinition d_allcardmsgnew("d_allcardmsgnew", [](Definition& d) {
  d.style = Style::Grid;
  customerColumns(d, {"id",      "name", "xb",   "nl", "zjlx", "zjhm",   "cphm",  "gddh", "jyklx", "khlx", "shouji",
                      "shengri", "jfcs", "scye", "ye", "khrq", "scfsrq", "valid", "bz",   "yxyg",  "khjg"});
  d.band("header", 76, rgb(223, 233, 247));
  d.band("detail", 68, rgb(255, 255, 255));
  d.band("summary", 0);
  d.band("footer", 0);
  struct H {
    const char* column;
    const char* header;
    int width;
  };
  // shengri and khjg are selected but have no column in this grid: the birthday shows through
  // c_birthday, and khjg is not displayed.
  const H cols[] = {
      {"id", "卡号", 260},       {"name", "姓名", 270},           {"xb", "性别", 160},
      {"nl", "年龄", 160},       {"zjlx", "证件类型", 270},       {"zjhm", "证件号码", 670},
      {"cphm", "车牌号码", 280}, {"gddh", "所在地区", 300},       {"jyklx", "加油卡类型", 320},
      {"khlx", "客户类型", 280}, {"shouji", "手机", 430},         {"", "生日", 290},
      {"jfcs", "积分次数", 270}, {"scye", "累计积分", 400},       {"ye", "当前积分", 300},
      {"khrq", "开户日期", 620}, {"scfsrq", "上次发生日期", 620}, {"valid", "卡有效期", 360},
      {"bz", "标志", 160},       {"yxyg", "营销员工", 270},
  };
  // Even rows get a light grey background and odd rows white; row 2, for example, is
  // rgb(246,246,246).
  const QString rowBg = "if(mod(getrow(), 2) = 0, rgb(246,246,246), rgb(255,255,255))";
  // Columns are laid left to right, each starting 4 units after the previous one's width; id
  // starts at 9 and name at 9 + 260 + 4 = 273.
  int x = 9;
  for (const H& h : cols) {
    const QString column = QString::fromUtf8(h.column);
    // the birthday's header is not named after a column: a click on it does not sort
    d.text(column.isEmpty() ? QString("t_birthday") : column + "_t", "header", QString::fromUtf8(h.header))
        .at(x, 4, h.width, 64)
        .font("宋体", -9, 700)
        .align(2);
    // The entry with no column becomes the computed birthday, so its header and cell share the
    // same x and width.
    ObjectDef& f = column.isEmpty() ? d.compute("c_birthday", "detail", kBirthday) : d.field(column);
    f.at(x, 4, h.width, 60).font("宋体", -9, 400).background(rgb(255, 255, 255), rowBg);
    x += h.width + 4;
  }
  d.findObject("scye")->format("#,##0.00");
  d.findObject("khrq")->format("[shortdate] [time]");
  d.findObject("scfsrq")->format("[shortdate] [time]");
  d.findObject("valid")->format("[shortdate]", kValidFormat);
  d.findObject("bz")->codeTable(kCardState);
});

// The per-card points statistic of a period.
RegisterDefinition dw_tjcardmsgbyrq("dw_tjcardmsgbyrq", [](Definition& d) {
  d.style = Style::Grid;
  // This reads the table that query::card_figures drops, recreates and fills, so the list only has
  // rows after that statistic has run.
  d.select =
      "SELECT tjcardmsg_tmp.user_id, tjcardmsg_tmp.user_name, tjcardmsg_tmp.user_gddh, tjcardmsg_tmp.user_shouji, "
      "tjcardmsg_tmp.user_jfcs, tjcardmsg_tmp.user_ljjf, tjcardmsg_tmp.user_jfye, tjcardmsg_tmp.user_khrq, "
      "tjcardmsg_tmp.user_bz FROM tjcardmsg_tmp";
  d.updateTable = "tjcardmsg_tmp";
  // The types follow that table: user_id has six characters, user_name ten, and the count and flag
  // are Long; the two currency columns are read with four decimals.
  d.column("user_id", ColType::Char, 6).db("tjcardmsg_tmp.user_id").key();
  d.column("user_name", ColType::Char, 10).db("tjcardmsg_tmp.user_name");
  d.column("user_gddh", ColType::Char, 20).db("tjcardmsg_tmp.user_gddh");
  d.column("user_shouji", ColType::Char, 20).db("tjcardmsg_tmp.user_shouji");
  d.column("user_jfcs", ColType::Long).db("tjcardmsg_tmp.user_jfcs");
  d.column("user_ljjf", ColType::Decimal, 4).db("tjcardmsg_tmp.user_ljjf");
  d.column("user_jfye", ColType::Decimal, 4).db("tjcardmsg_tmp.user_jfye");
  d.column("user_khrq", ColType::DateTime).db("tjcardmsg_tmp.user_khrq");
  d.column("user_bz", ColType::Long).db("tjcardmsg_tmp.user_bz");
  d.band("header", 150, rgb(223, 233, 247));
  d.band("detail", 68);
  d.band("summary", 0);
  d.band("footer", 0);
  d.button("b_print", "header", "打    印", "print").at(9, 4, 300, 64);
  d.button("b_preview", "header", "打印预览", "preview").at(320, 4, 300, 64);
  struct H {
    const char* column;
    const char* header;
    int width;
  };
  const H cols[] = {
      {"user_id", "积分卡号", 290},   {"user_name", "姓名", 290},           {"user_gddh", "固定电话", 480},
      {"user_shouji", "手机号", 440}, {"user_jfcs", "期间内积分次数", 440}, {"user_ljjf", "期间内累计积分", 440},
      {"user_jfye", "期末余额", 340}, {"user_khrq", "开户日期", 380},       {"user_bz", "卡标志", 230},
  };
  int x = 9;
  for (const H& h : cols) {
    const QString column = QString::fromUtf8(h.column);
    // Headers sit at y 80, below the print and preview buttons at y 4 in the 150-high header band.
    d.text(column + "_t", "header", QString::fromUtf8(h.header)).at(x, 80, h.width, 64).font("宋体", -9, 700).align(2);
    d.field(column).at(x, 4, h.width, 60).font("宋体", -9, 400);
    x += h.width + 4;
  }
  // The balance shows two decimals although the column is read with four; user_ljjf keeps the
  // default format.
  d.findObject("user_jfye")->format("0.00");
  d.findObject("user_khrq")->format("[shortdate]");
  d.findObject("user_bz")->codeTable(kCardState);
});
}  // namespace
