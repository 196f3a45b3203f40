#include "varnel/app/station_row.h"

#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"

namespace station_row {

rt::Found read(bool withCardInput) {
  rt::Transaction& t = rt::sqlca();
  // an unread row is read whole: its card input mode is as unknown as the rest
  withCardInput = withCardInput || g_xtcs_unread;
  QString name, jdbz, hkbz;
  rt::DateTime xtrq;
  std::optional<rt::Decimal> qiyou, chaiyou;  // null stays null
  const rt::Found f = withCardInput
                          ? t.Lookup("select name , current_data , jdbz , limt_qiyou , lint_chaiyou , hkbz from xtcs",
                                     {}, {name, xtrq, jdbz, qiyou, chaiyou, hkbz})
                          : t.Lookup("select name , current_data , jdbz , limt_qiyou , lint_chaiyou from xtcs", {},
                                     {name, xtrq, jdbz, qiyou, chaiyou});
  if (f == rt::Found::Failed) {
    // the refresh of a row read keeps the values it had, as read
    if (withCardInput) g_xtcs_unread = true;
    return f;
  }
  // no row: nothing to read, and nothing more to wait for
  g_xtcs_unread = false;
  if (f == rt::Found::None) return f;
  xt_name = name;
  g_xtrq = xtrq;
  g_srtx = jdbz;
  g_limt_qiyou = qiyou;
  g_limt_chaiyou = chaiyou;
  if (withCardInput) g_hkbz = hkbz;
  return f;
}

bool isRead() { return !g_xtcs_unread; }

bool ready(bool tell) {
  if (isRead()) return true;
  if (read() != rt::Found::Failed) return true;
  if (tell) show_failure(Outcome::fail(rt::sqlca()));
  return false;
}

}  // namespace station_row
