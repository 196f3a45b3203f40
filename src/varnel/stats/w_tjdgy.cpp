/*
 * Tallies salespeople over the whole journal or over a period through stats::tally_salespeople,
 * then reads the result into dw_1; the list can be exported when prems_granted(5, ...) allows it.
 * The radio buttons switch the date fields on or off. The calendar buttons open a calendar only in
 * period mode, and picking a day fills the field and moves focus on toward the query. The query
 * passes the mode and the raw field texts, and a refusal names the field that focus goes back to.
 */
#include "varnel/stats/w_tjdgy.h"

#include "platform/winapi/winapi.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/app/varnel.h"
#include "varnel/operators/check_prems.h"
#include "varnel/stats/salesperson_stats.h"

static rt::RegisterWindow reg("w_tjdgy", [] { return new w_tjdgy; });

namespace {
void focusSelect(rt::SingleLineEdit* e) {
  e->setFocus();
  e->SelectAll();
}

const rt::Look kGroup{"", 0, 400, false, Qt::white};
const rt::Look kOption{"", 0, 400, false, QColor(255, 255, 0)};
}  // namespace

w_tjdgy::w_tjdgy() : rt::Window("w_tjdgy", rt::WindowKind::Main) {
  setWindowTitle("统计导购员销售情况");
  setWindowIcon(QIcon(rt::loadPicture("image\\tongji.ico")));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(3600, 1900);
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\toexcel1.gif", {2900, 1000, 500, 300});
  // the calendars lie over the right part of the list, level with their rows
  mc_4 = rt::create<QCalendarWidget>(this, "mc_4", {1170, 560, 1572, 760});
  mc_3 = rt::create<QCalendarWidget>(this, "mc_3", {1170, 420, 1572, 760});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "退  出", {2900, 1600, 500, 120});
  rb_2 = rt::create<rt::RadioButton>(this, "rb_2", "所有导购信息", {2800, 120, 700, 90}, kOption);
  sle_8 = rt::create<rt::SingleLineEdit>(this, "sle_8", "终止日期", {2930, 560, 590, 90});
  p_6 = rt::create<rt::PictureButton>(this, "p_6", "image\\ew_calendar.gif", {2800, 560, 110, 90});
  p_5 = rt::create<rt::PictureButton>(this, "p_5", "image\\ew_calendar.gif", {2800, 420, 110, 90});
  sle_7 = rt::create<rt::SingleLineEdit>(this, "sle_7", "起始日期", {2930, 420, 590, 90});
  rb_4 = rt::create<rt::RadioButton>(this, "rb_4", "按时间段查询", {2800, 260, 700, 90}, kOption);
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {20, 20, 2700, 1840});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "查询统计", {2900, 760, 500, 120});
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", "选择查询类型", {2760, 20, 800, 1500}, kGroup);

  p_1->setFocusPicture("image\\toexcel1_1.gif");
  p_1->setSwapBack(true);
  p_1->setFocusPolicy(Qt::StrongFocus);
  // Both fields start off because the window opens in all-salespeople mode.
  sle_7->setEnabled(false);
  sle_8->setEnabled(false);
  dw_1->setDataObject("d_tjdgy");
  gb_1->setFocusPolicy(Qt::NoFocus);
  gb_1->lower();
  for (QCalendarWidget* mc : {mc_3, mc_4}) {
    mc->setGridVisible(true);
    mc->setSelectedDate(rt::Today());
    mc->hide();
    mc->setEnabled(false);
  }

  connect(rb_2, &QRadioButton::clicked, this, &w_tjdgy::rb_2_clicked);
  connect(rb_4, &QRadioButton::clicked, this, &w_tjdgy::rb_4_clicked);
  connect(p_5, &rt::PictureButton::clicked, this, &w_tjdgy::p_5_clicked);
  connect(p_6, &rt::PictureButton::clicked, this, &w_tjdgy::p_6_clicked);
  // A mouse click and keyboard activation both go to the same handler, so either one picks the
  // date.
  connect(mc_3, &QCalendarWidget::clicked, this, &w_tjdgy::mc_3_dateselected);
  connect(mc_4, &QCalendarWidget::clicked, this, &w_tjdgy::mc_4_dateselected);
  connect(mc_3, &QCalendarWidget::activated, this, &w_tjdgy::mc_3_dateselected);
  connect(mc_4, &QCalendarWidget::activated, this, &w_tjdgy::mc_4_dateselected);
  connect(p_1, &rt::PictureButton::clicked, this, &w_tjdgy::p_1_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_tjdgy::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_tjdgy::cb_2_clicked);
}

// setChecked does not emit clicked, so rb_2_clicked does not run here; the constructor has already
// disabled the fields.
void w_tjdgy::onOpen() { rb_2->setChecked(true); }

QString w_tjdgy::date_text(const QDate& d) { return picked_date_text(d); }

// Switching mode only enables or disables the fields; their text stays and is still passed to the
// tally.
void w_tjdgy::rb_2_clicked() {
  sle_7->setEnabled(false);
  sle_8->setEnabled(false);
}

void w_tjdgy::rb_4_clicked() {
  sle_7->setEnabled(true);
  sle_8->setEnabled(true);
  focusSelect(sle_7);
}

void w_tjdgy::p_5_clicked() {
  if (rb_4->isChecked()) toggle_calendar(mc_3);
}

void w_tjdgy::p_6_clicked() {
  if (rb_4->isChecked()) toggle_calendar(mc_4);
}

// A pick hides and disables the calendar, writes the day as picked_date_text formats it, and sends
// focus on to the end-date button, or, for mc_4, to the query button.
void w_tjdgy::mc_3_dateselected(const QDate& d) {
  mc_3->hide();
  mc_3->setEnabled(false);
  sle_7->SetText(date_text(d));
  p_6->setFocus();
}

void w_tjdgy::mc_4_dateselected(const QDate& d) {
  mc_4->hide();
  mc_4->setEnabled(false);
  sle_8->SetText(date_text(d));
  cb_1->setFocus();
}

void w_tjdgy::p_1_clicked() {
  if (!prems_granted(5, {"提示！", "该柜员没有导出客户信息的权限！", rt::Icon::StopSign})) return;
  rt::callFunction(rt::fn::f_dw2excel, dw_1);
  winapi::SetCurrentDirectoryA(current_dir);
}

void w_tjdgy::cb_1_clicked() {
  // If a start date cannot be used in period mode, o.why is BadStart and focus returns to sle_7
  // with its text selected; any other refusal selects sle_8.
  const Outcome o = stats::tally_salespeople({rb_2->isChecked(), sle_7->text(), sle_8->text()});
  if (o.kind == Outcome::Refused) {
    show_outcome(o);
    return focusSelect(o.why == stats::BadStart ? sle_7 : sle_8);
  }
  // A failure that is not a refusal is shown, and dw_1 keeps its earlier rows.
  if (!o.posted()) return show_failure(o);
  dw_1->SetTransObject(rt::sqlca());
  if (dw_1->Retrieve() < 0) show_read_failure(rt::sqlca());
}

void w_tjdgy::cb_2_clicked() { Close(); }
