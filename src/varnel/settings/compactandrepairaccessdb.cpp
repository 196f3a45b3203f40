/*
 * Compacts the named file through rt::vacuum with the settings busy timeout. A missing file shows
 * an error box and returns -1; a failed vacuum shows its failure notice and returns -2.
 */
#include "varnel/settings/compactandrepairaccessdb.h"

#include <QFileInfo>

#include "rt/dbcopy.h"
#include "rt/paths.h"
#include "rt/ui.h"
#include "varnel/app/outcome.h"
#include "varnel/settings/dbfile.h"

int compactandrepairaccessdb(const QString& as_mdb) {
  const QString mdb = rt::nativePath(as_mdb);
  if (!QFileInfo(mdb).isFile()) {
    rt::MessageBox("错误", "数据库文件不存在！");
    return -1;
  }
  const rt::DbResult r = rt::vacuum(mdb, settings::kBusyMs);
  if (r.ok) return 0;
  // not a copy: a held database is the busy text alone
  show_failure(Outcome::fail(r.text, r.busy()), rt::Notice{"错误", "创建零时数据库失败！", rt::Icon::Information});
  return -2;
}
