#pragma once
// Conversion-rule editor: the rules that turn a sale amount into points. A save closes
// with "CHG_AUTOPOINTS"; leaving without saving hands back no word.
#include "varnel/catalogue/catalogue_editor.h"

class w_setautopoints : public catalogue_editor {
  Q_OBJECT
 public:
  w_setautopoints();
};
