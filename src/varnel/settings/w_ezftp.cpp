/*
 * Uploads a fresh copy of the database to the FTP server named in the [FTP Setup] section of
 * TOLL.INI. The constructor routes the transfer control's exception callback to a handler that
 * sets ret to 0. cb_2_clicked sets ret back to 1, copies the database, and then connects and
 * uploads, checking ret after each of those control calls. So a failure is seen only through that
 * callback. After any outcome the button is relabelled as the close button, and the next click
 * closes the window.
 */
#include "varnel/settings/w_ezftp.h"

#include <QApplication>

#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/settings/system_params.h"
#include "varnel/settings/dbfile.h"

static rt::RegisterWindow reg("w_ezftp", [] { return new w_ezftp; });

namespace {
const QString kClose = QStringLiteral("关   闭");
const QString kTitle = QStringLiteral("备份数据库");
// Reads one key of TOLL.INI's [FTP Setup] section, giving the empty text when the key is missing.
QString setting(const char* key) { return rt::ProfileString("TOLL.INI", "FTP Setup", key, ""); }
}  // namespace

w_ezftp::w_ezftp() : rt::Window("w_ezftp", rt::WindowKind::Popup), ole_1(std::make_unique<ftp::TransferControl>()) {
  setWindowTitle("上传数据备份");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setUnitsSize(1600, 800);
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {60, 30, 1480, 420});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "点击“备份按钮”进行网络备份", {120, 200, 1360, 80});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "开始备份", {600, 530, 400, 120});

  gb_1->setFocusPolicy(Qt::NoFocus);

  ole_1->externalexception = [this](const QString& d) { ole_1_externalexception(d); };
  connect(cb_2, &QPushButton::clicked, this, &w_ezftp::cb_2_clicked);
}

// Clearing the callback stops the control from calling into a window that is being destroyed.
w_ezftp::~w_ezftp() { ole_1->externalexception = nullptr; }

void w_ezftp::ole_1_externalexception(const QString&) {
  st_1->setText("连接错误！");
  // cb_2_clicked reads ret right after connect() and putfile() return, so only an exception raised
  // during those calls marks the attempt as failed.
  ret = 0;
}

void w_ezftp::cb_2_clicked() {
  // finish() puts kClose on the button, so the click after any attempt closes the window instead
  // of starting a new one.
  if (cb_2->text() == kClose) {
    Close();
    return;
  }
  // one attempt at a time
  cb_2->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Reset before each attempt so that a failure from an earlier call is not counted again.
  ret = 1;
  ole_1->remoteaddress = setting("FTP ServerName");
  ole_1->username = setting("UserName");
  ole_1->password = setting("PassWord");
  // The remote name is DestDir, a slash, the business date as text, g_srtx, and then ".bak".
  ole_1->remotefile = setting("DestDir") + "/" + rt::String(g_xtrq.date()) + g_srtx + ".bak";
  const QString local = g_dbname + "_bak";
  // Every exit path ends here, captured by reference, so the wait cursor is restored and the
  // button is enabled again. disconnect() is called even when connect() failed.
  auto finish = [&] {
    cb_2->setText(kClose);
    ole_1->disconnect();
    QApplication::restoreOverrideCursor();
    cb_2->setEnabled(true);
  };
  // The upload sends this copy rather than the live database file, so a failed copy ends the
  // attempt before any connection is made.
  if (const rt::DbResult copied = settings::copyDatabase(rt::nativePath(local)); !copied.ok) {
    settings::tellFailure(kTitle, copied, "备份数据库文件失败!");
    return finish();
  }
  ole_1->localfile = rt::nativePath(local);
  ole_1->connect();
  if (ret == 0) {
    st_1->setText("网络服务器连接错误！");
    return finish();
  }
  st_1->setText("文件传输中,请稍侯......");
  ole_1->putfile();
  if (ret == 0) {
    st_1->setText("文件传输错误！");
    return finish();
  }
  st_1->setText("文件传输成功！");
  rt::ui().beep(5);
  settings::mark_uploaded_backup(kTitle);
  finish();
}
