/*
 * Registers w_setcardclass, a catalogue_editor over d_cardclass that stays open after saving, has
 * no export picture and gives its frame a title.
 */
#include "varnel/catalogue/w_setcardclass.h"

static rt::RegisterWindow reg("w_setcardclass", [] { return new w_setcardclass; });

static catalogue_editor::Member makeMember() {
  catalogue_editor::Member m;
  m.name = "w_setcardclass";
  m.title = "加油卡类型";
  m.dataObject = "d_cardclass";
  m.deleteDialog = "w_delcardclass";
  m.exportPicture = false;
  m.closeOnSave = false;
  m.saveWord = std::nullopt;
  m.groupTitle = "设置加油卡类型";
  // picture is not named here and keeps its default place, though no export picture is shown.
  m.at = {.size = {1765, 1532},
          .gb = {23, 16, 1705, 1196},
          .dw = {50, 88, 1637, 1088},
          .buttonY = 1268,
          .button = {233, 96},
          .buttonX = {315, 608, 905, 1207}};
  return m;
}

w_setcardclass::w_setcardclass() : catalogue_editor(makeMember()) {}
