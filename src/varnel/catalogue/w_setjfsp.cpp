/*
 * Registers w_setjfsp, a catalogue_editor over d_jfsp that sets only names and keeps every other
 * Member default, export picture included.
 */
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

w_setjfsp::w_setjfsp() : catalogue_editor(makeMember()) {}
