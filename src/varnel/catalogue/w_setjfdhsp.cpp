#include "varnel/catalogue/w_setjfdhsp.h"

#include "varnel/app/globals.h"

static rt::RegisterWindow reg("w_setjfdhsp", [] { return new w_setjfdhsp; });

static catalogue_editor::Member makeMember() {
  catalogue_editor::Member m;
  m.name = "w_setjfdhsp";
  m.title = "积分兑换商品设置";
  m.dataObject = "d_jfdusp";
  m.deleteDialog = "w_deljfdhsp";
  m.commitAfterRead = true;
  return m;
}

w_setjfdhsp::w_setjfdhsp() : catalogue_editor(makeMember()) {
  const int x[4] = {690, 1047, 1408, 1778};
  layout(3200, 1972, QRect(23, 16, 3136, 1668), QRect(59, 92, 3058, 1564), 1748, QSize(270, 96), x, QPoint(2263, 1740));
}

void w_setjfdhsp::beforeFirstRead() {
  // The goods have no unit column: the grid refuses the unit condition and every
  // operator sees all goods.
  if (!g_lev.isNull() && g_lev != "9") dw_1->SetFilter("unitid=" + QString::number(g_unit));
}
