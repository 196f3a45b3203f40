/*
 * The batch points-clearing dialog. Three radio buttons pick the mode: each enables its own edits
 * and resets the others to their placeholder texts. The two clear buttons call clear() with
 * current or cumulative points. clear() builds a Clearing from the enabled edits, has
 * stats::check_clearing test it, asks for confirmation, runs stats::clear_points and reports its
 * outcome. The exit button closes the window with "insert_ok".
 */
#include "varnel/stats/w_jfql.h"

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/stats/points_clearing.h"

// Registers the window's factory under the name "w_jfql".
static rt::RegisterWindow reg("w_jfql", [] { return new w_jfql; });

namespace {
// Focusing and then selecting all the text lets the operator's typing replace it.
void focusSelect(rt::SingleLineEdit* e) {
  e->setFocus();
  e->SelectAll();
}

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
  // The window measures 2100 by 1200 units, and every control rectangle below uses the same units.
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
  // All five edits start disabled; onOpen and the radio handlers enable the ones their mode needs.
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

// rb_1 is checked directly without calling rb_1_clicked, so sle_1 keeps its initial text,
// selected.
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
  // Only the start date gets the pattern; sle_2 is corrected when it gains focus.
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
  // "xxxxxx" shows the six-character card number the check expects.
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
  // The pattern replaces whatever sle_2 holds unless that text is already a valid date.
  if (!rt::IsDate(sle_2->text())) sle_2->SetText("yyyy-mm-dd");
}

void w_jfql::sle_4_getfocus() {
  // Each time sle_4 gains focus it takes the start card's text, so start 000123 gives the one-card
  // range 000123 to 000123, and any end typed before is overwritten.
  sle_4->SetText(sle_3->text());
  sle_4->SelectAll();
}

stats::Clearing w_jfql::clearing(int mode, bool current) const {
  stats::Clearing c;
  c.mode = mode;
  c.current = current;
  // The last-transaction mode uses only `from`, so `to` stays empty.
  if (mode == stats::ByOpenDate) c.from = sle_1->text(), c.to = sle_2->text();
  else if (mode == stats::ByNumber) c.from = sle_3->text(), c.to = sle_4->text();
  else c.from = sle_5->text();
  c.now = rt::dbText(rt::Now());
  c.operatorName = g_name;
  return c;
}

void w_jfql::cb_1_clicked() { clear(true); }
void w_jfql::cb_2_clicked() { clear(false); }

void w_jfql::clear(bool current) {
  // The numbers 1 to 3 match ByOpenDate, ByNumber and ByLastTransaction; with no button checked
  // nothing happens.
  const int mode = rb_1->isChecked() ? 1 : rb_2->isChecked() ? 2 : rb_3->isChecked() ? 3 : 0;
  if (mode == 0) return;
  const stats::Clearing c = clearing(mode, current);
  const Outcome checked = stats::check_clearing(c);
  if (!checked.posted()) {
    show_outcome(checked);
    // The edit is picked by mode minus 1: mode 2 refused with BadTo focuses sle_4, and mode 3
    // focuses sle_5 either way.
    rt::SingleLineEdit* first[] = {sle_1, sle_3, sle_5};
    rt::SingleLineEdit* second[] = {sle_2, sle_4, sle_5};
    return focusSelect((checked.why == stats::BadFrom ? first : second)[mode - 1]);
  }

  const QString word = current ? "积分" : "累计积分";
  const QString question = mode == 3 ? "此次操作将清理【" + sle_5->text() + "】以前没有交易的积分卡" + word +
                                           "，请确认数据已备份！是否继续？"
                                     : word + "清零将是一个不可恢复的操作，请确认数据已备份！是否继续？";
  // Only answer 1 goes on to the clearing.
  const int answer = rt::MessageBox("提示！", question, rt::Icon::Exclamation, rt::Buttons::YesNo, 2);
  if (current && mode == 3) g_message = "sell_ok";
  if (answer != 1) return;

  const stats::Cleared done = stats::clear_points(c);
  // each card that failed says so; a stop for another station's lock says so once
  for (const QString& e : done.errors) show_failure(Outcome::fail(e));
  if (done.outcome.failed()) show_failure(done.outcome);
  // g_message becomes "sell_ok" once current points have been cleared from at least one card.
  if (current && done.cards > 0) g_message = "sell_ok";

  // The count is shown whenever a card was cleared. "No matching records" appears only for a
  // successful run whose selection was empty; a run whose every card was skipped shows neither
  // message but still closes.
  if (done.cards > 0) rt::MessageBox("提示！", word + "清理完成，共清理【" + QString::number(done.cards) + "】户");
  else if (done.outcome.posted() && done.selected == 0) rt::MessageBox("提示！", "没有满足条件的记录！");
  // a run stopped before it stored anything leaves the window open to try again
  if (done.cards > 0 || done.outcome.posted()) Close();
}

// The opener receives "insert_ok" when the operator exits.
void w_jfql::cb_3_clicked() { CloseWithReturn("insert_ok"); }
