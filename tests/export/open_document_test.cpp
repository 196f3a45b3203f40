// Showing a written file: the exported spreadsheet opened by the desktop's program or, where
// the desktop has none, by a spreadsheet program that is installed; a list's print preview
// that nothing can show ends in the list's print-failure box.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
