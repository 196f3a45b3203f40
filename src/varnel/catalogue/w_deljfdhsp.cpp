/*
 * Registers w_deljfdhsp, a catalogue_delete for jfdhsp that sets its own size, places and failure
 * title.
 */
#include "varnel/catalogue/w_deljfdhsp.h"

static rt::RegisterWindow reg("w_deljfdhsp", [] { return new w_deljfdhsp; });

static catalogue_delete::Member makeMember() {
  catalogue_delete::Member m;
  m.name = "w_deljfdhsp";
  m.title = " :::删除积分兑换商品::: ";
  m.prompt = "请输入需要删除的兑换商品编号";
  m.table = "jfdhsp";
  m.prefix = "删除积分兑换商品 ";
  m.failTitle = "提示：";
  m.size = QSize(1536, 832);
  m.gb = {37, 4, 1458, 540};
  m.st = {91, 148, 1349, 104};
  m.sle = {567, 316, 398, 88};
  m.ok = QPoint(416, 608);
  m.cancel = QPoint(791, 608);
  return m;
}

// Centres st_1's text; st_1 exists only once the base constructor has run.
w_deljfdhsp::w_deljfdhsp() : catalogue_delete(makeMember()) { st_1->setAlignment(Qt::AlignCenter); }
