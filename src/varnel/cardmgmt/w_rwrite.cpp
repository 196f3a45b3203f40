#include "varnel/cardmgmt/w_rwrite.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "platform/winapi/winapi.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/varnel.h"
#include "varnel/calendar/birthday.h"
#include "varnel/card/card.h"
#include "varnel/cardmgmt/card_data.h"
#include "varnel/app/customer_row.h"

static rt::RegisterWindow reg("w_rwrite", [] { return new w_rwrite; });

namespace {
const QString kNoDate = QStringLiteral("1899-12-31");
}  // namespace

w_rwrite::w_rwrite() : rt::Window("w_rwrite", rt::WindowKind::Response) {
  setWindowTitle(" ::: 磁卡重写磁 :::");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(2500, 1750);
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 输入信息栏 ", {40, 20, 2400, 1450});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "请输入卡号", {100, 100, 330, 80});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {450, 90, 700, 90});
  st_5 = rt::create<rt::StaticText>(this, "st_5", "请输入性别", {1250, 100, 330, 80});
  sle_5 = rt::create<rt::SingleLineEdit>(this, "sle_5", {1600, 90, 700, 90});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "请输入姓名", {100, 240, 330, 80});
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {450, 230, 700, 90});
  st_6 = rt::create<rt::StaticText>(this, "st_6", "请输入年龄", {1250, 240, 330, 80});
  sle_6 = rt::create<rt::SingleLineEdit>(this, "sle_6", {1600, 230, 700, 90});
  st_7 = rt::create<rt::StaticText>(this, "st_7", "证件类型", {100, 380, 330, 80});
  sle_zjlx = rt::create<rt::DropDownList>(this, "sle_zjlx", {450, 370, 700, 90});
  st_19 = rt::create<rt::StaticText>(this, "st_19", "证件号码", {1250, 380, 330, 80});
  sle_zjhm = rt::create<rt::SingleLineEdit>(this, "sle_zjhm", {1600, 370, 700, 90});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "请输入单位", {100, 520, 330, 80});
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {450, 510, 1850, 90});
  st_4 = rt::create<rt::StaticText>(this, "st_4", "请输入住址", {100, 660, 330, 80});
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {450, 650, 1850, 90});
  st_11 = rt::create<rt::StaticText>(this, "st_11", "固定电话", {100, 800, 330, 80});
  sle_12 = rt::create<rt::SingleLineEdit>(this, "sle_12", {450, 790, 700, 90});
  st_14 = rt::create<rt::StaticText>(this, "st_14", "手机", {1250, 800, 330, 80});
  sle_13 = rt::create<rt::SingleLineEdit>(this, "sle_13", {1600, 790, 700, 90});
  st_16 = rt::create<rt::StaticText>(this, "st_16", "出生日期", {100, 940, 330, 80});
  ddlb_4 = rt::create<rt::DropDownList>(this, "ddlb_4", {450, 930, 250, 90});
  st_8 = rt::create<rt::StaticText>(this, "st_8", "月", {710, 940, 80, 80});
  ddlb_5 = rt::create<rt::DropDownList>(this, "ddlb_5", {810, 930, 250, 90});
  st_9 = rt::create<rt::StaticText>(this, "st_9", "日", {1070, 940, 80, 80});
  cbx_1 = rt::create<rt::CheckBox>(this, "cbx_1", "农历生日", {1250, 930, 400, 90});
  st_21 = rt::create<rt::StaticText>(this, "st_21", "开卡日期", {100, 1080, 330, 80});
  sle_16 = rt::create<rt::SingleLineEdit>(this, "sle_16", {450, 1070, 700, 90});
  st_20 = rt::create<rt::StaticText>(this, "st_20", "卡有效期", {1250, 1080, 330, 80});
  sle_10 = rt::create<rt::SingleLineEdit>(this, "sle_10", {1600, 1070, 700, 90});
  st_15 = rt::create<rt::StaticText>(this, "st_15", "其他信息", {100, 1220, 330, 80});
  mle_1 = rt::create<QPlainTextEdit>(this, "mle_1", {450, 1200, 1850, 220});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {1500, 1520, 300, 110});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {1950, 1520, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  for (const char* s : {"身份证", "户口簿", "驾驶证", "学生证", "军官证", "警官证", "其他证"})
    sle_zjlx->AddItem(QString::fromUtf8(s));
  sle_zjlx->setCurrentIndex(-1);
  ddlb_4->setEditable(true);
  for (int m = 1; m <= 12; ++m) ddlb_4->AddItem(QString::number(m));
  ddlb_5->setEditable(true);
  for (int d = 1; d <= 31; ++d) ddlb_5->AddItem(QString::number(d));
  for (rt::DropDownList* l : {ddlb_4, ddlb_5}) {
    l->setCurrentIndex(-1);
    l->setEditText("");
  }
  cbx_1->setFocusPolicy(Qt::ClickFocus);
  sle_16->setReadOnly(true);
  mle_1->setTabChangesFocus(true);
  mle_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  p_2->setFocusPicture("image\\lt_button1.gif");
  p_2->setFocusPolicy(Qt::ClickFocus);
  p_1->setFocusPicture("image\\lt_exit1.gif");
  p_1->setFocusPolicy(Qt::ClickFocus);

  // tab positions: 10 card number; 20 name, sex, age; 30 ID type, ID number, unit; 40 address;
  // 50, 60 telephones; 100 other information; 110 birth month, open date; 120 birth day, validity
  tabOrder({sle_1, sle_2, sle_5, sle_6, sle_zjlx, sle_zjhm, sle_3, sle_4, sle_12, sle_13, mle_1, ddlb_4, sle_16, ddlb_5,
            sle_10});

  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_rwrite::sle_1_modified);
  sle_3->installEventFilter(this);
  sle_4->installEventFilter(this);
  connect(p_2, &rt::PictureButton::clicked, this, [this] { p_2_save(false); });
  connect(p_1, &rt::PictureButton::clicked, this, &w_rwrite::p_1_clicked);

  // keys: Enter in name, unit and address moves on; Up and Down go between the two pictures;
  // Enter on them saves (as Enter) or closes
  using namespace rt::vk;
  enterMovesOn({sle_2, sle_3, sle_4});
  arrowsMove(p_1, {Down, Up}, p_2);
  arrowsMove(p_2, {Down, Up}, p_1);
  enterClicks({p_1});
  onKeyAt(p_2, Enter, [this] { p_2_save(true); });
}

w_rwrite::~w_rwrite() {
  // never leave an unanswered unit of work behind
  end_write(false);
}

void w_rwrite::onOpen() {
  const QString word = rt::message().StringParm;
  if (word == "rwrite") setWindowTitle("磁卡重新写磁");
  else if (word == "updcard") setWindowTitle("卡信息修改");
  if (word == "rwrite" || word == "updcard") g_stringparm = word;
  Timer(0.5);
  sle_1->setFocus();
}

// ---- keys and focus ----

bool w_rwrite::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusIn && (o == sle_3 || o == sle_4)) {
    // a window coming back to the front is no entry into the field
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      QMetaObject::invokeMethod(
          this, [this, w = static_cast<QWidget*>(o)] { check_required(w); }, Qt::QueuedConnection);
  }
  return rt::Window::eventFilter(o, e);
}

void w_rwrite::check_required(QWidget* entered) {
  rt::SingleLineEdit* tested = entered == sle_3 ? sle_2 : sle_3;
  const QString text = entered == sle_3 ? "必须输入姓名!" : "必须输入单位名!";
  if (tested->text().length() != 0) return;
  rt::MessageBox("错误!", text, rt::Icon::StopSign);
  tested->setFocus(Qt::OtherFocusReason);
}

void w_rwrite::p_1_clicked() { Close(); }

// ---- the stripe-write result ----

bool w_rwrite::end_write(bool written) { return hold_.end(written) == rt::HeldUnit::End::Kept; }

void w_rwrite::onTimer() {
  // only the result of the write this window holds its work for
  if (vg_w_flag == 0 || !hold_.held()) return;
  // cleared before anything else, so a tick during the box finds nothing
  const int flag = vg_w_flag;
  vg_w_flag = 0;
  if (flag == 1 && end_write(true)) {
    rt::MessageBox("写卡信息", "磁卡重写磁成功!");
    for (rt::SingleLineEdit* e : {sle_1, sle_2, sle_3, sle_4}) e->SetText("");
    card_.loaded.clear();
    p_1->setFocus(Qt::OtherFocusReason);
  } else {
    end_write(false);
    rt::MessageBox("错误!", "磁卡重写磁失败!", rt::Icon::StopSign);
  }
}

void w_rwrite::onClose() {
  // a result that arrived after the last tick is reported by this window, not the next one
  if (hold_.held() && vg_w_flag != 0) onTimer();
  end_write(false);
}

// ---- the card data lookup ----

void w_rwrite::refuse(const QString& text, bool select) {
  rt::MessageBox("错误!", text, rt::Icon::StopSign);
  // the focus first: a field losing the focus drops its selection
  p_2->setFocus(Qt::OtherFocusReason);
  if (select) sle_1->setSelection(0, 10);
}

void w_rwrite::sle_1_modified() {
  sle_1->SetText(chg_cardno(sle_1->text()));
  const QString id = sle_1->text();
  card_.clear();
  if (rt::Len(id) != 6) return refuse("卡号必须为六位!", true);
  if (!rt::IsNumber(id)) return refuse("卡号必须为数字!", true);
  customer::Row row;
  const rt::Found f = customer::selectRow(id, row);
  if (f == rt::Found::None) return refuse("该卡号不存在!", true);
  if (f == rt::Found::Failed) {
    // told; the form stays as it was and the save reads the card again
    show_read_failure(rt::sqlca());
    card_.unread = id;
    return;
  }
  const auto& [name, xb, nl, zz, dw, cphm, gddh, shouji, shengri, qtxx, yxyg, jfcs, scye, ye, khrq, scfsrq, valid, bz,
               zjlx, zjhm, srlx, changshengri, jyklx, khlx, bm] = row;
  if (!bz.isNull() && bz.toLong() == 3) return refuse("该卡已销户!", false);
  sle_2->SetText(name.toString());
  sle_5->SetText(xb.toString());
  sle_6->SetText(nl.toString());
  sle_3->SetText(dw.toString());
  sle_4->SetText(zz.toString());
  sle_12->SetText(gddh.toString());
  sle_13->SetText(shouji.toString());
  mle_1->setPlainText(qtxx.toString());
  sle_zjlx->setCurrentIndex(sle_zjlx->findText(zjlx.toString()));
  sle_zjhm->SetText(zjhm.toString());
  const rt::Date birth = shengri.isNull() ? rt::Date() : rt::parseDate(shengri.toString());
  if (!birth_date_absent(birth)) {
    ddlb_4->setEditText(QString::number(birth.month()));
    ddlb_5->setEditText(QString::number(birth.day()));
  } else {
    ddlb_4->setEditText("");
    ddlb_5->setEditText("");
  }
  const rt::Date v = valid.isNull() ? rt::Date() : rt::parseDate(valid.toString());
  const QString vt = v.isValid() ? rt::String(v, "yyyy-mm-dd") : QString();
  sle_10->SetText(vt == kNoDate ? QString() : vt);
  cbx_1->setChecked(srlx.toString() == "农历");
  card_.loaded = id;
  if (g_stringparm == "rwrite") {
    for (QWidget* w : std::initializer_list<QWidget*>{sle_2, sle_3, sle_4, sle_5, sle_6, sle_12, sle_13, mle_1, ddlb_4,
                                                      ddlb_5, sle_zjlx, sle_zjhm, cbx_1})
      w->setEnabled(false);
    p_2->setFocus(Qt::OtherFocusReason);
  }
}

// ---- the save ----

void w_rwrite::p_2_save(bool byEnter) {
  const QString id = sle_1->text();
  if (rt::Len(id) != 6) return;
  // only the card the form was loaded with; a refused number has no data in the form, and one
  // whose read failed is looked up now, to be saved by the next press
  if (id != card_.loaded) {
    if (card_.readAgain(id)) sle_1_modified();
    return;
  }
  rt::Transaction& t = rt::sqlca();
  if (g_stringparm == "rwrite") {
    // this window's own unit of work, decided by its timer when the result arrives
    if (!hold_.begin()) {
      sql_error();
      return;
    }
    // the card must still be there and open when its stripe is written
    rt::Value bz;
    const long rc = t.SelectInto("select bz from sell_user where id =?", {id}, {bz});
    const bool closed = rc == 0 && !bz.isNull() && bz.toLong() == 3;
    if (rc != 0 || closed) hold_.forget();
    if (rc == 100) return refuse("该卡号不存在!", true);
    if (rc != 0) return show_read_failure(t);
    if (closed) return refuse("该卡已销户!", false);
    rt::OpenWithParm("w_writecard", id);
    return;
  }
  if (g_stringparm != "updcard") return;
  const Outcome o = cardmgmt::saveCardData({id, sle_2->text(), sle_5->text(), sle_6->text(), sle_3->text(),
                                            sle_12->text(), sle_13->text(), mle_1->toPlainText(), sle_4->text(),
                                            sle_zjlx->currentText(), sle_zjhm->text(), ddlb_4->currentText(),
                                            ddlb_5->currentText(), cbx_1->isChecked(), sle_10->text(), rt::Today()});
  if (o.refused(cardmgmt::BadValidity)) return show_outcome(o);
  // another station held the database: one box, and the form stays for another save
  if (o.busy) return show_failure(o.with_stored("卡信息资料没有保存。"));
  if (!o.posted()) {
    if (o.gone) {
      show_failure(o.with_stored("卡信息资料没有保存。"));
    } else {
      show_outcome(o);
      if (o.kind == Outcome::Failed) rt::MessageBox("错误!", "改写卡信息资料失败!", rt::Icon::StopSign);
    }
    Close();
    return;
  }
  rt::MessageBox(byEnter ? "改卡信息" : "改写卡信息", "改写卡信息资料成功!");
  if (!byEnter) g_message = "sell_ok";
  Close();
}
