#include "varnel/settings/dbfile.h"

#include <cerrno>

#include <QDir>
#include <QFileInfo>

#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/outcome.h"

namespace settings {

bool openReadOnly(rt::Transaction& t, const QString& path, QString* why) {
  t.setBusyTimeout(2000);
  if (t.ConnectReadOnly(path) == 0) return true;
  if (why) *why = t.SQLErrText;
  return false;
}

bool isSystemDatabase(const QString& path, QString* why, bool* busy) {
  if (busy) *busy = false;
  if (!QFileInfo(path).isFile()) {
    if (why) *why = "no such file";
    return false;
  }
  rt::Transaction t;
  if (!openReadOnly(t, path, why)) {
    if (busy) *busy = t.busy();
    return false;
  }
  const DbFault fault = databaseFault(t, false, why);
  if (busy) *busy = fault == DbFault::Busy;
  return fault == DbFault::None;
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
// Why the temporary folder would not take the copy, by the failure of the file call: the
// folder is missing, is no folder or refuses new files; a write that failed is the disk's space.
QString scratchFault(const rt::DbResult& r) {
  switch (r.err) {
    case ENOENT:
    case ENOTDIR: {
      const QFileInfo folder(rt::scratchFolder());
      return folder.exists() && !folder.isDir() ? "该路径不是文件夹！" : "该文件夹不存在！";
    }
    case EACCES:
    case EPERM:
    case EROFS:
      return "该文件夹不允许写入！";
    default:
      return "请检查该磁盘的剩余空间！";
  }
}
}  // namespace

QString copyFailureReason(const rt::DbResult& r) {
  switch (r.cause) {
    case rt::DbResult::Cause::TargetIsDatabase:
      return "不能用备份覆盖正在使用的数据库文件，请选择其他文件夹！";
    case rt::DbResult::Cause::ScratchNotWritten:
      return "数据库的副本无法写入临时文件夹 " + QDir::toNativeSeparators(rt::scratchFolder()) + "，" + scratchFault(r);
    case rt::DbResult::Cause::NameTaken:
      return "文件 " + QDir::toNativeSeparators(r.file) + " 已存在，它不是本系统的文件，请将它移走后再试！";
    case rt::DbResult::Cause::DiskFull:
      return "文件 " + QDir::toNativeSeparators(r.file) + " 无法写入，请检查该磁盘的剩余空间！";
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
