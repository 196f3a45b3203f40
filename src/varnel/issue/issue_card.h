#pragma once
// The issue of a new card: the customer row and its opening journal line, written inside a
// unit of work the issuing window holds until the stripe write is decided.
#include <QString>

#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace rt {
class HeldUnit;
}

namespace issue {

struct NewCard {
  QString id, name, xb, age, zz, cphm, dwdh, shouji;
  QString month, day;  // the birthday's month and day; both empty: none
  bool lunar = false;
  bool withValid = false;  // the validity date is kept
  rt::Date valid;
  QString salesperson;  // as typed
  QString zjlx, zjhm, jyklx, khlx;
  rt::DateTime now;
  QString operatorName;
};

enum IssueRefusal { BadBirthday = 1, AgeNotWhole, PlateTooLong, NumberUsed, InsertFailed, JournalFailed };

// The salesperson as stored: at most six characters, "无" for none.
QString salesperson(const QString& text);

// Before any work begins: a real birth date, a whole-number age, a plate that fits its column;
// failed (sqlca telling why) when the column's length cannot be read.
Outcome checkNewCard(const NewCard& c);
// Begins `hold` and writes the card in it, the number checked again inside; posted leaves the
// work held for its owner to keep or undo. Refused NumberUsed ends the hold; a failure
// (InsertFailed, JournalFailed) leaves it and sqlca telling the failed statement.
Outcome addNewCard(const NewCard& c, rt::HeldUnit& hold);

}  // namespace issue
