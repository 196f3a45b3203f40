/*
 * Builds the operator management hub. Four command buttons each open another registered window
 * with this one as parent, and a picture button closes the hub. The add and modify buttons open
 * the same editor, w_prems, and differ only in the string parameter they pass, "oper_add" or
 * "oper_upd". The editor reads that parameter when it opens to choose its mode. Construction lays
 * out the controls, connects their clicks and leaves the focus on the view button.
 */
#include "varnel/operators/w_magopr.h"

// Registers a factory under this window's name, the name that the Open calls use to create it.
static rt::RegisterWindow reg("w_magopr", [] { return new w_magopr; });

namespace {
const rt::Look kButton{"新宋体", 0, 400, false, QColor(), QColor()};
}  // namespace

w_magopr::w_magopr() : rt::Window("w_magopr", rt::WindowKind::Response) {
  setWindowTitle("操作员管理");
  setUnitsSize(1600, 1200);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {50, 30, 1500, 880});
  cb_3 = rt::create<rt::CommandButton>(this, "cb_3", "查看操作员", {150, 120, 500, 120}, kButton);
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "增加操作员", {150, 310, 500, 120}, kButton);
  cb_4 = rt::create<rt::CommandButton>(this, "cb_4", "修改操作员", {150, 500, 500, 120}, kButton);
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "停用操作员", {150, 690, 500, 120}, kButton);
  p_1 = rt::create<QLabel>(this, "p_1", {800, 120, 650, 690});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_exit.gif", {650, 950, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  // the decoration takes its picture's size
  p_1->setFrameShape(QFrame::Box);
  const QPixmap pic = rt::loadPicture("image\\set_user.gif");
  // When the picture does not load, the label keeps its laid-out size of 650 by 690 with its box
  // frame.
  if (!pic.isNull()) {
    p_1->setPixmap(pic);
    p_1->resize(pic.size());
  }
  p_2->setFocusPicture("image\\lt_exit1.gif");  // kept once it had the focus
  p_2->setFocusPolicy(Qt::ClickFocus);          // no tab stop

  // Tab moves only through the four command buttons, because the group box and the exit picture
  // were taken out of tab focus above.
  tabOrder({cb_3, cb_1, cb_4, cb_2});

  connect(cb_3, &QPushButton::clicked, this, &w_magopr::cb_3_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_magopr::cb_1_clicked);
  connect(cb_4, &QPushButton::clicked, this, &w_magopr::cb_4_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_magopr::cb_2_clicked);
  connect(p_2, &rt::PictureButton::clicked, this, &w_magopr::p_2_clicked);
  cb_3->setFocus();
}

void w_magopr::cb_3_clicked() { rt::Open("w_viewczy", this); }
// The parameter must equal the editor's constant exactly; any other string matches neither of its
// modes, so its code entry and OK then do nothing.
void w_magopr::cb_1_clicked() { rt::OpenWithParm("w_prems", "oper_add", this); }
void w_magopr::cb_4_clicked() { rt::OpenWithParm("w_prems", "oper_upd", this); }
void w_magopr::cb_2_clicked() { rt::Open("w_retireczy", this); }
void w_magopr::p_2_clicked() { Close(); }
