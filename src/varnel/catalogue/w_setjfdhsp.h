#pragma once
// Redemption-goods editor: the goods that points buy, with points, quantity and redeemed
// count.
#include "varnel/catalogue/catalogue_editor.h"

class w_setjfdhsp : public catalogue_editor {
  Q_OBJECT
 public:
  w_setjfdhsp();

 protected:
  void beforeFirstRead() override;
};
