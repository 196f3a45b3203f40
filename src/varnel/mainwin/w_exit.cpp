/*
 * Builds the backup prompt that main's exit key opens, and sets what happens on each choice. The
 * check box writes its flag and today's date to the BACKUP_WRING section of the settings file.
 * Main's exit key reads that date back and skips this prompt while it is under seven days old.
 * Both buttons close this prompt and then the main window. The backup button first copies the
 * database into a folder the operator picks.
 */
#include "varnel/mainwin/w_exit.h"

#include <QFileInfo>

#include "platform/winapi/winapi.h"
#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/settings/dbfile.h"

// Registered under the name that main's rt::Open("w_exit") looks up.
static rt::RegisterWindow reg("w_exit", [] { return new w_exit; });

namespace {
const QString kTitle = QStringLiteral("备份数据库");
const QColor kYellow(255, 255, 0);
const rt::Look kHeading{"新宋体", 16, 700, false, kYellow};
const rt::Look kNote{"", 9, 400, false, Qt::white};
const rt::Look kOption{"", 9, 400, false, kYellow};

// Does nothing when no window named "main" is open.
void closeMain() {
  if (rt::Window* m = rt::findWindow("main")) m->Close();
}
}  // namespace

w_exit::w_exit() : rt::Window("w_exit", rt::WindowKind::Popup) {
  setWindowTitle(" :::数据备份提示:::");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(1900, 900);
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  st_2 = rt::create<rt::StaticText>(this, "st_2", "友情提示：", {120, 80, 800, 100}, kHeading);
  st_1 = rt::create<rt::StaticText>(this, "st_1", "退出前需要备份数据吗？", {280, 210, 1400, 100}, kHeading);
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "是的,我要备份", {250, 400, 600, 120});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "不备份,直接退出", {1050, 400, 600, 120});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "注意：备份请选择其他盘符，或移动存储设备！", {120, 590, 1600, 70},
                                    kNote);
  cbx_1 = rt::create<rt::CheckBox>(this, "cbx_1", "一周之内不再提醒我", {1130, 700, 640, 70}, kOption);
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {40, 20, 1810, 800});

  gb_1->setFocusPolicy(Qt::NoFocus);
  // The group box is made last, so it is sent to the bottom; otherwise it would cover the texts
  // and buttons inside its frame.
  gb_1->lower();

  connect(cbx_1, &QCheckBox::clicked, this, &w_exit::cbx_1_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_exit::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_exit::cb_2_clicked);
}

void w_exit::cbx_1_clicked() {
  const bool on = cbx_1->isChecked();
  // a choice the settings file did not take: the box shows what the file holds
  auto shown = [this](const QString&) {
    cbx_1->setChecked(rt::ProfileString(ini_file, "BACKUP_WRING", "Checked", "") == "1");
  };
  // Checked is written first, and WringDate is skipped when that write fails. Unticking clears
  // both. Example: ticked today, six days later main gets 6 < 7 and closes without asking; on the
  // seventh day it asks again.
  if (!store_setting("BACKUP_WRING", "Checked", on ? "1" : "", shown)) return;
  store_setting("BACKUP_WRING", "WringDate", on ? rt::String(rt::Today(), "yyyy-mm-dd") : QString(), shown);
}

void w_exit::cb_2_clicked() {
  Close();
  closeMain();
}

void w_exit::cb_1_clicked() {
  QString folder;
  int rc = rt::ui().folderName("请选择备份文件夹", folder);
  // a choice that is no folder of the file system counts as a failed dialog
  if (rc == 1 && (folder.isEmpty() || !QFileInfo(rt::nativePath(folder)).isDir())) rc = -1;
  if (rc == 0) {
    rt::MessageBox(kTitle, "用户取消备份!");
    return;
  }
  if (rc == -1) {
    rt::MessageBox(kTitle, "备份数据库文件失败!\r\r请选择正确的备份路径！");
    return;
  }
  // a file of that name is replaced; the working file is never a target
  const rt::DbResult r = settings::copyDatabase(rt::nativePath(folder + "\\points"));
  // The current directory is set back to the program's folder before the result box is shown.
  winapi::SetCurrentDirectoryA(current_dir);
  settings::tellCopy(kTitle, r, "备份数据库文件成功!", "备份数据库文件失败!");
  // Reached after success and failure alike, so a failed copy still ends the run.
  Close();
  closeMain();
}
