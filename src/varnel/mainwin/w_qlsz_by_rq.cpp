/*
 * Lets the operator choose a custom date range for the journal, as a response window. Dates come
 * in only by picking them on the two calendars, because the two edit fields stay disabled until a
 * date is picked. Each picker button shows or hides its own calendar, and a pick writes the date
 * text into its field. The OK button checks the start date, then the end date, then their order.
 * It then stores both texts in g_start_date and g_end_date and closes with "select_date_ok".
 * statistics_period reads these for the custom period and treats the end date as included.
 */
#include "varnel/mainwin/w_qlsz_by_rq.h"

#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/ui_helpers.h"

// Registered under the name that rt::Open uses for this window.
static rt::RegisterWindow reg("w_qlsz_by_rq", [] { return new w_qlsz_by_rq; });

namespace {
// A typed text is a date in the picker's form or in one of the runtime's date forms.
bool validDate(const QString& s) { return rt::parseDate(rt::Trim(s)).isValid(); }

const rt::Look kHeading{"宋体", 14, 400, false, QColor(255, 255, 0)};
const rt::Look kField{"宋体", 10};
const rt::Look kHint{"宋体", 10, 400, false, Qt::white};
}  // namespace

w_qlsz_by_rq::w_qlsz_by_rq() : rt::Window("w_qlsz_by_rq", rt::WindowKind::Response) {
  setWindowTitle(" :::选择交易区间:::");
  setUnitsSize(1650, 1060);
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {40, 20, 1560, 980});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "请选择要显示的交易区间", {200, 80, 1250, 100}, kHeading);
  p_5 = rt::create<rt::PictureButton>(this, "p_5", "image\\ew_calendar.gif", {330, 250, 110, 90});
  sle_7 = rt::create<rt::SingleLineEdit>(this, "sle_7", "起始日期", {470, 250, 700, 90}, kField);
  p_6 = rt::create<rt::PictureButton>(this, "p_6", "image\\ew_calendar.gif", {330, 400, 110, 90});
  sle_8 = rt::create<rt::SingleLineEdit>(this, "sle_8", "终止日期", {470, 400, 700, 90}, kField);
  st_2 = rt::create<rt::StaticText>(this, "st_2", "操作提示：点击日历图标选择起止日期", {100, 560, 1450, 80}, kHint);
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "确定", {350, 760, 400, 110});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "取消", {900, 760, 400, 110});
  // the start calendar covers the window from the start row down, the end calendar the top
  mc_3 = rt::create<QCalendarWidget>(this, "mc_3", {30, 290, 1572, 760});
  mc_4 = rt::create<QCalendarWidget>(this, "mc_4", {30, 20, 1572, 760});

  gb_1->setFocusPolicy(Qt::NoFocus);
  // Typing is impossible, so the field text is always either the initial caption or a picked date.
  sle_7->setEnabled(false);
  sle_8->setEnabled(false);
  // Both calendars start hidden and on today, so a first pick without paging takes today.
  for (QCalendarWidget* mc : {mc_3, mc_4}) {
    mc->hide();
    mc->setGridVisible(true);
    mc->setSelectedDate(rt::Today());
  }
  // Puts the hint on top of every sibling made so far, including both calendars.
  st_2->raise();

  connect(p_5, &rt::PictureButton::clicked, this, &w_qlsz_by_rq::p_5_clicked);
  connect(p_6, &rt::PictureButton::clicked, this, &w_qlsz_by_rq::p_6_clicked);
  // Both a single click and activation (a double click or Enter) take the date.
  connect(mc_3, &QCalendarWidget::clicked, this, &w_qlsz_by_rq::mc_3_datepicked);
  connect(mc_4, &QCalendarWidget::clicked, this, &w_qlsz_by_rq::mc_4_datepicked);
  connect(mc_3, &QCalendarWidget::activated, this, &w_qlsz_by_rq::mc_3_datepicked);
  connect(mc_4, &QCalendarWidget::activated, this, &w_qlsz_by_rq::mc_4_datepicked);
  connect(cb_1, &QPushButton::clicked, this, &w_qlsz_by_rq::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_qlsz_by_rq::cb_2_clicked);
}

QString w_qlsz_by_rq::date_text(const QDate& d) { return picked_date_text(d); }

void w_qlsz_by_rq::p_5_clicked() { toggle_calendar(mc_3); }
void w_qlsz_by_rq::p_6_clicked() { toggle_calendar(mc_4); }

void w_qlsz_by_rq::mc_3_datepicked(const QDate& d) {
  mc_3->hide();
  mc_3->setEnabled(false);
  sle_7->SetText(date_text(d));
  sle_7->setEnabled(true);
  p_6->setFocus();
}

void w_qlsz_by_rq::mc_4_datepicked(const QDate& d) {
  mc_4->hide();
  mc_4->setEnabled(false);
  sle_8->SetText(date_text(d));
  sle_8->setEnabled(true);
  // The range in the hint shows whatever the start field holds at this moment, even if no start
  // date has been picked yet.
  st_2->setText("查询【" + sle_7->text() + " 至 " + sle_8->text() + "】的交易流水");
  cb_1->setFocus();
}

// The first failed check only rewrites the hint, and the window stays open.
void w_qlsz_by_rq::cb_1_clicked() {
  const QString start = sle_7->text(), end = sle_8->text();
  if (!validDate(start)) {
    st_2->setText("起始日期有误！请重新选择！");
    return;
  }
  if (!validDate(end)) {
    st_2->setText("终止日期有误！请重新选择！");
    return;
  }
  // DaysAfter counts from start to end. An end one day before the start gives -1 and is refused,
  // while the same day gives 0 and passes as a one-day range.
  if (rt::DaysAfter(rt::parseDate(rt::Trim(start)), rt::parseDate(rt::Trim(end))) < 0) {
    st_2->setText("终止日期大于起始日期！请重新选择！");
    return;
  }
  // The texts are stored exactly as shown. statistics_period parses them again and adds a day to
  // the end date.
  g_start_date = start;
  g_end_date = end;
  CloseWithReturn("select_date_ok");
}

// Cancel returns no value and leaves g_start_date and g_end_date as they were.
void w_qlsz_by_rq::cb_2_clicked() { Close(); }
