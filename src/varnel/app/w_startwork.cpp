/*
 * Business-day start dialog. It offers today's date, and the confirm button stores that date with
 * the current time through start_business_day. On success, g_srtx becomes "p" and vg_open_flag
 * becomes "w_post". Either way the window closes returning "insert_ok", while the exit picture
 * closes it with no return value.
 */
#include "varnel/app/w_startwork.h"

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/business_day.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"

// Registered during static initialisation under the window's name, with a factory that makes a new
// instance.
static rt::RegisterWindow reg("w_startwork", [] { return new w_startwork; });

w_startwork::w_startwork() : rt::Window("w_startwork", rt::WindowKind::Response) {
  setWindowTitle(" :::工作准备::: ");
  setUnitsSize(1300, 620);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {60, 40, 1170, 330});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "请设定本次营业日期", {110, 120, 580, 72});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {700, 110, 430, 88});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {300, 420, 300, 110});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {700, 420, 300, 110});

  // the pictures act on a click only and are no tab stops
  p_2->setFocusPolicy(Qt::ClickFocus);
  p_1->setFocusPolicy(Qt::ClickFocus);
  gb_1->setFocusPolicy(Qt::NoFocus);

  // Only the edit is a tab stop, because the picture buttons and the group box were taken out of
  // keyboard focus above.
  tabOrder({sle_1});

  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_startwork::sle_1_modified);
  connect(p_2, &rt::PictureButton::clicked, this, &w_startwork::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_startwork::p_1_clicked);
  connect(p_1, &rt::PictureButton::gotFocus, this, [this] { p_1->setPictureName("image\\lt_exit1.gif"); });
}

void w_startwork::onOpen() {
  // The day state stays "0" until a business day has been posted.
  g_srtx = "0";
  sle_1->SetText(rt::String(rt::Today(), "yyyy-mm-dd"));
  p_2->setFocus();
}

void w_startwork::sle_1_modified() {
  // The warning does not undo the text, and p_2_clicked uses the edit's text as it stands.
  if (!rt::IsDate(sle_1->text())) {
    rt::MessageBox("错误!", "日期不正确!", rt::Icon::StopSign);
    sle_1->setFocus();
    sle_1->SelectAll();
  }
}

void w_startwork::p_2_clicked() {
  p_2->setPictureName("image\\lt_button1.gif");
  const QString v_curdate = sle_1->text() + " " + rt::String(rt::Now().time(), "hh:mm:ss");
  const Outcome o = start_business_day(rt::parseDateTime(v_curdate));
  if (!o.posted()) {
    show_failure(o, rt::Notice{"错误!", "修改系统参数失败!", rt::Icon::StopSign});
    CloseWithReturn("insert_ok");
    return;
  }
  g_srtx = "p";
  vg_open_flag = "w_post";
  rt::MessageBox("提示!", "营业日期已设定，请开始刷卡营业!");
  CloseWithReturn("insert_ok");
}

void w_startwork::p_1_clicked() { Close(); }
