#pragma once
// Card-class editor: the fuel-card classes. A save keeps the window open and hands back
// no word; "退出" answers "SET_OK".
#include "varnel/catalogue/catalogue_editor.h"

class w_setcardclass : public catalogue_editor {
  Q_OBJECT
 public:
  w_setcardclass();
};
