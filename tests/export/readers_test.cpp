// Whole files read back by another spreadsheet program, Gnumeric's ssconvert, as a user's
// reader would open them: a journal export, a BIFF5 file with Chinese text and a workbook of
// several sheets. With POINTS_READER_FILES set, the files are kept in that folder for the
// LibreOffice check (make check-readers).
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "export/export_test_util.h"
#include "points/export/f_dw2excel.h"
#include "points/xls/n_xls_workbook_v5.h"
#include "points/xls/n_xls_workbook_v97.h"
#include "rt/dw/buffers.h"
#include "rt/sql.h"
#include "support/start_folder.h"

namespace {

// What ssconvert reads from the file, as CSV rows (UTF-8): every sheet's cells as Gnumeric
// shows them, one sheet after the other; or, with `opened`, the sheet Gnumeric opens the
// workbook on, its values as they are stored.
std::vector<QStringList> gnumericRows(const QString& file, bool opened = false) {
  const QStringList args = opened
                               ? QStringList{"-T", "Gnumeric_stf:stf_csv"}
                               : QStringList{"-T", "Gnumeric_stf:stf_assistant", "-O", "format=preserve separator=,"};
  const QString out = file + (opened ? ".opened.csv" : ".csv");
  QProcess p;
  p.start("ssconvert", args + QStringList{file, out});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    ADD_FAILURE() << "ssconvert could not read " << file.toStdString() << ": "
                  << p.readAllStandardError().toStdString();
    return {};
  }
  QFile f(out);
  if (!f.open(QIODevice::ReadOnly)) return {};
  std::vector<QStringList> rows;
  // fields: plain, or quoted with doubled quotes (and line breaks) inside
  const QString text = QString::fromUtf8(f.readAll());
  QStringList row;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row << field;
      field.clear();
    } else if (c == '\n') {
      row << field;
      field.clear();
      rows.push_back(row);
      row.clear();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (!field.isEmpty() || !row.isEmpty()) rows.push_back(row << field);
  // Gnumeric shows a minus sign where the list shows a hyphen
  for (QStringList& r : rows) r.replaceInStrings(QString(QChar(0x2212)), "-");
  return rows;
}

class Readers : public testsupport::StartFolder {
 protected:
  // Where the file goes: the start folder, and a copy in POINTS_READER_FILES when set.
  void keep(const QString& file) {
    const QString folder = qEnvironmentVariable("POINTS_READER_FILES");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    const QString to = folder + "/" + QFileInfo(file).fileName();
    QFile::remove(to);
    QFile::copy(file, to);
  }
  // The journal list as the main window has it, with the rows given.
  void journal(rt::dw::DataWindow& dw) {
    const char* rows[][4] = {{"2026-12-12 08:01:02", "260.46", "1260.46", "张三"},
                             {"2026-12-12 09:30:00", "-12.5", "12345678.9", "欧阳修远"},
                             {"2026-12-12 10:00:00", "0.1", "0.3", "李四"}};
    for (auto& r : rows)
      sql(QString("INSERT INTO lsz (rq, tsncode, user_id, user_name, fse, ye, bz, beiyong1, petrolfse, yhje) "
                  "VALUES ('%1', 2, '000001', '%4', %2, %3, 0, '管理员', 100.07, 0.7)")
              .arg(r[0], r[1], r[2], r[3]));
    dw.setDefinition(rt::dw::createDefinition("d_lsz"));
    dw.SetTransObject(rt::sqlca());
    ASSERT_EQ(dw.Retrieve(), 3);
  }
};

}  // namespace

TEST_F(Readers, JournalExportShowsTheListsValues) {
  rt::dw::DataWindow dw;
  journal(dw);
  const QString file = path("journal.xls");
  ASSERT_EQ(uf_dw_as_excel(&dw, file), 1);
  keep(file);
  const std::vector<QStringList> rows = gnumericRows(file);
  ASSERT_EQ(rows.size(), 4u);
  const QStringList& head = rows[0];
  const qsizetype ye = head.indexOf("总积分"), fse = head.indexOf("本次积分"), name = head.indexOf("姓名"),
                  petrol = head.indexOf("加油金额");
  ASSERT_GE(ye, 0);
  ASSERT_GE(fse, 0);
  ASSERT_GE(name, 0);
  ASSERT_GE(petrol, 0);
  EXPECT_TRUE(head.contains("日期\n时间"));
  // numbers as the list shows them: no binary digits, the format's places where it has one
  const QStringList ye_shown{rows[1][ye], rows[2][ye], rows[3][ye]};
  EXPECT_EQ(ye_shown, (QStringList{"1260.46", "12345678.9", "0.3"}));
  const QStringList fse_shown{rows[1][fse], rows[2][fse], rows[3][fse]};
  EXPECT_EQ(fse_shown, (QStringList{"260.46", "-12.50", "0.10"}));
  EXPECT_EQ(rows[1][petrol], "100.07");
  EXPECT_EQ(rows[2][name], "欧阳修远");
}

TEST_F(Readers, Biff5ChineseTextAndCutTexts) {
  rt::dw::DataWindow dw;
  journal(dw);
  const QString file = path("biff5.xls");
  auto parm = std::make_shared<n_dwr_service_parm>();
  parm->is_version = QString("95");
  parm->ib_show_progress = false;
  ASSERT_EQ(uf_dw_as_excel_parm(&dw, file, parm), 1);
  keep(file);
  const std::vector<QStringList> rows = gnumericRows(file);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[0].contains("流水号"));
  EXPECT_TRUE(rows[2].contains("欧阳修远"));
  EXPECT_TRUE(rows[1].contains("260.46"));

  // texts the code page cannot hold whole: cut and replaced, never refused
  const QString cut = path("biff5_cut.xls");
  {
    n_xls_workbook_v5 book;
    ASSERT_EQ(book.of_create(cut), 1);
    n_xls_worksheet* sheet = book.of_addworksheet(QStringLiteral("会员"));
    EXPECT_EQ(sheet->of_write(0, 0, QString(300, QChar(0x79EF))), 1);
    EXPECT_EQ(sheet->of_write(0, 1, QStringLiteral("泰文กข结束")), 1);
    EXPECT_EQ(sheet->of_write(0, 2, QStringLiteral("加油站")), 1);
    EXPECT_EQ(book.of_cells_shortened(), 2);
    EXPECT_EQ(book.of_close(), 1);
  }
  keep(cut);
  const std::vector<QStringList> cutRows = gnumericRows(cut);
  ASSERT_EQ(cutRows.size(), 1u);
  EXPECT_EQ(cutRows[0], (QStringList{QString(255, QChar(0x79EF)), "泰文??结束", "加油站"}));
}

TEST_F(Readers, WorkbookOfSeveralSheetsOpensOnTheActiveOne) {
  const QString file = path("sheets.xls");
  {
    n_xls_workbook_v97 book;
    ASSERT_EQ(book.of_create(file), 1);
    n_xls_format* date = book.of_addformat();
    date->of_set_num_format(QStringLiteral("yyyy-mm-dd"));
    const char* names[] = {"一月", "二月", "三月"};
    for (int i = 0; i < 3; ++i) {
      n_xls_worksheet* s = book.of_addworksheet(QString::fromUtf8(names[i]));
      s->of_write(0, 0, QString::fromUtf8(names[i]));
      s->of_write(0, 1, double(i + 1));
    }
    // early dates, where readers count 1900 as a leap year
    n_xls_worksheet* first = book.invo_worksheets.front();
    first->of_write(1, 0, QDate(1900, 1, 1), date);
    first->of_write(2, 0, QDate(1900, 2, 28), date);
    first->of_write(3, 0, QDate(1900, 3, 1), date);
    first->of_write(4, 0, QDate(2026, 12, 12), date);
    EXPECT_EQ(book.of_close(), 1);
  }
  keep(file);
  // the workbook opens on its active sheet, the first
  const std::vector<QStringList> opened = gnumericRows(file, true);
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened[0], (QStringList{"一月", "1"}));
  const std::vector<QStringList> rows = gnumericRows(file);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], (QStringList{"一月", "1"}));
  const QStringList dates{rows[1][0], rows[2][0], rows[3][0], rows[4][0]};
  EXPECT_EQ(dates, (QStringList{"1900-01-01", "1900-02-28", "1900-03-01", "2026-12-12"}));
  EXPECT_EQ(rows[6], (QStringList{"三月", "3"}));
}
