#pragma once
// Rights of the logged-in operator (g_oprid), by position 1..7 of oper.prems:
// 1 granted, 0 refused, -1 refused because no rights string is set (after a message),
// a digit 2..9 at the position comes back as that number; kPremsUnread when the operator's
// row could not be read (another station held the database ...): the failure has been told,
// the caller refuses without a "no right" box of its own and decides nothing on it.
#include <QString>
#include <optional>

#include "rt/notice.h"

class QWidget;

constexpr int kPremsUnread = -2;

int check_prems(int in_point);

// The operator's row read once, for a window that checks several positions as it opens:
// one read and, when it fails, one box. check() answers as check_prems does, the box of a
// null rights string included.
struct OperatorRights {
  bool read = false;  // the row was read (or the operator has none)
  QString lev;
  std::optional<QString> prems;
  int check(int in_point) const;
};
// Reads the logged-in operator's row; a failed read is told (once) and leaves read false.
OperatorRights read_prems();

// check_prems for an action: true when granted; otherwise shows `refused` (the window's "no
// right" box) unless the row could not be read, whose failure check_prems has told already.
bool prems_granted(int in_point, const rt::Notice& refused);

// A button whose right its window decides as it opens: a refused right disables it; a right
// that could not be read leaves it enabled, and its click asks again.
class ButtonRight {
 public:
  explicit ButtonRight(int in_point) : point_(in_point) {}
  // At the opening, for `button`, from the row read once.
  void open(const OperatorRights& rights, QWidget* button) {
    button_ = button;
    decide(rights.check(point_));
  }
  // At the click: true when granted. A right the opening could not read is read now; refused,
  // `refused` is shown (when given) and the button goes off, as the opening would have left it.
  bool click(const std::optional<rt::Notice>& refused = std::nullopt);

 private:
  void decide(int right);
  int point_;
  QWidget* button_ = nullptr;
  bool unread_ = false;
};
