#pragma once
// The customer row of sell_user as the windows read it, and its texts as they show them.
#include <QString>

#include "rt/sql.h"
#include "rt/values.h"

namespace customer {

// A whole number or a decimal without a display format; "" for null.
QString numberText(const rt::Value& v);
// The date part as "yyyy-mm-dd"; "" for null or no date text.
QString dateText(const rt::Value& v);
// The validity as "yyyy-mm-dd"; "" for null and the no-date values.
QString validText(const rt::Value& v);
// The stored birth date; invalid when null, in the year 1900 or a no-date value.
rt::Date birthDate(const rt::Value& v);

// A birthday text "yyyy-m-d" (blanks around month and day allowed) as a date; 29 February of
// a common year becomes the 28th. Invalid when the text makes no date.
rt::Date birthdayDate(const QString& text);

// The columns of a customer row the windows read (null kept as null).
struct Row {
  rt::Value name, xb, nl, zz, dw, cphm, gddh, shouji, shengri, qtxx, yxyg, jfcs, scye, ye, khrq, scfsrq, valid, bz,
      zjlx, zjhm, srlx, changshengri, jyklx, khlx, bm;
};
// The card whose row a window's fields hold, or the number whose read failed (not known to
// exist or not): a failed read decides nothing, and the window's confirm reads that number again.
struct ReadCard {
  QString loaded;  // the fields hold this card's row
  QString unread;  // this number's read failed
  void clear() {
    loaded.clear();
    unread.clear();
  }
  // The number shown is one whose read failed: it is read again before anything is decided.
  bool readAgain(const QString& shown) const { return loaded.isEmpty() && !unread.isEmpty() && shown == unread; }
};

// Looks up card id's customer row of sell_user through sqlca: Row (r holds it), None (no such
// card) or Failed (sqlca tells why; r decides nothing). A read it opens is ended; one open
// before is its owner's.
[[nodiscard]] rt::Found selectRow(const QString& id, Row& r);

}  // namespace customer
