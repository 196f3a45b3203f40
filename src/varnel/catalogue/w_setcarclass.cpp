#include "varnel/catalogue/w_setcarclass.h"

static rt::RegisterWindow reg("w_setcarclass", [] { return new w_setcarclass; });

static catalogue_editor::Member makeMember() {
  catalogue_editor::Member m;
  m.name = "w_setcarclass";
  m.title = "客户类型设置";
  m.dataObject = "d_carclass";
  m.deleteDialog = "w_delcarclass";
  m.exportPicture = false;
  m.closeOnSave = false;
  m.saveWord = std::nullopt;
  return m;
}

w_setcarclass::w_setcarclass() : catalogue_editor(makeMember()) {
  const int x[4] = {283, 603, 914, 1225};
  layout(1792, 1540, QRect(23, 16, 1728, 1212), QRect(64, 92, 1641, 1092), 1292, QSize(242, 96), x);
}
