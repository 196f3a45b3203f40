/*
 * Registers w_deljfsp, a catalogue_delete for jfsp that keeps the default prompt and every default
 * place.
 */
#include "varnel/catalogue/w_deljfsp.h"

static rt::RegisterWindow reg("w_deljfsp", [] { return new w_deljfsp; });

static catalogue_delete::Member makeMember() {
  catalogue_delete::Member m;
  m.name = "w_deljfsp";
  m.title = " :::删除积分油品::: ";
  m.table = "jfsp";
  m.prefix = "删除积分油品 ";
  return m;
}

w_deljfsp::w_deljfsp() : catalogue_delete(makeMember()) {}
