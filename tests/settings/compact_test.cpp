// Compaction of a database file in place.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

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
  EXPECT_FALSE(QFileInfo::exists(path("no such file")));
}

// The file is compacted in place: the same file, smaller, with its content, and no file of
// the compaction's own beside it or in the temporary folder.
TEST_F(Compact, CompactsInPlace) {
  QDir(dir.path()).mkpath("my data");
  const QString f = spacious("my data/old copy");  // a path with blanks
  const qint64 before = QFileInfo(f).size();
  const auto inode = fileId(f);
  EXPECT_EQ(compactandrepairaccessdb(f), 0);
  EXPECT_TRUE(ui->shown.empty());
  EXPECT_LT(QFileInfo(f).size(), before);
  EXPECT_EQ(fileId(f), inode);
  EXPECT_TRUE(settings::isSystemDatabase(f));
  EXPECT_EQ(QDir(path("my data")).entryList(QDir::Files), QStringList({"old copy"}));
  EXPECT_TRUE(QDir(path("tmp")).isEmpty());
  rt::Transaction t;
  t.DBParm = "ConnectString='DBQ=" + f + "'";
  ASSERT_EQ(t.Connect(), 0);
  QString name;
  t.SelectInto("select name from xtcs", {}, {name});
  EXPECT_EQ(name, "压缩");
}

// The working database is compacted while the station is connected: its connection goes on
// as it was, and another station writes afterwards.
TEST_F(Compact, TheWorkingDatabaseIsCompactedUnderTheOpenConnection) {
  sql("update xtcs set name = '在用'");
  const auto connection = rt::sqlca().connectionId();
  const auto inode = fileId(path("data/points"));
  EXPECT_EQ(compactandrepairaccessdb(g_dbname), 0);
  EXPECT_TRUE(ui->shown.empty());
  EXPECT_EQ(rt::sqlca().connectionId(), connection);
  EXPECT_EQ(fileId(path("data/points")), inode);
  EXPECT_EQ(scalar("select name from xtcs"), "在用");
  sql("update xtcs set name = '压缩后'");
  EXPECT_EQ(committed("select name from xtcs"), "压缩后");
  EXPECT_EQ(committed("pragma integrity_check"), "ok");
}

// A compaction that cannot run leaves the file byte for byte as it was: the busy text when
// another station holds the database past the busy timeout, the failure text otherwise.
TEST_F(Compact, ACompactionThatCannotRunLeavesTheFileAsItWas) {
  QDir(dir.path()).mkpath("d");
  const QString db = spacious("d/x");
  const QString text = path("d/notes");
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'n'));
  }
  struct Case {
    QString file;
    bool held;  // another station holds the database
    QString title, box;
  } cases[] = {
      {db, true, "错误", rt::Transaction::busyText()},
      {text, false, "错误", "创建零时数据库失败！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box.toStdString());
    const QByteArray before = bytes(c.file);
    std::optional<settings_test::OtherStation> other;
    if (c.held) {
      other.emplace(c.file);
      ASSERT_TRUE(other->hold());
    }
    ui->expect(c.title, c.box);
    EXPECT_EQ(compactandrepairaccessdb(c.file), -2);
    EXPECT_TRUE(ui->allShown());
    other.reset();
    EXPECT_EQ(bytes(c.file), before);
  }
  EXPECT_EQ(QDir(path("d")).entryList(QDir::Files), QStringList({"notes", "x"}));
}
