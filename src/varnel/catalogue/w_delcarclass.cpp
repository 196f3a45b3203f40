/*
 * Registers w_delcarclass, a catalogue_delete built from a Member naming the car_class table, its
 * prompt, prefix and entry place.
 */
#include "varnel/catalogue/w_delcarclass.h"

static rt::RegisterWindow reg("w_delcarclass", [] { return new w_delcarclass; });

static catalogue_delete::Member makeMember() {
  catalogue_delete::Member m;
  m.name = "w_delcarclass";
  m.title = " :::删除分支机构::: ";
  m.prompt = "请输入客户类型序号";
  m.table = "car_class";
  m.prefix = "客户类型 ";
  m.sle = {471, 244, 233, 88};
  return m;
}

w_delcarclass::w_delcarclass() : catalogue_delete(makeMember()) {}
