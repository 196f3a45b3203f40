#pragma once
// Deletes fuel-card classes by number.
#include "varnel/catalogue/catalogue_delete.h"

class w_delcardclass : public catalogue_delete {
  Q_OBJECT
 public:
  w_delcardclass();
};
