// Backup into a chosen folder and restore from a chosen copy.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "rt/paths.h"
#include "rt/sql.h"
#include "settings/settings_fixture.h"
#include "support/driver.h"
#include "support/file_faults.h"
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
  // The merchant name as a connection reads it.
  static QString nameIn(rt::Transaction& t) {
    QString name;
    t.SelectInto("select name from xtcs", {}, {name});
    return name;
  }
  w_backup* w = nullptr;
};

// The first text a pragma of the open file gives.
QString pragmaText(sqlite3* db, const char* pragma) {
  sqlite3_stmt* st = nullptr;
  QString text = "<failed>";
  if (sqlite3_prepare_v2(db, pragma, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  return text;
}

// A copy of `from` that opens and holds every table, damaged where only the full check looks:
// an index whose stored statement names another column than its entries were made of.
void makeDamagedCopy(const QString& from, const QString& to) {
  ASSERT_TRUE(QFile::copy(from, to));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(to.toUtf8().constData(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE INDEX ix_damaged ON sell_kmye (kmh);"
                         "PRAGMA writable_schema = ON;"
                         "UPDATE sqlite_master SET sql = 'CREATE INDEX ix_damaged ON sell_kmye (kmmc)' "
                         "WHERE name = 'ix_damaged';"
                         "PRAGMA writable_schema = OFF;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  // read again as any connection would
  ASSERT_EQ(sqlite3_open_v2(to.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(pragmaText(db, "PRAGMA quick_check"), "ok");
  EXPECT_TRUE(pragmaText(db, "PRAGMA integrity_check").startsWith("row 1 missing from index ix_damaged"));
  sqlite3_close(db);
}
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

// A folder that cannot take the copy fails; the database's own folder, where the copy would be
// written over the database in use, says so.
TEST_F(Backup, FolderThatCannotTakeTheCopyFails) {
  const struct {
    QString folder;
    QString text;
  } cases[] = {
      {path("no/such/folder"), "备份数据库文件失败!"},
      {path("data"), "备份数据库文件失败!\r\r不能用备份覆盖正在使用的数据库文件，请选择其他文件夹！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    ui->folders = {c.folder};
    ui->expect("备份数据库", c.text);
    w->cb_1->click();
    EXPECT_TRUE(rt::sqlca().isConnected());
    EXPECT_EQ(merchant(), "请修改商户名称");
  }
}

// The restored content goes into the open database: the file stays the one every station has
// open (no rename, no reconnect), and what it held before is kept beside it.
TEST_F(Backup, RestoreCopiesIntoTheOpenDatabaseAndKeepsTheOldContent) {
  ASSERT_EQ(QFile::copy(path("data/points"), path("usb/points")), true);
  sql("update xtcs set name = '恢复前'");
  const auto inode = fileId(path("data/points"));
  const auto connection = rt::sqlca().connectionId();
  // another station that has the database open and has read from it
  settings_test::OtherStation other;
  EXPECT_EQ(nameIn(other.t), "恢复前");
  ui->openFiles = {path("usb/points")};
  ui->expect("恢复数据库", kConfirm, 1);
  ui->expect("恢复数据库", "恢复数据库文件成功！请退出系统后重新进入后生效！");
  w->cb_2->click();
  EXPECT_EQ(ui->shown[0].icon, rt::Icon::Question);
  EXPECT_EQ(ui->shown[0].buttons, rt::Buttons::YesNo);
  EXPECT_EQ(rt::sqlca().connectionId(), connection);
  EXPECT_EQ(fileId(path("data/points")), inode);
  EXPECT_EQ(merchant(), "请修改商户名称");
  // the other station reads the restored content with its next statement and writes on
  EXPECT_EQ(nameIn(other.t), "请修改商户名称");
  {
    rt::Unit unit(other.t);
    ASSERT_TRUE(unit.open());
    EXPECT_EQ(other.t.Exec("update xtcs set name = '另一站'"), 0) << other.t.SQLErrText.toStdString();
    EXPECT_EQ(unit.commit(), 0) << other.t.SQLErrText.toStdString();
  }
  EXPECT_EQ(merchant(), "另一站");
  const QString kept = path("data/points_20261212103000");
  EXPECT_EQ(merchantIn(kept), "恢复前");
  EXPECT_EQ(QDir(path("data")).entryList(QDir::Files), QStringList({"points", "points_20261212103000"}));
  // a second restore keeps the content it replaces under another name
  ui->openFiles = {path("usb/points")};
  ui->expect("恢复数据库", kConfirm, 1);
  ui->expect("恢复数据库", "恢复数据库文件成功！请退出系统后重新进入后生效！");
  w->cb_2->click();
  EXPECT_EQ(merchantIn(path("data/points_20261212103000.1")), "另一站");
  EXPECT_EQ(merchantIn(kept), "恢复前");
  EXPECT_TRUE(settings::isSystemDatabase(path("data/points")));
}

// A copy whose content is in WAL mode is brought to the rollback journal before it goes in: the
// working database stays in the mode every station opens it in.
TEST_F(Backup, RestoreOfACopyInWalModeKeepsTheRollbackJournal) {
  ASSERT_TRUE(QFile::copy(path("data/points"), path("usb/points")));
  {
    rt::Transaction copy;
    copy.DBParm = "ConnectString='DBQ=" + path("usb/points") + "'";
    ASSERT_EQ(copy.Connect(), 0);
    // the mode is set on the file itself, outside any unit
    QString mode;
    ASSERT_EQ(sqlite3_exec(
                  copy.handle(), "PRAGMA journal_mode = WAL",
                  [](void* m, int, char** v, char**) {
                    *static_cast<QString*>(m) = QString::fromUtf8(v[0]);
                    return 0;
                  },
                  &mode, nullptr),
              SQLITE_OK);
    ASSERT_EQ(mode, "wal");
    rt::Unit unit(copy);
    ASSERT_EQ(copy.Exec("update xtcs set name = '预写'"), 0);
    ASSERT_EQ(unit.commit(), 0);
  }
  ui->openFiles = {path("usb/points")};
  ui->expect("恢复数据库", kConfirm, 1);
  ui->expect("恢复数据库", "恢复数据库文件成功！请退出系统后重新进入后生效！");
  w->cb_2->click();
  EXPECT_EQ(merchant(), "预写");
  rt::sqlca().Disconnect();
  QFile f(path("data/points"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray header = f.read(20);
  EXPECT_EQ(int(header[18]), 1) << "the file opens in WAL mode";
  EXPECT_EQ(int(header[19]), 1);
  EXPECT_FALSE(QFileInfo::exists(path("data/points-wal")));
  EXPECT_TRUE(settings::isSystemDatabase(path("data/points")));
}

// Another station holds the database past the busy timeout while the copy would go in: the
// restore failed because the database was busy, not because the file is bad, the database is
// as it was, and nothing of the restore is left beside it.
TEST_F(Backup, ARestoreThatCannotGoInLeavesTheDatabaseAsItWas) {
  ASSERT_TRUE(QFile::copy(path("data/points"), path("usb/points")));
  sql("update xtcs set name = '恢复前'");
  settings_test::OtherStation other;
  ASSERT_TRUE(other.hold());
  ui->openFiles = {path("usb/points")};
  ui->expect("恢复数据库", kConfirm, 1);
  ui->expect("恢复数据库", "恢复数据库文件失败!\r\r" + rt::Transaction::busyText());
  w->cb_2->click();
  other.release();
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(merchant(), "恢复前");
  EXPECT_EQ(QDir(path("data")).entryList(QDir::Files), QStringList({"points"}));
  EXPECT_TRUE(settings::isSystemDatabase(path("data/points")));
}

// A chosen file that is no database of this system, is damaged, or cannot be read is refused:
// the failure text names the file and says why; the database is as it was.
TEST_F(Backup, RestoreRefusesAFileItCannotUseAndSaysWhy) {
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
  makeDamagedCopy(path("data/points"), path("usb/damaged"));
  const QByteArray before = [&] {
    QFile f(path("data/points"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  // each refused, and why: the file named
  const auto named = [&](const char* file, const QString& why) {
    return "\r\r文件 " + QDir::toNativeSeparators(path(file)) + " " + why;
  };
  const QString notOurs = "不是本系统的数据库文件！", damaged = "已损坏，或读取时正被其他程序写入，不能用它恢复！";
  ASSERT_TRUE(QFile::copy(path("data/points"), path("usb/shut")));
  ASSERT_TRUE(QFile::setPermissions(path("usb/shut"), QFileDevice::WriteOwner));
  const struct {
    const char* file;
    QString why;
    bool shut = false;  // read as an operator without the right to
  } cases[] = {
      {"usb/notes.txt", named("usb/notes.txt", notOurs)},
      {"usb/other", named("usb/other", notOurs)},
      {"usb/half", named("usb/half", damaged)},
      {"usb/damaged", named("usb/damaged", damaged)},
      {"usb/missing", named("usb/missing", "无法读取，该文件不存在！")},
      {"usb", named("usb", "无法读取，该路径不是文件！")},
      {"usb/shut", named("usb/shut", "无法读取，没有读取该文件的权限！"), true},
      {"data/points", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ui->openFiles = {path(c.file)};
    ui->expect("恢复数据库", kConfirm, 1);
    ui->expect("恢复数据库", "恢复数据库文件失败!" + c.why);
    std::optional<testsupport::PermissionBitsHold> bits;
    if (c.shut) bits.emplace();
    w->cb_2->click();
    bits.reset();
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
