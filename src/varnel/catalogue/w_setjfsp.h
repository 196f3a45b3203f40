#pragma once
// Fuel-product editor: the fuel products with their prices per litre.
#include "varnel/catalogue/catalogue_editor.h"

class w_setjfsp : public catalogue_editor {
  Q_OBJECT
 public:
  w_setjfsp();
};
