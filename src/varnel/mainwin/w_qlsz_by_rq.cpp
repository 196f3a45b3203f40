#include "varnel/mainwin/w_qlsz_by_rq.h"

#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/ui_helpers.h"

static rt::RegisterWindow reg("w_qlsz_by_rq", [] { return new w_qlsz_by_rq; });

namespace {
// A typed text is a date in the picker's form or in one of the runtime's date forms.
bool validDate(const QString& s) { return rt::parseDate(rt::Trim(s)).isValid(); }
}  // namespace

w_qlsz_by_rq::w_qlsz_by_rq() : rt::Window("w_qlsz_by_rq", rt::WindowKind::Response) {
  setWindowTitle(" :::选择交易区间:::");
  setUnitsSize(1650, 1060);
  setStyleSheet("w_qlsz_by_rq { background-color: rgb(73,155,228); }");
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(73, 155, 228));
  setPalette(pal);

  gb_1 = new rt::GroupBox(this, "gb_1");
  placeUnits(gb_1, 40, 20, 1560, 980);
  gb_1->setFocusPolicy(Qt::NoFocus);
  st_1 = new rt::StaticText(this, "st_1", "请选择要显示的交易区间");
  QFont f1("宋体");
  f1.setPointSize(14);
  st_1->setFont(f1);
  st_1->setStyleSheet("color: rgb(255,255,0);");
  placeUnits(st_1, 200, 80, 1250, 100);

  QFont f10("宋体");
  f10.setPointSize(10);
  p_5 = new rt::PictureButton(this, "p_5");
  p_5->setPictureName("image\\ew_calendar.gif");
  placeUnits(p_5, 330, 250, 110, 90);
  sle_7 = new rt::SingleLineEdit(this, "sle_7");
  sle_7->setFont(f10);
  sle_7->SetText("起始日期");
  sle_7->setEnabled(false);
  placeUnits(sle_7, 470, 250, 700, 90);
  p_6 = new rt::PictureButton(this, "p_6");
  p_6->setPictureName("image\\ew_calendar.gif");
  placeUnits(p_6, 330, 400, 110, 90);
  sle_8 = new rt::SingleLineEdit(this, "sle_8");
  sle_8->setFont(f10);
  sle_8->SetText("终止日期");
  sle_8->setEnabled(false);
  placeUnits(sle_8, 470, 400, 700, 90);
  st_2 = new rt::StaticText(this, "st_2", "操作提示：点击日历图标选择起止日期");
  st_2->setFont(f10);
  st_2->setStyleSheet("color: rgb(255,255,255);");
  placeUnits(st_2, 100, 560, 1450, 80);
  cb_1 = new rt::CommandButton(this, "cb_1", "确定");
  placeUnits(cb_1, 350, 760, 400, 110);
  cb_2 = new rt::CommandButton(this, "cb_2", "取消");
  placeUnits(cb_2, 900, 760, 400, 110);

  // the start calendar covers the window from the start row down, the end calendar the top
  mc_3 = new QCalendarWidget(this);
  mc_3->setObjectName("mc_3");
  placeUnits(mc_3, 30, 290, 1572, 760);
  mc_3->hide();
  mc_4 = new QCalendarWidget(this);
  mc_4->setObjectName("mc_4");
  placeUnits(mc_4, 30, 20, 1572, 760);
  mc_4->hide();
  for (QCalendarWidget* mc : {mc_3, mc_4}) {
    mc->setGridVisible(true);
    mc->setSelectedDate(rt::Today());
  }
  st_2->raise();

  connect(p_5, &rt::PictureButton::clicked, this, &w_qlsz_by_rq::p_5_clicked);
  connect(p_6, &rt::PictureButton::clicked, this, &w_qlsz_by_rq::p_6_clicked);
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
  st_2->setText("查询【" + sle_7->text() + " 至 " + sle_8->text() + "】的交易流水");
  cb_1->setFocus();
}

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
  if (rt::DaysAfter(rt::parseDate(rt::Trim(start)), rt::parseDate(rt::Trim(end))) < 0) {
    st_2->setText("终止日期大于起始日期！请重新选择！");
    return;
  }
  g_start_date = start;
  g_end_date = end;
  CloseWithReturn("select_date_ok");
}

void w_qlsz_by_rq::cb_2_clicked() { Close(); }
