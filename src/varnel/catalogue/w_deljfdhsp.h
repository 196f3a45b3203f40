#pragma once
// Deletes redemption goods by number; its check shows a database error before the
// not-found message.
#include "varnel/catalogue/catalogue_delete.h"

class w_deljfdhsp : public catalogue_delete {
  Q_OBJECT
 public:
  w_deljfdhsp();
};
