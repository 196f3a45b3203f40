#include "varnel/settings/dbfile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/outcome.h"

namespace settings {

namespace {
// A read of the connection that failed, by SQLite's code: the file is no database, it is
// damaged, or it could not be read.
rt::DbResult readFailure(const QString& path, rt::Transaction& t) {
  switch (t.SQLDBCode & 0xff) {
    case SQLITE_NOTADB:
      return rt::DbResult::about(path, rt::DbResult::Cause::NotOurs, t.SQLErrText);
    case SQLITE_CORRUPT:
      return rt::DbResult::about(path, rt::DbResult::Cause::Damaged, t.SQLErrText);
    default:
      return rt::DbResult::about(path, rt::DbResult::Cause::Unreadable, t.SQLErrText, t.systemErrno());
  }
}
}  // namespace

rt::DbResult checkDatabaseFile(const QString& path) {
  // a file that cannot be opened, or no file, is told by the file call
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return rt::DbResult::about(path, rt::DbResult::Cause::Unreadable, "open " + path, errno);
  struct stat st = {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  if (!regular) return rt::DbResult::about(path, rt::DbResult::Cause::Unreadable, "no file " + path, EISDIR);
  rt::Transaction t;
  if (t.ConnectAlone(path) != 0) return readFailure(path, t);
  // the first read tells a file that is no database from one that cannot be read
  long long tables = 0;
  if (t.SelectInto("select count(*) from sqlite_master", {}, {tables}) != 0) return readFailure(path, t);
  QString why;
  switch (databaseFault(t, false, &why)) {
    case DbFault::None:
      return {};
    case DbFault::NotOurs:
      return rt::DbResult::about(path, rt::DbResult::Cause::NotOurs, why);
    case DbFault::Damaged:
      // a read that failed on the way is no verdict on the content
      if (const int err = t.systemErrno()) return rt::DbResult::about(path, rt::DbResult::Cause::Unreadable, why, err);
      return rt::DbResult::about(path, rt::DbResult::Cause::Damaged, why);
    case DbFault::Busy:
      break;
  }
  return rt::DbResult::held(why);
}

bool isSystemDatabase(const QString& path, QString* why) {
  const rt::DbResult r = checkDatabaseFile(path);
  if (!r.ok && why) *why = r.text;
  return r.ok;
}

QString freeNameBeside(const QString& path, const QString& stamp) {
  QString name = path + "_" + stamp;
  for (int i = 1; !rt::nameFree(name); ++i) name = path + "_" + stamp + "." + QString::number(i);
  return name;
}

rt::DbResult copyDatabase(const QString& target) { return rt::writeCopy(rt::sqlca(), target); }

void tellFailure(const QString& title, const Outcome& o, const QString& failure) {
  // one box: the failure, why (another station, the file gone, the database's own reason) and
  // what was stored all the same
  QString text = failure;
  const QString why = o.busy ? rt::Transaction::busyText() : o.gone ? rt::databaseGoneText() : o.error;
  for (const QString& part : {why, o.stored})
    if (!part.isEmpty()) text += "\r\r" + part;
  rt::MessageBox(title, text, rt::Icon::Information);
}

namespace {
// Why a folder would not take a file, by the failure of the file call: it is missing (or cannot
// be made: `missing`), is no folder, refuses new files, its disk is full; else `otherwise`.
QString folderFault(const QString& folder, int err, const QString& missing, const QString& otherwise) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: {
      const QFileInfo info(folder);
      return info.exists() && !info.isDir() ? "该路径不是文件夹！" : missing;
    }
    case EACCES:
    case EPERM:
    case EROFS:
      return "该文件夹不允许写入！";
    case ENOSPC:
    case EDQUOT:
      return "请检查该磁盘的剩余空间！";
    default:
      return otherwise;
  }
}
}  // namespace

namespace {
// Why a file would not be read, by the failure of the file call.
QString readFault(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return "没有读取该文件的权限！";
    case ENOENT:
    case ENOTDIR:
      return "该文件不存在！";
    case EISDIR:
      return "该路径不是文件！";
    default:
      return "请检查该文件所在的磁盘！";
  }
}
}  // namespace

namespace {
// Why a file in a copy's way could not be read or removed, by the failure of the file call.
QString inTheWayFault(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return "没有读取或删除它的权限！";
    case EROFS:
      return "该磁盘不允许写入！";
    case ENOSPC:
    case EDQUOT:
      return "请检查该磁盘的剩余空间！";
    default:
      return "请检查该文件所在的磁盘！";
  }
}
}  // namespace

QString copyFailureReason(const rt::DbResult& r) {
  const QString file = QDir::toNativeSeparators(r.file);
  switch (r.cause) {
    case rt::DbResult::Cause::TargetIsDatabase:
      return "不能用备份覆盖正在使用的数据库文件，请选择其他文件夹！";
    case rt::DbResult::Cause::ScratchNotWritten:
      return "数据库的副本无法写入临时文件夹 " + QDir::toNativeSeparators(rt::scratchFolder()) + "，" +
             folderFault(rt::scratchFolder(), r.err, "该文件夹不存在！", "请检查该磁盘的剩余空间！");
    case rt::DbResult::Cause::NameTaken:
      return "文件 " + file + " 已存在，它不是本系统的文件，请将它移走后再试！";
    case rt::DbResult::Cause::DiskFull:
      return "文件 " + file + " 无法写入，请检查该磁盘的剩余空间！";
    case rt::DbResult::Cause::Unreadable:
      return "文件 " + file + " 无法读取，" + readFault(r.err);
    case rt::DbResult::Cause::Damaged:
      return "文件 " + file + " 已损坏，或读取时正被其他程序写入，不能用它恢复！";
    case rt::DbResult::Cause::NotOurs:
      return "文件 " + file + " 不是本系统的数据库文件！";
    case rt::DbResult::Cause::LogBeside:
      return "文件 " + file + " 已保存的数据有一部分还在它旁边的日志文件 " + file +
             "-wal 中，不能单独用它恢复！如有程序在使用它，请先关闭该程序；"
             "如没有，请用写入它的程序打开它再关闭，然后再试。";
    case rt::DbResult::Cause::EmptyLog:
      return "文件 " + file + " 旁边有它的日志文件 " + file +
             "-wal，不能单独用它恢复！如有程序在使用它，请先关闭该程序；如没有，请将空的日志文件 " + file +
             "-wal 移走后再试。";
    case rt::DbResult::Cause::HotJournal:
      return "文件 " + file + " 上次写入时被中断，未完成的修改还要用它旁边的日志文件 " + file +
             "-journal 撤销，不能用它恢复！";
    case rt::DbResult::Cause::WrittenByOther:
      return "文件 " + file + " 正被其他程序写入，请稍后再试！";
    case rt::DbResult::Cause::BesideUnreadable:
      // the log or journal beside the chosen file (its name and a suffix without '-')
      return "文件 " + file.left(file.lastIndexOf('-')) + " 旁边的日志文件 " + file + " 无法读取，" + readFault(r.err);
    case rt::DbResult::Cause::MarksNotWritten:
      return "无法在文件夹 " + file + " 中记录正在写入的文件，" +
             folderFault(r.file, r.err, "该文件夹无法建立！", "请检查该文件夹所在的磁盘！");
    case rt::DbResult::Cause::MarksNotOwn:
      return "无法在文件夹 " + file + " 中记录正在写入的文件，该文件夹不属于当前用户，或其他用户也可以写入！";
    case rt::DbResult::Cause::InTheWay:
      return "文件 " + file + " 已存在，无法将它移走，" + inTheWayFault(r.err);
    case rt::DbResult::Cause::Other:
      break;
  }
  return r.busy() ? rt::Transaction::busyText() : QString();
}

void tellFailure(const QString& title, const rt::DbResult& r, const QString& failure) {
  // the failure, and why where it is known: another station held the database, the target
  // was the database itself, the temporary folder would not take the copy
  const QString why = copyFailureReason(r);
  if (!why.isEmpty()) rt::MessageBox(title, failure + "\r\r" + why, rt::Icon::Information);
  else show_failure(Outcome::fail(r.text), rt::Notice{title, failure, rt::Icon::Information});
}

void tellCopy(const QString& title, const rt::DbResult& r, const QString& success, const QString& failure) {
  if (r.ok) rt::MessageBox(title, success);
  else tellFailure(title, r, failure);
}

}  // namespace settings
