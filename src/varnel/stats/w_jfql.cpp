#include "varnel/stats/w_jfql.h"

#include <optional>
#include <vector>

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/varnel.h"

static rt::RegisterWindow reg("w_jfql", [] { return new w_jfql; });

namespace {
void focusSelect(rt::SingleLineEdit* e) {
  e->setFocus();
  e->SelectAll();
}

void refuse(rt::SingleLineEdit* e, const QString& text) {
  rt::MessageBox("错误!", text, rt::Icon::StopSign);
  focusSelect(e);
}

bool sixDigits(const QString& s) {
  if (s.size() != 6) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

const char* kDateMsg = "输入日期错误!请输入 yyyy-mm-dd 格式!";
const char* kCardMsg = "输入卡号错误!请输入6位卡号!";

const QColor kYellow(255, 255, 0);
const rt::Look kGroup{"新宋体", 9, 400, false, kYellow};
const rt::Look kOption{"新宋体", 10, 400, false, Qt::white};
const rt::Look kField{"新宋体", 10};
const rt::Look kLabel{"新宋体", 10, 400, false, kYellow};
const rt::Look kButton{"新宋体", 9};

}  // namespace

w_jfql::w_jfql() : rt::Window("w_jfql", rt::WindowKind::Response) {
  setWindowTitle(" :::积分清理:::");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(2100, 1200);
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 批量积分清理 ", {40, 20, 2000, 860}, kGroup);
  rb_1 = rt::create<rt::RadioButton>(this, "rb_1", "按开户日期清零：", {100, 100, 800, 80}, kOption);
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", "起始日期", {180, 200, 700, 90}, kField);
  st_1 = rt::create<rt::StaticText>(this, "st_1", "至", {920, 210, 100, 80}, kLabel);
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", "终止日期", {1060, 200, 700, 90}, kField);
  rb_2 = rt::create<rt::RadioButton>(this, "rb_2", "按积分卡号清零：", {100, 340, 800, 80}, kOption);
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", "起始卡号", {180, 440, 700, 90}, kField);
  st_2 = rt::create<rt::StaticText>(this, "st_2", "至", {920, 450, 100, 80}, kLabel);
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", "终止卡号", {1060, 440, 700, 90}, kField);
  rb_3 = rt::create<rt::RadioButton>(this, "rb_3", "按最后交易日清零：", {100, 620, 900, 80}, kOption);
  sle_5 = rt::create<rt::SingleLineEdit>(this, "sle_5", "最后交易日期", {1060, 610, 700, 90}, kField);
  ln_1 = rt::create<QFrame>(this, "ln_1", {40, 920, 2000, 10});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "清理积分", {300, 980, 400, 120}, kButton);
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "清理累计", {850, 980, 400, 120}, kButton);
  cb_3 = rt::create<rt::CommandButton>(this, "cb_3", "退 出", {1400, 980, 400, 120}, kButton);

  gb_1->setFocusPolicy(Qt::NoFocus);
  for (rt::SingleLineEdit* e : {sle_1, sle_2, sle_3, sle_4, sle_5}) e->setEnabled(false);
  ln_1->setFrameShape(QFrame::HLine);

  connect(rb_1, &QRadioButton::clicked, this, &w_jfql::rb_1_clicked);
  connect(rb_2, &QRadioButton::clicked, this, &w_jfql::rb_2_clicked);
  connect(rb_3, &QRadioButton::clicked, this, &w_jfql::rb_3_clicked);
  connect(sle_2, &rt::SingleLineEdit::gotFocus, this, &w_jfql::sle_2_getfocus);
  connect(sle_4, &rt::SingleLineEdit::gotFocus, this, &w_jfql::sle_4_getfocus);
  connect(cb_1, &QPushButton::clicked, this, &w_jfql::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_jfql::cb_2_clicked);
  connect(cb_3, &QPushButton::clicked, this, &w_jfql::cb_3_clicked);
}

void w_jfql::onOpen() {
  rb_1->setChecked(true);
  sle_2->setEnabled(true);
  sle_1->setEnabled(true);
  focusSelect(sle_1);
}

void w_jfql::rb_1_clicked() {
  sle_1->setEnabled(true);
  sle_2->setEnabled(true);
  sle_1->setFocus();
  sle_1->SetText("yyyy-mm-dd");
  sle_1->SelectAll();
  sle_3->setEnabled(false);
  sle_3->SetText("起始卡号");
  sle_4->setEnabled(false);
  sle_4->SetText("终止卡号");
  sle_5->setEnabled(false);
  sle_5->SetText("最后交易日期");
}

void w_jfql::rb_2_clicked() {
  sle_3->setEnabled(true);
  sle_4->setEnabled(true);
  sle_3->setFocus();
  sle_3->SetText("xxxxxx");
  sle_3->SelectAll();
  sle_1->setEnabled(false);
  sle_1->SetText("起始日期");
  sle_2->setEnabled(false);
  sle_2->SetText("终止日期");
  sle_5->setEnabled(false);
  sle_5->SetText("最后交易日期");
}

void w_jfql::rb_3_clicked() {
  sle_5->setEnabled(true);
  sle_5->setFocus();
  sle_5->SetText("yyyy-mm-dd");
  sle_5->SelectAll();
  sle_1->setEnabled(false);
  sle_1->SetText("起始日期");
  sle_2->setEnabled(false);
  sle_2->SetText("终止日期");
  sle_3->setEnabled(false);
  sle_3->SetText("起始卡号");
  sle_4->setEnabled(false);
  sle_4->SetText("终止卡号");
}

void w_jfql::sle_2_getfocus() {
  if (!rt::IsDate(sle_2->text())) sle_2->SetText("yyyy-mm-dd");
}

void w_jfql::sle_4_getfocus() {
  sle_4->SetText(sle_3->text());
  sle_4->SelectAll();
}

bool w_jfql::checks(int mode) {
  switch (mode) {
    case 1:
      if (!rt::IsDate(sle_1->text())) return refuse(sle_1, kDateMsg), false;
      if (!rt::IsDate(sle_2->text())) return refuse(sle_2, kDateMsg), false;
      if (rt::DaysAfter(rt::DateOf(sle_1->text()), rt::DateOf(sle_2->text())) < 0)
        return refuse(sle_2, "输入日期错误!终止日期应该 >= 起始日期!"), false;
      return true;
    case 2:
      // a number of six characters that are not all digits is no card number
      if (!sixDigits(sle_3->text())) return refuse(sle_3, kCardMsg), false;
      if (!sixDigits(sle_4->text())) return refuse(sle_4, kCardMsg), false;
      if (sle_4->text().toLongLong() < sle_3->text().toLongLong())
        return refuse(sle_3, "输入错误!终止卡号应该 >= 起始卡号!"), false;
      return true;
    case 3:
      if (!rt::IsDate(sle_5->text())) return refuse(sle_5, kDateMsg), false;
      return true;
  }
  return false;
}

void w_jfql::cb_1_clicked() { clear(true); }
void w_jfql::cb_2_clicked() { clear(false); }

void w_jfql::clear(bool current) {
  rt::Transaction& t = rt::sqlca();
  const QString v_xt_date = rt::dbText(rt::Now());
  long long v_int = 0;

  const int mode = rb_1->isChecked() ? 1 : rb_2->isChecked() ? 2 : rb_3->isChecked() ? 3 : 0;
  if (mode == 0) return;
  if (!checks(mode)) return;

  const QString word = current ? "积分" : "累计积分";
  const QString question = mode == 3 ? "此次操作将清理【" + sle_5->text() + "】以前没有交易的积分卡" + word +
                                           "，请确认数据已备份！是否继续？"
                                     : word + "清零将是一个不可恢复的操作，请确认数据已备份！是否继续？";
  const int answer = rt::MessageBox("提示！", question, rt::Icon::Exclamation, rt::Buttons::YesNo, 2);
  if (current && mode == 3) g_message = "sell_ok";
  if (answer != 1) return;

  // The cards are read first and cleared afterwards.
  rt::ReadScope read(t);
  const std::vector<Card> cards = cards_to_clear(mode, current);
  read.end();

  // the whole clearing is one unit of work, but each card of a number range is its own
  std::optional<rt::Unit> whole;
  if (mode != 2) {
    whole.emplace(t);
    if (!whole->open()) return (void)sql_error();
  }
  // One card: its journal row and its update stand or fall together.
  auto clearCard = [&](const Card& c) -> bool {
    rt::Unit card(t);
    bool ok = card.open();
    if (ok && current)
      ok = t.Exec(
               "INSERT INTO lsz ( rq , user_id , tsncode , user_name , user_cphm , fse , ye , bz , dgy , "
               "jfdhsp , beiyong1 ) VALUES ( ? , ? , 7 , ? , ? , ? , 0 , 0 , '无' , '无' , ? )",
               {v_xt_date, c.id, c.name, c.other, c.balance, g_name}) == 0;
    if (ok) {
      ok = (current ? t.Exec("UPDATE sell_user SET ye = ye - ? , scfsrq = ? WHERE id = ?", {c.balance, v_xt_date, c.id})
                    : t.Exec("UPDATE sell_user SET scye = ifnull( scye , 0 ) - ifnull( ? , 0 ) , scfsrq = ? "
                             "WHERE id = ?",
                             {c.balance, v_xt_date, c.id})) == 0;
      if (ok && t.SQLNRows == 0) {
        t.setError("卡号不存在：" + c.id);
        ok = false;
      }
    }
    if (!ok || card.commit() != 0) {
      card.rollback();
      sql_error();
      return false;
    }
    return true;
  };

  for (const Card& c : cards)
    if (clearCard(c)) ++v_int;
  if (whole && whole->commit() != 0) {
    sql_error();
    return;
  }
  if (current && v_int > 0) g_message = "sell_ok";

  if (v_int > 0) rt::MessageBox("提示！", word + "清理完成，共清理【" + QString::number(v_int) + "】户");
  else rt::MessageBox("提示！", "没有满足条件的记录！");
  Close();
}

std::vector<w_jfql::Card> w_jfql::cards_to_clear(int mode, bool current) {
  rt::Transaction& t = rt::sqlca();
  const QString columns = current ? "id, ye, name, cphm" : "id, scye, name, dw";
  const QString positive = current ? " AND ye > 0.00" : "";
  QString select;
  rt::Args args;
  if (mode == 1) {
    select = "SELECT " + columns + " FROM sell_user WHERE ( khrq >= ? AND khrq < ? )" + positive;
    args = {rt::DateOf(sle_1->text()), rt::RelativeDate(rt::DateOf(sle_2->text()), 1)};
  } else if (mode == 2) {
    select = "SELECT " + columns + " FROM sell_user WHERE id >= ? AND id <= ?" + positive + " ORDER BY id";
    args = {sle_3->text(), sle_4->text()};
  } else {
    select = "SELECT " + columns + " FROM sell_user WHERE scfsrq < ? AND scfsrq <> ''" + positive;
    args = {rt::RelativeDate(rt::DateOf(sle_5->text()), 1)};
  }
  std::vector<Card> cards;
  {
    rt::Cursor cur(t, select);
    if (cur.Open(args) != 0) {
      sql_error();
    } else {
      Card c;
      while (cur.Fetch({c.id, c.balance, c.name, c.other}) == 0)
        if (mode != 2 || sixDigits(c.id)) cards.push_back(c);
      sql_error();
      cur.Close();
    }
  }

  return cards;
}

void w_jfql::cb_3_clicked() { CloseWithReturn("insert_ok"); }
