// Backup into a chosen folder and restore from a chosen copy.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "rt/paths.h"
#include "rt/sql.h"
#include "settings/settings_fixture.h"
#include "support/driver.h"
#include "varnel/settings/dbfile.h"
#include "varnel/settings/w_backup.h"

using settings_test::SettingsFolder;

namespace {
const QString kConfirm = QStringLiteral("恢复数据将用所选文件替换当前的数据库文件，确定要恢复吗？");

class Backup : public SettingsFolder {
 protected:
  void SetUp() override {
    SettingsFolder::SetUp();
    w = openPlain<w_backup>("w_backup");
    QDir(dir.path()).mkpath("usb");
  }
  QString merchant() { return scalar("select name from xtcs"); }
  // The merchant name stored in a database file of its own.
  static QString merchantIn(const QString& file) {
    rt::Transaction t;
    t.DBParm = "ConnectString='DBQ=" + file + "'";
    if (t.Connect() != 0) return "<no database>";
    QString name;
    t.SelectInto("select name from xtcs", {}, {name});
    t.Disconnect();
    return name;
  }
  w_backup* w = nullptr;
};
}  // namespace

TEST_F(Backup, CancelledDialogsChangeNothing) {
  ui->folders = {""};
  ui->expect("备份数据库", "用户取消备份!");
  w->cb_1->click();
  ui->openFiles = {""};
  ui->expect("恢复数据库", "用户取消恢复数据!");
  w->cb_2->click();
  EXPECT_TRUE(rt::sqlca().isConnected());
  EXPECT_FALSE(QFileInfo::exists(path("usb/points")));
}

TEST_F(Backup, CopiesCommittedDataIntoTheFolderReplacingAnOldCopy) {
  sql("update xtcs set name = '已提交'");
  QFile old(path("usb/points"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an older copy");
  old.close();
  // work still pending on the connection is not part of the copy
  ui->allowHeld("备份数据库文件成功!");  // that work stays its owner's
  std::optional<rt::Unit> pending(std::in_place, rt::sqlca());
  ASSERT_EQ(rt::sqlca().Exec("update xtcs set name = '未提交'"), 0);
  QDir::setCurrent(path("usb"));
  ui->folders = {path("usb")};
  ui->expect("备份数据库", "备份数据库文件成功!");
  w->cb_1->click();
  EXPECT_TRUE(settings::isSystemDatabase(path("usb/points")));
  EXPECT_EQ(merchantIn(path("usb/points")), "已提交");
  EXPECT_FALSE(QFileInfo::exists(path("usb/points.part")));
  EXPECT_EQ(QDir::currentPath(), QDir(current_dir).canonicalPath());
  // the connection and its pending work are untouched
  EXPECT_TRUE(rt::sqlca().inTransaction());
  EXPECT_TRUE(pending->open());
  EXPECT_EQ(merchant(), "未提交");
  pending.reset();
  // a second backup in the same window
  ui->folders = {path("usb")};
  ui->expect("备份数据库", "备份数据库文件成功!");
  w->cb_1->click();
}

TEST_F(Backup, FolderThatCannotTakeTheCopyFails) {
  const QString cases[] = {path("no/such/folder"), path("data")};  // the second would overwrite the working file
  for (const QString& folder : cases) {
    SCOPED_TRACE(folder.toStdString());
    ui->folders = {folder};
    ui->expect("备份数据库", "备份数据库文件失败!");
    w->cb_1->click();
    EXPECT_TRUE(rt::sqlca().isConnected());
    EXPECT_EQ(merchant(), "请修改商户名称");
  }
}

TEST_F(Backup, RestoreReplacesTheWorkingFileKeepsTheOldOneAndReconnects) {
  ASSERT_EQ(QFile::copy(path("data/points"), path("usb/points")), true);
  sql("update xtcs set name = '恢复前'");
  ui->openFiles = {path("usb/points")};
  ui->expect("恢复数据库", kConfirm, 1);
  ui->expect("恢复数据库", "恢复数据库文件成功！请退出系统后重新进入后生效！");
  w->cb_2->click();
  EXPECT_EQ(ui->shown[0].icon, rt::Icon::Question);
  EXPECT_EQ(ui->shown[0].buttons, rt::Buttons::YesNo);
  EXPECT_TRUE(rt::sqlca().isConnected());
  EXPECT_EQ(merchant(), "请修改商户名称");
  const QString kept = path("data/points_20261212103000");
  EXPECT_EQ(merchantIn(kept), "恢复前");
  EXPECT_FALSE(QFileInfo::exists(path("data/points.restore")));
  // a second restore keeps the file it replaces under another name
  ui->openFiles = {path("usb/points")};
  ui->expect("恢复数据库", kConfirm, 1);
  ui->expect("恢复数据库", "恢复数据库文件成功！请退出系统后重新进入后生效！");
  w->cb_2->click();
  EXPECT_TRUE(QFileInfo::exists(path("data/points_20261212103000.1")));
  EXPECT_EQ(merchantIn(kept), "恢复前");
}

// The station cannot connect again after the swap (its connection names a file that is gone):
// the operator is told so, twice (the restored file, then the one put back), and never that
// the restore succeeded.
TEST_F(Backup, RestoreWhoseReconnectFailsSaysSoAndNoSuccess) {
  ASSERT_EQ(QFile::copy(path("data/points"), path("usb/points")), true);
  rt::sqlca().DBParm = "ConnectString='DBQ=" + path("gone/points") + "'";
  ui->openFiles = {path("usb/points")};
  ui->expect("恢复数据库", kConfirm, 1);
  ui->expect("数据库连接失败");
  ui->expect("数据库连接失败");
  testsupport::Driver(w).click("cb_2");
  EXPECT_TRUE(ui->allShown());
  for (const testsupport::Box& b : ui->shown) EXPECT_FALSE(b.text.contains("成功")) << b.text.toStdString();
  EXPECT_TRUE(ui->shown.back().text.startsWith("请与管理员联系。错误号:")) << ui->shown.back().text.toStdString();
  EXPECT_FALSE(rt::sqlca().isConnected());
}

TEST_F(Backup, RestoreRefusesWhatIsNoDatabaseOfThisSystem) {
  QFile text(path("usb/notes.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a database at all, just some text that is long enough to look like a file");
  text.close();
  {
    rt::Transaction other;
    ASSERT_TRUE(QFile::copy(path("data/points"), path("usb/other")));
    other.DBParm = "ConnectString='DBQ=" + path("usb/other") + "'";
    ASSERT_EQ(other.Connect(), 0);
    ASSERT_TRUE(testsupport::commitWrites("DROP TABLE SELL_USER", {}, other));
    other.Disconnect();
  }
  QFile half(path("usb/half"));
  {
    QFile src(path("data/points"));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    QByteArray bytes = src.readAll();
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write(bytes.left(bytes.size() / 2));  // a broken copy
    half.close();
  }
  const QByteArray before = [&] {
    QFile f(path("data/points"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  for (const QString& file :
       {path("usb/notes.txt"), path("usb/other"), path("usb/half"), path("usb/missing"), path("data/points")}) {
    SCOPED_TRACE(file.toStdString());
    ui->openFiles = {file};
    ui->expect("恢复数据库", kConfirm, 1);
    ui->expect("恢复数据库", "恢复数据库文件失败!");
    w->cb_2->click();
    EXPECT_TRUE(rt::sqlca().isConnected());
    EXPECT_EQ(merchant(), "请修改商户名称");
  }
  QFile f(path("data/points"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  EXPECT_EQ(QDir(path("data")).entryList(QDir::Files), QStringList({"points"}));
}

TEST_F(Backup, RestoreNotConfirmedChangesNothing) {
  ASSERT_TRUE(QFile::copy(path("data/points"), path("usb/points")));
  ui->openFiles = {path("usb/points")};
  ui->expect("恢复数据库", kConfirm, 2);
  ui->expect("恢复数据库", "用户取消恢复数据!");
  w->cb_2->click();
  EXPECT_EQ(QDir(path("data")).entryList(QDir::Files), QStringList({"points"}));
}

TEST_F(Backup, ExitClosesTheWindow) {
  w->p_1->click();
  EXPECT_TRUE(w->isClosing());
}
