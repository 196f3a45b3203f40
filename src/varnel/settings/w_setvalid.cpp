/*
 * Sets the default validity of new cards as a number of years and a number of months, each from 0
 * to 12, kept in ini_file [SHOW]. onOpen shows the stored values. Each selection change writes its
 * key at once, so there is no separate save step. The picture button sets g_valid to 1 and closes
 * the window, returning "setvalid_ok".
 */
#include "varnel/settings/w_setvalid.h"

#include "rt/profile.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"

static rt::RegisterWindow reg("w_setvalid", [] { return new w_setvalid; });

namespace {
// Shows a stored value: its entry when there is one, else the value itself as the list's
// text (no entry chosen, nothing written).
void showStored(rt::DropDownList* l, const QString& value) {
  // A return of 0 from SelectItem means no entry matched. A stored "24", for example, shows as
  // placeholder text with no entry chosen.
  if (l->SelectItem(value) == 0) {
    l->SelectItem(0);
    l->setPlaceholderText(value);
  }
}

void store(const char* key, const QString& value) {
  // Each failed write gets its own message box, so one change produces at most one message.
  if (rt::SetProfileString(ini_file, "SHOW", key, value) != 1)
    rt::MessageBox("错误", "保存发卡有效期设置失败!", rt::Icon::StopSign);
}
}  // namespace

w_setvalid::w_setvalid() : rt::Window("w_setvalid", rt::WindowKind::Response) {
  setWindowTitle("发卡有效期设置");
  setUnitsSize(1500, 700);
  rt::setColours(this, Qt::white, QColor(73, 155, 228));

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {60, 30, 1380, 360});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "请选择有效期：", {120, 170, 450, 80});
  ddlb_1 = rt::create<rt::DropDownList>(this, "ddlb_1", {580, 160, 250, 90});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "年", {850, 170, 80, 80});
  ddlb_2 = rt::create<rt::DropDownList>(this, "ddlb_2", {960, 160, 250, 90});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "月", {1230, 170, 80, 80});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {600, 460, 300, 110});
  // Both lists hold the 13 values from "0" to "12".
  for (int i = 0; i <= 12; ++i) {
    ddlb_1->AddItem(QString::number(i));
    ddlb_2->AddItem(QString::number(i));
  }
  ddlb_1->SelectItem(0);
  ddlb_2->SelectItem(0);

  gb_1->setFocusPolicy(Qt::NoFocus);
  p_2->setFocusPolicy(Qt::NoFocus);
  tabOrder({ddlb_1, ddlb_2});

  connect(ddlb_1, &rt::DropDownList::selectionChanged, this, &w_setvalid::ddlb_1_selectionchanged);
  connect(ddlb_2, &rt::DropDownList::selectionChanged, this, &w_setvalid::ddlb_2_selectionchanged);
  connect(p_2, &rt::PictureButton::clicked, this, &w_setvalid::p_2_clicked);
}

void w_setvalid::onOpen() {
  QString years = rt::ProfileString(ini_file, "SHOW", "Valid_Year", "");
  QString months = rt::ProfileString(ini_file, "SHOW", "Valid_Month", "");
  // A missing key is shown as "0", the first entry.
  if (years.isEmpty()) years = "0";
  if (months.isEmpty()) months = "0";
  showStored(ddlb_1, years);
  showStored(ddlb_2, months);
}

void w_setvalid::ddlb_1_selectionchanged(int) { store("Valid_Year", ddlb_1->text()); }
void w_setvalid::ddlb_2_selectionchanged(int) { store("Valid_Month", ddlb_2->text()); }

void w_setvalid::p_2_clicked() {
  // The window itself writes nothing here; the stored values were already written when each
  // selection changed.
  g_valid = 1;
  CloseWithReturn("setvalid_ok");
}
