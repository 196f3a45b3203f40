/*
 * Registers w_delcardclass, a catalogue_delete for the card_class table; besides sle it moves st,
 * and every other Member place keeps its default.
 */
#include "varnel/catalogue/w_delcardclass.h"

static rt::RegisterWindow reg("w_delcardclass", [] { return new w_delcardclass; });

static catalogue_delete::Member makeMember() {
  catalogue_delete::Member m;
  m.name = "w_delcardclass";
  m.title = " :::删除加油卡类型::: ";
  m.prompt = "请输入加油卡类型序号";
  m.table = "card_class";
  m.prefix = "删除加油卡类型 ";
  m.st = {229, 124, 750, 88};
  m.sle = {462, 244, 242, 88};
  return m;
}

w_delcardclass::w_delcardclass() : catalogue_delete(makeMember()) {}
