#pragma once
// Deletes marketing employees by their five-character number.
#include "varnel/catalogue/catalogue_delete.h"

class w_delyuangong : public catalogue_delete {
  Q_OBJECT
 public:
  w_delyuangong();
};
