#include "varnel/settings/w_backup.h"

#include <QFileInfo>

#include "platform/winapi/winapi.h"
#include "rt/dbcopy.h"
#include "rt/paths.h"
#include "rt/readhold.h"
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
  tabOrder({cb_1, cb_2});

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
  const rt::DbResult r = QFileInfo(rt::nativePath(folder)).isDir()
                             ? settings::copyDatabase(rt::nativePath(folder + "\\points"))
                             : rt::DbResult::failure(0, "no such folder");
  winapi::SetCurrentDirectoryA(current_dir);
  settings::tellCopy(kBackup, r, "备份数据库文件成功!", "备份数据库文件失败!");
}

namespace {
// The restore's steps; a failure at the first that fails, the database as it was. The chosen file
// is checked, copied beside the database (a file on a removable disk is slow, and the last
// step holds the database) and checked again there; then, under one hold of the database,
// the current content is kept beside it and the copy goes into the open database through
// SQLite, whose locks order it against every station. The chosen file is not the program's:
// it is read alone, and nothing beside it is touched, whatever its name; its check and its copy
// read one committed state of it, or it is refused.
rt::DbResult restoreFrom(const QString& source, const QString& database) {
  if (rt::sameFile(source, database)) return rt::DbResult::failure(0, "the file is the database");
  rt::ReadHold chosen;
  rt::DbResult r = chosen.begin(source, settings::kBusyMs);
  if (!r.ok) return r;
  // a read of the file that failed is weighed after the proof: a file written while read (a
  // copy into its place not done) fails for that, whatever the read made of it
  auto weighed = [&](const rt::DbResult& read) {
    if (read.ok || read.file != source) return read;
    rt::DbResult proof = chosen.unchanged();
    return proof.ok ? read : proof;
  };
  r = weighed(settings::checkDatabaseFile(source));
  if (!r.ok) return r;
  // the incoming copy under a name no file has, nor the files SQLite keeps beside it (it would
  // take an operator's file there for its own); held while the restore uses it, so that another
  // station's sweep leaves it alone
  rt::HeldFile held;
  QString incoming;
  for (int n = 0; n < 100; ++n) {
    incoming = database + ".restore" + (n ? "." + QString::number(n) : QString());
    if (!rt::nameFree(incoming)) continue;
    r = rt::writeCopyAlone(source, incoming, held);
    // taken meanwhile by another station's incoming copy: the next name
    if (r.cause != rt::DbResult::Cause::NameTaken) break;
  }
  if (held.fd() < 0) return r.ok ? rt::DbResult::failure(0, "no free name beside " + database) : weighed(r);
  // what was read is one committed state only when the file is as it was before
  r = chosen.unchanged();
  chosen.release();
  if (r.ok) {
    r = rt::useRollbackJournal(incoming);
    // the file passed its check: a copy that fails it was read while another program wrote the
    // file (where no lock keeps writers off)
    if (rt::DbResult copy = settings::checkDatabaseFile(incoming); !copy.ok) {
      if (copy.cause != rt::DbResult::Cause::Unreadable) {
        copy.cause = rt::DbResult::Cause::Damaged;
        copy.file = source;
      }
      r = copy;
    }
  }
  // the replaced content kept under a name no file has; one that another station's restore took
  // meanwhile (it picked the same name before either held the database): the next free one
  for (int n = 0; r.ok; ++n) {
    r = rt::replaceKeeping(rt::sqlca(), incoming,
                           settings::freeNameBeside(database, rt::Now().toString("yyyyMMddhhmmss")));
    if (r.cause != rt::DbResult::Cause::NameTaken || n == 99) break;
    r = {};
  }
  // only our own: one another station is restoring from is its own
  held.remove(incoming);
  return r;
}
}  // namespace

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
  const rt::DbResult restored = restoreFrom(rt::nativePath(r.path), rt::nativePath(g_dbname));
  winapi::SetCurrentDirectoryA(current_dir);
  settings::tellCopy(kRestore, restored, "恢复数据库文件成功！请退出系统后重新进入后生效！", "恢复数据库文件失败!");
}

void w_backup::p_1_clicked() { Close(); }
