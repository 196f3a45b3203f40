/*
 * Registers w_setautopoints, a catalogue_editor over d_aotopoints with no export picture, longer
 * button captions and its own layout.
 */
#include "varnel/catalogue/w_setautopoints.h"

static rt::RegisterWindow reg("w_setautopoints", [] { return new w_setautopoints; });

static catalogue_editor::Member makeMember() {
  catalogue_editor::Member m;
  m.name = "w_setautopoints";
  m.title = "自动换算积分设置";
  m.dataObject = "d_aotopoints";
  m.deleteDialog = "w_delauto";
  m.exportPicture = false;
  m.saveWord = QString("CHG_AUTOPOINTS");
  m.exitWord = std::nullopt;
  m.addText = "新增换算方案";
  m.deleteText = "删除换算方案";
  m.saveText = "保存退出";
  m.exitText = "放弃退出";
  // Members left out of the designated initialiser keep their defaults, so picture stays at {1262,
  // 1284}.
  m.at = {.size = {2898, 1452},
          .gb = {23, 20, 2834, 1092},
          .dw = {64, 92, 2766, 984},
          .buttonY = 1188,
          .button = {421, 96},
          .buttonX = {512, 992, 1477, 1952}};
  return m;
}

w_setautopoints::w_setautopoints() : catalogue_editor(makeMember()) {}
