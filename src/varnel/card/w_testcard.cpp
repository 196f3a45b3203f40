/*
 * Card-read test window that shows the customer row for the card number the swipe dialog left in
 * vg_cardno. onOpen closes the window early when the swipe failed ("FFFFFF"), when the lookup
 * fails, or when no row exists. Otherwise it fills the fields from the row, turning null numbers
 * and unparsable dates into empty text.
 */
#include "varnel/card/w_testcard.h"

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/varnel.h"
#include "varnel/card/card.h"
#include "varnel/app/customer_row.h"

// Registers a factory so the window can be opened by the name w_testcard, which w_readcard opens
// after a swipe.
static rt::RegisterWindow reg("w_testcard", [] { return new w_testcard; });

namespace {
const rt::Look kBox{"Arial", 9, 400, false, Qt::white, QColor()};
const rt::Look kLabel{"Arial", 12, 400, false, QColor(255, 255, 0), QColor()};
const rt::Look kText{"Arial", 9, 400, false, QColor(), QColor()};
}  // namespace

w_testcard::w_testcard() : rt::Window("w_testcard", rt::WindowKind::Response) {
  setWindowTitle("磁卡读测试");
  setUnitsSize(2400, 1500);
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 客户信息 ", {50, 30, 2290, 1230}, kBox);
  st_1 = rt::create<rt::StaticText>(this, "st_1", "卡号", {100, 100, 280, 80}, kLabel);
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {400, 100, 700, 80});
  st_5 = rt::create<rt::StaticText>(this, "st_5", "上期积分", {1250, 100, 330, 80}, kLabel);
  sle_8 = rt::create<rt::SingleLineEdit>(this, "sle_8", {1600, 100, 650, 80});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "姓名", {100, 240, 280, 80}, kLabel);
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {400, 240, 700, 80});
  st_6 = rt::create<rt::StaticText>(this, "st_6", "总  积  分", {1250, 240, 330, 80}, kLabel);
  sle_9 = rt::create<rt::SingleLineEdit>(this, "sle_9", {1600, 240, 650, 80});
  st_4 = rt::create<rt::StaticText>(this, "st_4", "性别", {100, 380, 280, 80}, kLabel);
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {400, 380, 200, 80});
  st_12 = rt::create<rt::StaticText>(this, "st_12", "年龄", {650, 380, 180, 80}, kLabel);
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {850, 380, 250, 80});
  st_7 = rt::create<rt::StaticText>(this, "st_7", "上次日期", {1250, 380, 330, 80}, kLabel);
  sle_11 = rt::create<rt::SingleLineEdit>(this, "sle_11", {1600, 380, 650, 80});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "单位", {100, 520, 280, 80}, kLabel);
  sle_6 = rt::create<rt::SingleLineEdit>(this, "sle_6", {400, 520, 700, 80});
  st_8 = rt::create<rt::StaticText>(this, "st_8", "积分次数", {1250, 520, 330, 80}, kLabel);
  sle_7 = rt::create<rt::SingleLineEdit>(this, "sle_7", {1600, 520, 650, 80});
  st_13 = rt::create<rt::StaticText>(this, "st_13", "家庭住址", {100, 660, 296, 80}, kLabel);
  sle_5 = rt::create<rt::SingleLineEdit>(this, "sle_5", {400, 660, 1850, 80});
  st_11 = rt::create<rt::StaticText>(this, "st_11", "固定电话", {100, 800, 296, 80}, kLabel);
  sle_12 = rt::create<rt::SingleLineEdit>(this, "sle_12", {400, 800, 700, 80});
  st_14 = rt::create<rt::StaticText>(this, "st_14", "手   机", {1250, 800, 330, 80}, kLabel);
  sle_13 = rt::create<rt::SingleLineEdit>(this, "sle_13", {1600, 800, 650, 80});
  // a thin rule under the telephone: no text can show in it
  st_10 = rt::create<rt::StaticText>(this, "st_10", "", {100, 910, 100, 4}, kLabel);
  st_16 = rt::create<rt::StaticText>(this, "st_16", "出生日期", {100, 940, 296, 80}, kLabel);
  sle_15 = rt::create<rt::SingleLineEdit>(this, "sle_15", {400, 940, 200, 80});
  st_9 = rt::create<rt::StaticText>(this, "st_9", "月", {620, 940, 80, 80}, kLabel);
  sle_14 = rt::create<rt::SingleLineEdit>(this, "sle_14", {720, 940, 200, 80});
  st_18 = rt::create<rt::StaticText>(this, "st_18", "日", {940, 940, 80, 80}, kLabel);
  st_17 = rt::create<rt::StaticText>(this, "st_17", "卡标志", {1250, 940, 330, 80}, kLabel);
  sle_10 = rt::create<rt::SingleLineEdit>(this, "sle_10", {1600, 940, 650, 80});
  st_15 = rt::create<rt::StaticText>(this, "st_15", "其他信息", {100, 1080, 296, 80}, kLabel);
  mle_1 = rt::create<QPlainTextEdit>(this, "mle_1", {400, 1080, 1850, 220}, kText);
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {1950, 1300, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  // Edits are found by type, so every edit created above loses its frame without each one being
  // named.
  for (rt::SingleLineEdit* e : findChildren<rt::SingleLineEdit*>()) e->setFrame(false);
  // The scroll bar always shows, even when the other information fits.
  mle_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  enterClicks({p_1});  // Enter on the exit picture is its click; Space and Esc do nothing
  connect(p_1, &rt::PictureButton::clicked, this, &w_testcard::p_1_clicked);
}

void w_testcard::onOpen() {
  p_1->setFocus();
  // w_readcard leaves "FFFFFF" when the reader library is missing or check_card refuses the swipe.
  if (vg_cardno == "FFFFFF") {
    rt::MessageBox("错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign);
    Close();
    return;
  }
  customer::Row row;
  const rt::Found f = customer::selectRow(vg_cardno, row);
  // The binding must name exactly as many fields as customer::Row has, in its order. It is made
  // before the result is checked, but the fields are read only after a row was found.
  const auto& [name, xb, nl, zz, dw, cphm, gddh, shouji, shengri, qtxx, yxyg, jfcs, scye, ye, khrq, scfsrq, valid, bz,
               zjlx, zjhm, srlx, changshengri, jyklx, khlx, bm] = row;
  // Failed is a database error, reported from the sqlca transaction; None only means the number
  // has no row.
  if (f == rt::Found::Failed) {
    show_card_read_failure(rt::sqlca());
    Close();
    return;
  }
  if (f == rt::Found::None) {
    rt::MessageBox("提示", "卡号不存在!");
    Close();
    return;
  }
  // The number shown is vg_cardno as passed in, not a field of the row.
  sle_1->SetText(vg_cardno);
  sle_2->SetText(customer::numberText(name));
  sle_3->SetText(customer::numberText(xb));
  // A null age shows as empty text instead of 0; the same holds for the count below.
  sle_4->SetText(nl.isNull() ? QString() : QString::number(nl.toLong()));
  sle_5->SetText(customer::numberText(zz));
  sle_6->SetText(customer::numberText(dw));
  sle_7->SetText(jfcs.isNull() ? QString() : QString::number(jfcs.toLong()));
  sle_8->SetText(customer::numberText(scye));
  sle_9->SetText(customer::numberText(ye));
  const rt::DateTime last = rt::parseDateTime(scfsrq.toString());
  // A last date that does not parse shows as empty text rather than a default date.
  sle_11->SetText(last.isValid() ? rt::String(last, "yyyy-mm-dd") : QString());
  sle_12->SetText(customer::numberText(gddh));
  sle_13->SetText(customer::numberText(shouji));
  // A birthday in 1899 (or any other no-date value) means the customer gave none.
  const rt::Date birth = rt::parseDate(shengri.toString());
  if (birth.isValid() && birth.year() != 1899 && !rt::isNoDate(birth)) {
    // The month goes to sle_15 and the day to sle_14, matching the labels beside them, without
    // leading zeros: the 5th of March shows 3 and 5.
    sle_15->SetText(QString::number(birth.month()));
    sle_14->SetText(QString::number(birth.day()));
  }
  mle_1->setPlainText(customer::numberText(qtxx));
  // A null flag becomes empty text, which get_cardbz does not know and turns into its error text;
  // a stored 2 becomes "2".
  sle_10->SetText(get_cardbz(bz.isNull() ? QString() : bz.toString()));
}

void w_testcard::p_1_clicked() { Close(); }
