/*
 * Registers w_delyuangong, a catalogue_delete for yuangong whose number is taken as text and whose
 * not-found message names an employee.
 */
#include "varnel/catalogue/w_delyuangong.h"

static rt::RegisterWindow reg("w_delyuangong", [] { return new w_delyuangong; });

static catalogue_delete::Member makeMember() {
  catalogue_delete::Member m;
  m.name = "w_delyuangong";
  m.title = " :::删除分支机构::: ";
  m.prompt = "请输入营销柜员编号";
  m.table = "yuangong";
  m.textKey = true;
  m.prefix = "删除员工 ";
  m.notFound = "该员工不存在!";
  m.sle = {462, 240, 256, 88};
  return m;
}

w_delyuangong::w_delyuangong() : catalogue_delete(makeMember()) {}
