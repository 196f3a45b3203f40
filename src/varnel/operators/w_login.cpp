#include "varnel/operators/w_login.h"

#include <QIcon>

#include "rt/paths.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/varnel.h"
#include "varnel/app/outcome.h"
#include "varnel/operators/operator_level.h"
#include "varnel/operators/operator_rules.h"
#include "rt/environment.h"

static rt::RegisterWindow reg("w_login", [] { return new w_login; });

w_login::w_login() : rt::Window("w_login", rt::WindowKind::Main) {
  setWindowTitle("登录加油站积分系统V2.9");
  setWindowIcon(QIcon(rt::nativePath("image\\logo.ico")));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  p_bg = rt::create<QLabel>(this, "p_bg", {0, 0, 2200, 1300});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {1000, 620, 700, 88});
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {1000, 760, 700, 88});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "确  定", {880, 960, 380, 110});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "退  出", {1360, 960, 380, 110});

  // the window takes the background picture's size
  const QPixmap bg = rt::loadPicture("image\\login.jpg");
  if (!bg.isNull()) {
    p_bg->setPixmap(bg);
    p_bg->resize(bg.size());
    resize(bg.size());
  } else {
    setUnitsSize(2200, 1300);
  }
  p_bg->lower();
  sle_2->setPassword(true);

  tabOrder({sle_1, sle_2, cb_1, cb_2});

  // keys: Enter walks from the id to the password to OK; on a button the Right and Down
  // arrows (as they are down) go on as Tab does, before the button's own key
  using namespace rt::vk;
  onKeyAt(sle_1, Enter, [this] { sle_2->setFocus(); });
  onKeyAt(sle_2, Enter, [this] { cb_1->setFocus(); });
  onKeyAt(sle_2, Up, [this] { sle_1->setFocus(); });
  const auto arrowsTab = [] {
    on_rleftarrow();
    on_udownarrow();
  };
  onKeyAt(cb_1, Enter, [this, arrowsTab] {
    arrowsTab();
    function_login();
  });
  onKeyAt(cb_2, Left, [this, arrowsTab] {
    arrowsTab();
    cb_1->setFocus();
  });
  onKeysAt(cb_1, {Left, Up, Right, Down}, arrowsTab);
  onKeysAt(cb_2, {Up, Right, Down}, arrowsTab);
  connect(cb_1, &QPushButton::clicked, this, &w_login::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_login::cb_2_clicked);
}

void w_login::onOpen() {
  if (rt::ScreenWidth() < 1024) {
    rt::MessageBox("注意", "屏幕分辨率必须等于或大于1024X768");
    Close();
  }
  // the schema upgrade runs in every case, also after the refusal
  if (check_table() != 0 && rt::sqlca().busy()) {
    // Another station held the database through the whole wait: the start ends here, as after
    // a failed connect, rather than wait again at every step; the operator starts again later.
    show_outcome(Outcome::fail(rt::sqlca()));
    Close();
    return;
  }
  if (!isClosing()) sle_1->setFocus();
}

void w_login::cb_1_clicked() { function_login(); }
void w_login::cb_2_clicked() { Close(); }

void w_login::countFailure() {
  ++v_try;
  if (v_try >= 4) {
    rt::ui().wait(1000);
    Close();
  }
}

int w_login::function_login() {
  if (sle_1->text().isEmpty()) {
    sle_1->setFocus();
    return 0;
  }
  if (sle_2->text().isEmpty()) {
    sle_2->setFocus();
    return 0;
  }
  rt::Transaction& t = rt::sqlca();
  QString flag = "";
  // a read on its own holds nothing when it returns
  const long found = t.SelectInto("SELECT name, passwd, lev, flag FROM oper WHERE id = ?", {sle_1->text()},
                                  {g_name, g_passwd, g_lev, flag});
  if (found < 0) {
    show_failure(Outcome::fail(t));
    return 0;
  }
  if (found == 100) {
    rt::MessageBox("提示", "用户号不存在!");
    sle_1->setFocus();
    sle_1->SetText("");
    sle_2->SetText("");
    countFailure();
    return 0;
  }
  if (flag != operator_state::active) {
    rt::MessageBox("提示", "用户状态错!");
    sle_1->SetText("");
    sle_2->SetText("");
    sle_1->setFocus();
    countFailure();
    return 0;
  }
  if (sle_2->text() != g_passwd) {
    rt::MessageBox("提示", "用户密码错!");
    sle_2->SetText("");
    sle_2->setFocus();
    countFailure();
    return 0;
  }
  g_oprid = sle_1->text();

  // the first session's rights and the business date: a session that cannot begin (another
  // station holds the database) says so, and the login stays for another try
  const Outcome o = operators::start_session(g_oprid, g_xtrq);
  if (!o.posted()) {
    show_failure(o);
    return 0;
  }
  if (!g_xtrq.isValid() || g_xtrq.date().year() == rt::Today().year()) {
    rt::Open("main");
    Close();
  } else {
    Close();
    rt::Open("w_start");
  }
  return 0;
}
