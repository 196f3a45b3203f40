// The desktop's save dialog: where it starts for folders written with a drive, the file name it
// offers, and the question before an existing file is replaced.
#include <gtest/gtest.h>

#include "support/driver.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "rt/ui.h"
#include "support/dialog_deadline.h"
#include "support/scripted_ui.h"
#include "support/start_folder.h"

namespace {
// Closes the dialog once the checks on it end, however they end (a failed ASSERT returns early);
// one the checks closed themselves is left as it is.
auto closedAtEnd(QWidget* dialog) {
  return qScopeGuard([d = QPointer<QDialog>(qobject_cast<QDialog*>(dialog))] {
    if (d && d->isVisible()) d->reject();
  });
}

// The file dialog open now and its list of `folder`, once that holds `count` entries at least.
struct DialogList {
  QFileDialog* dialog;
  QFileSystemModel* model;
  QModelIndex folder;
};
DialogList dialogList(const QString& folder, int count) {
  auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  auto* model = d ? d->findChild<QFileSystemModel*>() : nullptr;
  EXPECT_NE(model, nullptr) << "no file dialog";
  if (!model) return {nullptr, nullptr, QModelIndex()};
  const QModelIndex at = model->index(folder);
  testsupport::pumpUntil([&] { return model->rowCount(at) >= count; }, 10000);
  return {d, model, at};
}

QString documents() {
  const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(d).isDir() ? d : QDir::homePath();
}
}  // namespace

TEST(SaveDialog, StartsInTheDocumentsFolderForTheOriginalsFolders) {
  struct Case {
    const char* given;
    QString start;
  } cases[] = {
      {"C:\\My Documents", documents()},
      {"C:\\My Documents\\", documents()},
      {"c:\\my documents\\统计导购员销售情况.XLS", documents() + "/统计导购员销售情况.XLS"},
      {"D:\\报表\\月报.xls", documents() + "/月报.xls"},
      {"D:\\报表", documents()},
      {"/tmp/a.xls", "/tmp/a.xls"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(rt::dialogStartPath(QString::fromUtf8(c.given)), c.start) << c.given;
}

TEST(SaveDialog, AsksBeforeReplacingAndOffersTheName) {
  // the real dialog: inspected as it opens, then cancelled
  testsupport::restoreQtUi();
  QTemporaryDir dir;
  const QString file = dir.filePath("报表.XLS");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  bool seen = false;
  testsupport::DialogDeadline deadline;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    const auto close = closedAtEnd(d);
    seen = true;
    EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    ASSERT_FALSE(d->selectedFiles().isEmpty());
    EXPECT_EQ(QFileInfo(d->selectedFiles().first()).fileName(), "报表.XLS");
  });
  const rt::FileDialogResult r = rt::ui().saveFileName("Select File", file, "XLS", "XLS Files (*.XLS),*.XLS");
  EXPECT_TRUE(seen);
  EXPECT_EQ(r.rc, 0);
}

// The dialog's file list speaks Chinese: kinds of files and dates.
TEST(SaveDialog, ListsKindsAndDatesInChinese) {
  testsupport::restoreQtUi();
  rt::setUpDesktop();
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("报表"));
  QFile f(dir.filePath("月报.xls"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  QStringList kinds, dates, expectedDates;
  testsupport::DialogDeadline deadline;
  QTimer::singleShot(0, [&] {
    const auto [d, model, folder] = dialogList(dir.path(), 2);
    const auto close = closedAtEnd(d);
    ASSERT_NE(model, nullptr);
    for (const QString& name : {QString("报表"), QString("月报.xls")}) {
      const QModelIndex i = model->index(dir.filePath(name));
      kinds << model->index(i.row(), 2, folder).data().toString();
      dates << model->index(i.row(), 3, folder).data().toString();
      expectedDates << QLocale(QLocale::Chinese, QLocale::China)
                           .toString(QFileInfo(dir.filePath(name)).lastModified(), QLocale::ShortFormat);
    }
  });
  rt::ui().saveFileName("Select File", dir.filePath("a.xls"), "XLS", "XLS Files (*.XLS),*.XLS");
  ASSERT_EQ(kinds.size(), 2);
  EXPECT_EQ(kinds[0], "文件夹");
  EXPECT_FALSE(kinds[1].contains("File")) << kinds[1].toStdString();
  EXPECT_EQ(dates, expectedDates);
}

// A box is at least as wide as its title, however short its text.
TEST(MessageBoxes, AtLeastAsWideAsTheirTitle) {
  testsupport::restoreQtUi();
  rt::setUpDesktop();
  testsupport::DialogDeadline deadline;
  for (const QString& title :
       {QString("错误！"), QString("提示信息"), QString("系统初始化将删除全部交易流水和客户资料")}) {
    SCOPED_TRACE(title.toStdString());
    int width = 0, needed = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      const auto close = closedAtEnd(box);
      width = box->width();
      needed = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) + 100;
    });
    rt::ui().messageBox(title, "好", rt::Icon::None, rt::Buttons::OK, 1);
    EXPECT_GE(width, needed);
  }
}

// A filter entry is a description and, after the comma, its pattern: the dialog lists the
// pattern's files (a file without extension too, for "*") and shows the description as given.
TEST(FileDialogs, ListThePatternAfterTheComma) {
  testsupport::restoreQtUi();
  QTemporaryDir dir;
  for (const char* name : {"points", "月报.xls"}) {
    QFile f(dir.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  struct Case {
    const char* what;
    bool save;
    QString filter, shown;
    QStringList listed;
    QString pick;
  } cases[] = {
      {"the restore", false, "备份文件(*.*),*", "备份文件(*.*)", {"points", "月报.xls"}, "points"},
      {"the settlement's copy", true, "备份文件(*.*),*", "备份文件(*.*)", {"points", "月报.xls"}, "copy"},
      {"the export", true, "XLS Files (*.XLS),*.XLS", "XLS Files (*.XLS)", {"月报.xls"}, "NEW.XLS"},
  };
  testsupport::DialogDeadline deadline;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QStringList listed;
    QString shown;
    QTimer::singleShot(0, [&] {
      const auto [d, model, folder] = dialogList(dir.path(), int(c.listed.size()));
      const auto close = closedAtEnd(d);
      ASSERT_NE(model, nullptr);
      testsupport::pumpUntil([] { return false; }, 200);  // nothing more comes
      for (int r = 0; r < model->rowCount(folder); ++r) listed << model->index(r, 0, folder).data().toString();
      listed.sort();
      if (auto* kinds = d->findChild<QComboBox*>("fileTypeCombo")) shown = kinds->currentText();
      // the name typed into the dialog and taken with Enter
      auto* name = d->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setFocus();
      ASSERT_TRUE(
          testsupport::waitUntil("the focus on the file name", [&] { return QApplication::focusWidget() == name; }));
      // typed as a keyboard types: into the focused widget
      QTest::keyClicks(QApplication::focusWidget(), c.pick);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    const rt::FileDialogResult r = c.save ? rt::ui().saveFileName("选择", dir.path(), "", c.filter)
                                          : rt::ui().openFileName("选择", dir.path(), "", c.filter);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(QFileInfo(r.path).fileName(), c.pick);
  }
}
