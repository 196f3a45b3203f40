#include "varnel/card/w_testcard.h"

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/varnel.h"
#include "varnel/card/card.h"

static rt::RegisterWindow reg("w_testcard", [] { return new w_testcard; });

namespace {
QString plain(const rt::Value& v) {
  if (v.isNull()) return QString();
  if (v.isNumber()) return rt::String(v.toDecimal());
  return v.toString();
}
}  // namespace

w_testcard::w_testcard() : rt::Window("w_testcard", rt::WindowKind::Response) {
  setWindowTitle("磁卡读测试");
  setUnitsSize(2400, 1500);
  setStyleSheet("QDialog { background-color: rgb(73,155,228); }");
  QFont labelFont("Arial", 12), boxFont("Arial", 9);
  gb_1 = new rt::GroupBox(this, "gb_1", " 客户信息 ");
  gb_1->setStyleSheet("QGroupBox { color: white; }");
  gb_1->setFont(boxFont);
  gb_1->setFocusPolicy(Qt::NoFocus);
  placeUnits(gb_1, 50, 30, 2290, 1230);

  auto label = [&](const char* name, const char* text, int x, int y, int w) {
    auto* s = new rt::StaticText(this, name, QString::fromUtf8(text));
    s->setFont(labelFont);
    s->setStyleSheet("color: rgb(255,255,0);");
    placeUnits(s, x, y, w, 80);
    return s;
  };
  auto box = [&](const char* name, int x, int y, int w) {
    auto* e = new rt::SingleLineEdit(this, name);
    e->setFrame(false);
    placeUnits(e, x, y, w, 80);
    return e;
  };
  const int lx = 100, lb = 400, rx = 1250, rb = 1600;
  auto row = [](int r) { return 100 + (r - 1) * 140; };
  st_1 = label("st_1", "卡号", lx, row(1), 280);
  sle_1 = box("sle_1", lb, row(1), 700);
  st_5 = label("st_5", "上期积分", rx, row(1), 330);
  sle_8 = box("sle_8", rb, row(1), 650);
  st_2 = label("st_2", "姓名", lx, row(2), 280);
  sle_2 = box("sle_2", lb, row(2), 700);
  st_6 = label("st_6", "总  积  分", rx, row(2), 330);
  sle_9 = box("sle_9", rb, row(2), 650);
  st_4 = label("st_4", "性别", lx, row(3), 280);
  sle_3 = box("sle_3", lb, row(3), 200);
  st_12 = label("st_12", "年龄", 650, row(3), 180);
  sle_4 = box("sle_4", 850, row(3), 250);
  st_7 = label("st_7", "上次日期", rx, row(3), 330);
  sle_11 = box("sle_11", rb, row(3), 650);
  st_3 = label("st_3", "单位", lx, row(4), 280);
  sle_6 = box("sle_6", lb, row(4), 700);
  st_8 = label("st_8", "积分次数", rx, row(4), 330);
  sle_7 = box("sle_7", rb, row(4), 650);
  st_13 = label("st_13", "家庭住址", lx, row(5), 296);
  sle_5 = box("sle_5", lb, row(5), 1850);
  st_11 = label("st_11", "固定电话", lx, row(6), 296);
  sle_12 = box("sle_12", lb, row(6), 700);
  st_14 = label("st_14", "手   机", rx, row(6), 330);
  sle_13 = box("sle_13", rb, row(6), 650);
  // a thin rule under the telephone: no text can show in it
  st_10 = label("st_10", "", lx, row(6) + 100, 100);
  placeUnits(st_10, lx, row(6) + 110, 100, 4);
  st_16 = label("st_16", "出生日期", lx, row(7), 296);
  sle_15 = box("sle_15", lb, row(7), 200);
  st_9 = label("st_9", "月", 620, row(7), 80);
  sle_14 = box("sle_14", 720, row(7), 200);
  st_18 = label("st_18", "日", 940, row(7), 80);
  st_17 = label("st_17", "卡标志", rx, row(7), 330);
  sle_10 = box("sle_10", rb, row(7), 650);
  st_15 = label("st_15", "其他信息", lx, row(8), 296);
  mle_1 = new QPlainTextEdit(this);
  mle_1->setObjectName("mle_1");
  mle_1->setFont(boxFont);
  mle_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  placeUnits(mle_1, lb, row(8), 1850, 220);

  p_1 = new rt::PictureButton(this, "p_1");
  p_1->setPictureName("image\\lt_exit.gif");
  placeUnits(p_1, 1950, 1300, 300, 110);
  connect(p_1, &rt::PictureButton::clicked, this, &w_testcard::p_1_clicked);
}

void w_testcard::onOpen() {
  p_1->setFocus();
  if (vg_cardno == "FFFFFF") {
    rt::MessageBox("错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign);
    Close();
    return;
  }
  rt::Value name, xb, nl, zz, dw, gddh, shouji, shengri, qtxx, jfcs, scye, ye, scfsrq, bz;
  rt::Transaction& t = rt::sqlca();
  rt::ReadScope read(t);
  t.SelectInto(
      "SELECT name, xb, nl, zz, dw, gddh, shouji, shengri, qtxx, jfcs, scye, ye, scfsrq, bz "
      "FROM sell_user WHERE id = ?",
      {vg_cardno}, {name, xb, nl, zz, dw, gddh, shouji, shengri, qtxx, jfcs, scye, ye, scfsrq, bz});
  read.end();
  const long code = t.SQLCode;
  sql_error();
  if (code == 100) {
    rt::MessageBox("提示", "卡号不存在!");
    Close();
    return;
  }
  if (code != 0) {
    rt::MessageBox("错误", "数据库操作错!");
    Close();
    return;
  }
  sle_1->SetText(vg_cardno);
  sle_2->SetText(plain(name));
  sle_3->SetText(plain(xb));
  sle_4->SetText(nl.isNull() ? QString() : QString::number(nl.toLong()));
  sle_5->SetText(plain(zz));
  sle_6->SetText(plain(dw));
  sle_7->SetText(jfcs.isNull() ? QString() : QString::number(jfcs.toLong()));
  sle_8->SetText(plain(scye));
  sle_9->SetText(plain(ye));
  const rt::DateTime last = rt::parseDateTime(scfsrq.toString());
  sle_11->SetText(last.isValid() ? rt::String(last, "yyyy-mm-dd") : QString());
  sle_12->SetText(plain(gddh));
  sle_13->SetText(plain(shouji));
  // A birthday in 1899 (or any other no-date value) means the customer gave none.
  const rt::Date birth = rt::parseDate(shengri.toString());
  if (birth.isValid() && birth.year() != 1899 && !rt::isNoDate(birth)) {
    sle_15->SetText(QString::number(birth.month()));
    sle_14->SetText(QString::number(birth.day()));
  }
  mle_1->setPlainText(plain(qtxx));
  sle_10->SetText(get_cardbz(bz.isNull() ? QString() : bz.toString()));
}

void w_testcard::p_1_clicked() { Close(); }
