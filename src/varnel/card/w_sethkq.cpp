/*
 * Reader-settings dialog: four lists with fixed choices for port, speed, track and reader family,
 * set in onOpen from [CARD] in ini_file. The left picture saves all four and closes; the right one
 * only closes.
 */
#include "varnel/card/w_sethkq.h"

#include <QIcon>
#include <algorithm>

#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"
#include "varnel/card/card.h"

// Registers a factory so the window can be opened by the name w_sethkq.
static rt::RegisterWindow reg("w_sethkq", [] { return new w_sethkq; });

namespace {
const rt::Look kLabel{"Arial", 10, 400, false, QColor(255, 255, 0), QColor()};
const rt::Look kList{"Arial", 10, 400, false, QColor(), QColor()};

// The lists sort their items.
void fill(rt::DropDownList* l, QStringList items) {
  // Sorting is by text, so the speeds come out as 1200, 2400, 3600, 9600, and COM1 to COM9 keep
  // their order.
  std::sort(items.begin(), items.end());
  for (const QString& s : items) l->AddItem(s);
  l->SelectItem(0);
}
}  // namespace

w_sethkq::w_sethkq() : rt::Window("w_sethkq", rt::WindowKind::Response) {
  setWindowTitle(" ::: 划卡器设置 :::");
  setWindowIcon(QIcon(rt::nativePath("image\\setup.ico")));
  setUnitsSize(1500, 1000);
  setFixedSize(size());
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {80, 40, 1340, 680});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "划卡器端口", {180, 128, 420, 80}, kLabel);
  ddlb_1 = rt::create<rt::DropDownList>(this, "ddlb_1", {650, 120, 650, 90}, kList);
  st_2 = rt::create<rt::StaticText>(this, "st_2", "连接速率", {180, 278, 420, 80}, kLabel);
  ddlb_2 = rt::create<rt::DropDownList>(this, "ddlb_2", {650, 270, 650, 90}, kList);
  st_3 = rt::create<rt::StaticText>(this, "st_3", "读写磁道", {180, 428, 420, 80}, kLabel);
  ddlb_3 = rt::create<rt::DropDownList>(this, "ddlb_3", {650, 420, 650, 90}, kList);
  st_4 = rt::create<rt::StaticText>(this, "st_4", "划卡器类型", {180, 578, 420, 80}, kLabel);
  ddlb_4 = rt::create<rt::DropDownList>(this, "ddlb_4", {650, 570, 650, 90}, kList);
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {300, 800, 300, 110});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {900, 800, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  ddlb_1->setEditable(true);
  ddlb_1->setMaxVisibleItems(5);
  fill(ddlb_1, {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9"});
  fill(ddlb_2, {"9600", "3600", "2400", "1200"});
  fill(ddlb_3, {"1", "2", "3"});
  fill(ddlb_4, {reader_family1, reader_family2});
  // The port box starts empty after filling; onOpen then shows the stored port.
  ddlb_1->setEditText(QString());
  p_2->setFocusPolicy(Qt::NoFocus);
  p_1->setFocusPolicy(Qt::NoFocus);
  // The pictures take no focus, so Tab moves among the four lists only.
  tabOrder({ddlb_1, ddlb_2, ddlb_3, ddlb_4});

  connect(p_2, &rt::PictureButton::clicked, this, &w_sethkq::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_sethkq::p_1_clicked);
}

void w_sethkq::onOpen() {
  const QString serial = rt::ProfileString(ini_file, "CARD", "SERIAL", "");
  const QString track = rt::ProfileString(ini_file, "CARD", "TRACK", "");
  const QString baud = rt::ProfileString(ini_file, "CARD", "BAUDRATE", "");
  const QString type = rt::ProfileString(ini_file, "CARD", "TYPE", "");
  // The port list takes typed text, so a port typed earlier (COM10) is shown as stored.
  if (ddlb_1->SelectItem(serial) == 0) ddlb_1->setEditText(serial);
  ddlb_2->SelectItem(baud);
  ddlb_3->SelectItem(track);
  ddlb_4->SelectItem(type);
}

void w_sethkq::p_2_clicked() {
  int ok = 0;
  // Each write counts only when it returns 1, and all four are attempted even after one fails, so
  // the failure box can follow a partial save.
  ok += rt::SetProfileString(ini_file, "CARD", "SERIAL", ddlb_1->text()) == 1;
  // TRACK comes from the third list and BAUDRATE from the second, matching their labels.
  ok += rt::SetProfileString(ini_file, "CARD", "TRACK", ddlb_3->text()) == 1;
  ok += rt::SetProfileString(ini_file, "CARD", "BAUDRATE", ddlb_2->text()) == 1;
  ok += rt::SetProfileString(ini_file, "CARD", "TYPE", ddlb_4->text()) == 1;
  if (ok == 4) {
    rt::MessageBox("提示", "更改划卡器设置成功!");
  } else {
    rt::MessageBox("错误", "更改划卡器设置失败!", rt::Icon::StopSign);
  }
  // The dialog closes whether the save succeeded or not.
  Close();
}

void w_sethkq::p_1_clicked() { Close(); }
