#include "varnel/catalogue/w_setjfdhsp.h"

#include "varnel/app/globals.h"

static rt::RegisterWindow reg("w_setjfdhsp", [] { return new w_setjfdhsp; });

static catalogue_editor::Member makeMember() {
  catalogue_editor::Member m;
  m.name = "w_setjfdhsp";
  m.title = "积分兑换商品设置";
  m.dataObject = "d_jfdusp";
  m.deleteDialog = "w_deljfdhsp";
  m.at = {.size = {3200, 1972},
          .gb = {23, 16, 3136, 1668},
          .dw = {59, 92, 3058, 1564},
          .buttonY = 1748,
          .button = {270, 96},
          .buttonX = {690, 1047, 1408, 1778},
          .picture = {2263, 1740}};
  return m;
}

w_setjfdhsp::w_setjfdhsp() : catalogue_editor(makeMember()) {}

void w_setjfdhsp::beforeFirstRead() {
  // The goods have no unit column: the grid refuses the unit condition and every
  // operator sees all goods.
  if (!g_lev.isNull() && g_lev != "9") dw_1->SetFilter("unitid=" + QString::number(g_unit));
}
