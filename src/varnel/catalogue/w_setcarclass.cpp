/*
 * Registers w_setcarclass, a catalogue_editor over d_carclass that stays open after saving and has
 * no export picture.
 */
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
  // exitWord is not touched, so it keeps the default SET_OK.
  m.saveWord = std::nullopt;
  m.at = {.size = {1792, 1540},
          .gb = {23, 16, 1728, 1212},
          .dw = {64, 92, 1641, 1092},
          .buttonY = 1292,
          .button = {242, 96},
          .buttonX = {283, 603, 914, 1225}};
  return m;
}

w_setcarclass::w_setcarclass() : catalogue_editor(makeMember()) {}
