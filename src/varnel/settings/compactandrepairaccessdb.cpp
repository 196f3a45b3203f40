#include "varnel/settings/compactandrepairaccessdb.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include "platform/winapi/winapi.h"
#include "rt/paths.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/settings/dbfile.h"

namespace {
// VACUUM INTO the work file through a read-only connection of its own; it refuses a work
// file that is there already.
bool compactInto(const QString& source, const QString& work) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(source.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    ok = sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
      QByteArray w = work.toUtf8();
      sqlite3_bind_text(st, 1, w.constData(), int(w.size()), SQLITE_TRANSIENT);
      ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
  }
  if (db) sqlite3_close_v2(db);
  return ok;
}

void failed() { rt::MessageBox("错误", "压缩数据库失败！", rt::Icon::StopSign); }
}  // namespace

int compactandrepairaccessdb(const QString& as_mdb) {
  const QString mdb = rt::nativePath(as_mdb);
  if (!QFileInfo(mdb).isFile()) {
    rt::MessageBox("错误", "数据库文件不存在！");
    return -1;
  }
  QString ls_tmpfile = QString(255, ' ');
  winapi::GetTempPathA(255, ls_tmpfile);
  ls_tmpfile += "temp.mdb";
  rt::MessageBox("", ls_tmpfile);
  const QString work = rt::nativePath(ls_tmpfile);
  if (!compactInto(mdb, work)) {
    // a work file this run did not write is not ours to remove
    failed();
    return -2;
  }
  // The compacted copy takes the file's place in one step, from beside it (the temporary
  // folder may be on another disk). A connection open on the file is closed around the swap.
  rt::Transaction& t = rt::sqlca();
  const bool live = t.isConnected() && settings::sameFile(t.databasePath(), mdb);
  if (live && t.inTransaction()) {
    QFile::remove(work);
    failed();
    return -2;
  }
  const QString beside = mdb + ".compact";
  QFile::remove(beside);
  bool ok = QFile::copy(work, beside);
  QFile::remove(work);
  if (live) t.Disconnect();
  ok = ok && settings::replaceFile(beside, mdb);
  if (!ok) QFile::remove(beside);
  if (live && t.Connect() != 0) {
    rt::MessageBox("数据库连接失败",
                   "请与管理员联系。错误号:" + QString::number(t.SQLCode) + "\r\n错误原因:" + t.SQLErrText);
    return -2;
  }
  if (!ok) {
    failed();
    return -2;
  }
  return 0;
}
