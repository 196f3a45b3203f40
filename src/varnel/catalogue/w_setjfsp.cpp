#include "varnel/catalogue/w_setjfsp.h"

static rt::RegisterWindow reg("w_setjfsp", [] { return new w_setjfsp; });

static catalogue_editor::Member makeMember() {
  catalogue_editor::Member m;
  m.name = "w_setjfsp";
  m.title = "油品设置";
  m.dataObject = "d_jfsp";
  m.deleteDialog = "w_deljfsp";
  return m;
}

w_setjfsp::w_setjfsp() : catalogue_editor(makeMember()) {
  const int x[4] = {215, 471, 718, 969};
  layout(1792, 1540, QRect(18, 0, 1742, 1244), QRect(46, 64, 1669, 1136), 1296, QSize(224, 92), x, QPoint(1262, 1284));
}
