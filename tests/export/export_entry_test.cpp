// The export entry as the list windows reach it: the save dialog, an existing file, the
// refusals of the controller, the success question and opening the file, and the faults
// that must never leave a broken or half-written file behind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "export/export_test_util.h"
#include "points/export/f_dw2excel.h"
#include "points/export/n_dwr_service.h"
#include "points/export/w_dwr_service_progress.h"
#include "points/register.h"
#include "points/xls/n_xls_data.h"
#include "rt/dw/view.h"
#include "rt/window.h"
#include "support/child.h"
#include "support/driver.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"

using namespace rt::dw;
using namespace exporttest;

namespace {

// The question shown when the chosen file already exists. It names the file alone, not its folder,
// so each test that expects it saves to a file called out.xls, whether in the start folder or
// under docs/ or ro/.
const QString kExists = QStringLiteral("文件 out.xls 已经存在,是否继续?");

// Builds the expected success question for one path. The full path sits inside the markers, so
// each target file needs its own expectation, and the CR LF pairs are part of the text the box
// must show.
QString successText(const QString& path) {
  return "\r\n报表已成功导出到< " + path + " >!\r\n你是否需要现在就打开这个Excel文件?\r\n\r\n";
}

// One text column under its title.
std::shared_ptr<Definition> simpleList(Style style = Style::Grid, const QString& column = "name", int length = 10,
                                       const QString& title = "姓名") {
  // The header text and the detail field share x 10 and width 300, so both land in sheet column 0:
  // the title in row 0 and each record one row below it. Three records, for example, give nrows 4.
  auto d = newDefinition(style);
  d->column(column, ColType::Char, length);
  d->band("header", 72);
  d->band("detail", 72);
  d->text(column + "_t", "header", title).at(10, 4, 300, 64);
  d->field(column).at(10, 4, 300, 64);
  return d;
}

void fill(DataWindow& dw, int rows) {
  // Each InsertRow(0) puts the new row after the last one, as the tests read it: after fill(dw, 3)
  // the sheet's row 3 holds n3. Only the column "name" is set, so lists with another column fill
  // themselves.
  for (int i = 1; i <= rows; ++i) dw.SetItem(dw.InsertRow(0), "name", rt::Value(QString("n%1").arg(i)));
}

QByteArray content(const QString& file) {
  QFile f(file);
  // A file that cannot be opened reads as an empty array, so comparing it with the old contents
  // also fails when the file is gone.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ExportEntry : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    points_register();
    // Every modal window passes through here. onModal runs first, so a test can queue clicks
    // before the wait. Events are then pumped for up to 60 seconds until the window is deleted or
    // hidden. afterModal runs once it has closed, before the code that opened the window goes on.
    rt::setModalHandler([this](rt::Window* w) {
      // The QPointer turns null when the window is deleted, so the wait condition never reads a
      // freed window.
      QPointer<rt::Window> p(w);
      if (onModal) onModal(w);
      EXPECT_TRUE(testsupport::pumpUntil([&] { return !p || p->isHidden(); }, 60000));
      if (afterModal) afterModal();
    });
  }
  void TearDown() override {
    // Undoes the registration made in SetUp, so the entry does not outlive the test.
    rt::registerFunction(rt::fn::f_dw2excel, nullptr);
    StartFolder::TearDown();
  }
  void existing(const QString& file) {
    QFile f(path(file));
    // An ASSERT here ends only this helper, not the calling test, which then goes on against a
    // file that may be missing.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the operator's old file");
  }
  // Runs the export the way the main window does: by name with its control.
  void runByName(DataWindowControl& dw) { rt::callFunction(rt::fn::f_dw2excel, &dw); }

  // Both hooks are empty unless a test sets them, and once set they stay for the rest of that
  // test.
  std::function<void(rt::Window*)> onModal;
  std::function<void()> afterModal;
};

TEST_F(ExportEntry, WrittenFileIsOfferedAndOpened) {
  // Answer 1 takes Yes on the success question and opens the file, answer 2 takes No. Each round
  // writes its own file, so the second round never meets the first as an existing file.
  for (int answer : {1, 2}) {
    SCOPED_TRACE(answer == 1 ? "open it" : "leave it");
    DataWindowControl dw;
    dw.setDefinition(simpleList());
    fill(dw, 3);
    const QString file = path(answer == 1 ? "a.xls" : "b.xls");
    ui->saveFiles.push_back(file);
    ui->expect("提示", successText(file), answer);
    // Moves the working folder away from current_dir, so the check below shows that the export
    // puts it back after the save dialog.
    QDir::setCurrent(QDir::tempPath());
    runByName(dw);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(current_dir).canonicalPath());
    EXPECT_EQ(ui->shown.back().buttons, rt::Buttons::YesNo);
    // ui->opened collects the files handed over to be opened. It is cleared next because both
    // rounds share the fixture.
    EXPECT_EQ(ui->opened, answer == 1 ? std::vector<QString>{file} : std::vector<QString>{});
    ui->opened.clear();
    QJsonObject sh = sheet(readXls(file));
    // One header row plus three records.
    EXPECT_EQ(sh.value("nrows").toInt(), 4);
    EXPECT_EQ(cell(sh, 3, 0).value("value").toString(), "n3");
  }
}

TEST_F(ExportEntry, CancelledDialogDoesNothingButRestoreTheFolder) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 1);
  // An empty path is how the save dialog reports that it was cancelled; no box may follow.
  ui->saveFiles.push_back(QString());
  QDir::setCurrent(QDir::tempPath());
  runByName(dw);
  EXPECT_TRUE(ui->shown.empty());
  EXPECT_EQ(QDir::current().canonicalPath(), QDir(current_dir).canonicalPath());
}

// The station's database (or a file SQLite keeps beside it) chosen as the target is refused at
// once: the database stays as it was and nothing is written beside it.
TEST_F(ExportEntry, TheDatabaseIsNeverAnExportTarget) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 3);
  // Taken once before both attempts, so a change by either one shows at the end.
  const QByteArray before = content(path("data/points"));
  for (const char* name : {"points", "points-journal"}) {
    SCOPED_TRACE(name);
    const QString target = path(QString("data/") + name);
    ui->saveFiles.push_back(target);
    // The refusal names the file alone and comes without the exists question before it.
    ui->expect("提示", QString("文件 %1 是系统的数据库文件,不能覆盖!").arg(name));
    runByName(dw);
    EXPECT_TRUE(ui->allShown());
  }
  EXPECT_EQ(content(path("data/points")), before);
  EXPECT_EQ(committed("pragma integrity_check"), "ok");
  // Only the database itself is left in data/: the journal name chosen in the second round was not
  // created.
  EXPECT_EQ(QDir(path("data")).entryList(QDir::Files), QStringList{"points"});
}

TEST_F(ExportEntry, ExistingFileIsReplacedOnlyOnYes) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 2);
  existing("out.xls");
  ui->saveFiles.push_back(path("out.xls"));
  // Answer 2 declines the replacement. The old contents must then stay untouched, and nothing else
  // may be asked.
  ui->expect("提示", kExists, 2);
  runByName(dw);
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(content(path("out.xls")), "the operator's old file");

  ui->saveFiles.push_back(path("out.xls"));
  // The same target again, this time replacing it. No on the success question keeps the file from
  // being opened.
  ui->expect("提示", kExists, 1);
  ui->expect("提示", successText(path("out.xls")), 2);
  runByName(dw);
  EXPECT_TRUE(ui->allShown());
  // A header row and the two records.
  EXPECT_EQ(sheet(readXls(path("out.xls"))).value("nrows").toInt(), 3);
}

TEST_F(ExportEntry, RefusedDataWindowsKeepTheOldFileAndWriteNothing) {
  // Each case builds a control the writer must refuse, together with the message expected. The "no
  // rows, label" case expects the style refusal, so the style is judged before the row count.
  struct Case {
    const char* what;
    std::function<void(DataWindowControl&)> make;
    const char* text;
  } cases[] = {
      {"no definition", [](DataWindowControl&) {}, "报表为空"},
      {"label",
       [](DataWindowControl& dw) {
         dw.setDefinition(simpleList(Style::Label));
         fill(dw, 1);
       },
       "标签风格没有提供!"},
      {"graph",
       [](DataWindowControl& dw) {
         dw.setDefinition(simpleList(Style::Graph));
         fill(dw, 1);
       },
       "图像风格没有提供!"},
      {"no rows", [](DataWindowControl& dw) { dw.setDefinition(simpleList()); }, "列没有发现"},
      {"no rows, label", [](DataWindowControl& dw) { dw.setDefinition(simpleList(Style::Label)); },
       "标签风格没有提供!"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    DataWindowControl dw;
    c.make(dw);
    existing("out.xls");
    ui->saveFiles.push_back(path("out.xls"));
    // The replacement is agreed to first and the refusal comes only after it, yet the old file
    // must still keep its contents.
    ui->expect("提示", kExists, 1);
    ui->expect("错误", c.text);
    runByName(dw);
    EXPECT_TRUE(ui->allShown());
    // Refusals come with the stop sign icon.
    EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
    EXPECT_EQ(content(path("out.xls")), "the operator's old file");
    // Clears the record of boxes so the direct call below is checked on its own.
    ui->shown.clear();
    // and straight through the writer function, no file at all
    ui->expect("错误", c.text);
    // uf_dw_as_excel returns -1 on a refusal and must not create the file it was given.
    EXPECT_EQ(uf_dw_as_excel(&dw, path("none.xls")), -1);
    EXPECT_FALSE(QFile::exists(path("none.xls")));
    ui->shown.clear();
  }
  // a null control
  ui->expect("错误", "报表为空");
  // A null control gets the same message as a control without a definition.
  EXPECT_EQ(uf_dw_as_excel(nullptr, path("none.xls")), -1);
  EXPECT_TRUE(ui->allShown());
  EXPECT_FALSE(QFile::exists(path("none.xls")));
}

// The detail band has no objects and there is no header, so nothing can be placed in the sheet.
// With or without the progress window the call returns -1, shows no box and leaves neither a file
// nor an open window.
TEST_F(ExportEntry, DataWindowWithoutObjectsLeavesNoFile) {
  auto d = newDefinition();
  d->column("name", ColType::Char, 10);
  d->band("detail", 72);
  DataWindowControl dw;
  dw.setDefinition(d);
  fill(dw, 2);
  for (bool progress : {false, true}) {
    auto parm = std::make_shared<n_dwr_service_parm>();
    parm->ib_show_progress = progress;
    EXPECT_EQ(uf_dw_as_excel_parm(&dw, path("empty.xls"), parm), -1) << progress;
    EXPECT_FALSE(QFile::exists(path("empty.xls"))) << progress;
    EXPECT_EQ(rt::openWindowCount(), 0);  // the progress window did not stay open
  }
  EXPECT_TRUE(ui->shown.empty());
}

TEST_F(ExportEntry, CrosstabIsExportedAsAStaticLayout) {
  DataWindowControl dw;
  // The crosstab holds the same single column, so the sheet reads a header row plus the two
  // records.
  dw.setDefinition(simpleList(Style::Crosstab));
  fill(dw, 2);
  ASSERT_EQ(uf_dw_as_excel(&dw, path("cross.xls")), 1);
  EXPECT_EQ(sheet(readXls(path("cross.xls"))).value("nrows").toInt(), 3);
}

TEST_F(ExportEntry, FileThatCannotBeOpenedEndsWithTheWritersMessage) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 1);
  // The folder does not exist, so the file cannot be opened. The box's title carries the file
  // version, its text is the writer's own, and no success question follows.
  ui->saveFiles.push_back(path("no/such/folder/x.xls"));
  ui->expect("错误97", "文件不能共享\r\n不能打开文件");
  runByName(dw);
  EXPECT_TRUE(ui->allShown());
  EXPECT_FALSE(QFile::exists(path("no/such/folder/x.xls")));
}

TEST_F(ExportEntry, FileThatCannotBeWrittenIsReportedAndRemoved) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 3);
  QDir().mkpath(path("gone"));
  const QString file = path("gone/x.xls");
  // the folder disappears while the export runs: closing the workbook fails
  afterModal = [this] { QDir(path("gone")).removeRecursively(); };
  ui->saveFiles.push_back(file);
  ui->expect("错误", "文件 " + file + " 写入失败,导出没有完成!");
  runByName(dw);
  EXPECT_TRUE(ui->allShown());  // no success question
  EXPECT_FALSE(QFile::exists(file));
}

// The disk fills up once `room` bytes have gone into the file.
class FullDisk : public n_xls_output {
 public:
  // install returns the output it replaces, and the destructor puts that output back, so a
  // FullDisk affects exports only within its scope.
  explicit FullDisk(qint64 room) : room_(room), before_(install(this)) {}
  ~FullDisk() override { install(before_); }
  // A write larger than the room left fails whole with -1 and writes nothing. With room 4096, a
  // write of 4000 bytes leaves 96, and a following write of 200 fails. With room 0, every nonempty
  // write fails.
  qint64 write(rt::OleStream& stream, const QByteArray& bytes) override {
    if (bytes.size() > room_) return -1;
    room_ -= bytes.size();
    return n_xls_output::write(stream, bytes);
  }

 private:
  qint64 room_;
  n_xls_output* before_;
};

QStringList filesIn(const QString& folder) {
  // Hidden files count too, so a dot-named temporary file left beside the target shows in the
  // list.
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST_F(ExportEntry, FailedReplacementKeepsTheOldFile) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 500);
  // With no room the export fails at the first write. With 4096 bytes it fails later, after part
  // of the workbook has gone out. The test expects both to end in the write failure.
  for (qint64 room : {0, 4096}) {
    SCOPED_TRACE(room);
    QDir().mkpath(path("docs"));
    const QString file = path("docs/out.xls");
    {
      // Rewritten each round, so each attempt replaces the same old contents.
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("the operator's old file");
    }
    // Declared in the loop body, so it is destroyed at the end of each round and the export after
    // the loop writes to a disk with room.
    FullDisk full(room);
    ui->saveFiles.push_back(file);
    ui->expect("提示", kExists, 1);
    ui->expect("错误", "文件 " + file + " 写入失败,导出没有完成!");
    runByName(dw);
    EXPECT_TRUE(ui->allShown());  // no success question
    EXPECT_EQ(content(file), "the operator's old file");
    EXPECT_EQ(filesIn(path("docs")), QStringList{"out.xls"});  // no partial file left beside it
  }
  // with room on the disk the same answer replaces it
  ui->saveFiles.push_back(path("docs/out.xls"));
  ui->expect("提示", kExists, 1);
  ui->expect("提示", successText(path("docs/out.xls")), 2);
  runByName(dw);
  EXPECT_TRUE(ui->allShown());
  // The header row and 500 records.
  EXPECT_EQ(sheet(readXls(path("docs/out.xls"))).value("nrows").toInt(), 501);
  EXPECT_EQ(filesIn(path("docs")), QStringList{"out.xls"});
}

// A folder the user cannot write into. Root writes everywhere, so there the export runs in
// a child process that has become the unprivileged user before it starts; the child answers
// what it saw in its exit code.
TEST_F(ExportEntry, ReadOnlyFolderKeepsTheOldFile) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 3);
  QDir().mkpath(path("ro"));
  const QString file = path("ro/out.xls");
  const QByteArray old = "the operator's old file";
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old);
  }
  // the file itself may be written by anyone: only the folder refuses
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                  QFile::ReadOther | QFile::WriteOther);
  // Read and search for all, write for none. The folder's entries can be listed and reached, yet
  // no file can be created, renamed or removed inside it.
  const auto readOnly =
      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
  // The start folder's mode, restored after the run.
  const auto start = QFile::permissions(path(""));
  QFile::setPermissions(path("ro"), readOnly);
  QFile::setPermissions(path(""), start | QFile::ExeOther);  // the unprivileged user reaches ro/
  // 1: a box other than the expected ones; 2: the old file changed; 4: a file left beside it
  auto exportAndLook = [&] {
    ui->saveFiles.push_back(file);
    ui->expect("提示", kExists, 1);
    ui->expect("错误97", "文件不能共享\r\n不能打开文件");
    runByName(dw);
    int seen = 0;
    // HasFailure also catches expectations that failed inside this process. In the child, this is
    // the only way they reach the parent.
    if (!ui->allShown() || ::testing::Test::HasFailure()) seen |= 1;
    if (content(file) != old) seen |= 2;
    if (filesIn(path("ro")) != QStringList{"out.xls"}) seen |= 4;
    return seen;
  };
  int seen = 0;
  // Without root, the user's own rights already keep it out of ro/, so the export runs here.
  if (geteuid() != 0) {
    seen = exportAndLook();
  } else {
    const pid_t parent = getpid();
    // The child is a copy of this process, with the same control, fixture and ui. Its answer comes
    // back only through the exit code, and the bits stay below 8, so they are never taken for 64
    // or 65.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      constexpr uid_t nobody = 65534;
      // The groups and the group id have to change before the user id, because an unprivileged
      // process can no longer change them. Any step that fails gives 64.
      const bool dropped = setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
      testsupport::dieWithParent(parent);  // after the change of user, which clears it
      // If the unprivileged user could create a file in ro/, the test would prove nothing, so this
      // probe ends the child with 65 before the export.
      const bool probe = QFile(path("ro/probe")).open(QIODevice::WriteOnly);
      // _exit ends the child without running the exit handlers and static destructors it copied
      // from the parent.
      _exit(!dropped ? 64 : probe ? 65 : exportAndLook());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    seen = WEXITSTATUS(status);
    ASSERT_NE(seen, 64) << "the child could not become the unprivileged user";
    ASSERT_NE(seen, 65) << "the unprivileged user writes into the read-only folder";
  }
  // Gives the owner write access again, so the folder and its file can be changed and removed
  // afterwards.
  QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::setPermissions(path(""), start);
  EXPECT_EQ(seen & 1, 0) << "the failure was not reported as expected";
  EXPECT_EQ(seen & 2, 0) << "the old file changed";
  EXPECT_EQ(seen & 4, 0) << "a file was left beside the old one";
  // Checked again in the parent, whichever process ran the export.
  EXPECT_EQ(content(file), old);
  EXPECT_EQ(filesIn(path("ro")), QStringList{"out.xls"});
}

TEST_F(ExportEntry, RowsBeyondTheSheetStopTheExportWithoutAFile) {
  // 40 stacked fields, all but the first hidden in every row: each record takes 40 sheet rows
  auto d = newDefinition(Style::Freeform);
  d->column("name", ColType::Char, 10);
  d->band("header", 0);
  // The detail band is 40 × 40 units high, with one 40-unit field per sheet row. The header has no
  // height, so no header row comes first.
  d->band("detail", 40 * 40);
  for (int i = 0; i < 40; ++i) {
    d->field("name").at(10, i * 40, 300, 40);
    d->objects.back().name = QString("name_%1").arg(i);
    if (i > 0) d->objects.back().visible(false, "1 = 0");
  }
  DataWindowControl dw;
  dw.setDefinition(d);
  fill(dw, 1700);  // 68,000 sheet rows
  struct Case {
    const char* version;
    int limit;
  } cases[] = {{"97", 65536}, {"95", 16384}};
  for (auto& c : cases) {
    for (bool progress : {false, true}) {
      SCOPED_TRACE(QString("%1 %2").arg(c.version).arg(progress).toStdString());
      auto parm = std::make_shared<n_dwr_service_parm>();
      parm->ib_show_progress = progress;
      parm->is_version = QString(c.version);
      ui->expect("错误", QString("导出的数据超过了工作表的最大行数(%1行),导出已停止!").arg(c.limit));
      EXPECT_EQ(uf_dw_as_excel_parm(&dw, path("big.xls"), parm), -1);
      EXPECT_TRUE(ui->allShown());
      // No file is left behind, although rows up to the limit had been prepared.
      EXPECT_FALSE(QFile::exists(path("big.xls")));
    }
  }
  // the last record that fits is written whole
  auto parm = std::make_shared<n_dwr_service_parm>();
  parm->ib_show_progress = false;
  dw.Reset();
  // 65536 / 40 is 1638 in integer arithmetic. 1638 records take 65,520 rows, which fits in 65,536.
  // The last record starts at row 1637 × 40 = 65,480 and holds n1638.
  fill(dw, 65536 / 40);
  ASSERT_EQ(uf_dw_as_excel_parm(&dw, path("fits.xls"), parm), 1);
  QJsonObject sh = sheet(readXls(path("fits.xls")));
  EXPECT_EQ(cell(sh, (65536 / 40 - 1) * 40, 0).value("value").toString(), QString("n%1").arg(65536 / 40));
}

// Records of one sheet row each: the sheet's last row is written, and one record more stops the
// export as the limit does, with the file it was to replace kept, in both file versions.
TEST_F(ExportEntry, OneRowRecordsFillTheSheetToItsLastRowAndNoFurther) {
  auto d = oneRowRecords();
  DataWindowControl dw;
  dw.setDefinition(d);
  const QString file = path("full.xls");
  struct Case {
    const char* version;
    int limit;
  } cases[] = {{"97", 65536}, {"95", 16384}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // Removes the file of the round before, so neither a leftover nor the exists path plays a
    // part.
    QFile::remove(file);
    dw.Reset();
    // Exactly as many records as the sheet has rows, and no header row. They fill rows 0 to limit
    // - 1, the last one holding n65536 for 97 or n16384 for 95.
    fill(dw, c.limit);
    auto parm = std::make_shared<n_dwr_service_parm>();
    parm->is_version = QString(c.version);
    parm->ib_show_progress = false;
    ASSERT_EQ(uf_dw_as_excel_parm(&dw, file, parm), 1);
    EXPECT_TRUE(ui->shown.empty());
    const QJsonArray rows = readXlsAnyVersion(file).value("rows").toArray();
    ASSERT_EQ(rows.size(), c.limit);
    EXPECT_EQ(rows.last().toArray().at(0).toString(), QString("n%1").arg(c.limit));
    // Gnumeric reads the sheet's last row too
    const QJsonArray cells = readGnumeric(file).value("cells").toArray();
    ASSERT_FALSE(cells.isEmpty());
    const QJsonObject last = cells.last().toObject();
    // Row numbers start at 0, so the last row is limit - 1.
    EXPECT_EQ(last.value("r").toInt(), c.limit - 1);
    EXPECT_EQ(last.value("value").toString(), QString("n%1").arg(c.limit));
    // Kept to show that the refused export below leaves this file byte for byte.
    const QByteArray earlier = content(file);

    // One record more than the sheet holds.
    dw.SetItem(dw.InsertRow(0), "name", rt::Value(QString("n%1").arg(c.limit + 1)));
    for (bool progress : {false, true}) {
      SCOPED_TRACE(progress);
      parm->ib_show_progress = progress;
      ui->expect("错误", QString("导出的数据超过了工作表的最大行数(%1行),导出已停止!").arg(c.limit));
      EXPECT_EQ(uf_dw_as_excel_parm(&dw, file, parm), -1);
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(ui->shown.size(), 1u);
      ui->shown.clear();
      EXPECT_EQ(content(file), earlier);
      // No .tmp file, hidden or not, is left in the start folder.
      EXPECT_TRUE(QDir(path("")).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).isEmpty());
    }
  }
}

TEST_F(ExportEntry, ColumnsBeyondTheSheetStopTheExportWithoutAFile) {
  auto d = simpleList();
  // 300 header texts, each 40 units wide from x 400 on, add a column split per text besides the
  // name column. That is well over the 256 columns the sheet allows.
  for (int i = 0; i < 300; ++i)
    d->text(QString("t_%1").arg(i), "header", QString::number(i)).at(400 + i * 40, 4, 40, 64);
  DataWindowControl dw;
  dw.setDefinition(d);
  fill(dw, 1);
  ui->saveFiles.push_back(path("wide.xls"));
  ui->expect("错误", "导出的数据超过了工作表的最大列数(256列),导出已停止!");
  runByName(dw);
  EXPECT_TRUE(ui->allShown());
  EXPECT_FALSE(QFile::exists(path("wide.xls")));
}

TEST_F(ExportEntry, CancelKeepsTheRowsWrittenAndAsksNothing) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 200);
  // the operator presses the cancel button as soon as the window handles events
  onModal = [](rt::Window* w) {
    QPointer<rt::Window> p(w);
    // singleShot(0) queues the click, so it runs only once the modal wait is pumping events with
    // the window up. The QPointer skips the click if the window is gone by then.
    QTimer::singleShot(0, [p] {
      if (p) p->findChild<QPushButton*>("cb_cancel")->click();
    });
  };
  ui->saveFiles.push_back(path("cancel.xls"));
  runByName(dw);
  // Cancelling asks nothing: neither the success question nor an error.
  EXPECT_TRUE(ui->shown.empty());
  QJsonObject sh = sheet(readXls(path("cancel.xls")));
  // At least the header row, and at most the header plus all 200 records. How far the export got
  // depends on when the click came.
  EXPECT_GE(sh.value("nrows").toInt(), 1);
  EXPECT_LT(sh.value("nrows").toInt(), 201);
  EXPECT_EQ(cell(sh, 0, 0).value("value").toString(), "姓名");
  // No temporary file is left beside the kept one.
  EXPECT_TRUE(QDir(path("")).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Cancelled over a file the operator agreed to replace: that file stays byte for byte, nothing
// is left beside it and nothing is shown.
TEST_F(ExportEntry, CancelKeepsTheFileItWasToReplace) {
  QDir().mkpath(path("docs"));
  const QString file = path("docs/out.xls");
  // the earlier file: an export of a shorter list
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 5);
  ui->saveFiles.push_back(file);
  // No on the success question, so nothing is opened.
  ui->expect("提示", successText(file), 2);
  runByName(dw);
  ASSERT_TRUE(ui->allShown());
  const QByteArray earlier = content(file);
  ASSERT_FALSE(earlier.isEmpty());
  ui->shown.clear();

  dw.Reset();
  // A longer list, whose export the queued click below interrupts.
  fill(dw, 3000);
  // the operator clicks 取消 as soon as the window handles events
  onModal = [](rt::Window* w) {
    QPointer<rt::Window> p(w);
    QTimer::singleShot(0, [p] {
      if (p) testsupport::Driver(p).click("cb_cancel");
    });
  };
  ui->saveFiles.push_back(file);
  ui->expect("提示", kExists, 1);
  runByName(dw);
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.size(), 1u);  // the question alone
  EXPECT_EQ(content(file), earlier);
  EXPECT_EQ(filesIn(path("docs")), QStringList{"out.xls"});
  // The header row and the five records of the earlier export, not any part of the 3000.
  EXPECT_EQ(sheet(readXls(file)).value("nrows").toInt(), 6);
}

// A file whose mode keeps the user from writing it is told of right after the dialog and left
// as it is; the mode decides, also for the superuser. Straight through the writer function the
// writer refuses to open it.
TEST_F(ExportEntry, ReadOnlyFileIsToldOfAndKept) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 3);
  constexpr uid_t nobody = 65534;
  const bool root = geteuid() == 0;
  // Own files without the owner's write bit count as read-only, for example 0444 and 0464. For
  // another user's file, only the others' write bit counts, so 0644 is read-only and 0666 is not,
  // even for root.
  struct Case {
    mode_t mode;
    bool others;  // the file belongs to another user (the test runs as the superuser)
    bool readOnly;
  } cases[] = {{0444, false, true},  {0555, false, true}, {0464, false, true}, {0644, false, false},
               {0600, false, false}, {0644, true, true},  {0666, true, false}};
  for (const Case& c : cases) {
    // Handing a file to another user needs root, so those cases are skipped otherwise.
    if (c.others && !root) continue;
    SCOPED_TRACE(QString("mode %1 %2").arg(c.mode, 0, 8).arg(c.others ? "another user's" : "own").toStdString());
    // A fresh folder each round, because existing() must open the file for writing, and a
    // read-only file left by the round before could refuse that.
    QDir(path("docs")).removeRecursively();
    QDir().mkpath(path("docs"));
    const QString file = path("docs/out.xls");
    const QByteArray old = "the operator's old file";
    existing("docs/out.xls");
    if (c.others) {
      // encodeName gives the path in the local 8-bit encoding that the POSIX calls take.
      ASSERT_EQ(chown(QFile::encodeName(file).constData(), nobody, nobody), 0);
    }
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), c.mode), 0);
    ui->shown.clear();
    ui->saveFiles.push_back(file);
    if (c.readOnly) {
      // The refusal names the file alone, comes without the exists question and is the only box.
      ui->expect("提示", "文件 out.xls 是只读文件,不能覆盖!");
    } else {
      ui->expect("提示", kExists, 1);
      ui->expect("提示", successText(file), 2);
    }
    runByName(dw);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(filesIn(path("docs")), QStringList{"out.xls"});
    if (c.readOnly) {
      ASSERT_EQ(ui->shown.size(), 1u);
      EXPECT_EQ(ui->shown[0].icon, rt::Icon::Exclamation);
      EXPECT_EQ(ui->shown[0].buttons, rt::Buttons::OK);
      EXPECT_EQ(content(file), old);
      // the writer function alone does not write over it either
      ui->expect("错误97", "文件不能共享\r\n不能打开文件");
      EXPECT_EQ(uf_dw_as_excel(&dw, file), -1);
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(content(file), old);
      EXPECT_EQ(filesIn(path("docs")), QStringList{"out.xls"});
    } else {
      // A header row and the three records.
      EXPECT_EQ(sheet(readXls(file)).value("nrows").toInt(), 4);
    }
  }
}

// A sheet name the writer refuses: its message, the export stops and no file is written, for
// both file versions.
TEST_F(ExportEntry, RefusedSheetNameStopsWithTheWritersMessage) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 2);
  QDir().mkpath(path("docs"));
  // Each version has its own wording. QString(32, ...) makes a 32-character name, over the limit
  // both messages name.
  struct Case {
    const char* version;
    QString name;
    const char* text;
  } cases[] = {
      {"97", "a/b", "非法的WorkSheet名称!"},
      {"97", QString(32, QChar(u'表')), "Worksheet名称长度必须少于31个字符!"},
      {"95", "a/b", "非法的Worksheet名称"},
      {"95", QString(32, QChar('s')), "Worksheet名称必须少于31个字符!"},
  };
  for (const Case& c : cases) {
    for (bool progress : {false, true}) {
      SCOPED_TRACE(QString("%1 %2 %3").arg(c.version, c.name).arg(progress).toStdString());
      auto parm = std::make_shared<n_dwr_service_parm>();
      parm->is_version = QString(c.version);
      parm->is_sheet_name = c.name;
      parm->ib_show_progress = progress;
      ui->expect("错误", c.text);
      EXPECT_EQ(uf_dw_as_excel_parm(&dw, path("docs/sheet.xls"), parm), -1);
      EXPECT_TRUE(ui->allShown());
      // The docs folder stays empty: nothing, not even a temporary file, was created.
      EXPECT_EQ(filesIn(path("docs")), QStringList{});
      // The progress window, when used, does not stay open after the refusal.
      EXPECT_EQ(rt::openWindowCount(), 0);
    }
  }
}

TEST_F(ExportEntry, CancelledFileThatCannotBeWrittenIsReported) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 200);
  QDir().mkpath(path("gone"));
  const QString file = path("gone/x.xls");
  onModal = [this](rt::Window* w) {
    QPointer<rt::Window> p(w);
    // The cancel and the removal happen in one queued call, so the rows written before the cancel
    // can no longer be saved. The failure must be reported, and no file may be left.
    QTimer::singleShot(0, [this, p] {
      if (p) p->findChild<QPushButton*>("cb_cancel")->click();
      QDir(path("gone")).removeRecursively();
    });
  };
  ui->saveFiles.push_back(file);
  ui->expect("错误", "文件 " + file + " 写入失败,导出没有完成!");
  runByName(dw);
  EXPECT_TRUE(ui->allShown());
  EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ExportEntry, OtherVersionsGoToTheFileFormatOfFive) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 2);
  // "95", " 97" with its leading space, and an empty text all come out as the version 5 file: a
  // Book stream, read by xlrd as BIFF 50. None of them selects the 97 file.
  for (std::optional<QString> v :
       {std::optional<QString>("95"), std::optional<QString>(" 97"), std::optional<QString>("")}) {
    auto parm = std::make_shared<n_dwr_service_parm>();
    parm->is_version = v;
    parm->ib_show_progress = false;
    QFile::remove(path("v5.xls"));
    const int rc = uf_dw_as_excel_parm(&dw, path("v5.xls"), parm);
    EXPECT_EQ(rc, 1);
    QJsonObject book = readXlsAnyVersion(path("v5.xls"));
    EXPECT_TRUE(book.value("streams").toArray().contains("Book"));
    EXPECT_EQ(book.value("biff").toInt(), 50);
    // Row 2 holds the second record, under the header row.
    EXPECT_EQ(book.value("rows").toArray().at(2).toArray().at(0).toString(), "n2");
  }
}

TEST_F(ExportEntry, NullOptionsAreCreatedWithTheDefaults) {
  DataWindowControl dw;
  dw.setDefinition(simpleList());
  fill(dw, 1);
  // A null pointer that the call fills in, so the call must take the pointer by reference.
  std::shared_ptr<n_dwr_service_parm> parm;
  ui->setLenient(true);
  // the default runs in the progress window
  EXPECT_EQ(uf_dw_as_excel_parm(&dw, path("d.xls"), parm), 1);
  ASSERT_TRUE(parm);
  EXPECT_TRUE(parm->ib_header && parm->ib_foreground && parm->ib_detail && parm->ib_summary && parm->ib_footer &&
              parm->ib_group_header && parm->ib_group_trailer && parm->ib_keep_band_height &&
              parm->ib_enable_merge_cells && parm->ib_show_progress);
  EXPECT_FALSE(parm->ib_background || parm->ib_hide_grid);
  // The defaults name version 97 and the first sheet name.
  EXPECT_EQ(parm->is_version, QString("97"));
  EXPECT_EQ(parm->is_sheet_name, "Sheet1");
}

TEST_F(ExportEntry, ProgressWindowShowsTwoDigitsAndCancelsOnEnter) {
  w_dwr_service_progress w;
  // Values under 10 get a leading zero, and 100 shows as three digits. The bar takes the same
  // value.
  for (auto [v, text] : {std::pair{0, "已导出:00%"}, std::pair{7, "已导出:07%"}, std::pair{42, "已导出:42%"},
                         std::pair{100, "已导出:100%"}}) {
    w.ue_show_progress(v);
    EXPECT_EQ(w.st_remain->text(), QString::fromUtf8(text));
    EXPECT_EQ(w.uo_bar->value(), v);
  }
  EXPECT_EQ(w.cb_cancel->text(), "取消(&C)");
  n_dwr_service svc;
  svc.ib_show_progress = true;
  w.parm = &svc;
  // Return counts as handled, asks the service to cancel and stops it showing progress.
  EXPECT_TRUE(w.onKey(Qt::Key_Return, Qt::NoModifier));
  EXPECT_TRUE(svc.ib_cancel);
  EXPECT_FALSE(svc.ib_show_progress);
}

}  // namespace

TEST_F(ExportEntry, Biff5TextsTooLongOrOutsideTheCodePageAreCutAndToldOnce) {
  // The column holds 400 characters, so the texts reach the writer uncut, and only the
  // 255-character limit of the version 5 file cuts them.
  auto d = simpleList(Style::Grid, "name", 400, "备注");
  DataWindowControl dw;
  dw.setDefinition(d);
  // Three of the four texts are cut. The 300 repeats of one character and the 260 letters are cut
  // to 255, and the two Thai letters turn to ?, while the plain text stays.
  const QString texts[] = {QString(300, QChar(0x79EF)), QStringLiteral("泰文กข"), QStringLiteral("正常"),
                           QString(260, QChar('a'))};
  for (const QString& t : texts) dw.SetItem(dw.InsertRow(0), "name", rt::Value(t));
  auto parm = std::make_shared<n_dwr_service_parm>();
  parm->is_version = QString("95");
  // no box per cell: one at the end, with the count
  ui->expect("提示", "有 3 个单元格的文本已截短:超过255个字符的部分被截去,文件代码页不能表示的字符以 ? 代替。");
  EXPECT_EQ(uf_dw_as_excel_parm(&dw, path("cut.xls"), parm), 1);
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(ui->shown.size(), 1u);
  const QJsonObject book = readXlsAnyVersion(path("cut.xls"));
  const QJsonArray rows = book.value("rows").toArray();
  // The header row plus four records.
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows.at(1).toArray().at(0).toString(), QString(255, QChar(0x79EF)));
  EXPECT_EQ(rows.at(2).toArray().at(0).toString(), QStringLiteral("泰文??"));
  EXPECT_EQ(rows.at(3).toArray().at(0).toString(), QStringLiteral("正常"));
  EXPECT_EQ(rows.at(4).toArray().at(0).toString(), QString(255, QChar('a')));
}

TEST_F(ExportEntry, LongTextsGoWholeAndOnlyTheLongestAreCutAndToldOnce) {
  // The column takes 100,000 characters, so the list itself cuts nothing.
  auto d = simpleList(Style::Grid, "note", 100000, "备注");
  DataWindowControl dw;
  dw.setDefinition(d);
  const QString forty = QString(40000, QChar(0x79EF));
  // The limit is 65,535 UTF-16 units. 40,000 and 65,535 fit, and 70,000 is cut to 65,535. 65,534
  // letters plus one emoji, which takes two units, make 65,536, and since the pair cannot be split
  // it goes whole, leaving 65,534. That makes two cut cells.
  const QString texts[] = {forty, QString(65535, QChar('a')), QString(70000, QChar('b')),
                           QString(65534, QChar('c')) + QStringLiteral("\U0001F600")};
  for (const QString& t : texts) dw.SetItem(dw.InsertRow(0), "note", rt::Value(t));
  ui->saveFiles.push_back(path("long.xls"));
  // The count box comes before the success question.
  ui->expect("提示", "有 2 个单元格的文本已截短:超过65535个字符的部分被截去。");
  ui->expect("提示", successText(path("long.xls")), 2);
  runByName(dw);
  EXPECT_TRUE(ui->allShown());
  const QJsonObject sh = sheet(readXls(path("long.xls")));
  EXPECT_EQ(cell(sh, 1, 0).value("value").toString(), forty);
  EXPECT_EQ(cell(sh, 2, 0).value("value").toString(), QString(65535, QChar('a')));
  EXPECT_EQ(cell(sh, 3, 0).value("value").toString(), QString(65535, QChar('b')));
  EXPECT_EQ(cell(sh, 4, 0).value("value").toString(), QString(65534, QChar('c')));  // the pair left out whole
}
