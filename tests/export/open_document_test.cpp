// Showing a written file: the exported spreadsheet opened by the desktop's program or, where
// the desktop has none, by a spreadsheet program that is installed; a list's print preview
// that nothing can show ends in the list's print-failure box. The desktop is asked once a run,
// while the windows go on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "export/export_test_util.h"
#include "rt/dw/datawindow.h"
#include "rt/ui.h"
#include "support/start_folder.h"

using namespace rt::dw;
using namespace exporttest;

namespace {

class OpenDocument : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    ASSERT_TRUE(bin.isValid());
    oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
  }
  void TearDown() override {
    qputenv("PATH", oldPath);
    StartFolder::TearDown();
  }
  // A program on the path that notes its arguments in <name>.args; `out` is what it prints.
  void program(const QString& name, const QString& out = QString()) {
    QFile f(bin.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("#!/bin/sh\necho \"$@\" > '%1.args'\n%2")
                .arg(bin.filePath(name), out.isEmpty() ? QString() : "echo '" + out + "'\n")
                .toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
  }
  QString argsOf(const QString& name) {
    QFile f(bin.filePath(name + ".args"));
    if (!testsupport::pumpUntil([&] { return f.exists() && f.size() > 0; }, 20000)) return QString();
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).trimmed();
  }
  // The program's own form of rt::ui() for opening a document.
  int openWithDesktop(const QString& file) {
    std::unique_ptr<rt::Ui> scripted = rt::setUi(nullptr);
    const int rc = rt::ui().openDocument(file);
    rt::setUi(std::move(scripted));
    return rc;
  }
  QTemporaryDir bin;
  QByteArray oldPath;
};

}  // namespace

TEST_F(OpenDocument, SpreadsheetGoesToTheDesktopOrAnInstalledProgram) {
  const QString file = path("journal.xls");
  // nothing to show it with
  EXPECT_EQ(openWithDesktop(file), -1);
  // no desktop handler: the spreadsheet programs, LibreOffice first
  program("gnumeric");
  EXPECT_EQ(openWithDesktop(file), 1);
  EXPECT_EQ(argsOf("gnumeric"), file);
  program("soffice");
  EXPECT_EQ(openWithDesktop(file), 1);
  EXPECT_EQ(argsOf("soffice"), "--calc " + file);
  // a desktop that knows no program for the type is passed over
  program("xdg-mime");
  program("xdg-open");
  QFile::remove(bin.filePath("soffice.args"));
  EXPECT_EQ(openWithDesktop(file), 1);
  EXPECT_EQ(argsOf("soffice"), "--calc " + file);
  EXPECT_FALSE(QFile::exists(bin.filePath("xdg-open.args")));
  // the desktop's program where it has one
  program("xdg-mime", "libreoffice-calc.desktop");
  EXPECT_EQ(openWithDesktop(file), 1);
  EXPECT_EQ(argsOf("xdg-open"), file);
  // no spreadsheet program is started for another kind of file
  QFile::remove(bin.filePath("soffice.args"));
  program("xdg-mime");
  EXPECT_EQ(openWithDesktop(path("printout.pdf")), -1);
  EXPECT_FALSE(QFile::exists(bin.filePath("soffice.args")));
}

namespace {
// A desktop on which nothing shows a document.
class NoViewerUi : public testsupport::ScriptedUi {
 public:
  int openDocument(const QString& p) override {
    ScriptedUi::openDocument(p);
    return -1;
  }
};
}  // namespace

TEST_F(OpenDocument, PreviewThatNothingShowsSaysSo) {
  auto d = newDefinition();
  d->column("name", ColType::Char, 10);
  d->band("header", 72);
  d->band("detail", 72);
  d->field("name").at(10, 4, 300, 64);
  DataWindowControl dw;
  dw.setDefinition(d);
  dw.SetItem(dw.InsertRow(0), "name", rt::Value("甲"));
  auto* noViewer = new NoViewerUi;
  std::unique_ptr<rt::Ui> scripted = rt::setUi(std::unique_ptr<rt::Ui>(noViewer));
  noViewer->expect("打印预览", "打印预览失败：没有可以显示预览的程序。");
  EXPECT_EQ(dw.buttonAction("preview"), -1);
  EXPECT_TRUE(noViewer->allShown());
  ASSERT_EQ(noViewer->opened.size(), 1u);
  EXPECT_FALSE(QFile::exists(noViewer->opened[0]));  // the printout nobody can see is not kept
  rt::setUi(std::move(scripted));

  // shown by the desktop: no box
  EXPECT_EQ(dw.buttonAction("preview"), 1);
  ASSERT_EQ(ui->opened.size(), 1u);
  EXPECT_TRUE(ui->opened[0].endsWith(".pdf"));
  EXPECT_TRUE(ui->shown.empty());
  QFile::remove(ui->opened[0]);
}

namespace {
// A desktop whose lookup takes seconds: each run is noted in xdg-mime.runs, and xdg-mime.done
// is written as it ends.
class SlowDesktop : public OpenDocument {
 protected:
  void SetUp() override {
    OpenDocument::SetUp();
    program("xdg-open");
    QFile f(bin.filePath("xdg-mime"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString sleep = QStandardPaths::findExecutable("sleep", QString::fromLocal8Bit(oldPath).split(':'));
    ASSERT_FALSE(sleep.isEmpty());
    f.write(QString("#!/bin/sh\necho \"$@\" >> '%1.runs'\n'%3' 2\n%2echo > '%1.done'\n")
                .arg(bin.filePath("xdg-mime"), answer, sleep)
                .toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);
    ticks.setInterval(10);
    // the window's event loop turned while the lookup was under way
    QObject::connect(&ticks, &QTimer::timeout, [this] {
      if (QFile::exists(bin.filePath("xdg-mime.runs")) && !QFile::exists(bin.filePath("xdg-mime.done")))
        ++turnedDuringLookup;
    });
  }
  int runs() {
    QFile f(bin.filePath("xdg-mime.runs"));
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
  }
  QString answer;  // what the desktop's lookup prints: no program
  QTimer ticks;
  int turnedDuringLookup = 0;
};
class SlowDesktopWithProgram : public SlowDesktop {
 protected:
  void SetUp() override {
    answer = "echo libreoffice-calc.desktop\n";
    SlowDesktop::SetUp();
  }
};
}  // namespace

TEST_F(SlowDesktop, TheWindowGoesOnWhileTheDesktopIsAskedOncePerRun) {
  std::unique_ptr<rt::Ui> scripted = rt::setUi(nullptr);
  ticks.start();
  EXPECT_EQ(rt::ui().openDocument(path("printout.pdf")), -1);
  ticks.stop();
  EXPECT_GT(turnedDuringLookup, 0) << "the window stood still while the desktop was asked";
  EXPECT_TRUE(QFile::exists(bin.filePath("xdg-mime.done")));
  QFile asked(bin.filePath("xdg-mime.runs"));
  ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
  EXPECT_EQ(asked.readAll().trimmed(), "query default application/pdf");
  // asked again in the same run: the answer is known, the desktop is not asked again
  EXPECT_EQ(rt::ui().openDocument(path("other.pdf")), -1);
  EXPECT_EQ(runs(), 1);
  EXPECT_FALSE(QFile::exists(bin.filePath("xdg-open.args")));
  rt::setUi(std::move(scripted));
}

TEST_F(SlowDesktopWithProgram, LookedUpAheadTheAnswerIsThereWhenTheFileIs) {
  std::unique_ptr<rt::Ui> scripted = rt::setUi(nullptr);
  rt::ui().lookUpViewers({"xls", "pdf"});
  // the lookups run on their own, while the windows go on
  ASSERT_TRUE(testsupport::pumpUntil([&] { return runs() == 2 && QFile::exists(bin.filePath("xdg-mime.done")); }));
  const QString file = path("journal.xls");
  EXPECT_EQ(rt::ui().openDocument(file), 1);
  EXPECT_EQ(argsOf("xdg-open"), file);
  EXPECT_EQ(runs(), 2);  // each kind asked once
  rt::setUi(std::move(scripted));
}
