/*
 * Runs the card-state dialog, registered as "w_updcard", whose action is picked by the mode word
 * in the message's StringParm through the kModes table. A typed card number must be six digits;
 * load then reads the customer's row into read-only fields and records the card in card_.
 * Confirming reads a failed card again and accepts only the card whose data are shown. It refuses
 * a card already shown as closed, asks the mode's question and passes the mode's state number to
 * cardmgmt::changeState. Only success closes with "reflash"; refusals, failures and closed cards
 * close with no value.
 */
#include "varnel/cardmgmt/w_updcard.h"

#include "rt/decimal.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/varnel.h"
#include "varnel/card/card.h"
#include "varnel/cardmgmt/card_state.h"
#include "varnel/app/customer_row.h"
#include "varnel/app/outcome.h"

static rt::RegisterWindow reg("w_updcard", [] { return new w_updcard; });

namespace {
const rt::Look kEdit{QString(), 0, 400, false, QColor(), Qt::white};

// bz is the state number sent to changeState: 1 freeze, 2 lost, 3 close, 0 lift.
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
// A linear search; an unknown word gives nullptr. The title then stays unset and confirming does
// nothing after the checks.
const Mode* modeOf(const QString& word) {
  for (const Mode& m : kModes)
    if (word == QString::fromUtf8(m.word)) return &m;
  return nullptr;
}
}  // namespace

w_updcard::w_updcard() : rt::Window("w_updcard", rt::WindowKind::Response) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(2300, 900);
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 客户信息 ", {40, 20, 2200, 620});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "卡号", {100, 100, 330, 80});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {450, 90, 600, 90}, kEdit);
  st_2 = rt::create<rt::StaticText>(this, "st_2", "姓名", {100, 230, 330, 80});
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {450, 220, 600, 90});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "车牌号码", {100, 360, 330, 80});
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {450, 350, 600, 90});
  st_4 = rt::create<rt::StaticText>(this, "st_4", "手机号码", {100, 490, 330, 80});
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {450, 480, 600, 90});
  st_5 = rt::create<rt::StaticText>(this, "st_5", "上期积分", {1150, 100, 330, 80});
  sle_5 = rt::create<rt::SingleLineEdit>(this, "sle_5", {1500, 90, 600, 90});
  st_6 = rt::create<rt::StaticText>(this, "st_6", "余        额", {1150, 230, 330, 80});
  sle_7 = rt::create<rt::SingleLineEdit>(this, "sle_7", {1500, 220, 600, 90});
  st_7 = rt::create<rt::StaticText>(this, "st_7", "上次日期", {1150, 360, 330, 80});
  sle_8 = rt::create<rt::SingleLineEdit>(this, "sle_8", {1500, 350, 600, 90});
  st_8 = rt::create<rt::StaticText>(this, "st_8", "标       志", {1150, 490, 330, 80});
  sle_9 = rt::create<rt::SingleLineEdit>(this, "sle_9", {1500, 480, 600, 90});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {1400, 700, 300, 110});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {1800, 700, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  // result fields: no tab stop, the system's window background
  for (rt::SingleLineEdit* e : {sle_2, sle_3, sle_4, sle_5, sle_7, sle_8, sle_9}) {
    e->setFocusPolicy(Qt::ClickFocus);
    rt::setColours(e, QColor(), e->palette().color(QPalette::Window));
  }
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

// Selects the typed number so the next keys replace it.
void w_updcard::refuse(const QString& text) {
  rt::MessageBox("错误!", text, rt::Icon::StopSign);
  sle_1->setSelection(0, 10);
  sle_1->setFocus();
}

// card_ is cleared before any check, so a refused or missing number can never be confirmed against
// data still shown from an earlier card.
void w_updcard::sle_1_modified() {
  sle_1->SetText(chg_cardno(sle_1->text()));
  const QString id = sle_1->text();
  // the fields keep the previous card's data after a refusal, but no longer count as loaded
  card_.clear();
  // "12345" is refused here. "12a456" passes the length check and is refused by IsNumber.
  if (rt::Len(id) != 6) return refuse("卡号必须为六位!");
  if (!rt::IsNumber(id)) return refuse("卡号必须为数字!");
  switch (load(id)) {
    case rt::Found::None:
      return refuse("该卡号不存在!");
    case rt::Found::Failed:
      // The read failure was shown already. Focus goes to the confirm picture, whose click reads
      // the card again.
      p_2->setFocus();
      return;
    case rt::Found::Row:
      return;
  }
}

// Fills the result fields only from a found row. A null balance, date or flag shows as empty text.
rt::Found w_updcard::load(QString id) {
  rt::Transaction& t = rt::sqlca();
  customer::Row row;
  const rt::Found f = customer::selectRow(id, row);
  if (f == rt::Found::Failed) {
    // told, and the card counts as not read: the next confirm reads it again
    show_read_failure(t);
    card_.unread = id;
  }
  if (f != rt::Found::Row) return f;
  // The binding must name every member of customer::Row in order; only some of them are shown.
  const auto& [name, xb, nl, zz, dw, cphm, gddh, shouji, shengri, qtxx, yxyg, jfcs, scye, ye, khrq, scfsrq, valid, bz,
               zjlx, zjhm, srlx, changshengri, jyklx, khlx, bm] = row;
  sle_2->SetText(name.toString());
  sle_3->SetText(cphm.toString());
  sle_4->SetText(shouji.toString());
  sle_5->SetText(scye.isNull() ? QString() : scye.toDecimal().toString());
  sle_7->SetText(ye.isNull() ? QString() : ye.toDecimal().toString());
  sle_8->SetText(scfsrq.isNull() ? QString() : rt::String(rt::parseDateTime(scfsrq.toString()), "yyyy-mm-dd"));
  // The numeric flag is shown as get_cardbz's label, which the confirm step compares with "销户".
  sle_9->SetText(get_cardbz(bz.isNull() ? QString() : QString::number(bz.toLong())));
  // Clearing unread after success keeps readAgain from reading this card once more.
  card_.loaded = id;
  card_.unread.clear();
  return f;
}

void w_updcard::p_2_clicked() {
  const QString word = rt::message().StringParm;
  const Mode* m = modeOf(word);
  // a card whose read failed is read now; a read that fails again decides nothing
  if (card_.readAgain(sle_1->text()) && load(card_.unread) == rt::Found::Failed) return;
  // Only the card whose data are shown may be changed; the state shown is that card's.
  if (card_.loaded.isEmpty() || sle_1->text() != card_.loaded) return refuse("该卡号不存在!");
  // The closed state is judged from the label shown, and it closes the window even when the mode
  // word is unknown.
  if (sle_9->text() == "销户") {
    rt::MessageBox("错误!", "销户卡不能办理此项业务!");
    Close();
    return;
  }
  if (!m) return;
  if (rt::MessageBox("注意", QString::fromUtf8(m->question), rt::Icon::Exclamation, rt::Buttons::OKCancel, 1) != 1)
    return;
  // The balance goes to the rule as the text shown in sle_7, not as a number read again.
  const Outcome o =
      cardmgmt::changeState({sle_1->text(), m->bz, sle_7->text(), sle_2->text(), sle_3->text(), rt::Now()});
  // Any outcome that is not posted is shown and ends the dialog. A CloseFailed refusal adds its
  // own message.
  if (!o.posted()) {
    show_outcome(o);
    if (o.refused(cardmgmt::CloseFailed)) rt::MessageBox("错误!", "销户处理错误!", rt::Icon::StopSign);
    Close();
    return;
  }
  // bz 3 is the closing mode, which gets its own success text.
  rt::MessageBox("提示", m->bz == 3 ? "销户处理成功!" : "修改卡状态成功!");
  CloseWithReturn("reflash");
}

void w_updcard::p_1_clicked() { Close(); }
