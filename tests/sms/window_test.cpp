// Opening the SMS window, its settings and the login.
#include <QTest>
#include <gtest/gtest.h>

#include "rt/paths.h"
#include "rt/profile.h"
#include "sms/sms_fixture.h"
#include "varnel/app/globals.h"
#include "support/disk_full.h"
#include "support/driver.h"
#include "varnel/sms/sms_platform.h"

using smstest::SmsTest;

namespace {
// set writes a key before the window is opened. proxyEnabled checks that all five proxy controls
// share one enabled state and returns that state. type edits a field as a user would and ends with
// Return, which commits the edit.
class SmsWindow : public SmsTest {
 protected:
  void set(const QString& key, const QString& value) { rt::SetProfileString(ini_file, "SMS Setup", key, value); }
  bool proxyEnabled(w_sms* w) {
    bool all = w->ddlb_dl->isEnabled() && w->sle_prox_pwd->isEnabled() && w->sle_prox_user->isEnabled() &&
               w->sle_prox_ip->isEnabled() && w->sle_port->isEnabled();
    bool none = !w->ddlb_dl->isEnabled() && !w->sle_prox_pwd->isEnabled() && !w->sle_prox_user->isEnabled() &&
                !w->sle_prox_ip->isEnabled() && !w->sle_port->isEnabled();
    EXPECT_TRUE(all || none);
    return all;
  }
  void type(rt::SingleLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
  }
};
}  // namespace

// Stored values fill the fields as stored, surrounding blanks included, and the account password
// is never filled. InUse of 1 ticks the proxy box and enables its controls, the third tab opens
// first, and of the three time fields only sle_1 is enabled.
TEST_F(SmsWindow, OpensWithStoredSettings) {
  set("MODE", "sock5");
  set("IPADDR", " 10.0.0.9 ");
  set("UserName", "puser");
  set("PassWord", "ppass");
  set("PORT", "8080");
  set("InUse", "1");
  set("SMS_USER", "station");
  set("SMS_SERVER", "other.example.org");
  set("SMS_PORT", "1234");
  w_sms* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "短信平台");
  EXPECT_EQ(w->sle_user->text(), "station");
  EXPECT_EQ(w->sle_user->selectedText(), "station");
  EXPECT_EQ(w->sle_pwd->text(), "");
  EXPECT_EQ(w->ddlb_1->text(), "other.example.org");
  EXPECT_EQ(w->ddlb_2->text(), "1234");
  EXPECT_EQ(w->ddlb_dl->text(), "sock5");
  EXPECT_EQ(w->sle_prox_ip->text(), " 10.0.0.9 ");
  EXPECT_EQ(w->sle_port->text(), "8080");  // written as PORT, read as Port
  EXPECT_EQ(w->sle_prox_user->text(), "puser");
  EXPECT_EQ(w->sle_prox_pwd->text(), "ppass");
  EXPECT_TRUE(w->cbx_1->isChecked());
  EXPECT_TRUE(proxyEnabled(w));
  EXPECT_EQ(w->st_link->text(), "未连接");
  EXPECT_EQ(w->st_ye->text(), "未连接");
  EXPECT_EQ(w->tab_1->currentWidget(), w->tabpage_3);
  EXPECT_EQ(w->tab_1->tabText(0), "自定义客户");
  EXPECT_EQ(w->tab_1->tabText(1), "所有客户");
  EXPECT_EQ(w->tab_1->tabText(2), "生日客户");
  EXPECT_TRUE(w->sle_1->isEnabled());
  EXPECT_FALSE(w->sle_date->isEnabled());
  EXPECT_FALSE(w->sle_date1->isEnabled());
  EXPECT_EQ(w_sms::boxText(w->mle_1),
            "       KestraVIP积分软件是借助《商讯·中国》短信平台为VIP积分系统提供一个短信发送的环境。 \r\n "
            "       "
            "使用时首先需要在商讯中国的网站上注册一个短信账户。短信平台充值最低费用为300元，与资费、短信收发有关的事项"
            "请大家及时同商讯的客服联系！ ");
  EXPECT_EQ(w_sms::boxText(w->mle_sms), "这是一个测试短信");
  // Opening the window makes no platform call.
  EXPECT_TRUE(client->calls.empty());
}

// Only the exact string "1" ticks the box: blanks around it, 0, an empty value or a missing key
// all leave it off, while MODE is read in every case.
TEST_F(SmsWindow, UseProxyOnlyWhenExactlyOne) {
  struct Case {
    const char* inuse;
    bool ticked;
  } cases[] = {{"1", true}, {"0", false}, {"", false}, {" 1", false}, {"1 ", false}, {"<missing>", false}};
  for (const Case& c : cases) {
    // Removing the file gives each row a settings file holding only the keys it sets.
    QFile::remove(path("toll.ini"));
    if (QString(c.inuse) != "<missing>") set("InUse", c.inuse);
    set("MODE", "http");
    w_sms* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->cbx_1->isChecked(), c.ticked) << c.inuse;
    EXPECT_EQ(proxyEnabled(w), c.ticked) << c.inuse;
    EXPECT_EQ(w->ddlb_dl->text(), "http");
    testsupport::closeAllWindows();
  }
}

TEST_F(SmsWindow, MissingKeysGiveEmptyFields) {
  QFile::remove(path("toll.ini"));
  w_sms* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->sle_port->text(), "");
  EXPECT_EQ(w->sle_prox_ip->text(), "");
  EXPECT_EQ(w->ddlb_1->text(), "");
  EXPECT_EQ(w->ddlb_2->text(), "");
  EXPECT_EQ(w->ddlb_dl->text(), "");
  EXPECT_FALSE(w->cbx_1->isChecked());
  EXPECT_FALSE(proxyEnabled(w));
}

// Listed are customers with a number whose bz is not 3, highest card first, with duplicates kept
// and a null name or sex shown as an empty field.
TEST_F(SmsWindow, CustomerList) {
  customer("000003", "13900000003", "王五", "男");
  customer("000001", "13900000001", "张三", "女");
  customer("000002", "", "无号", "男");                // no mobile number
  customer("000004", "13900000004", "销户", "男", 3);  // closed
  customer("000005", "13900000005", "冻结", "女", 1);  // frozen: listed
  customer("000006", "13900000001", "张三", "女");     // same person twice
  sql("insert into sell_user (id, shouji, name, xb, bz) values ('000007', '13900000007', null, null, 0)");
  w_sms* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(items(w->lb_1), QStringList({"13900000007||", "13900000001|张三|女", "13900000005|冻结|女",
                                         "13900000003|王五|男", "13900000001|张三|女"}));
  EXPECT_EQ(w->mle_shouji->count(), 0);
  // Loading ends with no transaction left open.
  EXPECT_FALSE(rt::sqlca().inTransaction());
}

// syts 0 goes to lb_dangri and syts 1 to lb_ciri. Later birthdays, null syts, a null or no-date
// birth date and rows without a number are skipped.
TEST_F(SmsWindow, BirthdayListsSkipNoDates) {
  birthday("000001", "13900000001", "'1980-12-12 00:00:00'", "0", "今日", "女");
  birthday("000002", "13900000002", "'1980-12-13 00:00:00'", "1", "明日", "男");
  birthday("000003", "13900000003", "'1980-12-14 00:00:00'", "2");  // later: nowhere
  birthday("000004", "13900000004", "null", "0");                   // no birth date
  birthday("000005", "13900000005", "'1899-12-31 00:00:00'", "0");  // "no date"
  birthday("000006", "13900000006", "'1900-01-01 00:00:00'", "1");  // "no date"
  birthday("000007", "13900000007", "'1899-05-05 00:00:00'", "0");  // 1899
  birthday("000008", "", "'1980-12-12 00:00:00'", "0");             // no number
  birthday("000009", "13900000009", "'1980-12-12 00:00:00'", "null");
  birthday("000010", "13900000010", "'1980-12-12'", "0", "另一", "男");
  w_sms* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(items(w->lb_dangri), QStringList({"13900000001|今日|女", "13900000010|另一|男"}));
  EXPECT_EQ(items(w->lb_ciri), QStringList({"13900000002|明日|男"}));
  EXPECT_EQ(w->lb_shouji->count(), 0);
}

// With shengri_tmp dropped, a database-error message is shown, yet the customer list still loads
// and the window opens.
TEST_F(SmsWindow, DatabaseErrorShownAndWindowStillOpens) {
  sql("drop table shengri_tmp");
  customer("000001", "13900000001");
  ui->expect("数据库错误");
  w_sms* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->lb_1->count(), 1);
  EXPECT_EQ(w->lb_dangri->count(), 0);
}

// Choosing from a drop-down writes its key at once, while typing into one writes nothing. The
// proxy box writes InUse as 1 or 0 and toggles its controls. Typed fields commit on Return and
// store the text with its blanks.
TEST_F(SmsWindow, SettingEditsWriteTheirKeys) {
  set("SERVER_LIST", "sms1.example.com, sms2.example.com,sms3.example.com");
  w_sms* w = open();
  ASSERT_TRUE(w);
  // choosing from a list writes at once; typing into it writes nothing
  w->ddlb_2->setCurrentIndex(1);
  emit w->ddlb_2->activated(1);
  // The second entry of the port list holds 9901.
  EXPECT_EQ(ini("SMS_PORT"), "9901");
  w->ddlb_2->setEditText("7777");
  EXPECT_EQ(ini("SMS_PORT"), "9901");
  w->ddlb_1->setCurrentIndex(2);
  emit w->ddlb_1->activated(2);
  EXPECT_EQ(ini("SMS_SERVER"), "sms3.example.com");
  w->cbx_1->click();
  EXPECT_EQ(ini("InUse"), "1");
  EXPECT_TRUE(proxyEnabled(w));
  w->ddlb_dl->setCurrentIndex(2);
  emit w->ddlb_dl->activated(2);
  EXPECT_EQ(ini("MODE"), "sock5");
  struct Case {
    rt::SingleLineEdit* field;
    const char* key;
    const char* value;
  } cases[] = {{w->sle_user, "SMS_USER", " station 1 "},
               {w->sle_prox_ip, "IPADDR", "10.1.1.1"},
               {w->sle_port, "PORT", "3128"},
               {w->sle_prox_user, "UserName", "pu"},
               {w->sle_prox_pwd, "PassWord", "secret"}};
  for (const Case& c : cases) {
    type(c.field, c.value);
    EXPECT_EQ(ini(c.key), c.value) << c.key;
  }
  // The account password is never written to the settings file.
  type(w->sle_pwd, "account-password");
  EXPECT_FALSE(QString::fromUtf8(file("toll.ini")).contains("account-password"));
  w->cbx_1->click();
  EXPECT_EQ(ini("InUse"), "0");
  EXPECT_FALSE(proxyEnabled(w));
  // Unticking disables the proxy fields but keeps their text.
  EXPECT_EQ(w->sle_prox_ip->text(), "10.1.1.1");
  testsupport::closeAllWindows();
  w = open();  // restored at the next opening
  EXPECT_EQ(w->sle_port->text(), "3128");
  EXPECT_EQ(w->ddlb_dl->text(), "sock5");
  EXPECT_FALSE(w->cbx_1->isChecked());
  EXPECT_EQ(w->sle_user->text(), " station 1 ");
}

// A setting the settings file does not take (a full disk) says so under "错误", naming the
// file, and the window shows again what the file holds.
TEST_F(SmsWindow, SettingsTheFileDidNotTakeShowWhatItHolds) {
  // The message names the settings file by its native path.
  const QString text = "设置没有保存：无法写入配置文件 " + rt::nativePath(ini_file) + "！";
  for (const char* held : {"0", "1"}) {
    SCOPED_TRACE(held);
    set("InUse", held);
    set("IPADDR", "10.0.0.9");
    w_sms* w = open();
    ASSERT_TRUE(w);
    const bool on = QString(held) == "1";
    ui->expect("错误", text);
    {
      testsupport::DiskFull full;
      // The click comes while DiskFull is alive, so the write fails and the box returns to the
      // value the file holds.
      testsupport::Driver(w).click("cbx_1");
    }
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(w->cbx_1->isChecked(), on);
    EXPECT_EQ(proxyEnabled(w), on);
    EXPECT_EQ(ini("InUse"), held);
    // a typed setting goes back to the file's value as well
    if (on) {
      ui->expect("错误", text);
      {
        testsupport::DiskFull full;
        type(w->sle_prox_ip, "10.1.1.1");
      }
      EXPECT_TRUE(ui->allShown());
      EXPECT_EQ(w->sle_prox_ip->text(), "10.0.0.9");
      EXPECT_EQ(ini("IPADDR"), "10.0.0.9");
    }
    testsupport::closeAllWindows();
  }
}

// Each field gets text containing CR LF and emits modified as an edit would. Each is refused with
// a message naming that field, and the file stays byte-for-byte unchanged.
TEST_F(SmsWindow, ALineBreakInASettingIsRefusedByName) {
  w_sms* w = open();
  ASSERT_TRUE(w);
  const QByteArray before = file("toll.ini");
  struct Case {
    rt::SingleLineEdit* field;
    const char* text;
  } cases[] = {{w->sle_prox_ip, "代理地址中不能有换行!"},
               {w->sle_user, "用户名中不能有换行!"},
               {w->sle_prox_user, "代理用户中不能有换行!"}};
  for (const Case& c : cases) {
    ui->expect("错误", c.text);
    c.field->setText("host\r\n[CARD]\r\nSHOP_CODE=9999999");
    c.field->setFocus();
    emit c.field->modified();
  }
  EXPECT_EQ(file("toll.ini"), before);
}

// SkInit gets server:port, user and password. With the proxy off, mode is 0 and the proxy
// arguments are blank and 0. With it on, mode is 2 whatever MODE holds and the proxy host is
// passed untrimmed. A port that is not a number in range becomes 0, and the proxy user and
// password arrive trimmed.
TEST_F(SmsWindow, LoginArguments) {
  struct Case {
    bool proxy;
    const char* mode;
    const char* port;
    QStringList args;
  } cases[] = {
      {false, "sock5", "8080", {"sms1.example.com:9901", "acct", "pw", "0", "", "0", "", ""}},
      {true, "sock5", "8080", {"sms1.example.com:9901", "acct", "pw", "2", " 10.0.0.9 ", "8080", "pu", "pp"}},
      {true, "http", "abc", {"sms1.example.com:9901", "acct", "pw", "2", " 10.0.0.9 ", "0", "pu", "pp"}},
      {true, "sock4", "", {"sms1.example.com:9901", "acct", "pw", "2", " 10.0.0.9 ", "0", "pu", "pp"}},
      {true, "http", "70000", {"sms1.example.com:9901", "acct", "pw", "2", " 10.0.0.9 ", "0", "pu", "pp"}},
  };
  for (const Case& c : cases) {
    set("InUse", c.proxy ? "1" : "0");
    set("MODE", c.mode);
    set("PORT", c.port);
    set("IPADDR", " 10.0.0.9 ");
    set("UserName", "  pu ");
    set("PassWord", " pp  ");
    set("SMS_SERVER", "sms1.example.com");
    set("SMS_PORT", "9901");
    set("SMS_USER", "acct");
    w_sms* w = open();
    ASSERT_TRUE(w);
    w->sle_pwd->setText("pw");
    client->calls.clear();
    client->balance = 420;
    ui->expect("提示！", "短信平台登录成功！");
    w->cb_1->click();
    ASSERT_EQ(client->ops(), QStringList({"SkInit", "SkQueryAccu"}));
    EXPECT_EQ(client->calls[0].args, c.args) << c.mode << " " << c.port;
    // After a good login the balance query is called with fee 0 passed in.
    EXPECT_EQ(client->calls[1].args, QStringList({"0"}));
    EXPECT_EQ(w->st_link->text(), "已连接");
    // The connected label is drawn blue.
    EXPECT_EQ(w->st_link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_EQ(w->st_ye->text(), "420 点");
    testsupport::closeAllWindows();
  }
}

TEST_F(SmsWindow, LoginFailures) {
  w_sms* w = open();
  ASSERT_TRUE(w);
  ui->expect("错误！", "请输入短信用户名！");
  w->cb_1->click();             // both empty: only the first message
  w->sle_user->setText("   ");  // blanks pass
  ui->expect("错误！", "请输入短信用户密码！");
  w->cb_1->click();
  EXPECT_TRUE(client->calls.empty());
  w->sle_pwd->setText("pw");
  // the delivered file names no server: the operator is told where it is set
  ui->expect("错误！", sms_no_server_text());
  // The checks run in the order user, password, server, and each one stops before SkInit.
  w->cb_1->click();
  EXPECT_TRUE(client->calls.empty());
  w->ddlb_1->setEditText("sms1.example.com");
  struct Case {
    std::int32_t rc;
    const char* text;
  } cases[] = {{10001, "网络故障！返回错误码：10001"}, {5, "短信内容过长！"}, {77, "错误码:77"}};
  // Login failures use the sms_code texts: network text above 10000, the table text, or the
  // generic code text.
  for (const Case& c : cases) {
    client->initResult = c.rc;
    ui->expect("短信平台登录失败！", QString::fromUtf8(c.text));
    w->cb_1->click();
    EXPECT_EQ(w->st_link->text(), "未连接");
    EXPECT_EQ(w->st_ye->text(), "未连接");
  }
  EXPECT_EQ(client->ops(), QStringList({"SkInit", "SkInit", "SkInit"}));
  // a good login whose balance query fails
  client->initResult = 0;
  client->queryResult = 3;
  ui->expect("提示！", "短信平台登录成功！");
  w->cb_1->click();
  EXPECT_EQ(w->st_link->text(), "已连接");
  // A failed balance query leaves the balance label empty while the link still shows connected.
  EXPECT_EQ(w->st_ye->text(), "");
  // a later failed login leaves the labels standing
  client->initResult = 1;
  ui->expect("短信平台登录失败！", "用户名或密码错误！");
  w->cb_1->click();
  EXPECT_EQ(w->st_link->text(), "已连接");
}

// onTimer does nothing unless the link label reads connected. It then logs in again and refreshes
// the balance, and a failed login marks the link as broken and clears the balance.
TEST_F(SmsWindow, ReconnectionRoutine) {
  w_sms* w = open();
  ASSERT_TRUE(w);
  w->onTimer();  // not connected: nothing
  EXPECT_TRUE(client->calls.empty());
  w->st_link->setText("已连接");
  client->balance = 7;
  w->onTimer();
  EXPECT_EQ(client->ops(), QStringList({"SkInit", "SkQueryAccu"}));
  EXPECT_EQ(w->st_ye->text(), "7 点");
  client->initResult = 10002;
  w->onTimer();
  EXPECT_EQ(w->st_link->text(), "已断开");
  EXPECT_EQ(w->st_ye->text(), "");
}

TEST_F(SmsWindow, HintTimedSendAndLinks) {
  w_sms* w = open();
  ASSERT_TRUE(w);
  const QString hint =
      "发送客户称谓就是在短信首位自动添加\"客户名称+"
      "先生\\女士：\"\r可以使客户感到亲切感！\r例如：王明先生：祝您生日快乐！";
  // Ticking either salutation box shows the hint, and unticking shows nothing.
  for (QCheckBox* box : {(QCheckBox*)w->cbx_3, (QCheckBox*)w->cbx_2}) {
    ui->expect("提示！", hint);
    box->click();
    box->click();  // unticking shows nothing
    ui->expect("提示！", hint);
    box->click();
  }
  struct Case {
    QCheckBox* box;
    rt::SingleLineEdit* field;
  } cases[] = {{w->cbx_4, w->sle_1}, {w->cbx_date, w->sle_date}, {w->cbx_date1, w->sle_date1}};
  // Ticking a time box enables its field and overwrites it with the current time; unticking
  // disables and clears it.
  for (const Case& c : cases) {
    c.field->setText("edited");
    c.box->click();
    EXPECT_TRUE(c.field->isEnabled());
    EXPECT_EQ(c.field->text(), "2026-12-12 10:30:00");
    c.box->click();
    EXPECT_FALSE(c.field->isEnabled());
    EXPECT_EQ(c.field->text(), "");
  }
  // The six links open the result files in turn, success file then fail file.
  for (sms_link* l : {w->st_21, w->st_20, w->st_1, w->st_7, w->st_14, w->st_19}) QTest::mouseClick(l, Qt::LeftButton);
  const QString s = QDir(dir.path()).filePath("succsms.txt"), f = QDir(dir.path()).filePath("failsms.txt");
  EXPECT_EQ(ui->opened, std::vector<QString>({s, f, s, f, s, f}));
}

// The platform's server list, web page and service contacts are the station's own
// values from the settings file; where they are missing the window says so.
TEST_F(SmsWindow, PlatformValuesComeFromTheSettingsFile) {
  set("SERVER_LIST", " a.sms.test ,b.sms.test,, c.sms.test");
  set("WEB_URL", "https://sms.test/register");
  set("SERVICE_QQ", "12345");
  set("SERVICE_TEL", "0571-7654321");
  // SERVER_LIST is split on commas, with entries trimmed and empty ones dropped. The contact label
  // and both web links take the stored values.
  w_sms* w = open();
  ASSERT_TRUE(w);
  QStringList servers;
  for (int i = 0; i < w->ddlb_1->count(); ++i) servers << w->ddlb_1->itemText(i);
  EXPECT_EQ(servers, QStringList({"a.sms.test", "b.sms.test", "c.sms.test"}));
  EXPECT_EQ(w->st_18->text(), "短信平台客服  QQ：12345  电话：0571-7654321");
  QTest::mouseClick(w->shl_1, Qt::LeftButton);
  QTest::mouseClick(w->shl_2, Qt::LeftButton);
  EXPECT_EQ(ui->opened,
            std::vector<QString>({"xdg-open https://sms.test/register", "xdg-open https://sms.test/register"}));
  testsupport::closeAllWindows();

  // as delivered: the keys are empty
  QFile::remove(path("toll.ini"));
  // The settings file delivered with the source has these keys empty; its permissions are set so
  // the copy can be written.
  QFile::copy(QStringLiteral(POINTS_SOURCE_DIR "/resources/toll.ini"), path("toll.ini"));
  QFile(path("toll.ini")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ui->opened.clear();
  w = open();
  ASSERT_TRUE(w);
  // With the keys empty there are no servers, the label points at the settings file, and the web
  // link shows a message instead of opening anything.
  EXPECT_EQ(w->ddlb_1->count(), 0);
  EXPECT_EQ(w->st_18->text(), "短信平台客服：未设置(见toll.ini)");
  ui->expect("提示！", sms_no_site_text());
  QTest::mouseClick(w->shl_2, Qt::LeftButton);
  EXPECT_TRUE(ui->opened.empty());
  EXPECT_TRUE(ui->allShown());
}
