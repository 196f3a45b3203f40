#include "varnel/customer/w_usermsg.h"

#include <QApplication>
#include <QKeyEvent>

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/varnel.h"
#include "varnel/card/card.h"
#include "varnel/customer/customer.h"
#include "varnel/operators/check_prems.h"

static rt::RegisterWindow reg("w_usermsg", [] { return new w_usermsg; });

namespace {
constexpr int vkEnter = 13, vkEsc = 27;

void localColours(QWidget* w, const QColor& bg, const QColor& fg = QColor()) {
  QPalette p = w->palette();
  if (bg.isValid()) {
    p.setColor(QPalette::Base, bg);
    p.setColor(QPalette::Window, bg);
  }
  if (fg.isValid()) {
    p.setColor(QPalette::WindowText, fg);
    p.setColor(QPalette::Text, fg);
  }
  w->setPalette(p);
}
}  // namespace

w_usermsg::w_usermsg() : rt::Window("w_usermsg", rt::WindowKind::Response) {
  setWindowTitle("客户详细资料");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(2094, 1900);
  setFixedSize(size());
  localColours(this, QColor(73, 155, 228));
  setAutoFillBackground(true);

  gb_1 = new rt::GroupBox(this, "gb_1", " 客户信息 ");
  placeUnits(gb_1, 40, 20, 2000, 1560);
  gb_1->setFocusPolicy(Qt::NoFocus);
  gb_1->setFont(QFont("Arial", 9));
  localColours(gb_1, QColor(), Qt::white);

  const QFont labelFont("Arial", 12), fieldFont("Arial", 12);
  auto label = [&](const char* name, const char* text, int x, int y, int w = 300) {
    auto* s = new rt::StaticText(this, name, QString::fromUtf8(text));
    s->setFont(labelFont);
    localColours(s, QColor(), QColor(255, 255, 0));
    placeUnits(s, x, y, w, 80);
    return s;
  };
  auto edit = [&](const char* name, int x, int y, int w) {
    auto* e = new rt::SingleLineEdit(this, name);
    e->setFont(fieldFont);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    placeUnits(e, x, y - 10, w, 90);
    return e;
  };
  const int L = 100, LE = 430, R = 1100, RE = 1420, FW = 560;
  int y = 100;
  st_1 = label("st_1", "卡号", L, y);
  sle_1 = edit("sle_1", LE, y, FW);
  st_5 = label("st_5", "累计积分", R, y);
  sle_8 = edit("sle_8", RE, y, FW);
  y += 130;
  st_2 = label("st_2", "姓名", L, y);
  sle_2 = edit("sle_2", LE, y, FW);
  st_6 = label("st_6", "总  积  分", R, y);
  sle_9 = edit("sle_9", RE, y, FW);
  y += 130;
  st_4 = label("st_4", "性别", L, y);
  sle_3 = edit("sle_3", LE, y, 200);
  st_12 = label("st_12", "年龄", LE + 230, y, 150);
  sle_4 = edit("sle_4", LE + 390, y, 170);
  st_7 = label("st_7", "上次日期", R, y);
  sle_11 = edit("sle_11", RE, y, FW);
  y += 130;
  st_3 = label("st_3", "车牌号码", L, y);
  sle_6 = edit("sle_6", LE, y, FW);
  st_8 = label("st_8", "积分次数", R, y);
  sle_7 = edit("sle_7", RE, y, FW);
  y += 130;
  st_9 = label("st_9", "证件类型", L, y);
  sle_zjlx = edit("sle_zjlx", LE, y, FW);
  st_19 = label("st_19", "证件号码", R, y);
  sle_zjhm = edit("sle_zjhm", RE, y, FW);
  y += 130;
  st_13 = label("st_13", "家庭住址", L, y);
  sle_5 = edit("sle_5", LE, y, RE + FW - LE);
  y += 130;
  st_11 = label("st_11", "所在地区", L, y);
  sle_12 = edit("sle_12", LE, y, FW);
  st_14 = label("st_14", " 手机", R, y);
  sle_13 = edit("sle_13", RE, y, FW);
  y += 130;
  st_16 = label("st_16", "出生日期", L, y);
  sle_15 = edit("sle_15", LE, y, 150);
  st_17 = label("st_17", "月", LE + 160, y, 80);
  sle_14 = edit("sle_14", LE + 250, y, 150);
  st_18 = label("st_18", "日", LE + 410, y, 80);
  st_srlx = new rt::StaticText(this, "st_srlx", "（农历生日）");
  st_srlx->setFont(QFont("Arial", 10));
  localColours(st_srlx, QColor(), Qt::white);
  placeUnits(st_srlx, LE + 500, y, 400, 80);
  st_srlx->setVisible(false);
  st_22 = label("st_22", "卡有效期", R, y);
  sle_10 = edit("sle_10", RE, y, FW);
  sle_10->setFont(QFont("Arial", 10));
  y += 130;
  st_21 = label("st_21", "开卡日期", L, y);
  sle_16 = edit("sle_16", LE, y, FW);
  p_4 = new rt::PictureButton(this, "p_4");
  p_4->setPictureName("image\\lcake.gif");
  p_6 = new rt::PictureButton(this, "p_6");
  p_6->setPictureName("image\\flashbr.gif");
  for (rt::PictureButton* p : {p_4, p_6}) {
    p->setFocusPolicy(Qt::NoFocus);
    p->setCursor(Qt::ArrowCursor);
    p->setScaledContents(false);
  }
  placeUnits(p_4, R, y, 200, 180);
  placeUnits(p_6, R + 260, y, 200, 180);
  y += 130;
  st_15 = label("st_15", "营销柜员", L, y);
  sle_yxgy = edit("sle_yxgy", LE, y, FW);
  y += 130;
  st_20 = label("st_20", "卡类型", L, y);
  sle_jyklx = edit("sle_jyklx", LE, y, FW);
  st_23 = label("st_23", "汽车类型", R, y);
  sle_khlx = edit("sle_khlx", RE, y, FW);

  const QFont buttonFont("Tahoma", 10);
  cb_3 = new rt::CommandButton(this, "cb_3", "修改信息");
  cb_1 = new rt::CommandButton(this, "cb_1", "使用积分");
  cb_2 = new rt::CommandButton(this, "cb_2", "添加积分");
  int x = 150;
  for (rt::CommandButton* b : {cb_3, cb_1, cb_2}) {
    b->setFont(buttonFont);
    placeUnits(b, x, 1650, 380, 110);
    x += 450;
  }
  p_1 = new rt::PictureButton(this, "p_1");
  p_1->setPictureName("image\\lt_exit.gif");
  p_1->setFocusPicture("image\\lt_exit1.gif");
  p_1->setFocusHandling(false, true);
  placeUnits(p_1, 1600, 1650, 300, 110);

  // the tab sequence: 10, 20, 30, 40, 40, 50, 50, 50, 60, 60
  for (QWidget* w : std::initializer_list<QWidget*>{sle_zjhm, sle_zjlx, sle_10, sle_yxgy, sle_jyklx, sle_khlx})
    w->setFocusPolicy(Qt::StrongFocus);
  QWidget* order[] = {sle_zjhm, sle_zjlx, sle_10, sle_yxgy, sle_jyklx, sle_khlx, cb_1, p_1, cb_3, cb_2};
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

  connect(p_1, &rt::PictureButton::clicked, this, &w_usermsg::p_1_clicked);
  connect(cb_3, &QPushButton::clicked, this, &w_usermsg::cb_3_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_usermsg::cb_2_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_usermsg::cb_1_clicked);
}

void w_usermsg::onOpen() {
  if (check_prems(4) != 1) cb_3->setEnabled(false);
  if (check_prems(1) != 1) cb_2->setEnabled(false);
  if (check_prems(2) != 1) cb_1->setEnabled(false);
  p_4->setVisible(false);
  p_6->setVisible(false);
  const QString v_userid = rt::message().StringParm;

  rt::Transaction& t = rt::sqlca();
  customer::Row row;
  customer::selectRow(v_userid, row);
  auto& [name, xb, nl, zz, cphm, gddh, shouji, shengri, yxyg, jfcs, scye, ye, khrq, scfsrq, valid, bz, zjlx, zjhm,
         srlx, jyklx, khlx] = row;
  sql_error();
  if (t.SQLCode == 100) {
    rt::MessageBox("提示", "卡号不存在!");
    Close();
    return;
  }
  if (t.SQLCode != 0) {
    rt::MessageBox("错误", "数据库操作错!");
    Close();
    return;
  }
  if (!bz.isNull() && bz.toString() != "0") {
    rt::MessageBox("提示", "该卡已" + get_cardbz(bz.toString()) + "!");
    for (rt::CommandButton* b : {cb_1, cb_2, cb_3}) b->setEnabled(false);
  }

  sle_1->SetText(v_userid);
  sle_2->SetText(name.toString());
  sle_3->SetText(xb.toString());
  sle_4->SetText(customer::numberText(nl));
  sle_5->SetText(zz.toString());
  sle_6->SetText(cphm.toString());
  sle_7->SetText(customer::numberText(jfcs));
  sle_8->SetText(customer::numberText(scye));
  sle_9->SetText(customer::numberText(ye));
  sle_11->SetText(customer::dateText(scfsrq));
  sle_12->SetText(gddh.toString());
  sle_13->SetText(shouji.toString());
  sle_16->SetText(customer::dateText(khrq));
  sle_zjhm->SetText(zjhm.toString());
  sle_zjlx->SetText(zjlx.toString());
  sle_jyklx->SetText(jyklx.toString());
  sle_khlx->SetText(khlx.toString());
  sle_10->SetText(customer::validText(valid));
  if (srlx.toString() == "农历") st_srlx->setVisible(true);
  const rt::Date birth = customer::birthDate(shengri);
  if (birth.isValid()) {
    sle_15->SetText(QString::number(birth.month()));
    sle_14->SetText(QString::number(birth.day()));
    const rt::Date today = rt::Today();
    if (birth.month() == today.month() && birth.day() == today.day()) {
      p_4->setVisible(true);
      p_6->setVisible(true);
    }
  }
  sle_yxgy->SetText(yxyg.toString());
  vg_cardno = "";
  p_1->setFocus(Qt::OtherFocusReason);
}

// ---- keys ----

void w_usermsg::key_event() {
  QWidget* f = focusWidget();
  if (f && (qobject_cast<QLineEdit*>(f) || qobject_cast<QComboBox*>(f)) && rt::KeyDown(vkEnter)) rt::postTab();
  if (rt::KeyDown(vkEsc)) Close();
}

bool w_usermsg::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress && o->isWidgetType() && o != this && !isClosing()) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) {
      key_event();
      if (isClosing()) return true;
    }
  }
  return rt::Window::eventFilter(o, e);
}

bool w_usermsg::onKey(int, Qt::KeyboardModifiers) {
  QWidget* f = focusWidget();
  if (!isClosing() && (!f || f == this)) key_event();
  return false;
}

void w_usermsg::p_1_clicked() { Close(); }

// ---- the ways on ----

void w_usermsg::handOver(const QString& target) {
  const QString id = sle_1->text();
  Close();
  rt::OpenWithParm(target, id);
}

void w_usermsg::cb_3_clicked() { handOver("w_updusermsg"); }
void w_usermsg::cb_2_clicked() { handOver("w_addvalue"); }
void w_usermsg::cb_1_clicked() { handOver("w_usepoint"); }
