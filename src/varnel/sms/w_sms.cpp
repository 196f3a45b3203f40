/*
 * Builds the SMS window and handles everything on it except the three send buttons: the settings,
 * the login, the recipient lists and the result links. The constructor lays out every control in
 * window units, fills the fixed drop-down choices and connects the signals. Each settings field
 * writes its value to the [SMS Setup] section through setting_changed. The list buttons and
 * double-clicks move items between the candidate lists and the chosen lists. onOpen then loads the
 * stored settings, the customer list and today's and tomorrow's birthday lists. After a successful
 * login, the status text of st_link doubles as the connected flag that onTimer checks before
 * logging in again.
 */
#include "varnel/sms/w_sms.h"

#include <QDir>
#include <QIcon>
#include <QMouseEvent>

#include "platform/sms/sms.h"
#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/app/varnel.h"
#include "varnel/calendar/birthday.h"
#include "varnel/sms/sms_code.h"
#include "varnel/sms/sms_platform.h"

// A static registration object that hands the runtime the name "w_sms" and a factory lambda that
// creates a new window.
static rt::RegisterWindow reg("w_sms", [] { return new w_sms; });

namespace {
// Every ProfileString read in load_settings and every write from setting_changed uses this section
// of ini_file.
const char* kSection = "SMS Setup";

// Literals are decoded as UTF-8, so the Chinese texts in this file only show correctly while the
// source stays UTF-8.
QString u(const char* s) { return QString::fromUtf8(s); }

// The window's looks.
const QColor kBlue(0, 0, 255), kRed(255, 0, 0);
// kBlueText and kUnderlinedBlue differ only in the boolean fourth field. The status looks set a
// white sixth field, and kStatusRed also sets red in the fifth.
const rt::Look kBlueText{QString(), 0, 400, false, kBlue, QColor()};
const rt::Look kUnderlinedBlue{QString(), 0, 400, true, kBlue, QColor()};
const rt::Look kRedText{QString(), 0, 400, false, kRed, QColor()};
const rt::Look kStatus{QString(), 0, 400, false, QColor(), Qt::white};
const rt::Look kStatusRed{QString(), 0, 400, false, kRed, Qt::white};
}  // namespace

// The pointing-hand cursor marks the text as clickable, since sms_link has no other visual cue.
sms_link::sms_link(QWidget* parent, const QString& name, const QString& text) : rt::StaticText(parent, name, text) {
  setAlignment(Qt::AlignCenter);
  setCursor(Qt::PointingHandCursor);
}

void sms_link::mouseReleaseEvent(QMouseEvent* e) {
  rt::StaticText::mouseReleaseEvent(e);
  // The base handler runs first. clicked is emitted only when the left button is released inside
  // the widget, so pressing and dragging off the text cancels the click, as with a button.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

w_sms::w_sms() : rt::Window("w_sms", rt::WindowKind::Main) {
  setWindowTitle(u("短信平台"));
  setWindowIcon(QIcon(rt::nativePath("image\\sms.ico")));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // All geometries below use these units. For example, the status frame r_1 at y 1500 with height
  // 108 reaches exactly 1608, and its width of 3282 spans the full window.
  setUnitsSize(3282, 1608);
  // The platform data is read once here and is not kept. Its servers fill ddlb_1, its contacts
  // text goes to st_18, and its site is captured by the two link lambdas.
  const sms_platform platform = sms_platform::read(ini_file);

  // ---- account area ----
  gb_2 = rt::create<rt::GroupBox>(this, "gb_2", "登录", {30, 20, 780, 520});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "用户名", {70, 100, 200, 70});
  sle_user = rt::create<rt::SingleLineEdit>(this, "sle_user", {280, 90, 480, 80});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "密  码", {70, 200, 200, 70});
  sle_pwd = rt::create<rt::SingleLineEdit>(this, "sle_pwd", {280, 190, 480, 80});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "登  录", {280, 300, 300, 100});
  shl_1 = rt::create<sms_link>(this, "shl_1", "注册短信用户", {50, 440, 370, 70}, kUnderlinedBlue);
  shl_2 = rt::create<sms_link>(this, "shl_2", "短信充值", {430, 440, 330, 70}, kUnderlinedBlue);

  // ---- server area ----
  gb_3 = rt::create<rt::GroupBox>(this, "gb_3", "短信服务器", {30, 560, 780, 300});
  ddlb_1 = rt::create<rt::DropDownList>(this, "ddlb_1", {70, 640, 690, 80});
  ddlb_2 = rt::create<rt::DropDownList>(this, "ddlb_2", {70, 750, 300, 80});

  // ---- proxy area ----
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {30, 880, 780, 600});
  cbx_1 = rt::create<rt::CheckBox>(this, "cbx_1", "使用代理服务器", {70, 900, 600, 70});
  st_6 = rt::create<rt::StaticText>(this, "st_6", "代理类型", {38, 990, 240, 70});
  ddlb_dl = rt::create<rt::DropDownList>(this, "ddlb_dl", {280, 980, 300, 80});
  st_port = rt::create<rt::StaticText>(this, "st_port", "端口", {582, 990, 118, 70});
  // The "80" shown here does not last: load_settings replaces it with the stored Port value, which
  // is empty when no value is stored.
  sle_port = rt::create<rt::SingleLineEdit>(this, "sle_port", "80", {700, 980, 105, 80});
  st_prox_ip = rt::create<rt::StaticText>(this, "st_prox_ip", "代理地址", {38, 1090, 240, 70});
  sle_prox_ip = rt::create<rt::SingleLineEdit>(this, "sle_prox_ip", {280, 1080, 500, 80});
  st_prox_user = rt::create<rt::StaticText>(this, "st_prox_user", "代理用户", {38, 1190, 240, 70});
  sle_prox_user = rt::create<rt::SingleLineEdit>(this, "sle_prox_user", {280, 1180, 500, 80});
  st_prox_pwd = rt::create<rt::StaticText>(this, "st_prox_pwd", "代理密码", {38, 1290, 240, 70});
  sle_prox_pwd = rt::create<rt::SingleLineEdit>(this, "sle_prox_pwd", {280, 1280, 500, 80});

  // ---- status bar ----
  r_1 = rt::create<QFrame>(this, "r_1", {0, 1500, 3282, 108}, kStatus);
  st_8 = rt::create<rt::StaticText>(this, "st_8", "短信平台连接状态：", {10, 1520, 540, 70}, kStatus);
  st_link = rt::create<rt::StaticText>(this, "st_link", "未连接", {555, 1520, 300, 70}, kStatus);
  st_10 = rt::create<rt::StaticText>(this, "st_10", "短信账户余额：", {880, 1520, 420, 70}, kStatus);
  st_ye = rt::create<rt::StaticText>(this, "st_ye", "未连接", {1300, 1520, 400, 70}, kStatusRed);
  st_18 = rt::create<rt::StaticText>(this, "st_18", platform.contactsText(), {1800, 1520, 1450, 70}, kStatus);

  // ---- pages ----
  tab_1 = rt::create<QTabWidget>(this, "tab_1", {840, 20, 2420, 1460});
  // The pages are created without a parent, and addTab reparents them to tab_1. Tab order follows
  // the addTab calls, so index 0 is tabpage_3 (typed numbers), 1 is tabpage_1 and 2 is tabpage_2.
  tabpage_3 = new QWidget;
  tabpage_3->setObjectName("tabpage_3");
  tabpage_1 = new QWidget;
  tabpage_1->setObjectName("tabpage_1");
  tabpage_2 = new QWidget;
  tabpage_2->setObjectName("tabpage_2");
  tab_1->addTab(tabpage_3, u("自定义客户"));
  tab_1->addTab(tabpage_1, u("所有客户"));
  tab_1->addTab(tabpage_2, u("生日客户"));

  // typed numbers
  QWidget* p = tabpage_3;
  // mle_1 is the read-only help text that onOpen fills.
  mle_1 = rt::create<QPlainTextEdit>(p, "mle_1", {1620, 30, 760, 1300});
  st_21 = rt::create<sms_link>(p, "st_21", "成功号码", {800, 1240, 300, 70}, kBlueText);
  st_20 = rt::create<sms_link>(p, "st_20", "失败号码", {1150, 1240, 300, 70}, kBlueText);
  ie_2 = rt::create<QPlainTextEdit>(p, "ie_2", {30, 30, 700, 1150});
  st_17 = rt::create<rt::StaticText>(p, "st_17", "(多个号码请回车换行)", {30, 1280, 700, 70}, kBlueText);
  st_16 = rt::create<rt::StaticText>(p, "st_16", "请输入手机号码", {30, 1200, 700, 70});
  cb_8 = rt::create<rt::CommandButton>(p, "cb_8", "发送短信", {950, 1100, 400, 110});
  st_15 = rt::create<rt::StaticText>(p, "st_15", "请严格时间格式填写", {800, 1010, 700, 70}, kRedText);
  sle_1 = rt::create<rt::SingleLineEdit>(p, "sle_1", {800, 920, 700, 80});
  cbx_4 = rt::create<rt::CheckBox>(p, "cbx_4", "定时发送", {800, 840, 400, 70});
  ie_1 = rt::create<QPlainTextEdit>(p, "ie_1", {800, 30, 780, 790});

  // all customers
  p = tabpage_1;
  cbx_3 = rt::create<rt::CheckBox>(p, "cbx_3", "发送客户称谓", {1620, 30, 600, 70});
  st_date = rt::create<rt::StaticText>(p, "st_date", "请严格时间格式填写", {1620, 1010, 700, 70}, kRedText);
  sle_date = rt::create<rt::SingleLineEdit>(p, "sle_date", {1620, 920, 700, 80});
  cbx_date = rt::create<rt::CheckBox>(p, "cbx_date", "定时发送", {1620, 840, 400, 70}, kBlueText);
  mle_sms = rt::create<QPlainTextEdit>(p, "mle_sms", "这是一个测试短信", {1620, 110, 760, 710});
  st_1 = rt::create<sms_link>(p, "st_1", "成功号码", {1620, 1240, 300, 70}, kBlueText);
  cb_leftall = rt::create<rt::CommandButton>(p, "cb_leftall", "<<", {700, 820, 200, 100});
  cb_left = rt::create<rt::CommandButton>(p, "cb_left", "<", {700, 660, 200, 100});
  cb_rightall = rt::create<rt::CommandButton>(p, "cb_rightall", ">>", {700, 500, 200, 100});
  cb_right = rt::create<rt::CommandButton>(p, "cb_right", ">", {700, 340, 200, 100});
  st_12 = rt::create<rt::StaticText>(p, "st_12", "已选手机号码", {930, 1250, 600, 70});
  st_11 = rt::create<rt::StaticText>(p, "st_11", "备选手机号码", {30, 1250, 600, 70});
  mle_shouji = rt::create<QListWidget>(p, "mle_shouji", {930, 30, 640, 1200});
  lb_1 = rt::create<QListWidget>(p, "lb_1", {30, 30, 640, 1200});
  st_7 = rt::create<sms_link>(p, "st_7", "失败号码", {1970, 1240, 300, 70}, kBlueText);
  cb_3 = rt::create<rt::CommandButton>(p, "cb_3", "发送短信", {1720, 1110, 400, 110});

  // birthday customers
  p = tabpage_2;
  st_14 = rt::create<sms_link>(p, "st_14", "成功号码", {1620, 1240, 300, 70}, kBlueText);
  st_19 = rt::create<sms_link>(p, "st_19", "失败号码", {1970, 1240, 300, 70}, kBlueText);
  cbx_2 = rt::create<rt::CheckBox>(p, "cbx_2", "发送客户称谓", {1620, 30, 600, 70});
  cb_7 = rt::create<rt::CommandButton>(p, "cb_7", "发送短信", {1720, 1110, 400, 110});
  st_13 = rt::create<rt::StaticText>(p, "st_13", "请严格时间格式填写", {1620, 1010, 700, 70}, kRedText);
  sle_date1 = rt::create<rt::SingleLineEdit>(p, "sle_date1", {1620, 920, 700, 80});
  cbx_date1 = rt::create<rt::CheckBox>(p, "cbx_date1", "定时发送", {1620, 840, 400, 70});
  // The default birthday text keeps its XXXX placeholder as typed; nothing in this file replaces
  // it.
  ie_shengrisms = rt::create<QPlainTextEdit>(p, "ie_shengrisms",
                                             "生日歌为你欢乐奏响，快乐幸福伴你成长。愿你的生活像蛋糕一样甜蜜芬芳。"
                                             "蜡烛点亮，请记得许下美好的愿望，XXXX祝你生日快乐！",
                                             {1620, 110, 760, 710});
  st_9 = rt::create<rt::StaticText>(p, "st_9", "次日生日客户", {30, 1250, 600, 70});
  cb_6 = rt::create<rt::CommandButton>(p, "cb_6", "<", {700, 980, 200, 100});
  cb_4 = rt::create<rt::CommandButton>(p, "cb_4", ">", {700, 820, 200, 100});
  lb_ciri = rt::create<QListWidget>(p, "lb_ciri", {30, 660, 640, 580});
  st_5 = rt::create<rt::StaticText>(p, "st_5", "已选手机号码", {930, 1250, 600, 70});
  st_4 = rt::create<rt::StaticText>(p, "st_4", "当日生日客户", {30, 590, 600, 70});
  cb_5 = rt::create<rt::CommandButton>(p, "cb_5", "<", {700, 300, 200, 100});
  cb_2 = rt::create<rt::CommandButton>(p, "cb_2", ">", {700, 140, 200, 100});
  lb_shouji = rt::create<QListWidget>(p, "lb_shouji", {930, 30, 640, 1200});
  lb_dangri = rt::create<QListWidget>(p, "lb_dangri", {30, 30, 640, 540});

  // ---- settings ----
  sle_pwd->setPassword(true);
  // Both server combos are editable, so a server or port that is not in the list can be typed.
  // Their edited text is what login() reads.
  ddlb_1->setEditable(true);
  for (const QString& s : platform.servers) ddlb_1->AddItem(s);
  ddlb_2->setEditable(true);
  for (const char* s : {"9900", "9901", "80"}) ddlb_2->AddItem(u(s));
  for (const char* s : {"http", "sock4", "sock5"}) ddlb_dl->AddItem(u(s));
  // Index -1 leaves no proxy type chosen until load_settings finds the stored MODE among the three
  // entries.
  ddlb_dl->setCurrentIndex(-1);
  sle_prox_pwd->setPassword(true);
  mle_1->setReadOnly(true);
  ie_2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The limit of 19 is the length of the time format "yyyy-mm-dd hh:mm:ss" that timed_send writes:
  // 4+1+2+1+2+1+2+1+2+1+2.
  for (rt::SingleLineEdit* e : {sle_1, sle_date, sle_date1}) e->setLimit(19);
  // Extended selection allows several items to be selected, but moveOne moves only the first of
  // them. Sorting stays off so items keep the order of the SQL queries.
  for (QListWidget* l : {mle_shouji, lb_1, lb_ciri, lb_shouji, lb_dangri}) {
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    l->setSortingEnabled(false);
  }

  tabOrder(
      {sle_user, sle_pwd, cb_1, tab_1, ddlb_dl, sle_prox_ip, ddlb_1, sle_prox_user, sle_port, sle_prox_pwd, ddlb_2});

  // ---- settings and login ----
  connect(ddlb_1, &rt::DropDownList::selectionChanged, this, [this] { setting_changed("SMS_SERVER", ddlb_1->text()); });
  connect(ddlb_2, &rt::DropDownList::selectionChanged, this, [this] { setting_changed("SMS_PORT", ddlb_2->text()); });
  connect(ddlb_dl, &rt::DropDownList::selectionChanged, this, [this] { setting_changed("MODE", ddlb_dl->text()); });
  connect(sle_user, &rt::SingleLineEdit::modified, this, [this] { setting_changed("SMS_USER", sle_user->text()); });
  connect(sle_prox_ip, &rt::SingleLineEdit::modified, this, [this] { setting_changed("IPADDR", sle_prox_ip->text()); });
  connect(sle_port, &rt::SingleLineEdit::modified, this, [this] { setting_changed("PORT", sle_port->text()); });
  connect(sle_prox_user, &rt::SingleLineEdit::modified, this,
          [this] { setting_changed("UserName", sle_prox_user->text()); });
  connect(sle_prox_pwd, &rt::SingleLineEdit::modified, this,
          [this] { setting_changed("PassWord", sle_prox_pwd->text()); });
  connect(cbx_1, &QCheckBox::clicked, this, &w_sms::cbx_1_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_sms::cb_1_clicked);
  for (sms_link* l : {shl_1, shl_2})
    connect(l, &sms_link::clicked, this, [site = platform.site] {
      // The site is captured by value from the platform read above. An empty site shows a notice;
      // otherwise the site is passed to xdg-open.
      if (site.isEmpty()) rt::MessageBox(u("提示！"), sms_no_site_text(), rt::Icon::Exclamation);
      else rt::ui().run("xdg-open", {site});
    });

  // ---- pages ----
  connect(cb_8, &QPushButton::clicked, this, &w_sms::cb_8_clicked);
  connect(cb_3, &QPushButton::clicked, this, &w_sms::cb_3_clicked);
  connect(cb_7, &QPushButton::clicked, this, &w_sms::cb_7_clicked);
  connect(cbx_4, &QCheckBox::clicked, this, [this] { timed_send(cbx_4, sle_1); });
  connect(cbx_date, &QCheckBox::clicked, this, [this] { timed_send(cbx_date, sle_date); });
  connect(cbx_date1, &QCheckBox::clicked, this, [this] { timed_send(cbx_date1, sle_date1); });
  connect(cbx_3, &QCheckBox::clicked, this, [this] { salutation_hint(cbx_3); });
  connect(cbx_2, &QCheckBox::clicked, this, [this] { salutation_hint(cbx_2); });
  // All three pages share the same pair of result files, because every send writes succsms.txt and
  // failsms.txt.
  for (sms_link* l : {st_21, st_1, st_14}) connect(l, &sms_link::clicked, this, [this] { open_result("succsms.txt"); });
  for (sms_link* l : {st_20, st_7, st_19}) connect(l, &sms_link::clicked, this, [this] { open_result("failsms.txt"); });

  // The buttons pass checked = true, so a blank item stays put. Double-clicks on the all-customers
  // lists pass false, so a blank item moves too; the birthday double-clicks pass true.
  connect(cb_right, &QPushButton::clicked, this, [this] { moveOne(lb_1, mle_shouji, true); });
  connect(cb_left, &QPushButton::clicked, this, [this] { moveOne(mle_shouji, lb_1, true); });
  connect(cb_rightall, &QPushButton::clicked, this, [this] { moveAll(lb_1, mle_shouji); });
  connect(cb_leftall, &QPushButton::clicked, this, [this] { moveAll(mle_shouji, lb_1); });
  connect(lb_1, &QListWidget::itemDoubleClicked, this, [this] { moveOne(lb_1, mle_shouji, false); });
  connect(mle_shouji, &QListWidget::itemDoubleClicked, this, [this] { moveOne(mle_shouji, lb_1, false); });
  // lb_shouji takes items from both the today list and the tomorrow list. An item moved back goes
  // to the list of the button used (cb_5 to lb_dangri, cb_6 to lb_ciri), not necessarily the list
  // it came from.
  connect(cb_2, &QPushButton::clicked, this, [this] { moveOne(lb_dangri, lb_shouji, true); });
  connect(cb_5, &QPushButton::clicked, this, [this] { moveOne(lb_shouji, lb_dangri, true); });
  connect(cb_4, &QPushButton::clicked, this, [this] { moveOne(lb_ciri, lb_shouji, true); });
  connect(cb_6, &QPushButton::clicked, this, [this] { moveOne(lb_shouji, lb_ciri, true); });
  connect(lb_dangri, &QListWidget::itemDoubleClicked, this, [this] { moveOne(lb_dangri, lb_shouji, true); });
  connect(lb_ciri, &QListWidget::itemDoubleClicked, this, [this] { moveOne(lb_ciri, lb_shouji, true); });
}

// Settings load before the lists so the fields are filled even if a query reports failures. The
// two customer-page date fields start disabled and are enabled only by their timed-send boxes
// through timed_send.
void w_sms::onOpen() {
  load_settings();
  load_customers();
  sle_date->setEnabled(false);
  sle_date1->setEnabled(false);
  // The text is written with CR LF, which setBoxText turns into plain line feeds for the box.
  setBoxText(mle_1, u("       KestraVIP积分软件是借助《商讯·中国》短信平台为VIP积分系统提供一个短信发送的环境。 "
                      "\r\n ") +
                        u("       使用时首先需要在商讯中国的网站上注册一个短信账户。短信平台充值最低费用为300元，"
                          "与资费、短信收发有关的事项请大家及时同商讯的客服联系！ "));
  load_birthdays();
  sle_user->SelectAll();
}

void w_sms::load_settings() {
  // Every key defaults to an empty string, so a missing section leaves every field empty and the
  // proxy unused.
  const QString mode = rt::ProfileString(ini_file, kSection, "MODE", "");
  const QString ipaddr = rt::ProfileString(ini_file, kSection, "IPADDR", "");
  const QString username = rt::ProfileString(ini_file, kSection, "UserName", "");
  const QString password = rt::ProfileString(ini_file, kSection, "PassWord", "");
  const QString port = rt::ProfileString(ini_file, kSection, "Port", "");
  const QString inuse = rt::ProfileString(ini_file, kSection, "InUse", "");
  sle_user->SetText(rt::ProfileString(ini_file, kSection, "SMS_USER", ""));
  const QString server = rt::ProfileString(ini_file, kSection, "SMS_SERVER", "");
  const QString smsport = rt::ProfileString(ini_file, kSection, "SMS_PORT", "");

  // Clearing the index before setting the edit text lets a stored server or port show even when it
  // is not one of the list entries.
  ddlb_1->setCurrentIndex(-1);
  ddlb_1->setEditText(server);
  ddlb_2->setCurrentIndex(-1);
  ddlb_2->setEditText(smsport);
  // findText gives -1 for an unknown or empty MODE, which leaves no proxy type selected.
  ddlb_dl->setCurrentIndex(ddlb_dl->findText(mode));
  sle_prox_pwd->SetText(password);
  sle_prox_user->SetText(username);
  sle_prox_ip->SetText(ipaddr);
  sle_port->SetText(port);

  // Only the exact value "1" turns the proxy on. cbx_1_clicked stores "1" or "0", and any other
  // stored value counts as off.
  cbx_1->setChecked(inuse == "1");
  // The same five proxy widgets are toggled in cbx_1_clicked; the two lists must stay in step.
  for (QWidget* w :
       {(QWidget*)ddlb_dl, (QWidget*)sle_prox_pwd, (QWidget*)sle_prox_user, (QWidget*)sle_prox_ip, (QWidget*)sle_port})
    w->setEnabled(cbx_1->isChecked());
}

void w_sms::load_customers() {
  // customers with a mobile number whose card is not closed, highest card number first
  QString shouji, name, xb;
  LaterFailures failures;  // shown once the read has ended
  {
    // bz <> 3 leaves out closed cards, and DESC on id puts the highest card number first, which is
    // the order lb_1 shows.
    rt::Cursor org_cur(rt::sqlca(),
                       "SELECT shouji , name , xb FROM sell_user where shouji <> '' and bz <> 3 "
                       "order by id DESC");
    org_cur.Open();
    // Failures are noted after the open and after the first fetch only. A later nonzero SQLCode
    // simply ends the loop as the end of the rows.
    failures.note();
    if (rt::sqlca().SQLCode == 0) {
      org_cur.Fetch({shouji, name, xb});
      failures.note();
      while (rt::sqlca().SQLCode == 0) {
        // Items use the "mobile|name|sex" form that sms_recipient::split parses at send time.
        lb_1->addItem(shouji + "|" + name + "|" + xb);
        // The variables are cleared before every fetch so a column the fetch leaves unset cannot
        // carry the previous row's value.
        shouji.clear(), name.clear(), xb.clear();
        org_cur.Fetch({shouji, name, xb});
      }
    }
    // The cursor is closed and destroyed inside the block, so failures.show() runs only after the
    // read has fully ended.
    org_cur.Close();
  }
  failures.show();
}

void w_sms::load_birthdays() {
  // birthdays today and tomorrow; "no date" values are no birthday
  QString shouji, name, xb;
  LaterFailures failures;  // shown once the read has ended
  {
    rt::Cursor find_cur(rt::sqlca(),
                        "SELECT shouji , name , xb , shengri , syts FROM shengri_tmp "
                        "where shouji <> '' and shengri is not null order by syts");
    rt::Value shengri, syts;
    find_cur.Open();
    failures.note();
    if (rt::sqlca().SQLCode == 0) {
      shouji.clear(), name.clear(), xb.clear();
      find_cur.Fetch({shouji, name, xb, shengri, syts});
      failures.note();
      while (rt::sqlca().SQLCode == 0) {
        // A row is skipped when its stored birth date counts as absent or its syts is null.
        if (!birth_date_absent(stored_date(shengri)) && !syts.isNull()) {
          const QString item = shouji + "|" + name + "|" + xb;
          // Rows with any syts other than 0 or 1 are read but go into neither list.
          if (syts.toLong() == 1) lb_ciri->addItem(item);
          else if (syts.toLong() == 0) lb_dangri->addItem(item);
        }
        shouji.clear(), name.clear(), xb.clear();
        // The two Values are reset to empty for the same reason the strings are cleared.
        shengri = rt::Value(), syts = rt::Value();
        find_cur.Fetch({shouji, name, xb, shengri, syts});
      }
    }
    find_cur.Close();
  }
  failures.show();
}

// ---- settings ----

void w_sms::setting_changed(const QString& key, const QString& value) {
  // a line break would write lines of its own into the settings file: the field says so
  if (!rt::isProfileValue(value)) {
    // This table maps keys to the captions of their labels for the error message. Keys without an
    // entry here (SMS_SERVER, SMS_PORT, MODE, InUse) show the raw key instead.
    const std::pair<const char*, rt::StaticText*> labels[] = {{"SMS_USER", st_2},
                                                              {"IPADDR", st_prox_ip},
                                                              {"PORT", st_port},
                                                              {"UserName", st_prox_user},
                                                              {"PassWord", st_prox_pwd}};
    QString field = key;
    for (const auto& [k, label] : labels)
      if (key == QLatin1String(k)) field = label->text();
    rt::MessageBox("错误", field + "中不能有换行!", rt::Icon::StopSign);
    // The refused value stays in the field but is not stored, so the next load_settings shows the
    // previously stored value.
    return;
  }
  // a settings file that cannot be written keeps the stored value, and the window shows it again
  store_setting(kSection, key, value, [this](const QString&) { load_settings(); });
}

void w_sms::cbx_1_clicked() {
  const bool on = cbx_1->isChecked();
  for (QWidget* w :
       {(QWidget*)ddlb_dl, (QWidget*)sle_prox_pwd, (QWidget*)sle_prox_user, (QWidget*)sle_prox_ip, (QWidget*)sle_port})
    w->setEnabled(on);
  // This is the "1"/"0" value that load_settings compares with "1".
  setting_changed("InUse", on ? "1" : "0");
}

// ---- login ----

namespace {
// A proxy port: a whole number from 0 to 65535, anything else 0.
std::int32_t proxy_port(const QString& text) {
  bool ok = false;
  // Example: " 8080 " trims to 8080 and is used. "70000" is out of range and gives 0, and "abc"
  // fails to parse and gives 0.
  const long long v = rt::Trim(text).toLongLong(&ok);
  return ok && v >= 0 && v <= 65535 ? (std::int32_t)v : 0;
}

std::int32_t login(w_sms* w) {
  // The host is the server text, a colon and the port text. For example, server S and port 9900
  // give "S:9900".
  const QString host = w->ddlb_1->text() + ":" + w->ddlb_2->text();
  // With the proxy on, mode 2 is sent with the proxy address, port, user and password; the last
  // two are trimmed. Without the proxy, mode 0 is sent with empty proxy values. The login user and
  // password are passed untrimmed.
  if (w->cbx_1->isChecked())
    return sms::client().SkInit(host, w->sle_user->text(), w->sle_pwd->text(), 2, w->sle_prox_ip->text(),
                                proxy_port(w->sle_port->text()), rt::Trim(w->sle_prox_user->text()),
                                rt::Trim(w->sle_prox_pwd->text()));
  return sms::client().SkInit(host, w->sle_user->text(), w->sle_pwd->text(), 0, "", 0, "", "");
}
}  // namespace

void w_sms::query_balance() {
  std::int32_t v_fee = 0;
  // On success the balance is shown with the " 点" suffix. On failure the text is cleared and v_fee
  // is ignored.
  if (sms::client().SkQueryAccu(v_fee) == 0) st_ye->setText(QString::number(v_fee) + u(" 点"));
  else st_ye->setText(QString());
}

void w_sms::cb_1_clicked() {
  // The hourglass lasts for the whole handler, including the message boxes.
  rt::Hourglass wait;
  // The checks run in this order: user, password, then server. The port is not checked.
  if (sle_user->text().isEmpty()) {
    rt::MessageBox(u("错误！"), u("请输入短信用户名！"));
    return;
  }
  if (sle_pwd->text().isEmpty()) {
    rt::MessageBox(u("错误！"), u("请输入短信用户密码！"));
    return;
  }
  if (rt::Trim(ddlb_1->text()).isEmpty()) {
    rt::MessageBox(u("错误！"), sms_no_server_text());
    return;
  }
  const std::int32_t ret = login(this);
  if (ret != 0) {
    // sms_code turns the return code into the text shown.
    rt::MessageBox(u("短信平台登录失败！"), sms_code(ret));
    return;
  }
  rt::MessageBox(u("提示！"), u("短信平台登录成功！"));
  // onTimer compares this exact text, so changing it here breaks reconnection.
  st_link->setText(u("已连接"));
  rt::setColours(st_link, kBlue);
  query_balance();
}

void w_sms::onTimer() {
  // Only a window that is connected logs in again. After a failed retry the text reads "已断开", so
  // later ticks return here until the user logs in with cb_1.
  if (st_link->text() != u("已连接")) return;
  rt::Hourglass wait;
  if (login(this) == 0) {
    st_link->setText(u("已连接"));
    rt::setColours(st_link, kBlue);
    query_balance();
  } else {
    st_link->setText(u("已断开"));
    rt::setColours(st_link, kRed);
    st_ye->setText(QString());
  }
}

// ---- page helpers ----

QString w_sms::boxText(const QPlainTextEdit* box) {
  QString t = box->toPlainText();
  // Normalising to LF first keeps existing CR LF pairs from becoming CR CR LF. For example,
  // "a\r\nb\nc" becomes "a\r\nb\r\nc".
  t.replace("\r\n", "\n");
  t.replace("\n", "\r\n");
  return t;
}

void w_sms::setBoxText(QPlainTextEdit* box, const QString& text) {
  QString t = text;
  // This is the inverse of boxText: the box holds plain LF line breaks.
  t.replace("\r\n", "\n");
  box->setPlainText(t);
}

void w_sms::moveOne(QListWidget* from, QListWidget* to, bool checked) {
  // Rows are scanned in order, so the topmost selected item is the one that moves.
  int row = -1;
  for (int i = 0; i < from->count(); ++i)
    if (from->item(i)->isSelected()) {
      row = i;
      break;
    }
  // nothing selected: nothing moves
  if (row < 0) return;
  const QString text = from->item(row)->text();
  // With checked set, an item that is blank after trimming stays in the source list.
  if (checked && rt::Trim(text).isEmpty()) return;
  // The item is appended at the end of the target list; takeItem then releases it from the source
  // list and delete frees it.
  to->addItem(text);
  delete from->takeItem(row);
  from->update();
}

void w_sms::moveAll(QListWidget* from, QListWidget* to) {
  const int n = from->count();
  // Texts are copied in order first. The items are then removed from the last index down so the
  // remaining indices stay valid; blank items move as well.
  for (int i = 0; i < n; ++i) to->addItem(from->item(i)->text());
  for (int i = n - 1; i >= 0; --i) delete from->takeItem(i);
  from->update();
}

void w_sms::salutation_hint(QCheckBox* box) {
  // The hint shows only when the box is checked, not when it is cleared.
  if (!box->isChecked()) return;
  rt::MessageBox(u("提示！"), u("发送客户称谓就是在短信首位自动添加\"客户名称+先生\\女士：\"\r"
                                "可以使客户感到亲切感！\r"
                                "例如：王明先生：祝您生日快乐！"));
}

void w_sms::timed_send(QCheckBox* box, rt::SingleLineEdit* field) {
  if (box->isChecked()) {
    field->setEnabled(true);
    // The current time fills the field in the 19-character format the field limit allows. Clearing
    // the box empties and disables the field, and the send handlers read the field only while
    // their box is checked.
    field->SetText(rt::String(rt::Now(), "yyyy-mm-dd hh:mm:ss"));
  } else {
    field->SetText(QString());
    field->setEnabled(false);
  }
}

// The file is resolved against the current directory, the working folder where sms_results creates
// both files.
void w_sms::open_result(const QString& file) { rt::ui().openDocument(QDir(rt::currentDirectory()).filePath(file)); }
