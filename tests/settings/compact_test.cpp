// Compaction of a database file through a work file in the temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "rt/sql.h"
#include "settings/settings_fixture.h"
#include "varnel/settings/compactandrepairaccessdb.h"
#include "varnel/settings/dbfile.h"

using settings_test::SettingsFolder;

namespace {
class Compact : public SettingsFolder {
 protected:
  void SetUp() override {
    SettingsFolder::SetUp();
    oldTmp = qgetenv("TMPDIR");
    QDir(dir.path()).mkpath("tmp");
    qputenv("TMPDIR", path("tmp").toUtf8());
    work = path("tmp/temp.mdb");
  }
  void TearDown() override {
    if (oldTmp.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", oldTmp);
    SettingsFolder::TearDown();
  }
  // A database file of its own with many rows deleted again (room to compact).
  QString spacious(const QString& name) {
    const QString file = path(name);
    EXPECT_TRUE(QFile::copy(path("data/points"), file));
    rt::Transaction t;
    t.DBParm = "ConnectString='DBQ=" + file + "'";
    EXPECT_EQ(t.Connect(), 0);
    rt::Unit unit(t);
    for (int i = 0; i < 400; ++i)
      t.Exec("insert into lsz (rq, user_id, user_name, beiyong1) values ('2026-12-01 08:00:00', '000001', '甲', ?)",
             {QString(40, QChar('x'))});
    EXPECT_EQ(t.Exec("delete from lsz where lsh > 1"), 0);
    EXPECT_EQ(t.Exec("update xtcs set name = '压缩'"), 0);
    EXPECT_EQ(unit.commit(), 0);
    t.Disconnect();
    return file;
  }
  QByteArray oldTmp;
  QString work;
};
}  // namespace

TEST_F(Compact, MissingFileIsReportedAndNothingElseHappens) {
  ui->expect("错误", "数据库文件不存在！");
  EXPECT_EQ(compactandrepairaccessdb(path("no such file")), -1);
  EXPECT_FALSE(QFileInfo::exists(work));
}

TEST_F(Compact, CompactsInPlaceShowingTheWorkFileFirst) {
  QDir(dir.path()).mkpath("my data");
  const QString f = spacious("my data/old copy");  // a path with blanks
  const qint64 before = QFileInfo(f).size();
  ui->expect("", QDir(path("tmp")).absolutePath() + "/temp.mdb");
  EXPECT_EQ(compactandrepairaccessdb(f), 0);
  EXPECT_LT(QFileInfo(f).size(), before);
  EXPECT_TRUE(settings::isSystemDatabase(f));
  EXPECT_FALSE(QFileInfo::exists(work));
  EXPECT_FALSE(QFileInfo::exists(f + ".compact"));
  rt::Transaction t;
  t.DBParm = "ConnectString='DBQ=" + f + "'";
  ASSERT_EQ(t.Connect(), 0);
  QString name;
  t.SelectInto("select name from xtcs", {}, {name});
  EXPECT_EQ(name, "压缩");
}

TEST_F(Compact, AWorkFileLeftFromBeforeStopsTheCompactionSafely) {
  QDir(dir.path()).mkpath("d");
  const QString f = spacious("d/x");
  QFile old(work);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("left from an earlier run");
  old.close();
  QFile src(f);
  ASSERT_TRUE(src.open(QIODevice::ReadOnly));
  const QByteArray bytes = src.readAll();
  src.close();
  ui->expect("");
  ui->expect("错误", "压缩数据库失败！");
  EXPECT_EQ(compactandrepairaccessdb(f), -2);
  ASSERT_TRUE(src.open(QIODevice::ReadOnly));
  EXPECT_EQ(src.readAll(), bytes);
  EXPECT_EQ(QFileInfo(work).size(), qint64(strlen("left from an earlier run")));
}

TEST_F(Compact, TheOpenDatabaseIsReconnectedAfterTheSwap) {
  sql("update xtcs set name = '在用'");
  ui->expect("");
  EXPECT_EQ(compactandrepairaccessdb(g_dbname), 0);
  EXPECT_TRUE(rt::sqlca().isConnected());
  EXPECT_EQ(scalar("select name from xtcs"), "在用");
  // with work pending on the connection the file is left alone
  rt::Unit pending;
  ASSERT_EQ(rt::sqlca().Exec("update xtcs set name = '未提交'"), 0);
  ui->expect("");
  ui->expect("错误", "压缩数据库失败！");
  EXPECT_EQ(compactandrepairaccessdb(g_dbname), -2);
  EXPECT_TRUE(rt::sqlca().inTransaction());
  EXPECT_FALSE(QFileInfo::exists(work));
  EXPECT_TRUE(pending.open());
  pending.rollback();
}

// The swap is done but the station cannot connect again: the connection failure is reported,
// the compaction is not a success.
TEST_F(Compact, AFailingReconnectIsReported) {
  rt::sqlca().DBParm = "ConnectString='DBQ=" + path("gone/points") + "'";
  ui->expect("");
  ui->expect("数据库连接失败");
  EXPECT_EQ(compactandrepairaccessdb(g_dbname), -2);
  EXPECT_TRUE(ui->allShown());
  EXPECT_TRUE(ui->shown.back().text.startsWith("请与管理员联系。错误号:")) << ui->shown.back().text.toStdString();
  EXPECT_FALSE(rt::sqlca().isConnected());
}
