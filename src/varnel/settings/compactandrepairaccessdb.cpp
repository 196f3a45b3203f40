#include "varnel/settings/compactandrepairaccessdb.h"

#include <QFile>
#include <QFileInfo>

#include "platform/winapi/winapi.h"
#include "rt/paths.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/settings/dbfile.h"

namespace {
// VACUUM INTO the work file through a read-only connection of its own; it refuses a work
// file that is there already.
bool compactInto(const QString& source, const QString& work) {
  rt::Transaction db;
  return settings::openReadOnly(db, source) && db.Exec("VACUUM INTO ?", {work}) == 0;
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
  if (live && !settings::reconnect()) return -2;
  if (!ok) {
    failed();
    return -2;
  }
  return 0;
}
