#pragma once
// Deletes customer classes by number.
#include "varnel/catalogue/catalogue_delete.h"

class w_delcarclass : public catalogue_delete {
  Q_OBJECT
 public:
  w_delcarclass();
};
