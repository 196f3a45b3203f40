#include "varnel/operators/check_prems.h"

#include <QWidget>

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/operators/operator_level.h"

OperatorRights read_prems() {
  OperatorRights r;
  r.prems = QString("");
  // read afresh at every call: a change by the editor applies at once. No row leaves both
  // empty (refused); a failed read is told and decides nothing.
  r.read = look_up("SELECT lev, prems FROM oper WHERE id = ?", {g_oprid}, {r.lev, r.prems}) != rt::Found::Failed;
  return r;
}

int OperatorRights::check(int in_point) const {
  if (!read) return kPremsUnread;
  if (!prems) {
    rt::MessageBox("错误！", "操作员权限设置错误！请管理员重新设置该操作员权限！", rt::Icon::StopSign);
    return -1;
  }
  if (lev == operator_level::administrator) return 1;
  if (lev == operator_level::query_clerk) return 0;
  if (in_point < 1) return 0;
  QString c = rt::Mid(rt::Trim(*prems), in_point, 1);
  if (c.size() == 1 && c[0] >= QChar('0') && c[0] <= QChar('9')) return c[0].unicode() - '0';
  return 0;
}

int check_prems(int in_point) { return read_prems().check(in_point); }

bool prems_granted(int in_point, const rt::Notice& refused) {
  const int right = check_prems(in_point);
  if (right == 1) return true;
  if (right != kPremsUnread) rt::Show(refused);
  return false;
}

void ButtonRight::decide(int right) {
  unread_ = right == kPremsUnread;
  if (!unread_ && right != 1) button_->setEnabled(false);
}

bool ButtonRight::click(const std::optional<rt::Notice>& refused) {
  if (!unread_) return true;
  const int right = check_prems(point_);
  // not read again: told, and the button stays for another try
  if (right == kPremsUnread) return false;
  decide(right);
  if (right != 1 && refused) rt::Show(*refused);
  return right == 1;
}
