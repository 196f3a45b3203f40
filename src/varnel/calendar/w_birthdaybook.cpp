/*
 * A popup listing the rows of the birthday work table through the d_birthdaybooknew definition.
 * The constructor lays out the note, the list, its frame and the close button. onOpen centres the
 * window and puts the day count of g_srtx into the note in place of the built-in 7. It then binds
 * the list to the shared transaction, sets the sort to syts ascending and reads the rows.
 */
#include "varnel/calendar/w_birthdaybook.h"

#include <QScreen>

#include "rt/sql.h"
#include "varnel/app/outcome.h"
#include "varnel/app/globals.h"

static rt::RegisterWindow reg("w_birthdaybook", [] { return new w_birthdaybook; });

namespace {
const QColor kBlue(73, 155, 228);
const rt::Look kNote{"", 10, 400, false, QColor(255, 255, 0), QColor()};
}  // namespace

w_birthdaybook::w_birthdaybook() : rt::Window("w_birthdaybook", rt::WindowKind::Popup) {
  setWindowTitle("近期生日榜");
  setUnitsSize(3900, 1500);
  rt::setColours(this, QColor(), kBlue);

  st_1 = rt::create<rt::StaticText>(this, "st_1", "注：显示倒计时7天以内过生日的客户", {60, 1300, 1600, 72}, kNote);
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "确  定", {3450, 1290, 340, 100});
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {80, 80, 3740, 1140});
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {40, 20, 3820, 1230});

  dw_1->setDataObject("d_birthdaybooknew");
  gb_1->setFocusPolicy(Qt::NoFocus);
  // Lowered so the frame lies behind the list it encloses.
  gb_1->lower();

  connect(cb_1, &QPushButton::clicked, this, &w_birthdaybook::cb_1_clicked);
}

void w_birthdaybook::onOpen() {
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  st_1->setText("注：显示倒计时" + g_srtx + "天以内过生日的客户");
  dw_1->SetTransObject(rt::sqlca());
  dw_1->SetRedraw(false);
  dw_1->SetSort("syts A");
  dw_1->Sort();
  dw_1->SetRedraw(true);
  // a list that could not be read is said to be so, not shown as empty
  if (dw_1->Retrieve() < 0) show_read_failure(rt::sqlca());
}

void w_birthdaybook::cb_1_clicked() { Close(); }
