// The file an operator chose to restore from is read alone, as it lies: whatever lies beside it
// under the names SQLite gives its journals (an operator's notes, a spreadsheet, bytes that
// begin as SQLite's do, an empty file) is neither opened nor made, written or removed, and a
// file another program writes while it is read is refused for what it is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "settings/settings_fixture.h"
#include "varnel/settings/w_backup.h"

using settings_test::SettingsFolder;

namespace {

const QString kConfirm = QStringLiteral("恢复数据将用所选文件替换当前的数据库文件，确定要恢复吗？");
const QString kRestored = QStringLiteral("恢复数据库文件成功！请退出系统后重新进入后生效！");

// While it lives, every file SQLite opens is noted (by the name it opens it under), and its
// `nth` open of `file` runs `before` first: another program at work on the file just then.
class SqliteOpens {
 public:
  explicit SqliteOpens(const QString& file = QString(), int nth = 0, std::function<void()> before = nullptr) {
    self_ = this;
    file_ = QFile::encodeName(file);
    nth_ = nth;
    before_ = std::move(before);
    vfs_ = sqlite3_vfs_find(nullptr);
    real_ = reinterpret_cast<Open>(vfs_->xGetSystemCall(vfs_, "open"));
    vfs_->xSetSystemCall(vfs_, "open", reinterpret_cast<sqlite3_syscall_ptr>(&opened));
  }
  ~SqliteOpens() {
    vfs_->xSetSystemCall(vfs_, "open", nullptr);
    self_ = nullptr;
  }
  SqliteOpens(const SqliteOpens&) = delete;
  SqliteOpens& operator=(const SqliteOpens&) = delete;
  // The files opened in `folder`, by their names there, each once.
  std::string in(const QString& folder) const {
    QStringList out;
    for (const QString& name : names_)
      if (QFileInfo(name).absolutePath() == QFileInfo(folder).absoluteFilePath()) out << QFileInfo(name).fileName();
    out.removeDuplicates();
    return out.join(' ').toStdString();
  }

 private:
  using Open = int (*)(const char*, int, int);
  static int opened(const char* name, int flags, int mode) {
    SqliteOpens* s = self_;
    s->names_ << QFile::decodeName(name);
    if (s->before_ && s->file_ == name && ++s->seen_ == s->nth_) s->before_();
    return s->real_(name, flags, mode);
  }
  static inline SqliteOpens* self_ = nullptr;
  sqlite3_vfs* vfs_ = nullptr;
  Open real_ = nullptr;
  QByteArray file_;
  int nth_ = 0;
  int seen_ = 0;
  std::function<void()> before_;
  QStringList names_;
};

class ChosenFile : public SettingsFolder {
 protected:
  void SetUp() override {
    SettingsFolder::SetUp();
    w = openPlain<w_backup>("w_backup");
    QDir(dir.path()).mkpath(kUsb);
  }
  // The folder of the backups: a stick whose name holds what a URI would read otherwise.
  const QString kUsb = QStringLiteral("U盘 #1?%41");
  // A backup of the database in usb/points whose merchant is "备份", in WAL mode (its header
  // says so) or not; nothing is left beside it.
  void makeBackup(bool wal) {
    ASSERT_TRUE(QFile::copy(path("data/points"), path(kUsb + "/points")));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path(kUsb + "/points")).constData(), &db), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_exec(db, wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr),
        SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "update xtcs set name = '备份'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(files(kUsb), "points");
    ASSERT_EQ(bytes(path(kUsb + "/points")).mid(18, 2), wal ? QByteArray("\2\2") : QByteArray("\1\1"));
  }
  // Restores from usb/points through 数据恢复, the database's merchant changed first.
  void restore(const QString& told) {
    sql("update xtcs set name = '恢复前'");
    ui->openFiles = {path(kUsb + "/points")};
    ui->expect("恢复数据库", kConfirm, 1);
    ui->expect("恢复数据库", told);
    w->cb_2->click();
    EXPECT_TRUE(ui->allShown());
  }
  // The names of the files in `folder`, in order.
  std::string files(const QString& folder) {
    return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System).join(' ').toStdString();
  }
  QString merchant() { return scalar("select name from xtcs"); }
  w_backup* w = nullptr;
};

// What an operator may keep under a journal's name: notes, a spreadsheet's bytes, bytes that
// begin as SQLite's own file of that name does and go on otherwise, nothing.
enum class Content { Text, Spreadsheet, SqliteMagic, Empty };

QByteArray contentOf(Content content, const QString& suffix) {
  switch (content) {
    case Content::Text:
      return QString("交班记录：早班加油 35 笔，积分已核对，无异常。\r\n").toUtf8().repeated(20);
    case Content::Spreadsheet:
      return QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(4088, '\x3e');
    case Content::SqliteMagic: {
      QByteArray rest = QByteArray("not SQLite's, whatever it begins with ").repeated(30);
      if (suffix == "-journal") return QByteArray::fromHex("d9d505f920a163d7") + rest;
      if (suffix == "-wal") return QByteArray::fromHex("377f0682002de218") + rest;
      // a wal-index: its version at both of its headers
      QByteArray shm = rest.leftJustified(32768, 'x');
      const std::uint32_t version = 3007000;
      std::memcpy(shm.data(), &version, 4);
      std::memcpy(shm.data() + 48, &version, 4);
      return shm;
    }
    case Content::Empty:
      return QByteArray();
  }
  return QByteArray();
}

const char* nameOf(Content content) {
  switch (content) {
    case Content::Text:
      return "text";
    case Content::Spreadsheet:
      return "spreadsheet";
    case Content::SqliteMagic:
      return "SQLite's magic";
    case Content::Empty:
      return "empty";
  }
  return "";
}

}  // namespace

// A restore from a file with files of the operator's beside it under SQLite's names for its
// journals, each alone and all together, each with every kind of content, the file's header
// saying WAL or not: the restore is whole and said to be, SQLite opens nothing beside the file,
// and nothing beside it is changed, made or removed.
TEST_F(ChosenFile, ARestoreReadsTheChosenFileAloneWhateverLiesBesideIt) {
  const QStringList all = {"-journal", "-wal", "-shm"};
  for (const bool wal : {false, true}) {
    QFile::remove(path(kUsb + "/points"));
    makeBackup(wal);
    if (HasFatalFailure()) return;
    const QByteArray backup = bytes(path(kUsb + "/points"));
    // with a WAL header, the names all together and nothing beside it are enough
    const QList<QStringList> nameSets =
        wal ? QList<QStringList>{{}, all} : QList<QStringList>{{"-journal"}, {"-wal"}, {"-shm"}, all};
    for (const QStringList& names : nameSets) {
      for (const Content content : {Content::Text, Content::Spreadsheet, Content::SqliteMagic, Content::Empty}) {
        if (names.isEmpty() && content != Content::Text) continue;
        SCOPED_TRACE(
            QString("%1 header, %2, %3").arg(wal ? "WAL" : "rollback", names.join(' '), nameOf(content)).toStdString());
        QMap<QString, QByteArray> operators;
        for (const QString& suffix : names) operators["points" + suffix] = contentOf(content, suffix);
        for (auto it = operators.begin(); it != operators.end(); ++it) {
          QFile f(path(kUsb + "/" + it.key()));
          ASSERT_TRUE(f.open(QIODevice::WriteOnly));
          ASSERT_EQ(f.write(it.value()), it.value().size());
        }
        {
          SqliteOpens opens;
          restore(kRestored);
          EXPECT_EQ(opens.in(path(kUsb)), "points");
        }
        EXPECT_EQ(merchant(), "备份");
        QStringList expected = operators.keys();
        expected << "points";
        expected.sort();
        EXPECT_EQ(files(kUsb), expected.join(' ').toStdString());
        for (auto it = operators.begin(); it != operators.end(); ++it) {
          EXPECT_EQ(bytes(path(kUsb + "/" + it.key())), it.value()) << it.key().toStdString();
          QFile::remove(path(kUsb + "/" + it.key()));
        }
        EXPECT_EQ(bytes(path(kUsb + "/points")), backup);
      }
    }
  }
  EXPECT_EQ(committed("pragma integrity_check"), "ok");
  // the database stays in the mode every station opens it in
  EXPECT_EQ(committed("pragma journal_mode"), "delete");
}

// Another program writes the chosen file after it passed its check and while the copy reads
// it (no lock keeps it away): the copy, not whole, is refused, the file named and why; the
// database is as it was and nothing of the restore is left.
TEST_F(ChosenFile, AFileWrittenWhileTheCopyReadsItIsRefusedAsDamaged) {
  makeBackup(false);
  if (HasFatalFailure()) return;
  const QString chosen = path(kUsb + "/points");
  auto writeMeanwhile = [&] {
    // half its pages written, the rest not yet
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_TRUE(f.seek(size / 2));
    f.write(QByteArray(int(size - size / 2), '\x5a'));
  };
  // the check's open is the first, the copy's the second
  SqliteOpens opens(chosen, 2, writeMeanwhile);
  restore("恢复数据库文件失败!\r\r文件 " + QDir::toNativeSeparators(chosen) +
          " 已损坏，或读取时正被其他程序写入，不能用它恢复！");
  EXPECT_EQ(merchant(), "恢复前");
  EXPECT_EQ(committed("pragma integrity_check"), "ok");
  EXPECT_EQ(files("data"), "points");
  EXPECT_EQ(files(kUsb), "points");
}
