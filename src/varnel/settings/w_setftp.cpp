/*
 * Edits the four [FTP Setup] keys that the upload windows read: server, user name, password and
 * remote folder, all stored in ini_file. onOpen fills the edits from the stored values.
 * p_2_clicked first checks every field, then writes all four keys and reports the result. p_1
 * closes the window without writing anything.
 */
#include "varnel/settings/w_setftp.h"

#include <QIcon>
#include <utility>

#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"

static rt::RegisterWindow reg("w_setftp", [] { return new w_setftp; });

namespace {
const QString kSection = QStringLiteral("FTP Setup");
}

w_setftp::w_setftp() : rt::Window("w_setftp", rt::WindowKind::Main) {
  setWindowTitle("ftp远程备份设置");
  setWindowIcon(QIcon(rt::nativePath("image\\setup.ico")));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setUnitsSize(1700, 1100);
  rt::setColours(this, Qt::white, QColor(73, 155, 228));

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {60, 30, 1580, 760});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "主机IP地址", {140, 128, 400, 80});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {560, 120, 900, 90});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "用户名称", {140, 288, 400, 80});
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {560, 280, 900, 90});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "用户密码", {140, 448, 400, 80});
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {560, 440, 900, 90});
  st_4 = rt::create<rt::StaticText>(this, "st_4", "目标路径", {140, 608, 400, 80});
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {560, 600, 900, 90});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {450, 870, 300, 110});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {950, 870, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  // Only the password edit masks its text.
  sle_3->setPassword(true);
  p_2->setFocusPolicy(Qt::NoFocus);
  p_1->setFocusPolicy(Qt::NoFocus);
  // Tab moves only between the four edits; the picture buttons take no focus and act on clicks
  // alone.
  tabOrder({sle_1, sle_2, sle_3, sle_4});

  connect(p_2, &rt::PictureButton::clicked, this, &w_setftp::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_setftp::p_1_clicked);
}

void w_setftp::onOpen() {
  // A missing key shows as an empty field, and saving then writes that empty value.
  sle_1->SetText(rt::ProfileString(ini_file, kSection, "FTP ServerName", ""));
  sle_2->SetText(rt::ProfileString(ini_file, kSection, "UserName", ""));
  sle_3->SetText(rt::ProfileString(ini_file, kSection, "PassWord", ""));
  sle_4->SetText(rt::ProfileString(ini_file, kSection, "DestDir", ""));
}

void w_setftp::p_2_clicked() {
  // a line break would write lines of its own into the settings file
  const std::pair<rt::SingleLineEdit*, rt::StaticText*> fields[] = {
      {sle_1, st_1}, {sle_2, st_2}, {sle_3, st_3}, {sle_4, st_4}};
  // The first field that fails the check gets the message and the focus, and nothing is written,
  // so a rejected save never changes the stored values.
  for (const auto& [edit, label] : fields) {
    if (!rt::isProfileValue(edit->text())) {
      rt::MessageBox("错误", label->text() + "中不能有换行!", rt::Icon::StopSign);
      edit->setFocus();
      return;
    }
  }
  // A write counts only when it returns 1. All four writes are attempted even after one fails, so
  // a failed save can leave some keys updated.
  int ok = 0;
  ok += rt::SetProfileString(ini_file, kSection, "FTP ServerName", sle_1->text()) == 1;
  ok += rt::SetProfileString(ini_file, kSection, "UserName", sle_2->text()) == 1;
  ok += rt::SetProfileString(ini_file, kSection, "PassWord", sle_3->text()) == 1;
  ok += rt::SetProfileString(ini_file, kSection, "DestDir", sle_4->text()) == 1;
  if (ok == 4) rt::MessageBox("提示", "FTP服务器信息设置成功!");
  else rt::MessageBox("错误", "FTP服务器信息设置失败!", rt::Icon::StopSign);
  // The window closes after either message, so a failed save must be reopened to retry.
  Close();
}

// Closes without writing, so any edits are discarded.
void w_setftp::p_1_clicked() { Close(); }
