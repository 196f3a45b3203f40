#include "varnel/card/w_setzkcs.h"

#include <QIcon>

#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"

static rt::RegisterWindow reg("w_setzkcs", [] { return new w_setzkcs; });

w_setzkcs::w_setzkcs() : rt::Window("w_setzkcs", rt::WindowKind::Main) {
  setWindowTitle("发卡参数设置");
  setWindowIcon(QIcon(rt::nativePath("image\\setup.ico")));
  setUnitsSize(1700, 1000);
  setStyleSheet("QDialog { background-color: rgb(73,155,228); }");
  QFont font("Tahoma", 10);
  setFont(font);
  gb_1 = new rt::GroupBox(this, "gb_1");
  gb_1->setFocusPolicy(Qt::NoFocus);
  placeUnits(gb_1, 80, 40, 1540, 620);
  auto text = [&](const char* name, const char* t, int x, int y, int w, bool red) {
    auto* s = new rt::StaticText(this, name, QString::fromUtf8(t));
    s->setStyleSheet(red ? "color: rgb(255,0,0);" : "color: rgb(255,255,0);");
    placeUnits(s, x, y, w, 80);
    return s;
  };
  st_1 = text("st_1", "商户编号", 160, 130, 360, false);
  sle_1 = new rt::SingleLineEdit(this, "sle_1");
  sle_1->setLimit(7);
  placeUnits(sle_1, 560, 120, 500, 90);
  st_6 = text("st_6", "7位数", 1100, 130, 300, true);
  st_9 = text("st_9", "开始发卡后，商户编号不要改变", 560, 240, 1000, true);
  st_2 = text("st_2", "制卡批次号", 160, 360, 360, false);
  sle_2 = new rt::SingleLineEdit(this, "sle_2");
  sle_2->setLimit(3);
  placeUnits(sle_2, 560, 350, 500, 90);
  st_7 = text("st_7", "3位数", 1100, 360, 300, true);

  // The validity row is never shown: VAL_DATE passes through as text.
  st_4 = text("st_4", "有效年月", 160, 500, 360, false);
  ddlb_1 = new rt::DropDownList(this, "ddlb_1");
  ddlb_1->AddItem("10");
  for (int y = 12; y <= 30; ++y) ddlb_1->AddItem(QString::number(y));
  ddlb_1->setEditable(true);
  placeUnits(ddlb_1, 560, 490, 200, 90);
  st_3 = text("st_3", "年", 780, 500, 80, false);
  ddlb_2 = new rt::DropDownList(this, "ddlb_2");
  for (int m = 1; m <= 12; ++m) ddlb_2->AddItem(QString("%1").arg(m, 2, 10, QLatin1Char('0')));
  ddlb_2->setEditable(true);
  placeUnits(ddlb_2, 880, 490, 200, 90);
  st_5 = text("st_5", "月", 1100, 500, 80, false);
  st_8 = text("st_8", "两位年份,如2015年到期则选15", 560, 590, 1000, true);
  for (QWidget* w : {(QWidget*)st_4, (QWidget*)ddlb_1, (QWidget*)st_3, (QWidget*)ddlb_2,
                     (QWidget*)st_5, (QWidget*)st_8})
    w->setVisible(false);
  setTabOrder(sle_1, sle_2);
  setTabOrder(sle_2, ddlb_1);
  setTabOrder(ddlb_1, ddlb_2);

  p_2 = new rt::PictureButton(this, "p_2");
  p_2->setPictureName("image\\lt_button.gif");
  placeUnits(p_2, 400, 760, 300, 110);
  p_1 = new rt::PictureButton(this, "p_1");
  p_1->setPictureName("image\\lt_exit.gif");
  placeUnits(p_1, 1000, 760, 300, 110);
  // the pictures are no tab stops; the exit picture takes the focus at open
  p_2->setFocusPolicy(Qt::ClickFocus);
  p_1->setFocusPolicy(Qt::ClickFocus);
  connect(p_2, &rt::PictureButton::clicked, this, &w_setzkcs::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_setzkcs::p_1_clicked);
}

void w_setzkcs::onOpen() {
  const QString shop = rt::ProfileString(ini_file, "CARD", "SHOP_CODE", "");
  const QString batch = rt::ProfileString(ini_file, "CARD", "BATCH_NO", "");
  const QString valDate = rt::ProfileString(ini_file, "CARD", "VAL_DATE", "");
  sle_1->SetText(shop);
  sle_2->SetText(batch);
  ddlb_1->setEditText(rt::Mid(valDate, 1, 2));
  ddlb_2->setEditText(rt::Mid(valDate, 3, 2));
  p_1->setFocus();
}

void w_setzkcs::p_2_clicked() {
  const QString year = ddlb_1->text(), month = ddlb_2->text();
  if (rt::Len(rt::Trim(sle_1->text())) != 7 || rt::Len(rt::Trim(sle_2->text())) != 3 ||
      rt::Len(rt::Trim(year)) != 2 || rt::Len(rt::Trim(month)) != 2) {
    rt::MessageBox("错误", "请检查参数设置!", rt::Icon::StopSign);
    return;
  }
  int ok = 0;
  ok += rt::SetProfileString(ini_file, "CARD", "SHOP_CODE", sle_1->text()) == 1;
  ok += rt::SetProfileString(ini_file, "CARD", "BATCH_NO", sle_2->text()) == 1;
  ok += rt::SetProfileString(ini_file, "CARD", "VAL_DATE", year + month) == 1;
  if (ok == 3) {
    rt::MessageBox("提示", "更改制卡参数设置成功!");
  } else {
    rt::MessageBox("错误", "更改制卡参数设置失败!", rt::Icon::StopSign);
  }
  Close();
}

void w_setzkcs::p_1_clicked() { Close(); }
