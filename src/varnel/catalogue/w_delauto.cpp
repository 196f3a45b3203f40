/*
 * Builds the delete dialog for conversion rules from a catalogue_delete Member and registers it
 * under the name w_delauto.
 */
#include "varnel/catalogue/w_delauto.h"

static rt::RegisterWindow reg("w_delauto", [] { return new w_delauto; });

static catalogue_delete::Member makeMember() {
  catalogue_delete::Member m;
  m.name = "w_delauto";
  m.title = " :::确认删除积分换算方案::: ";
  m.table = "autopoints";
  m.textKey = true;
  m.prefix = "删除自动积分序号 ";
  m.sle = {512, 244, 151, 88};
  return m;
}

w_delauto::w_delauto() : catalogue_delete(makeMember()) {}
