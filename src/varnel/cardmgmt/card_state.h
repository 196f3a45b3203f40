#pragma once
// A card's state changes (frozen, lost, closed, open again). Closing a card also empties its
// balance into the journal.
#include <QString>

#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace cardmgmt {

struct StateChange {
  QString id;
  int bz = 0;          // the new state: 0 open, 1 frozen, 2 lost, 3 closed
  QString amountText;  // closing: the balance the screen shows
  QString name, cphm;  // closing: the journal line's name and plate as shown
  rt::DateTime when;
};

enum StateRefusal { StateNotChanged = 1, CloseFailed, NoneClosed };

// In one unit of work; a card gone or closed meanwhile is not changed. A refusal's box is the
// state change's error ("修改卡状态错误!", "销户处理错误!") or, when closing went wrong after the
// state was set, "销户失败!" (CloseFailed). A database another station holds, or whose file is
// gone, is a failure (busy or gone), not a refusal.
Outcome changeState(const StateChange& c);

// Deletes the closed cards, so their numbers can be issued again; refused (NoneClosed) when
// there is none; failed when they could not be counted or deleted.
Outcome recycleClosedCards();

}  // namespace cardmgmt
