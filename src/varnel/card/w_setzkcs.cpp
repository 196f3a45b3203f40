/*
 * Card-making settings window: onOpen loads SHOP_CODE, BATCH_NO and VAL_DATE from [CARD] in
 * ini_file into two edits and the two hidden lists. The save picture checks all four widths before
 * writing the three keys back.
 */
#include "varnel/card/w_setzkcs.h"

#include <QIcon>

#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"

// Registers a factory so the window can be opened by the name w_setzkcs.
static rt::RegisterWindow reg("w_setzkcs", [] { return new w_setzkcs; });

namespace {
const rt::Look kLabel{QString(), 0, 400, false, QColor(255, 255, 0), QColor()};
const rt::Look kNote{QString(), 0, 400, false, QColor(255, 0, 0), QColor()};
}  // namespace

w_setzkcs::w_setzkcs() : rt::Window("w_setzkcs", rt::WindowKind::Main) {
  setWindowTitle("发卡参数设置");
  setWindowIcon(QIcon(rt::nativePath("image\\setup.ico")));
  setUnitsSize(1700, 1000);
  rt::apply(this, {"Tahoma", 10, 400, false, QColor(), QColor(73, 155, 228)});

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {80, 40, 1540, 620});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "商户编号", {160, 130, 360, 80}, kLabel);
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {560, 120, 500, 90});
  st_6 = rt::create<rt::StaticText>(this, "st_6", "7位数", {1100, 130, 300, 80}, kNote);
  st_9 = rt::create<rt::StaticText>(this, "st_9", "开始发卡后，商户编号不要改变", {560, 240, 1000, 80}, kNote);
  st_2 = rt::create<rt::StaticText>(this, "st_2", "制卡批次号", {160, 360, 360, 80}, kLabel);
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {560, 350, 500, 90});
  st_7 = rt::create<rt::StaticText>(this, "st_7", "3位数", {1100, 360, 300, 80}, kNote);
  // The validity row is never shown: VAL_DATE passes through as text.
  st_4 = rt::create<rt::StaticText>(this, "st_4", "有效年月", {160, 500, 360, 80}, kLabel);
  ddlb_1 = rt::create<rt::DropDownList>(this, "ddlb_1", {560, 490, 200, 90});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "年", {780, 500, 80, 80}, kLabel);
  ddlb_2 = rt::create<rt::DropDownList>(this, "ddlb_2", {880, 490, 200, 90});
  st_5 = rt::create<rt::StaticText>(this, "st_5", "月", {1100, 500, 80, 80}, kLabel);
  st_8 = rt::create<rt::StaticText>(this, "st_8", "两位年份,如2015年到期则选15", {560, 590, 1000, 80}, kNote);
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {400, 760, 300, 110});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {1000, 760, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  // The limits are the widths creat_cardno requires, 7 and 3 characters, so a longer code cannot
  // be typed.
  sle_1->setLimit(7);
  sle_2->setLimit(3);
  ddlb_1->AddItem("10");
  for (int y = 12; y <= 30; ++y) ddlb_1->AddItem(QString::number(y));
  ddlb_1->setEditable(true);
  // Months are zero-padded, 01 to 12, which gives the two characters the save requires.
  for (int m = 1; m <= 12; ++m) ddlb_2->AddItem(QString("%1").arg(m, 2, 10, QLatin1Char('0')));
  ddlb_2->setEditable(true);
  for (QWidget* w :
       {(QWidget*)st_4, (QWidget*)ddlb_1, (QWidget*)st_3, (QWidget*)ddlb_2, (QWidget*)st_5, (QWidget*)st_8})
    w->setVisible(false);
  // the pictures are no tab stops; the exit picture takes the focus at open
  p_2->setFocusPolicy(Qt::ClickFocus);
  p_1->setFocusPolicy(Qt::ClickFocus);
  tabOrder({sle_1, sle_2, ddlb_1, ddlb_2});

  connect(p_2, &rt::PictureButton::clicked, this, &w_setzkcs::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_setzkcs::p_1_clicked);
}

void w_setzkcs::onOpen() {
  const QString shop = rt::ProfileString(ini_file, "CARD", "SHOP_CODE", "");
  const QString batch = rt::ProfileString(ini_file, "CARD", "BATCH_NO", "");
  const QString valDate = rt::ProfileString(ini_file, "CARD", "VAL_DATE", "");
  sle_1->SetText(shop);
  sle_2->SetText(batch);
  // VAL_DATE is the year followed by the month: "2712" gives "27" and "12". A stored value shorter
  // than four characters leaves the hidden fields short, and the save then refuses every change.
  ddlb_1->setEditText(rt::Mid(valDate, 1, 2));
  ddlb_2->setEditText(rt::Mid(valDate, 3, 2));
  p_1->setFocus();
}

void w_setzkcs::p_2_clicked() {
  const QString year = ddlb_1->text(), month = ddlb_2->text();
  // Because of the 7 and 3 typing limits, trimmed lengths of 7 and 3 mean the texts hold no
  // blanks, so the untrimmed texts written below equal what was checked.
  if (rt::Len(rt::Trim(sle_1->text())) != 7 || rt::Len(rt::Trim(sle_2->text())) != 3 || rt::Len(rt::Trim(year)) != 2 ||
      rt::Len(rt::Trim(month)) != 2) {
    rt::MessageBox("错误", "请检查参数设置!", rt::Icon::StopSign);
    return;
  }
  // A key counts only when its write returns 1, and all three are attempted, so the failure box
  // can follow a partial save.
  int ok = 0;
  ok += rt::SetProfileString(ini_file, "CARD", "SHOP_CODE", sle_1->text()) == 1;
  ok += rt::SetProfileString(ini_file, "CARD", "BATCH_NO", sle_2->text()) == 1;
  // Year and month join into the four characters creat_cardno expects; "27" and "12" make "2712".
  ok += rt::SetProfileString(ini_file, "CARD", "VAL_DATE", year + month) == 1;
  if (ok == 3) {
    rt::MessageBox("提示", "更改制卡参数设置成功!");
  } else {
    rt::MessageBox("错误", "更改制卡参数设置失败!", rt::Icon::StopSign);
  }
  // Closes on success and on failure alike.
  Close();
}

void w_setzkcs::p_1_clicked() { Close(); }
