#include "varnel/cardmgmt/w_updcard.h"

#include "rt/decimal.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/varnel.h"
#include "varnel/card/card.h"

static rt::RegisterWindow reg("w_updcard", [] { return new w_updcard; });

namespace {
struct Mode {
  const char* word;
  const char* title;
  const char* question;
  int bz;
};
const Mode kModes[] = {
    {"card_dj", "冻结处理", "对该卡进行挂失/冻结处理,是否确定?", 1},
    {"card_gs", "挂失处理", "对该卡进行挂失/冻结处理,是否确定?", 2},
    {"card_xh", "销户处理", "对该卡进行销户处理,是否确定?", 3},
    {"card_jdg", "解除冻/挂处理", "对该卡进行解除冻/挂处理,是否确定?", 0},
};
const Mode* modeOf(const QString& word) {
  for (const Mode& m : kModes)
    if (word == QString::fromUtf8(m.word)) return &m;
  return nullptr;
}
}  // namespace

w_updcard::w_updcard() : rt::Window("w_updcard", rt::WindowKind::Response) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(2300, 900);
  gb_1 = new rt::GroupBox(this, "gb_1", " 客户信息 ");
  placeUnits(gb_1, 40, 20, 2200, 620);
  gb_1->setFocusPolicy(Qt::NoFocus);
  struct Row {
    rt::StaticText** st;
    const char* stName;
    const char* label;
    rt::SingleLineEdit** sle;
    const char* sleName;
    int x, y;
  };
  const Row rows[] = {
      {&st_1, "st_1", "卡号", &sle_1, "sle_1", 100, 100},
      {&st_2, "st_2", "姓名", &sle_2, "sle_2", 100, 230},
      {&st_3, "st_3", "车牌号码", &sle_3, "sle_3", 100, 360},
      {&st_4, "st_4", "手机号码", &sle_4, "sle_4", 100, 490},
      {&st_5, "st_5", "上期积分", &sle_5, "sle_5", 1150, 100},
      {&st_6, "st_6", "余        额", &sle_7, "sle_7", 1150, 230},
      {&st_7, "st_7", "上次日期", &sle_8, "sle_8", 1150, 360},
      {&st_8, "st_8", "标       志", &sle_9, "sle_9", 1150, 490},
  };
  for (const Row& r : rows) {
    *r.st = new rt::StaticText(this, r.stName, QString::fromUtf8(r.label));
    placeUnits(*r.st, r.x, r.y, 330, 80);
    *r.sle = new rt::SingleLineEdit(this, r.sleName);
    placeUnits(*r.sle, r.x + 350, r.y - 10, 600, 90);
    if (*r.sle != sle_1) {
      // result fields: no tab stop, the system's window background
      (*r.sle)->setFocusPolicy(Qt::ClickFocus);
      (*r.sle)->setStyleSheet("QLineEdit { background-color: palette(window); }");
    }
  }
  sle_1->setStyleSheet("QLineEdit { background-color: white; }");
  p_2 = new rt::PictureButton(this, "p_2");
  p_2->setPictureName("image\\lt_button.gif");
  placeUnits(p_2, 1400, 700, 300, 110);
  p_1 = new rt::PictureButton(this, "p_1");
  p_1->setPictureName("image\\lt_exit.gif");
  placeUnits(p_1, 1800, 700, 300, 110);
  // the pictures act on a click only
  p_2->setFocusPolicy(Qt::ClickFocus);
  p_1->setFocusPolicy(Qt::ClickFocus);
  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_updcard::sle_1_modified);
  connect(p_2, &rt::PictureButton::clicked, this, &w_updcard::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_updcard::p_1_clicked);
}

void w_updcard::onOpen() {
  if (const Mode* m = modeOf(rt::message().StringParm)) setWindowTitle(QString::fromUtf8(m->title));
  sle_1->setFocus();
}

void w_updcard::refuse(const QString& text) {
  rt::MessageBox("错误!", text, rt::Icon::StopSign);
  sle_1->setSelection(0, 10);
  sle_1->setFocus();
}

void w_updcard::sle_1_modified() {
  sle_1->SetText(chg_cardno(sle_1->text()));
  const QString id = sle_1->text();
  // the fields keep the previous card's data after a refusal, but no longer count as loaded
  loaded_.clear();
  if (rt::Len(id) != 6) return refuse("卡号必须为六位!");
  if (!rt::IsNumber(id)) return refuse("卡号必须为数字!");
  rt::Transaction& t = rt::sqlca();
  QString found;
  rt::ReadScope read(t);
  if (t.SelectInto("select id from sell_user where id =?", {id}, {found}) == 100) {
    read.end();
    return refuse("该卡号不存在!");
  }
  rt::Value name, cphm, shouji, scye, ye, scfsrq, bz;
  t.SelectInto(
      "SELECT sell_user.name , sell_user.cphm , sell_user.shouji , sell_user.scye , sell_user.ye , "
      "sell_user.scfsrq , sell_user.bz FROM sell_user WHERE sell_user.id =?",
      {id}, {name, cphm, shouji, scye, ye, scfsrq, bz});
  read.end();
  sql_error();
  if (t.SQLCode != 0) {
    p_2->setFocus();
    return;
  }
  sle_2->SetText(name.toString());
  sle_3->SetText(cphm.toString());
  sle_4->SetText(shouji.toString());
  sle_5->SetText(scye.isNull() ? QString() : scye.toDecimal().toString());
  sle_7->SetText(ye.isNull() ? QString() : ye.toDecimal().toString());
  sle_8->SetText(scfsrq.isNull() ? QString() : rt::String(rt::parseDateTime(scfsrq.toString()), "yyyy-mm-dd"));
  sle_9->SetText(get_cardbz(bz.isNull() ? QString() : QString::number(bz.toLong())));
  loaded_ = id;
}

void w_updcard::p_2_clicked() {
  const QString word = rt::message().StringParm;
  const Mode* m = modeOf(word);
  if (sle_9->text() == "销户") {
    rt::MessageBox("错误!", "销户卡不能办理此项业务!");
    Close();
    return;
  }
  if (!m) return;
  // Only the card whose data are shown may be changed.
  if (loaded_.isEmpty() || sle_1->text() != loaded_) return refuse("该卡号不存在!");
  if (rt::MessageBox("注意", QString::fromUtf8(m->question), rt::Icon::Exclamation, rt::Buttons::OKCancel, 1) != 1)
    return;
  const bool closing = m->bz == 3;
  const QString failText = closing ? "销户处理错误!" : "修改卡状态错误!";
  rt::Transaction& t = rt::sqlca();
  // The card must still exist and not be closed when the change is written.
  t.Exec("update sell_user set bz =? where id =? and coalesce(bz, 0) <> 3", {m->bz, sle_1->text()});
  if (t.SQLCode != 0 || t.SQLNRows == 0) {
    t.Rollback();
    rt::MessageBox("错误!", failText, rt::Icon::StopSign);
    Close();
    return;
  }
  if (closing) {
    if (card_xh() == -1) {
      rt::MessageBox("错误!", "销户处理错误!", rt::Icon::StopSign);
      Close();
      return;
    }
    rt::MessageBox("提示", "销户处理成功!");
    CloseWithReturn("reflash");
    return;
  }
  // committed before success is shown
  if (t.Commit() != 0) {
    t.Rollback();
    rt::MessageBox("错误!", failText, rt::Icon::StopSign);
    Close();
    return;
  }
  rt::MessageBox("提示", "修改卡状态成功!");
  CloseWithReturn("reflash");
}

int w_updcard::card_xh() {
  rt::Transaction& t = rt::sqlca();
  const QString id = sle_1->text();
  const QString v_rq = rt::String(rt::Now(), "yyyy-mm-dd hh:mm:ss");
  auto fail = [&] {
    t.Rollback();
    rt::MessageBox("错误", "销户失败!", rt::Icon::StopSign);
    return -1;
  };
  // the amount shown must be a number; the stored balance less it must come to exactly 0
  const QString amountText = rt::Trim(sle_7->text());
  if (!rt::IsNumber(amountText)) return fail();
  const rt::Decimal v_fse = rt::Dec(amountText);
  std::optional<rt::Decimal> stored;
  if (t.SelectInto("select ye from sell_user where id =?", {id}, {stored}) != 0) return fail();
  if (!stored) return fail();
  const rt::Decimal v_ye = *stored - v_fse;
  if (!v_ye.isZero()) return fail();
  if (t.Exec("update sell_user SET scye =ye , ye =? WHERE sell_user.id =?", {v_ye, id}) != 0 || t.SQLNRows == 0)
    return fail();
  if (t.Exec("INSERT INTO lsz ( rq , user_id , tsncode , user_name , user_dw , fse , ye , bz ) "
             "VALUES ( ? , ? , '5' , ? , ? , ? , ? , 0 )",
             {v_rq, id, sle_2->text(), sle_3->text(), v_fse, v_ye}) != 0)
    return fail();
  if (t.Commit() != 0) return fail();
  return 0;
}

void w_updcard::p_1_clicked() { Close(); }
