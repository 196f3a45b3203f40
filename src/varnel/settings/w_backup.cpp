#include "varnel/settings/w_backup.h"

#include <QFile>
#include <QFileInfo>

#include "platform/winapi/winapi.h"
#include "rt/paths.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/settings/dbfile.h"

static rt::RegisterWindow reg("w_backup", [] { return new w_backup; });

namespace {
const QString kBackup = QStringLiteral("备份数据库");
const QString kRestore = QStringLiteral("恢复数据库");
// white hints on blue; the frame's title keeps the dark text of an ordinary title
const QColor kBlue(73, 155, 228);
const rt::Look kTitle{"", 0, 400, false, Qt::black, QColor()};

}  // namespace

w_backup::w_backup() : rt::Window("w_backup", rt::WindowKind::Popup) {
  setWindowTitle("数据备份、恢复");
  // an ordinary window; owned by its opener so that it takes input under the modal hub
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setUnitsSize(1700, 1100);
  rt::setColours(this, Qt::white, kBlue);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", "数据备份与恢复", {80, 40, 1540, 500}, kTitle);
  st_1 = rt::create<rt::StaticText>(this, "st_1", "为了您的数据安全，请您经常备份！", {120, 600, 1460, 80});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "请尽量将数据备份到U盘或其他移动储存器中！", {120, 700, 1460, 80});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "数据备份", {250, 220, 500, 130});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "数据恢复", {950, 220, 500, 130});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {700, 850, 300, 110});

  p_1->setFocusPolicy(Qt::NoFocus);
  setTabOrder(cb_1, cb_2);

  connect(cb_1, &QPushButton::clicked, this, &w_backup::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_backup::cb_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_backup::p_1_clicked);
}

void w_backup::cb_1_clicked() {
  QString folder;
  int rc = rt::ui().folderName("请选择备份文件夹", folder);
  if (rc == 0) {
    rt::MessageBox(kBackup, "用户取消备份!");
    return;
  }
  if (rc != 1) {
    rt::MessageBox(kBackup, "拷贝文件失败!");
    return;
  }
  const QString source = rt::nativePath(g_dbname);
  const QString target = rt::nativePath(folder + "\\points");
  // A consistent copy through the open connection; the working file itself is never a target.
  bool ok = QFileInfo(rt::nativePath(folder)).isDir() && !settings::sameFile(source, target) &&
            settings::backupConnection(target);
  winapi::SetCurrentDirectoryA(current_dir);
  rt::MessageBox(kBackup, ok ? "备份数据库文件成功!" : "备份数据库文件失败!");
}

void w_backup::cb_2_clicked() {
  rt::FileDialogResult r = rt::ui().openFileName("请选择已备份的文件", "", "", "备份文件(*.*),*");
  if (r.rc == 0) {
    rt::MessageBox(kRestore, "用户取消恢复数据!");
    return;
  }
  if (r.rc != 1) {
    rt::MessageBox(kRestore, "选择数据文件夹失败!");
    return;
  }
  if (rt::MessageBox(kRestore, "恢复数据将用所选文件替换当前的数据库文件，确定要恢复吗？", rt::Icon::Question,
                     rt::Buttons::YesNo, 2) != 1) {
    rt::MessageBox(kRestore, "用户取消恢复数据!");
    return;
  }
  const QString source = rt::nativePath(r.path);
  const QString target = rt::nativePath(g_dbname);
  rt::Transaction& t = rt::sqlca();
  // Only a sound database of this system replaces the working file; it is copied beside
  // the working file first, so that the swap itself cannot fail half way.
  const QString incoming = target + ".restore";
  bool ok = !settings::sameFile(source, target) && settings::isSystemDatabase(source) &&
            settings::copyDatabaseFile(source, incoming);
  if (!ok) {
    QFile::remove(incoming);
    winapi::SetCurrentDirectoryA(current_dir);
    rt::MessageBox(kRestore, "恢复数据库文件失败!");
    return;
  }
  t.Disconnect();
  // The replaced file is kept beside the new one.
  const QString kept = settings::freeNameBeside(target, rt::Now().toString("yyyyMMddhhmmss"));
  bool moved = !QFileInfo::exists(target) || settings::replaceFile(target, kept);
  ok = moved && settings::replaceFile(incoming, target);
  if (!ok) {
    QFile::remove(incoming);
    if (moved && QFileInfo::exists(kept)) settings::replaceFile(kept, target);
  }
  bool connected = settings::reconnect();
  if (ok && !connected) {
    // the restored file does not open: the replaced one is put back
    t.Disconnect();
    settings::replaceFile(target, incoming);
    settings::replaceFile(kept, target);
    QFile::remove(incoming);
    ok = false;
    connected = settings::reconnect();
  }
  winapi::SetCurrentDirectoryA(current_dir);
  if (!connected) return;
  rt::MessageBox(kRestore, ok ? "恢复数据库文件成功！请退出系统后重新进入后生效！" : "恢复数据库文件失败!");
}

void w_backup::p_1_clicked() { Close(); }
