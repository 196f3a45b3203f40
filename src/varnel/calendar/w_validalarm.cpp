#include "varnel/calendar/w_validalarm.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>

#include "rt/sql.h"
#include "varnel/app/outcome.h"

static rt::RegisterWindow reg("w_validalarm", [] { return new w_validalarm; });

namespace {
const QColor kBlue(73, 155, 228);
const rt::Look kNote{"", 10, 400, false, Qt::white, QColor()};
}  // namespace

w_validalarm::w_validalarm() : rt::Window("w_validalarm", rt::WindowKind::Popup) {
  setWindowTitle("即将到期卡提醒");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
  setUnitsSize(3450, 1500);
  rt::setColours(this, QColor(), kBlue);

  // placed by the resize: the list takes the room the note and the button leave
  st_1 = rt::create<rt::StaticText>(this, "st_1", {0, 0, 0, 0}, kNote);
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {0, 0, 0, 0});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "确定", {0, 0, 0, 0});

  dw_1->setDataObject("dw_valid");

  connect(cb_1, &QPushButton::clicked, this, &w_validalarm::cb_1_clicked);
}

// The list takes the room the note and the button leave.
void w_validalarm::resizeEvent(QResizeEvent* e) {
  rt::Window::resizeEvent(e);
  const int w = width(), h = height();
  const int bw = unitsToPixelsX(340), bh = unitsToPixelsY(100), m = unitsToPixelsX(40);
  dw_1->setGeometry(m, m, w - 2 * m, h - bh - 3 * m);
  st_1->setGeometry(m, h - bh - m, w - bw - 3 * m, bh);
  cb_1->setGeometry(w - bw - m, h - bh - m, bw, bh);
}

void w_validalarm::onOpen() {
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  st_1->setText("注：显示一个月以内积分到期的客户");
  dw_1->SetTransObject(rt::sqlca());
  dw_1->SetFilter(" compute_djs <= 30  and  compute_djs >= 0 ");
  dw_1->SetRedraw(false);
  dw_1->Filter();
  dw_1->SetSort("valid A");
  dw_1->Sort();
  dw_1->SetRedraw(true);
  // a list that could not be read is said to be so, not shown as empty
  if (dw_1->Retrieve() < 0) show_read_failure(rt::sqlca());
}

void w_validalarm::cb_1_clicked() { Close(); }
