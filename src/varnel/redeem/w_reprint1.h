#pragma once
// Reprints the receipt of a redemption by its journal number.
#include "varnel/redeem/w_reprint.h"

class w_reprint1 : public w_reprint {
  Q_OBJECT
 public:
  w_reprint1();
};
