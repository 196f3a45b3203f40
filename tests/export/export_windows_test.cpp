// Every list window of the program exports through the real registered f_dw2excel: the
// window opened the way the program opens it, its export button clicked, the save dialog
// answered, and the file read back holding the list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <cmath>
#include <QPointer>
#include <functional>

#include "export/export_test_util.h"
#include "points/register.h"
#include "rt/controls.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "rt/dbcopy.h"
#include "support/start_folder.h"
#include "support/station.h"
#include "varnel/app/globals.h"
#include "varnel/catalogue/catalogue_editor.h"
#include "varnel/mainwin/main.h"
#include "varnel/query/w_query.h"
#include "varnel/stats/w_tjdgy.h"

using namespace exporttest;

namespace {

// Each test starts from StartFolder's setup, registers the points functions, sets the operator
// globals and seeds rows in several tables, so every list window has data to export.
class ExportWindows : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    // This call is what puts the real export function in place. TearDown clears the f_dw2excel
    // entry again.
    points_register();
    g_oprid = "9999";
    g_name = "管理员";
    g_lev = "9";
    const QString now = rt::Now().toString("yyyy-MM-dd hh:mm:ss");
    // Adds three journal rows with user ids 000001 to 000003, stamped with the current time. The
    // journal tests count them.
    for (int i = 1; i <= 3; ++i)
      sql(QString("INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, dgy, beiyong1) "
                  "VALUES ('%1', 2, '00000%2', '张三', 260.46, 1260.46, 0, '导购甲', '管理员')")
              .arg(now)
              .arg(i));
    sql("INSERT INTO sell_user (id, name, cphm, dw, scye, ye, khrq, scfsrq, bz) VALUES "
        "('000001', '张三', '京A12345', '单位', 0, 1260.46, '2011-01-02 08:00:00', "
        "'2011-01-07 09:15:00', 0)");
    sql("INSERT INTO jfsp (id, jfsp, petrolprice, frist, jfspsl) VALUES (1, '92#', 7.5, NULL, 4)");
    sql("INSERT INTO jfdhsp (id, jfdhsp, limter, userd, points, dhspsl) VALUES "
        "(1, '毛巾', 10, 2, 100, 7)");
    sql("INSERT INTO yuangong (id, name) VALUES ('00001', '李四')");
    // Response windows: the one under test is driven, the export's progress window runs.
    rt::setModalHandler([this](rt::Window* w) {
      // The window may be destroyed while events are pumped. The QPointer then becomes null, which
      // also ends the wait.
      QPointer<rt::Window> p(w);
      // The progress window is never driven. It, and any window opened while drive is empty, is
      // only waited on until it is hidden or gone, for up to 60 seconds.
      if (w->className() != "w_dwr_service_progress" && drive) {
        w->show();
        // drive runs inside the modal call, so tests can read what it set as soon as rt::Open
        // returns.
        drive(w);
        return;
      }
      EXPECT_TRUE(testsupport::pumpUntil([&] { return !p || p->isHidden(); }, 60000));
    });
  }
  void TearDown() override {
    // The handler is cleared before windows are closed, so closing them cannot drive anything.
    rt::setModalHandler(nullptr);
    rt::registerFunction(rt::fn::f_dw2excel, nullptr);
    testsupport::closeAllWindows();
    StartFolder::TearDown();
  }

  // Clicks the export button with the save dialog answering `file` and No to opening it;
  // answers the first sheet of the file.
  QJsonObject exportBy(const std::function<void()>& click, const QString& file) {
    // Queues the save dialog's answer and the expected success message, answered with 2.
    ui->saveFiles.push_back(path(file));
    ui->expect("提示", "\r\n报表已成功导出到< " + path(file) + " >!\r\n你是否需要现在就打开这个Excel文件?\r\n\r\n", 2);
    click();
    // allShown confirms that the expected message actually appeared.
    EXPECT_TRUE(ui->allShown());
    EXPECT_TRUE(QFileInfo::exists(path(file)));
    return sheet(readXls(path(file)));
  }
  // Only string values can match, because a number cell's value converts to an empty string.
  static bool holds(const QJsonObject& sh, const QString& text) {
    for (const QJsonValue& c : sh.value("cells").toArray())
      if (c.toObject().value("value").toString() == text) return true;
    return false;
  }

  // Rows whose amounts have fractions a double cannot hold exactly, some of them negative.
  void amountRows(int n) {
    const QString now = rt::Now().toString("yyyy-MM-dd hh:mm:ss");
    for (int i = 1; i <= n; ++i) {
      // Example: i = 7 gives 12117 / 100 - 500 = -378.83, and i = 1 gives 17.31.
      const QString a = QString::number(i * 1731 % 100000 / 100.0 - (i % 7 == 0 ? 500 : 0), 'f', 2);
      // Example: i = 1 gives "977.1", and i = 3 gives "2931.3".
      const QString b = QString("%1.%2").arg(i * 977 % 1000000).arg(i % 10);
      // Journal ids are "1" plus i padded to five digits. a goes to fse, b goes to both ye and
      // petrolfse, and yhje is 0.3.
      sql(QString("INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, dgy, beiyong1, petrolfse, yhje) "
                  "VALUES ('%1', 2, '1%2', '王五', %3, %4, 0, '导购甲', '管理员', %4, 0.3)")
              .arg(now)
              .arg(i, 5, 10, QChar('0'))
              .arg(a, b));
      // Customer ids are "2" plus the padded i, with b as scye and a as ye, so each amount shows
      // up in both lists.
      sql(QString("INSERT INTO sell_user (id, name, cphm, dw, scye, ye, khrq, scfsrq, bz) VALUES "
                  "('2%1', '赵六', '京B1', '单位', %2, %3, '2011-01-02 08:00:00', '2011-01-07 09:15:00', 0)")
              .arg(i, 5, 10, QChar('0'))
              .arg(b, a));
    }
  }
  // Every cell of each amount column below the header row is a number for xlrd and for
  // Gnumeric, Gnumeric shows the list's text, and the column adds up to the list's total.
  void expectAmounts(const QString& file, rt::dw::DataWindow& dw, const QStringList& columns) {
    const QJsonObject sh = sheet(readXls(file));
    const QJsonArray gnumeric = readGnumeric(file).value("cells").toArray();
    const int rows = sh.value("nrows").toInt();
    // The sheet holds one header row plus one row per list row.
    ASSERT_EQ(rows - 1, dw.RowCount());
    for (const QString& column : columns) {
      SCOPED_TRACE(column.toStdString());
      // The index is made 1-based for GetItemDecimal. An index of -1 gives 0, and the assertion
      // then fails.
      const int col = dw.definition()->columnIndex(column) + 1;
      ASSERT_GT(col, 0);
      const QString header = dw.Describe(column + "_t.text");
      // The sheet column is found by header text, the column's _t label, rather than by its
      // position in the definition.
      int at = -1;
      for (int c = 0; c < sh.value("ncols").toInt() && at < 0; ++c)
        if (cell(sh, 0, c).value("value").toString() == header) at = c;
      ASSERT_GE(at, 0) << header.toStdString();
      rt::Decimal total;
      double xlrdSum = 0, gnumericSum = 0;
      int numbers = 0;
      int amounts = 0;
      for (long r = 1; r <= dw.RowCount(); ++r) {
        const std::optional<rt::Decimal> value = dw.GetItemDecimal(r, col);
        // A null amount must not appear as a number cell (type 2). An absent cell has type 0 and
        // passes.
        if (!value) {
          EXPECT_NE(cell(sh, int(r), at).value("type").toInt(), 2) << "an empty amount, row " << r;
          continue;
        }
        ++amounts;
        total = total + *value;
        const QJsonObject x = cell(sh, int(r), at);
        EXPECT_EQ(x.value("type").toInt(), 2)
            << "xlrd row " << r << ": " << x.value("value").toVariant().toString().toStdString();
        xlrdSum += x.value("value").toDouble();
        for (const QJsonValue& v : gnumeric) {
          const QJsonObject g = v.toObject();
          // List row r is sheet row r, because row 0 holds the headers.
          if (g.value("r").toInt() != r || g.value("c").toInt() != at) continue;
          EXPECT_EQ(g.value("type").toString(), "number") << "Gnumeric row " << r;
          EXPECT_EQ(g.value("shown").toString(), dw.displayText(col, r)) << "row " << r;
          gnumericSum += g.value("value").toString().toDouble();
          ++numbers;
        }
      }
      // Each non-null amount must appear exactly once among Gnumeric's number cells.
      EXPECT_EQ(numbers, amounts);
      // Ensures the 60 generated rows actually reached the column.
      EXPECT_GE(amounts, 60);
      // Sums are compared in cents: the Decimal total is exact, and rounding absorbs the error of
      // adding doubles.
      const long long cents = std::llround(total.toDouble() * 100);
      EXPECT_EQ(std::llround(xlrdSum * 100), cents);
      EXPECT_EQ(std::llround(gnumericSum * 100), cents);
    }
  }

  // Set by a test before it opens a response window. While it is empty, the handler only waits.
  std::function<void(rt::Window*)> drive;
};

}  // namespace

TEST_F(ExportWindows, MainWindowJournal) {
  ASSERT_EQ(rt::Open("main"), 1);
  auto* w = qobject_cast<class main*>(rt::findWindow("main"));
  ASSERT_NE(w, nullptr);
  // After the timer handler runs, dw_1 holds the three seeded journal rows.
  w->Timer(0);
  ASSERT_EQ(w->dw_1->RowCount(), 3);
  const QJsonObject sh = exportBy([w] { w->phl_4->click(); }, "main.xls");
  // One header row plus the three journal rows.
  EXPECT_EQ(sh.value("nrows").toInt(), 4);
  EXPECT_TRUE(holds(sh, "张三"));
  bool amount = false;
  for (const QJsonValue& c : sh.value("cells").toArray())
    amount = amount || (c.toObject().value("type").toInt() == 2 && c.toObject().value("value").toDouble() == 1260.46);
  EXPECT_TRUE(amount);
}

// A report exported under a name like the work files of copies, into the temporary folder or
// beside the database, is the operator's: the next copy and the next start leave it as it is.
TEST_F(ExportWindows, AReportNamedLikeAWorkFileOutlivesACopyAndAStart) {
  QDir(dir.path()).mkpath("tmp");
  testsupport::TemporaryFolder tmp(path("tmp"));
  ASSERT_EQ(rt::Open("main"), 1);
  auto* w = qobject_cast<class main*>(rt::findWindow("main"));
  ASSERT_NE(w, nullptr);
  w->Timer(0);
  QMap<QString, QByteArray> reports;
  // One name sits in the temporary folder and one beside the data, both shaped like work files of
  // a copy.
  for (const QString& name : {QStringLiteral("tmp/points-copy-月报.xls"), QStringLiteral("data/points_2024.part")}) {
    EXPECT_TRUE(holds(exportBy([w] { w->phl_4->click(); }, name), "张三"));
    QFile f(path(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    reports[name] = f.readAll();
  }
  // Windows are closed before the copy and the restart.
  testsupport::closeAllWindows();
  EXPECT_TRUE(rt::writeCopy(rt::sqlca(), path("copy")).ok);
  testsupport::startProgramIn(dir.path(), path("tmp"), dir.path());
  for (auto it = reports.begin(); it != reports.end(); ++it) {
    QFile f(path(it.key()));
    // Each report must still exist and be byte for byte what was exported.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == it.value()) << it.key().toStdString();
  }
}

TEST_F(ExportWindows, JournalAndCustomerAmountsAreNumbers) {
  amountRows(60);
  ASSERT_EQ(rt::Open("main"), 1);
  auto* w = qobject_cast<class main*>(rt::findWindow("main"));
  ASSERT_NE(w, nullptr);
  w->Timer(0);
  // The 3 seeded rows plus the 60 from amountRows.
  ASSERT_EQ(w->dw_1->RowCount(), 63);
  exportBy([w] { w->phl_4->click(); }, "journal.xls");
  expectAmounts(path("journal.xls"), *w->dw_1, {"petrolfse", "fse", "ye", "yhje"});

  // Captures by reference. It runs inside rt::Open below, while everything it refers to is still
  // alive.
  drive = [&](rt::Window* win) {
    auto* q = static_cast<w_query*>(win);
    q->Timer(0);
    q->rb_3->click();
    // The seeded customer plus the 60 generated ones.
    ASSERT_EQ(q->dw_1->RowCount(), 61);
    exportBy([q] { q->p_7->click(); }, "customers.xls");
    expectAmounts(path("customers.xls"), *q->dw_1, {"scye", "ye"});
  };
  rt::Open("w_query");
}

TEST_F(ExportWindows, SalespersonStatistics) {
  rt::Open("w_tjdgy");
  auto* w = static_cast<w_tjdgy*>(rt::findWindow("w_tjdgy"));
  ASSERT_NE(w, nullptr);
  w->show();
  w->cb_1->click();
  ASSERT_EQ(w->dw_1->RowCount(), 1);
  const QJsonObject sh = exportBy([w] { w->p_1->click(); }, "tjdgy.xls");
  EXPECT_GE(sh.value("nrows").toInt(), 2);
  EXPECT_TRUE(holds(sh, "导购甲"));
  // the dialog offered the window's title as the file name, in the documents folder
  ASSERT_FALSE(ui->saveStarts.empty());
  // The dialog's starting path is the documents folder plus the window's title with an .XLS
  // extension.
  EXPECT_EQ(ui->saveStarts.back(), "C:\\My Documents\\统计导购员销售情况.XLS");
}

TEST_F(ExportWindows, QueryWindowCards) {
  QJsonObject sh;
  drive = [&](rt::Window* w) {
    auto* q = static_cast<w_query*>(w);
    q->Timer(0);
    q->rb_3->click();
    ASSERT_GE(q->dw_1->RowCount(), 1);
    sh = exportBy([q] { q->p_7->click(); }, "query.xls");
  };
  rt::Open("w_query");
  EXPECT_GE(sh.value("nrows").toInt(), 2);
  EXPECT_TRUE(holds(sh, "张三"));
}

// All three windows are catalogue_editor, so one drive body serves every case. It is reassigned on
// each pass, and c stays valid because rt::Open finishes within the pass.
TEST_F(ExportWindows, CatalogueEditors) {
  struct Case {
    const char* window;
    const char* value;
  } cases[] = {{"w_setjfsp", "92#"}, {"w_setjfdhsp", "毛巾"}, {"w_setyuangong", "李四"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    QJsonObject sh;
    drive = [&](rt::Window* w) {
      auto* e = static_cast<catalogue_editor*>(w);
      ASSERT_GE(e->dw_1->RowCount(), 1);
      sh = exportBy([e] { e->p_7->click(); }, QString(c.window) + ".xls");
    };
    rt::Open(c.window);
    EXPECT_GE(sh.value("nrows").toInt(), 2);
    EXPECT_TRUE(holds(sh, c.value));
  }
}
