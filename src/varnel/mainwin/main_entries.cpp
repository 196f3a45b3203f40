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
#include "varnel/app/station_row.h"
#include "varnel/app/varnel.h"
#include "varnel/mainwin/functions.h"
#include "varnel/mainwin/main.h"
#include "varnel/mainwin/main_rules.h"
#include "varnel/operators/check_prems.h"

namespace {
const QString kTitle = QStringLiteral("提示！");

bool managerLevel() { return g_lev == "9" || g_lev == "0" || g_lev == "8"; }
}  // namespace

// ---------------------------------------------------------------------------------------
// Entries: the windows behind them act on the station's row (the card input mode, the day's
// limits, the day's state and date, the reminder days), so a row the start could not read is
// read first

void main::p_4_clicked() {
  p_4->setPictureName("image\\tjjf_1.gif");
  vg_open_flag = "w_addvalue";
  if (!prems_granted(1, {kTitle, "该用户没有添加积分的权限！"}) || !station_row::ready()) return;
  rt::Open(g_hkbz == "1" ? "w_addvalue" : "w_readcard");
}

void main::p_2_clicked() {
  vg_open_flag = "w_post";
  if (!prems_granted(2, {kTitle, "该用户没有使用积分卡的权限！"}) || !station_row::ready()) return;
  rt::Open(g_hkbz == "1" ? "w_usepoint" : "w_readcard");
}

void main::p_3_clicked() {
  if (!prems_granted(3, {kTitle, "该用户没有发放积分卡的权限！"}) || !station_row::ready()) return;
  rt::Open("w_sellcard");
}

void main::p_5_clicked() {
  p_5->setPictureName("image\\ckgl_1.gif");
  if (!managerLevel()) {
    rt::MessageBox(kTitle, "该用户没有积分卡管理的权限！");
    return;
  }
  if (!station_row::ready()) return;
  rt::Open("w_manage");
}

void main::p_8_clicked() {
  p_8->setPictureName("image\\xxcx_1.gif");
  if (!station_row::ready()) return;
  rt::Open("w_query");
}

void main::p_6_clicked() {
  p_6->setPictureName("image\\button_set1.gif");
  if (!station_row::ready()) return;
  rt::Open("w_setup");
}

void main::p_10_clicked() { rt::Open("w_sms"); }

void main::st_12_clicked() {
  if (station_row::ready()) rt::Open("w_birthdaybook");
}

QString main::help_file() { return rt::joinPath(current_dir, "help\\help.html"); }

void main::phl_help_clicked() {
  // shown in the program's own help window: no desktop handler is needed
  rt::ShowHelp(help_file(), this);
}

void main::phl_4_clicked() {
  if (!prems_granted(6, {kTitle, "该柜员没有导出交易数据的权限！", rt::Icon::StopSign})) return;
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

void main::phl_3_clicked() {
  std::optional<rt::Hourglass> wait(std::in_place);
  const Outcome o = mainwin::write_period_statistics(ddlb_1->text(), ddlb_2->text());
  wait.reset();
  // figures that could not be read and stored are not shown
  if (!o.posted()) return show_failure(o);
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
