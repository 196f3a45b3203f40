/*
 * Sends the database file data\tolldb.mdb directly, without copying it first, to the FTP server of
 * TOLL.INI [FTP Setup]. The client control reports through three callbacks. These update the
 * status line and set the flags is_con and fault_, and cb_1_clicked reads those flags after
 * connect() and putfile() return. One button starts the attempt; once finish() relabels it, the
 * same button closes the window.
 */
#include "varnel/settings/w_ftp.h"

#include <QApplication>
#include <QFileInfo>

#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/settings/system_params.h"

static rt::RegisterWindow reg("w_ftp", [] { return new w_ftp; });

namespace {
const QString kStart = QStringLiteral("开始备份");
const QString kClose = QStringLiteral("关    闭");
const QString kTitle = QStringLiteral("备份数据库");
}  // namespace

w_ftp::w_ftp() : rt::Window("w_ftp", rt::WindowKind::Popup), ole_1(std::make_unique<ftp::ClientControl>()) {
  setWindowTitle("网络传输...");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setUnitsSize(1500, 600);
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {80, 80, 1340, 90});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", kStart, {550, 300, 400, 120});

  sle_1->setReadOnly(true);
  sle_1->setFrame(true);

  // Each callback forwards to a member handler. The destructor clears all three so the control
  // never calls into a destroyed window.
  ole_1->connected = [this](std::optional<bool> c) { ole_1_connected(c); };
  ole_1->progress = [this](long long n) { ole_1_progress(n); };
  ole_1->externalexception = [this](const QString& d) { ole_1_externalexception(d); };
  connect(cb_1, &QPushButton::clicked, this, &w_ftp::cb_1_clicked);
}

w_ftp::~w_ftp() {
  ole_1->connected = nullptr;
  ole_1->progress = nullptr;
  ole_1->externalexception = nullptr;
}

void w_ftp::ole_1_connected(std::optional<bool> fconnected) {
  // An empty optional is treated the same as a failed connection.
  if (fconnected.value_or(false)) {
    sle_1->SetText("连接成功！");
    is_con = true;
  } else {
    sle_1->SetText("连接失败！");
    is_con = false;
  }
}

void w_ftp::ole_1_progress(long long bytestransfered) {
  // The running byte count replaces the status line on each report. For example, 4096 shows as
  // "已传输 4096 字节.....".
  sle_1->SetText("已传输 " + QString::number(bytestransfered) + " 字节..... ");
}

void w_ftp::ole_1_externalexception(const QString&) {
  sle_1->SetText("外部错误,可能网络不通");
  fault_ = true;
}

// The settings and file names are read on every click, including the click that only closes the
// window.
void w_ftp::cb_1_clicked() {
  const QString ini = "TOLL.INI";
  const QString hostname = rt::ProfileString(ini, "FTP Setup", "FTP ServerName", "");
  const QString username = rt::ProfileString(ini, "FTP Setup", "UserName", "");
  const QString password = rt::ProfileString(ini, "FTP Setup", "PassWord", "");
  const QString destdir = rt::ProfileString(ini, "FTP Setup", "DestDir", "");
  Q_UNUSED(destdir);  // the remote name goes to the login folder
  ole_1->host = hostname;
  ole_1->logonname = username;
  ole_1->logonpassword = password;
  const QString f_sou = rt::nativePath(current_dir + "\\data\\tolldb.mdb");
  const QString f_tar = rt::String(g_xtrq.date()) + g_srtx + ".test";
  // Any button text other than kStart means an attempt has already run, so the click closes the
  // window.
  if (cb_1->text() != kStart) {
    Close();
    return;
  }
  sle_1->SetText("正在连接.....");
  QApplication::setOverrideCursor(Qt::WaitCursor);
  cb_1->setEnabled(false);
  auto finish = [&] {
    cb_1->setEnabled(true);
    QApplication::restoreOverrideCursor();
    cb_1->setText(kClose);
  };
  ole_1->connect();
  // is_con holds whatever the connected callback last reported; the file is checked and sent only
  // after a successful connection.
  if (!is_con) return finish();
  QFileInfo fi(f_sou);
  // -1 marks a path that is missing or is not a regular file, for example a directory.
  lengths = fi.isFile() ? fi.size() : -1;
  if (lengths == -1) {
    sle_1->SetText("文件不存在!");
    return finish();
  }
  sle_1->SetText("开始传输....");
  // Cleared just before the transfer, so an exception raised during connect() does not count
  // against the upload.
  fault_ = false;
  ole_1->putfile(f_sou, f_tar);
  // a transfer the control reported as failed is not a backup
  if (fault_) return finish();
  sle_1->SetText("传输完毕！");
  settings::mark_uploaded_backup(kTitle);
  finish();
}
