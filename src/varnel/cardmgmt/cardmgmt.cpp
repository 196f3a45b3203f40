/*
 * Rolls back, then restores the failing code and text (or -1 with the fallback) for sql_error; no
 * error and no fallback only rolls back.
 */
#include "varnel/cardmgmt/cardmgmt.h"

#include "rt/sql.h"
#include "varnel/app/varnel.h"

void rollback_and_report(rt::Unit& unit, const char* fallback) {
  rt::Transaction& t = rt::sqlca();
  if (t.SQLCode >= 0 && (!fallback || !*fallback)) {
    unit.rollback();
    return;
  }
  const long code = t.SQLCode < 0 ? t.SQLCode : -1;
  const QString text = t.SQLCode < 0 ? t.SQLErrText : QString::fromUtf8(fallback);
  unit.rollback();
  t.SQLCode = code;
  t.SQLErrText = text;
  sql_error();
}
