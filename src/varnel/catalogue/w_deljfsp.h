#pragma once
// Deletes fuel products by number.
#include "varnel/catalogue/catalogue_delete.h"

class w_deljfsp : public catalogue_delete {
  Q_OBJECT
 public:
  w_deljfsp();
};
