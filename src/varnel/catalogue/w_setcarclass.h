#pragma once
// Customer-class editor: the customer classes filed under a card-class name. A save keeps
// the window open and hands back no word; "退出" answers "SET_OK".
#include "varnel/catalogue/catalogue_editor.h"

class w_setcarclass : public catalogue_editor {
  Q_OBJECT
 public:
  w_setcarclass();
};
