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
  m.size = QSize(1792, 1540);
  m.gb = {23, 16, 1728, 1212};
  m.dw = {64, 92, 1641, 1092};
  m.buttonY = 1292;
  m.button = QSize(242, 96);
  m.buttonX = {283, 603, 914, 1225};
  return m;
}

w_setcarclass::w_setcarclass() : catalogue_editor(makeMember()) {}
