#pragma once
// The save of a card's customer data from the card data window.
#include <QString>

#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace cardmgmt {

struct CardData {
  QString id;
  QString name, xb, age, dw, gddh, shouji, qtxx, zz, zjlx, zjhm;
  QString month, day;  // the birthday; either empty: none
  bool lunar = false;  // the birthday is a lunar one
  QString validText;   // "yyyy-mm-dd", empty or a no-date value: the validity stays
  rt::Date today;
};

enum CardDataRefusal { BadValidity = 1, NotSaved };

// Refused with the validity's box before anything is written; refused (NotSaved) for a birthday
// or an age the database would not take; failed when the card is gone or closed, or the write
// fails (the caller says "改写卡信息资料失败!" after the failure's own box, or tells a busy
// database as the one box it is).
Outcome saveCardData(const CardData& d);

}  // namespace cardmgmt
