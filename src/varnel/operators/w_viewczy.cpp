/*
 * Shows the operator list, read through the d_oper definition into a data window, with one picture
 * button that closes it. The list is bound to the shared transaction and retrieved only when the
 * window opens, not in the constructor.
 */
#include "varnel/operators/w_viewczy.h"

#include "rt/sql.h"
#include "varnel/app/outcome.h"

static rt::RegisterWindow reg("w_viewczy", [] { return new w_viewczy; });

w_viewczy::w_viewczy() : rt::Window("w_viewczy", rt::WindowKind::Popup) {
  setWindowTitle(" :::查看操作员::: ");
  setUnitsSize(1950, 1400);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {40, 20, 1860, 1080});
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {80, 80, 1780, 990});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_button.gif", {820, 1160, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  dw_1->setDataObject("d_oper");
  p_1->setFocusPolicy(Qt::ClickFocus);

  connect(p_1, &rt::PictureButton::clicked, this, &w_viewczy::p_1_clicked);
}

void w_viewczy::onOpen() {
  // The binding has to come before Retrieve, which reads through the bound transaction.
  dw_1->SetTransObject(rt::sqlca());
  // a list that could not be read is said to be so, not shown as empty
  if (dw_1->Retrieve() < 0) show_read_failure(rt::sqlca());
}

void w_viewczy::p_1_clicked() { Close(); }
