// Export fields' values and formats written into a real file and read back by xlrd: custom
// palette entries, number formats, fonts, fills and wrap reach the spreadsheet.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "export/field_fixture.h"
#include "points/xls/n_xls_worksheet.h"

using namespace dwrtest;
using namespace rt::dw;

namespace {

// Runs the Python checker on the written file and parses its standard output as one JSON object.
// The wait is capped at 120 seconds. A non-zero exit records a failure with the script's error
// output, but the function still returns what was parsed, so later lookups see empty values rather
// than stopping the test.
QJsonObject readBack(const QString& path) {
  QProcess p;
  p.start("/usr/bin/python3", {QStringLiteral(POINTS_SOURCE_DIR "/tests/xls/check_xls.py"), path});
  p.waitForFinished(120000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Builds the [r, g, b] array that the colour entries below are compared against with QJsonArray
// equality.
QJsonArray rgb3(int r, int g, int b) { return QJsonArray{r, g, b}; }

}  // namespace

// The two rows have amounts of opposite sign, so each colour expression takes a different branch.
// Row 1 (12.5) takes the rgb(1,2,3) fill and rgb(200,100,50) text, and row 2 (-3) takes the green
// fill and red text.
TEST(FieldFile, FormatsAndColoursReachTheFile) {
  FieldEnv env([](Definition& d) {
    d.style = Style::Tabular;
    d.column("amount", ColType::Decimal, 2);
    d.column("name", ColType::Char, 20);
    d.band("detail", 80);
    d.field("amount")
        .at(10, 4, 100, 60)
        .format("#,##0.00")
        .align(1)
        .background(rgb(255, 255, 255), "if(amount > 0, rgb(1,2,3), rgb(0,255,0))")
        .color(0, "if(amount > 0, rgb(200,100,50), rgb(255,0,0))");
    d.field("name").at(120, 4, 100, 60).font("宋体", -12, 700);
  });
  env.row({{"amount", rt::Dec("12.5")}, {"name", "张三"}});
  env.row({{"amount", rt::Dec("-3")}, {"name", "李四"}});
  QTemporaryDir dir;
  const QString path = dir.filePath("fields.xls");
  // of_create must answer 1 before a worksheet can be added, and of_close must answer 1 before
  // readBack opens the file.
  ASSERT_EQ(env.book.of_create(path), 1);
  n_xls_worksheet* ws = env.book.of_addworksheet(QStringLiteral("Sheet1"));
  ASSERT_NE(ws, nullptr);
  n_dwr_field& amount = env.field("amount", n_dwr_field::kColumn);
  n_dwr_field& name = env.field("name", n_dwr_field::kColumn);
  for (long r = 1; r <= 2; ++r) {
    // Data row r goes to sheet row r - 1 because the worksheet counts rows from 0 and the
    // DataWindow from 1. Each cell takes the format of_get_format picks for that row, which is how
    // the row-dependent colours reach the file.
    ws->of_write(r - 1, 0, amount.of_getvalue(r).toDouble(), amount.of_get_format(r));
    ws->of_write(r - 1, 1, name.of_getvalue(r).toString(), name.of_get_format(r));
  }
  ASSERT_EQ(env.book.of_close(), 1);

  const QJsonObject book = readBack(path);
  const QJsonArray cells = book["sheets"].toArray()[0].toObject()["cells"].toArray();
  // The indexes below take the cells in the order they were written: A1, B1, A2, then B2.
  ASSERT_EQ(cells.size(), 4);
  const QJsonObject a1 = cells[0].toObject(), b1 = cells[1].toObject(), a2 = cells[2].toObject();
  EXPECT_EQ(a1["value"].toDouble(), 12.5);
  EXPECT_EQ(a1["format"].toString(), "#,##0.00");
  EXPECT_EQ(a1["fill"].toArray(), rgb3(1, 2, 3));         // custom entry 63
  EXPECT_EQ(a1["colour"].toArray(), rgb3(200, 100, 50));  // custom entry 62
  EXPECT_EQ(a1["halign"].toInt(), 3);
  EXPECT_EQ(a2["fill"].toArray(), rgb3(0, 255, 0));
  EXPECT_EQ(a2["colour"].toArray(), rgb3(255, 0, 0));
  EXPECT_EQ(b1["value"].toString(), QString::fromUtf8("张三"));
  EXPECT_EQ(b1["font"].toString(), QString::fromUtf8("宋体"));
  EXPECT_TRUE(b1["bold"].toBool());
  // Font height -12 gives size 12, which the file holds in twentieths of a point: 12 × 20 = 240.
  EXPECT_EQ(b1["height"].toInt(), 240);
  EXPECT_EQ(b1["wrap"].toInt(), 1);
  EXPECT_EQ(b1["format"].toString(), "@");
  EXPECT_TRUE(b1["fill"].isNull());  // transparent background: no fill
  EXPECT_EQ(b1["border_bottom"].toInt(), 0);
}
