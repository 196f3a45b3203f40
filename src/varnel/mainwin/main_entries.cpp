// The main window's entries: rights and level tests, the picture column's keys,
// the period statistics, the header sort, help, export and the way out.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <optional>

#include "platform/winapi/winapi.h"
#include "rt/dw/view.h"
#include "rt/dw/header_sort.h"
#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/varnel.h"
#include "varnel/mainwin/functions.h"
#include "varnel/mainwin/main.h"
#include "varnel/operators/check_prems.h"

namespace {
const QString kTitle = QStringLiteral("提示！");

bool managerLevel() { return g_lev == "9" || g_lev == "0" || g_lev == "8"; }
}  // namespace

// ---------------------------------------------------------------------------------------
// Entries

void main::p_4_clicked() {
  p_4->setPictureName("image\\tjjf_1.gif");
  vg_open_flag = "w_addvalue";
  if (check_prems(1) != 1) {
    rt::MessageBox(kTitle, "该用户没有添加积分的权限！");
    return;
  }
  rt::Open(g_hkbz == "1" ? "w_addvalue" : "w_readcard");
}

void main::p_2_clicked() {
  vg_open_flag = "w_post";
  if (check_prems(2) != 1) {
    rt::MessageBox(kTitle, "该用户没有使用积分卡的权限！");
    return;
  }
  rt::Open(g_hkbz == "1" ? "w_usepoint" : "w_readcard");
}

void main::p_3_clicked() {
  if (check_prems(3) != 1) {
    rt::MessageBox(kTitle, "该用户没有发放积分卡的权限！");
    return;
  }
  rt::Open("w_sellcard");
}

void main::p_5_clicked() {
  p_5->setPictureName("image\\ckgl_1.gif");
  if (!managerLevel()) {
    rt::MessageBox(kTitle, "该用户没有积分卡管理的权限！");
    return;
  }
  rt::Open("w_manage");
}

void main::p_8_clicked() {
  p_8->setPictureName("image\\xxcx_1.gif");
  rt::Open("w_query");
}

void main::p_6_clicked() {
  p_6->setPictureName("image\\button_set1.gif");
  rt::Open("w_setup");
}

void main::p_10_clicked() { rt::Open("w_sms"); }

void main::st_12_clicked() { rt::Open("w_birthdaybook"); }

QString main::help_file() { return rt::joinPath(current_dir, "help\\help.html"); }

void main::phl_help_clicked() {
  // shown in the program's own help window: no desktop handler is needed
  rt::ShowHelp(help_file(), this);
}

void main::phl_4_clicked() {
  if (check_prems(6) != 1) {
    rt::MessageBox(kTitle, "该柜员没有导出交易数据的权限！", rt::Icon::StopSign);
    return;
  }
  rt::callFunction(rt::fn::f_dw2excel, dw_1);
  winapi::SetCurrentDirectoryA(current_dir);
}

void main::p_7_clicked() {
  p_7->setPictureName("image\\button_exit1.gif");
  QString wring = rt::Trim(rt::ProfileString(ini_file, "BACKUP_WRING", "WringDate", ""));
  if (wring.isEmpty()) {
    rt::Open("w_exit");
    return;
  }
  rt::Date d = rt::DateOf(wring);
  // a text that is no date silences nothing
  if (!d.isValid()) {
    rt::Open("w_exit");
    return;
  }
  long long days = rt::DaysAfter(d, rt::Today());
  if (days < 7) {
    Close();
    return;
  }
  rt::Open("w_exit");
}

// ---------------------------------------------------------------------------------------
// Header sort

void main::dw_1_clicked(long, const QString& object) { f_dwsort(*dw_1, object); }

void main::f_dwsort(rt::dw::DataWindow& fdw_dw, const QString& fdwo_dwo) { rt::dw::f_dwsort(fdw_dw, fdwo_dwo); }

// ---------------------------------------------------------------------------------------
// Period statistics into tongji_tmp

namespace {
rt::Decimal zero(const std::optional<rt::Decimal>& d) { return d ? *d : rt::Decimal(); }

// The whole journal's points postings and uses (reversals taken off) and the points cleared.
struct AllTime {
  long long postings = 0, uses = 0;
  rt::Decimal cleared;
};
AllTime all_time_figures() {
  rt::Transaction& t = rt::sqlca();
  long long a2 = 0, a4 = 0, a1 = 0, a3 = 0;
  std::optional<rt::Decimal> all57;
  t.SelectInto("SELECT COUNT(*) FROM lsz WHERE tsncode = 2", {}, {a2});
  t.SelectInto("SELECT COUNT(*) FROM lsz WHERE tsncode = 4", {}, {a4});
  t.SelectInto("SELECT COUNT(*) FROM lsz WHERE tsncode = 1", {}, {a1});
  t.SelectInto("SELECT COUNT(*) FROM lsz WHERE tsncode = 3", {}, {a3});
  t.SelectInto("SELECT SUM(fse) FROM lsz WHERE tsncode = 5 OR tsncode = 7", {}, {all57});
  return {a2 - a4, a1 - a3, zero(all57)};
}

// The period's figures from one pass over its rows (by the date index): `args` are the bounds
// and, for `one` operator, the operator.
struct PeriodFigures {
  rt::Decimal jffse, petrolfse, yhje, jfsye, closingPoints;
  long long jffsbs = 0, jfsybs = 0, opened = 0, closed = 0;  // postings, uses, cards opened and closed
};
PeriodFigures period_figures(const rt::Args& args, bool one) {
  std::optional<rt::Decimal> fse2, pet2, yh2, fse4, pet4, yh4, fse1, fse3, fse57;
  std::optional<long long> c2, c4, c1, c3, c6, c5;
  rt::sqlca().SelectInto(
      "SELECT SUM(CASE WHEN tsncode = 2 THEN fse END), SUM(CASE WHEN tsncode = 2 THEN petrolfse END), "
      "SUM(tsncode = 2), SUM(CASE WHEN tsncode = 2 THEN yhje END), "
      "SUM(CASE WHEN tsncode = 4 THEN fse END), SUM(CASE WHEN tsncode = 4 THEN petrolfse END), "
      "SUM(tsncode = 4), SUM(CASE WHEN tsncode = 4 THEN yhje END), "
      "SUM(CASE WHEN tsncode = 1 THEN fse END), SUM(tsncode = 1), "
      "SUM(CASE WHEN tsncode = 3 THEN fse END), SUM(tsncode = 3), SUM(tsncode = 6), "
      "SUM(CASE WHEN tsncode = 5 OR tsncode = 7 THEN fse END), SUM(tsncode = 5) FROM lsz WHERE rq >= ? AND rq < ?" +
          QString(one ? " AND beiyong1 = ?" : ""),
      args, {fse2, pet2, c2, yh2, fse4, pet4, c4, yh4, fse1, c1, fse3, c3, c6, fse57, c5});
  PeriodFigures f;
  f.jffse = zero(fse2) + zero(fse4);
  f.petrolfse = zero(pet2) - zero(pet4);
  f.yhje = zero(yh2) - zero(yh4);
  f.jfsye = zero(fse1) + zero(fse3);
  f.closingPoints = zero(fse57);
  f.jffsbs = c2.value_or(0) - c4.value_or(0);
  f.jfsybs = c1.value_or(0) - c3.value_or(0);
  f.opened = c6.value_or(0);
  f.closed = c5.value_or(0);
  return f;
}
}  // namespace

// The first day of the period and the day after its last (invalid: no date).
void main::statistics_period(const QString& period, rt::Date& dt_start, rt::Date& dt_end) {
  const rt::Date today = rt::Today();
  dt_end = rt::RelativeDate(today, 1);
  if (period == lsz_period::year || period == lsz_period::week || period == lsz_period::month ||
      period == lsz_period::today) {
    dt_start = rt::DateOf(period_start(period, today));
  } else if (period == lsz_period::custom) {
    // a range never confirmed reads as no date: the period then takes no row
    dt_start = rt::DateOf(g_start_date);
    rt::Date last = rt::DateOf(g_end_date);
    dt_end = last.isValid() ? rt::RelativeDate(last, 1) : rt::Date();
  } else {
    rt::Value first;
    rt::sqlca().SelectInto("SELECT MIN(rq) FROM lsz", {}, {first});
    sql_error();
    if (!first.isNull()) dt_start = rt::DateOf(rt::Left(first.toString(), 10));
  }
}

void main::phl_3_clicked() {
  std::optional<rt::Hourglass> wait(std::in_place);
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (unit.open()) t.ExecuteImmediate("delete from tongji_tmp;");

  const QString oper = ddlb_2->text();
  rt::Date dt_start, dt_end;
  statistics_period(ddlb_1->text(), dt_start, dt_end);

  // Rows from 00:00:00 of the first day up to, not including, 00:00:00 of dt_end.
  auto bound = [](const rt::Date& d) { return d.isValid() ? rt::Value(rt::String(d, "yyyy-mm-dd")) : rt::Value(); };
  const bool one = oper != lsz_period::all_operators;
  rt::Args args{bound(dt_start), bound(dt_end)};
  if (one) args.push_back(oper);
  const PeriodFigures p = period_figures(args, one);

  long long cards = 0, closed = 0;
  std::optional<rt::Decimal> scye, ye;
  t.SelectInto("SELECT COUNT(*), SUM(scye), SUM(ye) FROM sell_user WHERE bz <> 3", {}, {cards, scye, ye});
  t.SelectInto("SELECT COUNT(*) FROM sell_user WHERE bz = 3", {}, {closed});

  const AllTime all = all_time_figures();

  rt::Date dt_end_db = dt_end.isValid() ? rt::RelativeDate(dt_end, -1) : rt::Date();
  t.Exec(
      "INSERT INTO tongji_tmp (jffse_all, jfye_all, jffse, petrolfse, jfsye, jffsbs_all, jfsybs_all, jffsbs, "
      "jfsybs, jfkhs_all, jfxhe_all, jfkhs, jfxhs, xhqcjf_all, xhqcjf, start_date, end_date, yhje, czy) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {zero(scye), zero(ye), p.jffse, p.petrolfse, p.jfsye, all.postings, all.uses, p.jffsbs, p.jfsybs, cards, closed,
       p.opened, p.closed, all.cleared, p.closingPoints, bound(dt_start), bound(dt_end_db), p.yhje, oper});
  // the statistics row is committed before the window that shows it waits for the operator
  if (!unit.open() || t.SQLCode != 0 || unit.commit() != 0) {
    unit.rollback();
    sql_error();
  }
  wait.reset();
  rt::Open("w_jytongji");
}

// ---------------------------------------------------------------------------------------
// Scaling to the screen (nothing calls it: the window keeps its design size)

int main::rsize_control() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  return rsize_control(screen->geometry().width(), screen->geometry().height());
}

int main::rsize_control(int screenWidth, int screenHeight) {
  // sizes are kept as 16-bit values, truncated toward zero
  const short ii_screenwidth = (short)screenWidth, ii_screenheight = (short)screenHeight;
  const double wradio = ii_screenwidth / 1024.0, hradio = ii_screenheight / 768.0;
  const double radio = wradio >= hradio ? hradio : wradio;
  if (radio == 1) return 0;
  hide();
  // the work area scales; the frame keeps its size
  setFixedSize((short)(width() * radio), (short)(height() * radio));
  for (int i = 0; i < controls_.size(); ++i) {
    QWidget* c = controls_[i];
    QRect g = c->geometry();
    c->setGeometry((short)(g.x() * radio), (short)(g.y() * radio), (short)(g.width() * radio),
                   (short)(g.height() * radio));
    if (c == dw_1) {
      dw_1->Modify("DataWindow.Zoom=" + QString::number((short)std::floor(radio * 100)));
    } else if ((qobject_cast<QLabel*>(c) && !qobject_cast<rt::PictureButton*>(c)) || qobject_cast<QComboBox*>(c)) {
      QFont f = c->font();
      f.setPointSize(std::max(1, (int)(short)(f.pointSize() * radio)));
      c->setFont(f);
    }
  }
  show();
  return 0;
}
