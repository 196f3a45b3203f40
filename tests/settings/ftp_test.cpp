// Network backup: its settings window, the two upload windows against a fake server,
// and the FTP return-code texts.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <string>
#include <utility>

#include "support/fakes/fake_session.h"
#include "rt/sql.h"
#include "settings/settings_fixture.h"
#include "support/commit_failure.h"
#include "support/driver.h"
#include "support/other_station.h"
#include "varnel/settings/check_return_code.h"
#include "varnel/settings/dbfile.h"
#include "varnel/settings/w_ezftp.h"
#include "varnel/settings/w_ftp.h"
#include "varnel/settings/w_setftp.h"

using settings_test::SettingsFolder;

namespace {
// Each test gets the settings folder of SettingsFolder plus a fake FTP server installed as the
// session factory, so the upload windows talk to it instead of a network; tests steer it through
// refuseConnect, failPut and during, and read back its log and files.
class Ftp : public SettingsFolder {
 protected:
  void SetUp() override {
    SettingsFolder::SetUp();
    server = ftp::installFakeServer();
    // A fixed business date makes the remote file names predictable: they are built from this date
    // followed by g_srtx.
    g_xtrq = QDateTime(QDate(2026, 12, 11), QTime(0, 0));
  }
  void TearDown() override {
    SettingsFolder::TearDown();
    // The factory is cleared after the base teardown so that no later test gets sessions from this
    // test's fake server.
    ftp::setSessionFactory(nullptr);
  }
  // Writes the four FTP Setup keys the upload windows read; an empty host is how the tests make
  // the connection fail without refusing it at the server.
  void settingsFor(const QString& host) {
    setKey("FTP Setup", "FTP ServerName", host);
    setKey("FTP Setup", "UserName", "station");
    setKey("FTP Setup", "PassWord", "s3cret");
    setKey("FTP Setup", "DestDir", "backup");
  }
  std::shared_ptr<ftp::FakeServer> server;
};
}  // namespace

// ---- settings ----
TEST_F(Ftp, SettingsOpenEmptyAndSaveAllFourKeys) {
  auto* w = openPlain<w_setftp>("w_setftp");
  // A fresh settings file has no FTP Setup keys, so every field opens empty.
  for (auto* e : {w->sle_1, w->sle_2, w->sle_3, w->sle_4}) EXPECT_EQ(e->text(), "");
  EXPECT_EQ(w->sle_3->echoMode(), QLineEdit::Password);
  w->sle_1->setText("192.168.1.9");
  // The blanks around the password are kept as typed, both in the saved key and when the window
  // reopens.
  w->sle_3->setText(" pass word ");
  ui->expect("提示", "FTP服务器信息设置成功!");
  // p_2 saves all four fields as shown, so the untouched UserName and DestDir are written as empty
  // strings.
  w->p_2->click();
  EXPECT_TRUE(w->isClosing());
  EXPECT_EQ(key("FTP Setup", "FTP ServerName"), "192.168.1.9");
  EXPECT_EQ(key("FTP Setup", "UserName"), "");
  EXPECT_EQ(key("FTP Setup", "PassWord"), " pass word ");
  EXPECT_EQ(key("FTP Setup", "DestDir"), "");
  testsupport::closeAllWindows();
  w = openPlain<w_setftp>("w_setftp");
  EXPECT_EQ(w->sle_3->text(), " pass word ");
  w->sle_4->setText("elsewhere");
  // p_1 closes without saving: the DestDir typed just before stays unwritten.
  w->p_1->click();
  EXPECT_TRUE(w->isClosing());
  EXPECT_EQ(key("FTP Setup", "DestDir"), "");
}

TEST_F(Ftp, ALineBreakInAFieldIsRefusedByName) {
  settingsFor("ftp.host");
  // The whole ini text is taken before the attempt, so the refused save can be shown to have
  // written nothing at all.
  const QString before = [&] {
    QFile f(path("toll.ini"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
  }();
  auto* w = openPlain<w_setftp>("w_setftp");
  // A line break in the host would carry extra lines into the ini file, here a UserName key and a
  // CARD section; the window refuses it and names the field.
  w->sle_1->setText("ftp.host\r\nUserName=intruder\r\n[CARD]\r\nSHOP_CODE=9999999");
  ui->expect("错误", "主机IP地址中不能有换行!");
  w->p_2->click();
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
  EXPECT_FALSE(w->isClosing());  // the operator corrects the field
  w->sle_1->setText("ftp.host");
  // A bare LF is refused as well, with the text naming the target path field.
  w->sle_4->setText("a\nb");
  ui->expect("错误", "目标路径中不能有换行!");
  w->p_2->click();
  QFile f(path("toll.ini"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), before);  // nothing written
  // The CARD section keeps its value, so none of the refused text took effect.
  EXPECT_EQ(rt::ProfileString(ini_file, "CARD", "SHOP_CODE", ""), "1000001");
}

TEST_F(Ftp, SettingsWriteFailureIsReported) {
  // With the settings file unwritable the save fails; the window still closes, after a stop-sign
  // box.
  breakSettingsFile();
  auto* w = openPlain<w_setftp>("w_setftp");
  ui->expect("错误", "FTP服务器信息设置失败!");
  w->p_2->click();
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
  EXPECT_TRUE(w->isClosing());
}

// ---- the upload ----
TEST_F(Ftp, UploadSendsAConsistentCopyAndClosesThePendingBackup) {
  settingsFor("ftp.example");
  // Both jdbz in xtcs and g_srtx at 'f' mean a backup is pending; a successful upload sets both to
  // "0".
  sql("update xtcs set jdbz = 'f'");
  g_srtx = "f";
  auto* w = openPlain<w_ezftp>("w_ezftp");
  EXPECT_EQ(w->st_1->text(), "点击“备份按钮”进行网络备份");
  QStringList during;
  // during runs while the fake server handles the transfer; each entry records the status text and
  // whether cb_2 is disabled, so the button must stay disabled across both status updates.
  server->during = [&] { during << w->st_1->text() + (w->cb_2->isEnabled() ? "" : " (busy)"); };
  ui->expect("备份数据库", "备份数据库文件成功!");
  w->cb_2->click();
  EXPECT_FALSE(rt::sqlca().inTransaction());
  // The remote name is DestDir, a slash, the date and g_srtx plus ".bak": with "backup" and 'f' it
  // is backup/2026-12-11f.bak. The local copy data/points_bak is what gets sent.
  EXPECT_EQ(server->log, QStringList({"connect ftp.example|station|s3cret",
                                      "put " + path("data/points_bak") + " -> backup/2026-12-11f.bak", "disconnect"}));
  EXPECT_EQ(during, QStringList({"点击“备份按钮”进行网络备份 (busy)", "文件传输中,请稍侯...... (busy)"}));
  EXPECT_EQ(w->st_1->text(), "文件传输成功！");
  // Success beeps five times; the failure cases expect no beeps.
  EXPECT_EQ(ui->beeps, 5);
  EXPECT_EQ(w->cb_2->text(), "关   闭");
  EXPECT_EQ(scalar("select jdbz from xtcs"), "0");
  EXPECT_EQ(g_srtx, "0");
  // what reached the server is a sound database, left beside the working file too
  EXPECT_TRUE(settings::isSystemDatabase(path("data/points_bak")));
  QFile local(path("data/points_bak"));
  ASSERT_TRUE(local.open(QIODevice::ReadOnly));
  EXPECT_EQ(server->files["backup/2026-12-11f.bak"], local.readAll());
  // the second click closes
  server->log.clear();
  // After success the button's text is the close label and a second click only closes, with no
  // session opened.
  w->cb_2->click();
  EXPECT_TRUE(w->isClosing());
  EXPECT_TRUE(server->log.isEmpty());
}

TEST_F(Ftp, UploadOutsideTheBackupStateTouchesNoDatabase) {
  settingsFor("ftp.example");
  setKey("FTP Setup", "DestDir", "");
  g_srtx = "3";
  // g_srtx "3" is not the pending state: the file is sent with an empty DestDir, giving a name
  // with a leading slash, and no box is shown and the table's "3" stays.
  auto* w = openPlain<w_ezftp>("w_ezftp");
  w->cb_2->click();
  EXPECT_TRUE(ui->shown.empty());
  EXPECT_EQ(w->st_1->text(), "文件传输成功！");
  EXPECT_EQ(server->files.count("/2026-12-11" + QString("3.bak")), 1u);
  EXPECT_EQ(scalar("select jdbz from xtcs"), "3");
}

TEST_F(Ftp, UploadFailuresLeaveTheDayStatePending) {
  struct Case {
    const char* what;
    QString host;
    bool failPut;
    QString status;
  } cases[] = {
      {"no server", "", false, "网络服务器连接错误！"},
      {"refused", "ftp.example", false, "网络服务器连接错误！"},
      {"transfer", "ftp.example", true, "文件传输错误！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settingsFor(c.host);
    // Only the "refused" case refuses at the server; "no server" fails on its empty host instead.
    server->refuseConnect = QString(c.what) == "refused";
    server->failPut = c.failPut;
    sql("update xtcs set jdbz = 'f'");
    g_srtx = "f";
    auto* w = openPlain<w_ezftp>("w_ezftp");
    w->cb_2->click();
    EXPECT_EQ(w->st_1->text(), c.status);
    EXPECT_EQ(w->cb_2->text(), "关   闭");
    EXPECT_TRUE(ui->shown.empty());
    // No beeps on any failure, against five on success.
    EXPECT_EQ(ui->beeps, 0);
    EXPECT_EQ(scalar("select jdbz from xtcs"), "f");
    EXPECT_EQ(g_srtx, "f");
    testsupport::closeAllWindows();
  }
}

TEST_F(Ftp, UploadWhoseStateUpdateChangesNoRowIsAFailure) {
  settingsFor("ftp.example");
  // The table holds "3" while g_srtx says 'f', so the state update matches no row; the window
  // treats that as a failed backup and leaves g_srtx as it was.
  g_srtx = "f";  // the table says otherwise
  auto* w = openPlain<w_ezftp>("w_ezftp");
  ui->expect("备份数据库", "备份数据库文件失败!");
  w->cb_2->click();
  EXPECT_FALSE(rt::sqlca().inTransaction());
  EXPECT_EQ(g_srtx, "f");
  EXPECT_EQ(scalar("select jdbz from xtcs"), "3");
}

// The day's mark fails after the upload: another station holds the database when the transfer
// is done, or the mark's commit fails for a reason of its own (a full disk, an I/O error, a
// read-only file). One box says the backup failed, why, and that the copy is on the server with
// the day unmarked; the day stays pending and nothing is held.
TEST_F(Ftp, AStateUpdateThatFailsSaysWhy) {
  // The other station is opened once for the whole test but holds the database only when the busy
  // case asks it to during a transfer.
  testsupport::OtherStation other(path("data/points"));
  // w_ftp sends data/tolldb.mdb, so a local file must exist for it.
  QFile local(path("data/tolldb.mdb"));
  ASSERT_TRUE(local.open(QIODevice::WriteOnly));
  local.write(QByteArray(100, 'x'));
  local.close();
  settingsFor("ftp.example");
  // Code 0 stands for another station holding the database; every other entry makes the next
  // commit fail with that SQLite code, paired with the text the box must give.
  const std::pair<int, QString> failures[] = {{0, rt::Transaction::busyText()},
                                              {SQLITE_FULL, "磁盘已满，数据不能写入！"},
                                              {SQLITE_IOERR, "读写数据库文件出错！请与管理员联系。"},
                                              {SQLITE_READONLY, "数据库文件只读，不能写入！请与管理员联系。"}};
  for (const auto& [code, why] : failures) {
    for (const char* name : {"w_ezftp", "w_ftp"}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(code));
      sql("update xtcs set jdbz = 'f'");
      g_srtx = "f";
      ui->shown.clear();
      rt::Window* w = QString(name) == "w_ftp" ? static_cast<rt::Window*>(openPlain<w_ftp>(name))
                                               : static_cast<rt::Window*>(openPlain<w_ezftp>(name));
      // while the file travels: the other station begins writing, or the next commit will fail
      bool held = false;
      // The hook runs during each transfer: it either arms the commit failure or takes the hold,
      // the latter at most once per click thanks to held.
      server->during = [&, c = code] {
        if (c) testsupport::failNextCommit(c);
        else if (!held) held = other.hold();
      };
      ui->expect("备份数据库", "备份数据库文件失败!\r\r" + why +
                                   "\r\r备份文件已传到服务器，但营业日尚未标记为已备份，请再备份一次。");
      testsupport::Driver(w).click(QString(name) == "w_ftp" ? "cb_1" : "cb_2");
      // The hold, the hook and the armed failure are all undone before the checks so the next
      // round starts clean.
      other.release();
      server->during = nullptr;
      testsupport::failNextCommit(0);
      EXPECT_TRUE(ui->allShown());
      // Exactly one box: the failure text already says the file reached the server.
      EXPECT_EQ(ui->shown.size(), 1u);
      EXPECT_EQ(g_srtx, "f");
      EXPECT_EQ(committed("select jdbz from xtcs"), "f");
      expectNothingHeld();
      testsupport::closeAllWindows();
    }
  }
}

// ---- the earlier window ----
namespace {
// The earlier window w_ftp sends a local file instead of a fresh database copy; makeLocalFile
// gives it 3000 bytes to send.
class EarlierFtp : public Ftp {
 protected:
  void makeLocalFile() {
    QFile f(path("data/tolldb.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3000, 'x'));
  }
};
}  // namespace

TEST_F(EarlierFtp, SendsTheFileWithProgressAndClosesThePendingBackup) {
  settingsFor("ftp.example");
  makeLocalFile();
  sql("update xtcs set jdbz = 'f'");
  g_srtx = "f";
  auto* w = openPlain<w_ftp>("w_ftp");
  QStringList seen;
  server->during = [&] { seen << w->sle_1->text(); };
  ui->expect("备份数据库", "备份数据库文件成功!");
  w->cb_1->click();
  EXPECT_EQ(seen, QStringList({"正在连接.....", "开始传输...."}));
  // The remote name is the date, g_srtx and ".test", with no DestDir prefix in the fake's key;
  // lengths counts the 3000 bytes sent.
  EXPECT_EQ(server->files["2026-12-11f.test"].size(), 3000);
  EXPECT_EQ(w->lengths, 3000);
  EXPECT_EQ(w->sle_1->text(), "传输完毕！");
  EXPECT_EQ(w->cb_1->text(), "关    闭");
  EXPECT_EQ(scalar("select jdbz from xtcs"), "0");
  EXPECT_EQ(g_srtx, "0");
  // As in w_ezftp, the second click only closes.
  w->cb_1->click();
  EXPECT_TRUE(w->isClosing());
}

TEST_F(EarlierFtp, ProgressAndConnectedEvents) {
  auto* w = openPlain<w_ftp>("w_ftp");
  // A progress event puts the running byte count in the status line.
  w->ole_1_progress(1500);
  EXPECT_EQ(w->sle_1->text(), "已传输 1500 字节..... ");
  // An empty connected result counts as a failed connection and clears is_con.
  w->ole_1_connected(std::nullopt);
  EXPECT_EQ(w->sle_1->text(), "连接失败！");
  EXPECT_FALSE(w->is_con);
  w->ole_1_connected(true);
  EXPECT_EQ(w->sle_1->text(), "连接成功！");
  EXPECT_TRUE(w->is_con);
}

TEST_F(EarlierFtp, FailuresEndTheAttemptWithoutADatabaseWrite) {
  struct Case {
    const char* what;
    QString host;
    bool file, failPut;
    QString status;
  } cases[] = {
      {"no connection", "", true, false, "连接失败！"},
      {"no file", "ftp.example", false, false, "文件不存在!"},
      {"transfer fails", "ftp.example", true, true, "外部错误,可能网络不通"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settingsFor(c.host);
    // The file is removed first so that only the cases with file set have one to send.
    QFile::remove(path("data/tolldb.mdb"));
    if (c.file) makeLocalFile();
    server->failPut = c.failPut;
    sql("update xtcs set jdbz = 'f'");
    g_srtx = "f";
    auto* w = openPlain<w_ftp>("w_ftp");
    w->cb_1->click();
    EXPECT_EQ(w->sle_1->text(), c.status);
    EXPECT_EQ(w->cb_1->text(), "关    闭");
    // Every failure leaves the close button enabled and the day state pending, with no box.
    EXPECT_TRUE(w->cb_1->isEnabled());
    EXPECT_TRUE(ui->shown.empty());
    EXPECT_EQ(scalar("select jdbz from xtcs"), "f");
    EXPECT_EQ(g_srtx, "f");
    testsupport::closeAllWindows();
  }
}

// ---- return codes ----
TEST(FtpReturnCode, TextsOfTheTableAndNoneElsewhere) {
  // Codes and the texts check_return_code must give for them.
  const std::pair<short, const char*> known[] = {{0, "O.K."},
                                                 {-1, "Transfer Aborted By User"},
                                                 {1, "User Needs a Password"},
                                                 {2, "Account Needed"},
                                                 {1000, "Error In Parameters"},
                                                 {1009, "Server Rejects User ID & Password"},
                                                 {1014, "Delete Error - File Is Probably Locked"},
                                                 {2001, "Cannot Resolve Host Address"},
                                                 {2007, "Time Out Occurred"},
                                                 {3003, "Host Does Not Recognize The Command"},
                                                 {3005, "Server Doesn't Support Passive Mode"},
                                                 {5002, "Insufficient Free Resources"}};
  for (const auto& [code, text] : known) EXPECT_EQ(check_return_code(code), QString(text)) << code;
  // Codes just beside the known ones give an empty text.
  for (short code : {999, 1015, 2000, 2008, 3000, 3004, 3006, 5001, 5003, -2, 3})
    EXPECT_TRUE(check_return_code(code).isEmpty()) << code;
  // No code at all gives a null string, which differs from the empty string of an unknown code.
  EXPECT_TRUE(check_return_code(std::nullopt).isNull());
  int count = 0;
  // Sweeping every short value finds 31 codes with a text, so the listed pairs are a sample and no
  // code outside the table has one.
  for (int c = -32768; c <= 32767; ++c) count += !check_return_code(short(c)).isEmpty();
  EXPECT_EQ(count, 31);
}

// ---- the controls over a session ----
TEST(FtpControls, FailuresAreRaisedBeforeTheCallReturns) {
  auto server = ftp::installFakeServer();
  ftp::TransferControl c;
  QStringList raised;
  // Failures come through externalexception; counting the entries right after each call shows they
  // are raised before the call returns.
  c.externalexception = [&](const QString& d) { raised << d; };
  // Sending before any connection raises at once.
  c.putfile();  // not connected
  EXPECT_EQ(raised.size(), 1);
  server->refuseConnect = true;
  c.remoteaddress = "ftp.example";
  c.connect();
  EXPECT_EQ(raised.size(), 2);
  EXPECT_FALSE(c.isConnected());
  server->refuseConnect = false;
  c.connect();
  EXPECT_TRUE(c.isConnected());
  c.localfile = "/no/such/file";
  c.remotefile = "x";
  // A missing local file raises even on a live connection.
  c.putfile();
  EXPECT_EQ(raised.size(), 3);
  c.disconnect();
  EXPECT_EQ(server->log.last(), "disconnect");
  ftp::setSessionFactory(nullptr);
}

// The real libcurl session: an empty host fails to connect with an error text, and a put after
// that failed connect also fails.
TEST(FtpControls, TheLibcurlSessionRefusesWithoutAServerAndSendsNothing) {
  auto s = ftp::curlSession();
  ftp::Result r = s->connect("", "u", "p");
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
  r = s->put("/etc/hostname", "x", {});
  EXPECT_FALSE(r.ok);
}
