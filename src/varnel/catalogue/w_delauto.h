#pragma once
// Deletes conversion rules by number (the number taken as typed text).
#include "varnel/catalogue/catalogue_delete.h"

class w_delauto : public catalogue_delete {
  Q_OBJECT
 public:
  w_delauto();
};
