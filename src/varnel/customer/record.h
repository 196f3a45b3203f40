#pragma once
// The save of a card's customer record from the editor's form: the field checks, then the row
// of a card still in use written in one unit of work.
#include <QString>

#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace customer {

// What the editor's form holds when the save is clicked.
struct Record {
  QString id;
  QString name, sex, age, address, plate, area, mobile;
  QString idType, idNumber;
  QString month, day;   // the birthday lists' texts ("" for none)
  bool lunar = false;   // a lunar birthday
  QString validity;     // as typed
  QString salesperson;  // the employee list's text
  QString cardClass, carClass;
  rt::Date today;
};

// The refusals of a save, as Outcome::why, in the order they are checked.
enum RecordRefusal { AgeNotWhole = 1, BadBirthday, BadValidity };

// Checks the age, the birthday and the validity, then writes the sixteen columns of the card's
// row, all or nothing. Fails without text when the card is gone or no longer in use.
Outcome saveRecord(const Record& r);

// The employee code stored for the employee list's text: "无" for none, else the id and the
// blank after it.
QString employeeCode(const QString& listText);

// Adds the address to the address pick list when it is missing; false when the insert or its
// commit failed (a list that cannot be read is left alone).
bool rememberAddress(const QString& address);

}  // namespace customer
