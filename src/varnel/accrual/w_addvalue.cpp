/*
 * Runs the dialog that credits points for a fuel sale to a VIP card. onOpen checks the permission,
 * caps entry lengths, reads the print flag and the staff, then takes the card number from a
 * six-character message parm or from vg_cardno, or lets the operator type it into sle_1. wf_load
 * reads the customer, refuses an unknown, expired or bad-state card, reads the fuel products
 * matching the card type and shows the customer. Leaving the amount field or changing the product
 * computes litres, and onTimer handles list rebuilds and the switch to rule points. OK snapshots
 * the window into an accrual::Sale, runs check_sale, recomputes, asks for confirmation, posts with
 * post_sale and prints the receipt when asked; vg_cardno, iv_jyklx, iv_jfspid, id_petrolprice and
 * ruled_ carry state between these steps.
 */
#include "varnel/accrual/w_addvalue.h"

#include <QEvent>
#include <QFocusEvent>
#include <QApplication>

#include "platform/winapi/winapi.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/accrual/accrual.h"
#include "varnel/accrual/posting.h"
#include "varnel/app/globals.h"
#include "varnel/app/station_row.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/app/varnel.h"
#include "varnel/card/card.h"
#include "varnel/app/customer_row.h"
#include "varnel/operators/check_prems.h"

// Registers the window under "w_addvalue" so it can be opened by name, the way this window itself
// opens w_setjfsp, w_setyuangong and others.
static rt::RegisterWindow reg("w_addvalue", [] { return new w_addvalue; });

namespace {
const QColor kWindow(73, 155, 228), kYellow(255, 255, 0), kWhite(255, 255, 255), kBlue(0, 0, 255);
// The shown customer fields take this system colour as their background; it is read once, when the
// statics are initialised.
const QColor kScrollBar = rt::dw::toQColor(long(winapi::GetSysColor(0)));

const rt::Look kGroup{"Arial", 9, 400, false, kWhite};
const rt::Look kLabel{"Arial", 12, 400, false, kYellow};
const rt::Look kLabelWhite{"Arial", 12, 400, false, kWhite};
const rt::Look kLabelBold{"Arial", 12, 700, false, kYellow};
const rt::Look kUnit{"Arial", 14, 700, false, kYellow};
const rt::Look kNote{"Arial", 11, 400, false, kWhite};
const rt::Look kLink{"Arial", 9, 400, true, kYellow};
const rt::Look kLitres{"Arial", 16, 700, true, kWhite};
// customer fields: shown, not typed into
const rt::Look kShown{"Arial", 12, 400, false, QColor(), QColor(), kScrollBar};
const rt::Look kShownSmall{"Arial", 10, 400, false, QColor(), QColor(), kScrollBar};
const rt::Look kAmount{"Arial", 12, 700, false, kBlue};
const rt::Look kEntry{"Arial", 11, 400, false, kBlue};
const rt::Look kPoints{"Arial", 16, 700, false, kBlue};
const rt::Look kList9{"Arial", 9};
const rt::Look kList10{"Arial", 10};
const rt::Look kTick{"Tahoma", 9, 400, false, kWhite};
const rt::Look kButton{"Tahoma", 9};
}  // namespace

// Builds every control at fixed unit positions, then sets focus policies, tab order and the key
// and signal wiring; nothing is read from the database until onOpen.
w_addvalue::w_addvalue() : rt::Window("w_addvalue", rt::WindowKind::Response) {
  setWindowTitle("为VIP客户添加积分");
  setUnitsSize(2075, 2208);
  // The size derived from units is frozen, so the absolute layout cannot be stretched.
  setFixedSize(size());
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  rt::setColours(this, QColor(), kWindow);

  // customer group
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 客户信息 ", {50, 20, 1975, 1152}, kGroup);
  st_1 = rt::create<rt::StaticText>(this, "st_1", "卡号", {123, 120, 230, 108}, kLabel);
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {361, 116, 457, 100}, kShown);
  st_5 = rt::create<rt::StaticText>(this, "st_5", "累计积分", {1134, 136, 329, 108}, kLabel);
  sle_8 = rt::create<rt::SingleLineEdit>(this, "sle_8", {1481, 116, 457, 100}, kShown);
  st_2 = rt::create<rt::StaticText>(this, "st_2", "姓名", {123, 256, 230, 108}, kLabel);
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {361, 248, 457, 100}, kShown);
  st_6 = rt::create<rt::StaticText>(this, "st_6", "总  积  分", {1134, 252, 329, 108}, kLabel);
  sle_9 = rt::create<rt::SingleLineEdit>(this, "sle_9", {1481, 248, 457, 100}, kShown);
  st_4 = rt::create<rt::StaticText>(this, "st_4", "性别", {123, 384, 165, 108}, kLabel);
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {361, 380, 174, 100}, kShown);
  st_12 = rt::create<rt::StaticText>(this, "st_12", "年龄", {677, 388, 165, 108}, kLabel);
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {891, 376, 174, 100}, kShown);
  st_7 = rt::create<rt::StaticText>(this, "st_7", "上次日期", {1134, 388, 329, 108}, kLabel);
  sle_11 = rt::create<rt::SingleLineEdit>(this, "sle_11", {1481, 372, 457, 100}, kShown);
  st_3 = rt::create<rt::StaticText>(this, "st_3", "车牌号码", {123, 524, 306, 108}, kLabel);
  sle_cphm = rt::create<rt::SingleLineEdit>(this, "sle_cphm", {521, 512, 549, 100}, kShown);
  st_8 = rt::create<rt::StaticText>(this, "st_8", "积分次数", {1134, 520, 329, 108}, kLabel);
  sle_7 = rt::create<rt::SingleLineEdit>(this, "sle_7", {1481, 512, 457, 100}, kShown);
  st_22 = rt::create<rt::StaticText>(this, "st_22", "加油卡类型", {128, 648, 379, 108}, kLabel);
  sle_jyklx = rt::create<rt::SingleLineEdit>(this, "sle_jyklx", {521, 636, 549, 100}, kShown);
  st_23 = rt::create<rt::StaticText>(this, "st_23", "客户类型", {1134, 652, 306, 100}, kLabel);
  sle_khlx = rt::create<rt::SingleLineEdit>(this, "sle_khlx", {1481, 640, 453, 100}, kShown);
  st_11 = rt::create<rt::StaticText>(this, "st_11", "所在地区", {123, 776, 306, 108}, kLabel);
  sle_12 = rt::create<rt::SingleLineEdit>(this, "sle_12", {521, 764, 571, 100}, kShown);
  st_14 = rt::create<rt::StaticText>(this, "st_14", "手机", {1143, 780, 160, 108}, kLabel);
  sle_13 = rt::create<rt::SingleLineEdit>(this, "sle_13", {1326, 764, 613, 100}, kShown);
  st_21 = rt::create<rt::StaticText>(this, "st_21", "开卡日期", {123, 900, 306, 108}, kLabel);
  sle_16 = rt::create<rt::SingleLineEdit>(this, "sle_16", {521, 892, 571, 100}, kShown);
  st_yxyg = rt::create<rt::StaticText>(this, "st_yxyg", "营销员工", {123, 1028, 306, 108}, kLabel);
  sle_yxyg = rt::create<rt::SingleLineEdit>(this, "sle_yxyg", {521, 1016, 571, 100}, kShown);
  st_24 = rt::create<rt::StaticText>(this, "st_24", "(卡有效期)", {1152, 1024, 366, 76}, kNote);
  sle_17 = rt::create<rt::SingleLineEdit>(this, "sle_17", {1531, 1016, 402, 92}, kShownSmall);
  // data entry group
  gb_2 = rt::create<rt::GroupBox>(this, "gb_2", " 数据录入 ", {50, 1192, 1230, 728}, kGroup);
  st_9 = rt::create<rt::StaticText>(this, "st_9", "加油金额", {100, 1288, 330, 116}, kLabelBold);
  sle_10 = rt::create<rt::SingleLineEdit>(this, "sle_10", {439, 1276, 448, 96}, kAmount);
  st_unit = rt::create<rt::StaticText>(this, "st_unit", "元", {901, 1280, 119, 108}, kUnit);
  st_20 = rt::create<rt::StaticText>(this, "st_20", "积分商品", {123, 1408, 306, 100}, kLabel);
  ddlb_2 = rt::create<rt::DropDownList>(this, "ddlb_2", {443, 1404, 690, 100}, kList9);
  p_3 = rt::create<rt::PictureButton>(this, "p_3", "image\\setup.gif", {1147, 1408, 96, 80});
  st_13 = rt::create<rt::StaticText>(this, "st_13", "备       注", {128, 1528, 306, 100}, kLabelWhite);
  sle_beizhu = rt::create<rt::SingleLineEdit>(this, "sle_beizhu", {439, 1524, 809, 96}, kEntry);
  st_16 = rt::create<rt::StaticText>(this, "st_16", "优惠金额", {128, 1648, 306, 100}, kLabelWhite);
  sle_youhui = rt::create<rt::SingleLineEdit>(this, "sle_youhui", {439, 1644, 462, 96}, kEntry);
  st_17 = rt::create<rt::StaticText>(this, "st_17", "元", {919, 1652, 119, 108}, kLabelWhite);
  st_18 = rt::create<rt::StaticText>(this, "st_18", "营销员工", {133, 1780, 297, 92}, kLabelWhite);
  ddlb_xyyg = rt::create<rt::DropDownList>(this, "ddlb_xyyg", {439, 1764, 571, 100}, kList10);
  p_5 = rt::create<rt::PictureButton>(this, "p_5", "image\\setup.gif", {1029, 1768, 96, 80});
  // points group
  gb_3 = rt::create<rt::GroupBox>(this, "gb_3", {1321, 1196, 699, 724});
  st_15 = rt::create<rt::StaticText>(this, "st_15", "本次积分", {1458, 1300, 443, 100}, kLabelWhite);
  sle_jf = rt::create<rt::SingleLineEdit>(this, "sle_jf", {1458, 1452, 443, 140}, kPoints);
  st_25 = rt::create<rt::StaticText>(this, "st_25", "加油数量 (升)", {1445, 1636, 480, 100}, kLabel);
  st_26 = rt::create<rt::StaticText>(this, "st_26", "0.00", {1431, 1756, 457, 104}, kLitres);
  // bottom row
  cbx_1 = rt::create<rt::CheckBox>(this, "cbx_1", "打印交易结果", {96, 1972, 480, 96}, kTick);
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {727, 1976, 297, 92});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {1111, 1976, 297, 92});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "重打小票", {1632, 1972, 343, 88}, kButton);
  // the receipt print engine
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {1719, 1032, 210, 88});
  // hidden entries
  st_19 = rt::create<rt::StaticText>(this, "st_19", "设置积分方案", {1509, 1884, 352, 72}, kLink);
  p_7 = rt::create<rt::PictureButton>(this, "p_7", "image\\setup.gif", {1879, 1648, 96, 80});
  cbx_2 = rt::create<rt::CheckBox>(this, "cbx_2", "交易数量自动换算积分", {1221, 1644, 649, 84}, kTick);

  // the customer fields, the print box, the reprint button and the tools pictures are reached by
  // the mouse, never by Tab
  for (QWidget* w : std::initializer_list<QWidget*>{sle_1,    sle_8,  sle_2,     sle_9,    sle_3,  sle_4,  sle_11,
                                                    sle_cphm, sle_7,  sle_jyklx, sle_khlx, sle_12, sle_13, sle_16,
                                                    sle_yxyg, sle_17, cbx_1,     cb_1,     p_3,    p_5})
    w->setFocusPolicy(Qt::ClickFocus);
  // Group boxes, the print control and the hidden rule entries take no focus at all, neither by
  // Tab nor by click.
  for (QWidget* w : std::initializer_list<QWidget*>{gb_1, gb_2, gb_3, dw_1, p_7, cbx_2}) w->setFocusPolicy(Qt::NoFocus);
  for (rt::PictureButton* p : {p_3, p_5, p_7}) p->setScaledContents(false);
  st_15->setAlignment(Qt::AlignCenter);
  st_15->setFrameShape(QFrame::Panel);
  st_15->setFrameShadow(QFrame::Raised);
  // The points are filled by code, from the litres or from the points rule, never typed.
  sle_jf->setReadOnly(true);
  st_25->setAlignment(Qt::AlignCenter);
  st_26->setAlignment(Qt::AlignCenter);
  p_2->setFocusPicture("image\\lt_button1.gif");
  p_2->setSwapBack(true);
  p_1->setFocusPicture("image\\lt_exit1.gif");
  p_1->setSwapBack(true);
  // The accrual layout; print_receipt fills it with the posted row. The control stays hidden and
  // exists only to print.
  dw_1->setDataObject("d_printlsz");
  dw_1->setVisible(false);
  st_19->setVisible(false);
  // st_19 is a static text with no click signal, so its click is caught on mouse release in
  // eventFilter.
  st_19->installEventFilter(this);
  p_7->setVisible(false);
  cbx_2->setVisible(false);

  // tab sequence: sle_10, ddlb_2, sle_beizhu, sle_youhui, ddlb_xyyg, sle_jf, p_2, p_1
  for (QWidget* w :
       std::initializer_list<QWidget*>{sle_10, ddlb_2, sle_beizhu, sle_youhui, ddlb_xyyg, sle_jf, p_2, p_1})
    w->setFocusPolicy(Qt::StrongFocus);
  // dw_1 sits in the chain but has NoFocus, so Tab goes straight from p_2 to p_1.
  tabOrder({sle_10, ddlb_2, sle_beizhu, sle_youhui, ddlb_xyyg, sle_jf, p_2, dw_1, p_1});

  // Each modification of the card number reloads the customer from it.
  connect(sle_1, &rt::SingleLineEdit::modified, this, &w_addvalue::sle_1_modified);
  // the amount field's losefocus: the focus went on to another control of this window
  focusConn_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // loading_ keeps focus moves made by wf_load from starting a litres computation, isClosing
    // keeps the handler out of a closing window, and focus going to another window does not count
    // as leaving the field.
    if (old == sle_10 && now && now->window() == this && !isClosing() && !loading_) sle_10_losefocus();
  });
  connect(ddlb_2, &rt::DropDownList::selectionChanged, this, &w_addvalue::ddlb_2_selectionchanged);
  // keys: Enter in an edit or a list moves on as Tab does, Esc closes; Enter on the OK, exit and
  // tools pictures is their click, the arrows move between OK and exit
  using namespace rt::vk;
  escCloses();
  // Enter moves on from every line edit, the click-only customer fields included.
  for (auto* e : findChildren<rt::SingleLineEdit*>()) enterMovesOn({e});
  enterMovesOn({ddlb_2, ddlb_xyyg});
  enterClicks({p_2, p_1, p_3, p_5});
  arrowsMove(p_2, {Right, Up}, p_1);
  arrowsMove(p_1, {Up, Down, Right, Left}, p_2);
  connect(p_2, &rt::PictureButton::clicked, this, [this] { p_2_clicked(); });
  connect(p_1, &rt::PictureButton::clicked, this, &w_addvalue::p_1_clicked);
  connect(p_3, &rt::PictureButton::clicked, this, &w_addvalue::p_3_clicked);
  connect(p_5, &rt::PictureButton::clicked, this, &w_addvalue::p_5_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_addvalue::cb_1_clicked);
  connect(cbx_1, &QCheckBox::clicked, this, &w_addvalue::cbx_1_clicked);
  connect(cbx_2, &QCheckBox::clicked, this, &w_addvalue::cbx_2_clicked);
  connect(p_7, &rt::PictureButton::clicked, this, &w_addvalue::p_7_clicked);
}

// The focus moves while the children go: the handler must not see a half-destroyed window.
w_addvalue::~w_addvalue() { disconnect(focusConn_); }

// The event is always passed on to the base filter after st_19's click is handled.
bool w_addvalue::eventFilter(QObject* o, QEvent* e) {
  if (o == st_19 && e->type() == QEvent::MouseButtonRelease) st_19_clicked();
  return rt::Window::eventFilter(o, e);
}

// ---------------------------------------------------------------------------
// Opening, keys, customer loading
// ---------------------------------------------------------------------------

void w_addvalue::onOpen() {
  // Each read below stops the opening when it fails: the operator is told once, and no
  // further read waits for a station that holds the database.
  if (!prems_granted(1, {"提示！", "该用户没有添加积分卡的权限！"})) {
    Close();
    return;
  }
  // Length limits are in place before any customer is shown or typed.
  if (!wf_limit_fields()) {
    Close();
    return;
  }
  // No price is known until a product's price is read; a sale posted with 0 writes 0 litres to the
  // journal.
  id_petrolprice = rt::Decimal(0);
  // The print box starts from the ini's PRINT_FLAG, and the reprint button is shown only while
  // printing is on.
  const bool printing = rt::ProfileString(ini_file, "PRINT", "PRINT_FLAG", "") == "1";
  cbx_1->setChecked(printing);
  cb_1->setVisible(printing);
  // Staff are read before the card, so a failed read closes the window before anything of a
  // customer is shown.
  const std::optional<QStringList> staff = wf_read_dgy();
  if (!staff) {
    Close();
    return;
  }
  wf_fill_dgy(*staff);

  // A six-character parm is a card number handed over by the opener and replaces vg_cardno; any
  // other parm leaves vg_cardno as it was set before opening.
  const QString parm = rt::message().StringParm;
  const bool sixChars = parm.size() == 6;
  if (sixChars) vg_cardno = parm;
  // g_hkbz "0" or a handed-over number means the number is already known and is loaded at once;
  // otherwise sle_1 is made white and takes the typed number.
  if (g_hkbz == "0" || sixChars) {
    // This card number is refused with an error message, and the window closes without reading the
    // database.
    if (vg_cardno == "FFFFFF") {
      rt::MessageBox("错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign);
      Close();
    } else {
      LoadResult r = wf_load(false);
      if (r == Expired) return;  // no timer for an expired card
      if (r == Loaded) sle_10->setFocus();
    }
    // Close may have been asked for by wf_load or by the branch above; no timer is started then.
    if (isClosing()) return;
  } else {
    rt::setFill(sle_1, kWhite);  // the number is typed here
    sle_1->setFocus();
  }
  // Every half second onTimer checks the shared message parm for the SET_OK and CHG_AUTOPOINTS
  // requests.
  Timer(0.5);
}

bool w_addvalue::wf_limit_fields() {
  // typed text stops at the length of the journal column it goes to
  return limit_to_columns("lsz", {{sle_2, "user_name"}, {sle_cphm, "user_cphm"}, {sle_beizhu, "beiyong2"}});
}

void w_addvalue::wf_sale_entry(bool on) {
  sle_10->setEnabled(on);
  ddlb_2->setEnabled(on);
  p_2->setEnabled(on);
}

// Discount and salesperson can be entered only for card types containing 金; check_sale still
// validates whatever they hold.
void w_addvalue::wf_discount_gate() {
  const bool gold = rt::Trim(iv_jyklx).contains("金");
  sle_youhui->setEnabled(gold);
  ddlb_xyyg->setEnabled(gold);
}

// Returns Loaded, Refused, Expired or Closed. typed is true for a number typed into sle_1; only
// then does a refusal or a failed read leave the window open. The checks run in this order: the
// row exists, it is not expired, its state is "0", the products read; only then is anything shown.
w_addvalue::LoadResult w_addvalue::wf_load(bool typed) {
  customer::Row r;
  const rt::Found f = customer::selectRow(vg_cardno, r);
  if (f == rt::Found::Failed) {
    // another station holds the database: a typed number can be tried again once it is done
    if (show_card_read_failure(rt::sqlca()) && typed) return wf_unread();
    Close();
    return Closed;
  }
  if (f == rt::Found::None) {
    rt::MessageBox("提示", "卡号不存在!");
    return wf_refuse(typed, sle_1);
  }
  iv_jyklx = r.jyklx.toString();
  const rt::DateTime valid = r.valid.toDateTime();
  // A card is valid while its expiry date is at least one day after today, so a card expiring
  // today is refused; a card with no date never expires. cardUsable in posting applies the same
  // test.
  if (!rt::isNoDate(valid.date()) && rt::DaysAfter(rt::Today(), valid.date()) < 1) {
    rt::MessageBox("错误!", "该VIP卡已过期!", rt::Icon::StopSign);
    // Expiry disables sale entry but leaves the window open for viewing.
    wf_sale_entry(false);
    return Expired;
  }
  // Entry is enabled before the state check; a bad state then either closes the window or disables
  // entry again through wf_refuse.
  wf_sale_entry(true);
  if (r.bz.isNull() || r.bz.toString() != "0") {
    rt::MessageBox("提示", "卡状态错!");
    return wf_refuse(typed, p_1);
  }
  // the card's products are read before anything of the card is shown
  const std::optional<std::vector<FuelItem>> fuels = wf_read_jfsp();
  if (!fuels) {
    if (typed) return wf_unread();
    Close();
    return Closed;
  }
  wf_show(r, typed);
  wf_fill_jfsp(*fuels, ".");
  wf_discount_gate();
  // wf_show has already put vg_cardno into sle_1, and posting reads the number from sle_1.
  vg_cardno = "";
  return Loaded;
}

// For a number that was handed over, a refusal closes the window. For a typed one, it disables
// entry and focuses the given control: sle_1 for an unknown number, p_1 for a bad state.
w_addvalue::LoadResult w_addvalue::wf_refuse(bool typed, QWidget* focus) {
  if (!typed) {
    Close();
    return Closed;
  }
  // the card on screen is no longer the one in the number field
  wf_sale_entry(false);
  focus->setFocus();
  return Refused;
}

w_addvalue::LoadResult w_addvalue::wf_unread() {
  // nothing of the typed card was read: no sale on the card still shown
  wf_sale_entry(false);
  sle_1->setFocus();
  sle_1->selectAll();
  return Refused;
}

void w_addvalue::wf_show(const customer::Row& r, bool typed) {
  // A null amount shows as an empty field, not as 0.
  auto amount = [](const rt::Value& v) { return v.isNull() ? QString() : v.toDecimal().toString(); };
  const rt::DateTime valid = r.valid.toDateTime();
  sle_1->SetText(vg_cardno);
  sle_2->SetText(r.name.toString());
  sle_3->SetText(r.xb.toString());
  sle_4->SetText(r.nl.toString());
  sle_cphm->SetText(r.cphm.toString());
  sle_7->SetText(r.jfcs.toString());
  sle_8->SetText(amount(r.scye));
  sle_9->SetText(amount(r.ye));
  sle_11->SetText(rt::String(r.scfsrq.toDateTime(), "yyyy-mm-dd"));
  sle_12->SetText(r.gddh.toString());
  sle_13->SetText(r.shouji.toString());
  // The opening date is written only for a typed number; otherwise sle_16 keeps its text.
  if (typed) sle_16->SetText(rt::String(r.khrq.toDateTime(), "yyyy-mm-dd"));
  sle_jyklx->SetText(iv_jyklx);
  sle_khlx->SetText(r.khlx.toString());
  // A card with no expiry date shows an empty validity.
  sle_17->SetText(rt::isNoDate(valid.date()) ? QString() : rt::String(valid, "yyyy-mm-dd"));
  sle_yxyg->SetText(r.yxyg.toString());
}

// Reads every product and keeps those of the card's fuel: a type containing 汽油 takes only products
// containing 汽油, one containing 柴油 only those containing 柴油, and any other type takes none.
// Returns nullopt when a failure was noted during the read.
std::optional<std::vector<w_addvalue::FuelItem>> w_addvalue::wf_read_jfsp() {
  rt::Transaction& t = rt::sqlca();
  rt::Cursor jfsp_cur(t, "SELECT id , jfsp , petrolprice FROM jfsp order by id");
  const QString type = rt::Trim(iv_jyklx);
  std::vector<FuelItem> items;
  long rc = jfsp_cur.Open();
  while (rc == 0) {
    std::optional<long long> id;
    QString jfsp;
    std::optional<rt::Decimal> price;
    rc = jfsp_cur.Fetch({id, jfsp, price});
    // Any non-zero fetch code ends the loop, whether it is the end of the rows or a failure.
    if (rc != 0) break;
    bool take = type.contains("汽油") ? jfsp.contains("汽油") : (type.contains("柴油") && jfsp.contains("柴油"));
    if (take) items.push_back({fuel_item_text(id.value_or(0), jfsp, price.value_or(rt::Decimal(0))), rt::Trim(jfsp)});
  }
  LaterFailures failures;  // shown once the read has ended
  failures.note();
  // The cursor is closed before any failure message appears.
  jfsp_cur.Close();
  if (failures.show()) return std::nullopt;
  return items;
}

// Items are inserted sorted, each carrying its product name as item data, which wf_sale reads back
// as productName. The first item is selected and its id is the text before the separator: for a
// text starting "12." Pos gives 3 and Left 2 gives "12". An empty list leaves iv_jfspid 0.
void w_addvalue::wf_fill_jfsp(const std::vector<FuelItem>& items, const QString& separator) {
  ddlb_2->clear();
  for (const FuelItem& i : items) ddlb_2->AddSorted(i.text, Qt::CaseInsensitive, i.name);
  if (ddlb_2->count() > 0) {
    ddlb_2->SelectItem(1);
    const QString text = ddlb_2->text();
    iv_jfspid = rt::Integer(rt::Left(text, rt::Pos(text, separator) - 1));
  } else {
    ddlb_2->SelectItem(0);
    iv_jfspid = 0;
  }
}

// Each entry is the trimmed id and the trimmed name joined by one blank; the DESC order is
// replaced by the list's sorted insert.
std::optional<QStringList> w_addvalue::wf_read_dgy() {
  rt::Transaction& t = rt::sqlca();
  rt::Cursor dgy_cur(t, "SELECT id , name FROM yuangong order by id DESC");
  QStringList items;
  long rc = dgy_cur.Open();
  while (rc == 0) {
    QString id, name;
    rc = dgy_cur.Fetch({id, name});
    if (rc == 0) items << rt::Trim(id) + " " + rt::Trim(name);
  }
  LaterFailures failures;  // shown once the read has ended
  failures.note();
  dgy_cur.Close();
  if (failures.show()) return std::nullopt;
  return items;
}

void w_addvalue::wf_fill_dgy(const QStringList& items) {
  ddlb_xyyg->clear();
  for (const QString& i : items) ddlb_xyyg->AddSorted(i, Qt::CaseInsensitive);
  ddlb_xyyg->SelectItem(0);
}

// Amount, points and litres are cleared first, so nothing computed for the previous card can be
// posted on the new one, and ruled_ is reset so the next recompute shows litres. The number passes
// through chg_cardno and is written back before the load.
void w_addvalue::sle_1_modified() {
  sle_10->SetText("");
  sle_jf->SetText("");
  st_26->setText("0.00");
  ruled_ = false;
  sle_1->SetText(chg_cardno(sle_1->text()));
  vg_cardno = sle_1->text();
  // focus moved by the load is not the operator leaving the amount field
  loading_ = true;
  wf_load(true);
  loading_ = false;
}

// ---------------------------------------------------------------------------
// Points computation and the timer
// ---------------------------------------------------------------------------

bool w_addvalue::wf_price(rt::Decimal& price) {
  // Reads the selected product's price into price. Returns false with a message when the read
  // fails, no row exists, or the price is missing or not above zero; price is then left untouched.
  rt::Transaction& t = rt::sqlca();
  const rt::Notice unread{"错误", "读取油价时出错！", rt::Icon::StopSign};
  std::optional<rt::Decimal> p;
  const rt::Found f = t.Lookup("select petrolprice from jfsp where id = ?", {iv_jfspid}, {p});
  if (f == rt::Found::Failed) {
    show_failure(Outcome::fail(t), unread);
    return false;
  }
  // no row, or a missing or non-positive price: no litres (no division by zero)
  if (f == rt::Found::None || !p || !(*p > rt::Decimal(0))) {
    rt::Show(unread);
    return false;
  }
  price = *p;
  return true;
}

bool w_addvalue::wf_litres() {
  rt::Decimal price;
  if (!wf_price(price)) return false;
  id_petrolprice = price;
  // The litres appear both as the points and in st_26; when litres_text gives no result, both show
  // 0.00.
  QString l = litres_text(rt::Dec(sle_10->text()), id_petrolprice).value_or("0.00");
  sle_jf->SetText(l);
  st_26->setText(l);
  // A litres computation leaves rule mode, so a later recompute shows litres again.
  ruled_ = false;
  return true;
}

// An empty amount goes on to wf_litres; a non-numeric one only warns and leaves the earlier points
// on screen.
void w_addvalue::sle_10_losefocus() {
  const QString a = sle_10->text();
  if (!rt::IsAmount(a) && !rt::Trim(a).isEmpty()) {
    rt::MessageBox("错误", "数入加油金额必须为数字！", rt::Icon::StopSign);
    return;
  }
  wf_litres();
}

// The product id is the text before ". "; the litres are then recomputed at the new product's
// price.
void w_addvalue::ddlb_2_selectionchanged(int) {
  const QString text = ddlb_2->text();
  iv_jfspid = rt::Integer(rt::Left(text, rt::Pos(text, ". ") - 1));
  wf_litres();
}

// Enters rule mode: ruled_ is set once the price reads, even when the rule value then fails, so
// the recompute before posting reads the rule again.
void w_addvalue::wf_rule_points() {
  rt::Decimal price;
  if (!wf_price(price)) return;
  id_petrolprice = price;
  ruled_ = true;
  if (std::optional<QString> points = wf_rule_value()) sle_jf->SetText(*points);
}

// Maps the card type to its card_class id, then reads that class's autopoints rule and passes its
// four values, cut to whole numbers, to rule_points with the amount. When rule_points gives
// nothing, the error names the rule's unit amount as 0.
std::optional<QString> w_addvalue::wf_rule_value() {
  rt::Transaction& t = rt::sqlca();
  const rt::Notice noType{"错误 ", "加油卡类型不存在！", rt::Icon::StopSign};
  long long v_classid = 0;
  const rt::Found type = t.Lookup("select id from card_class where card_class = ?", {iv_jyklx}, {v_classid});
  if (type == rt::Found::Failed) {
    show_failure(Outcome::fail(t), noType);
    return std::nullopt;
  }
  if (type == rt::Found::None) {
    rt::Show(noType);
    return std::nullopt;
  }
  rt::Value cls, org, chang, weishu;
  // no rule for the type gives 0 points; a rule that cannot be read gives none
  if (t.Lookup("select class , org , chang , weishu from autopoints where id = ?", {v_classid},
               {cls, org, chang, weishu}) == rt::Found::Failed) {
    show_failure(Outcome::fail(t));
    return std::nullopt;
  }
  auto whole = [](const rt::Value& v) { return rt::Dec(v.toString()).toLongLong(); };
  std::optional<QString> points =
      rule_points(rt::Dec(sle_10->text()), whole(cls), whole(org), whole(chang), whole(weishu));
  if (!points) rt::MessageBox("错误", "积分换算方案的单位金额为0，无法计算积分！", rt::Icon::StopSign);
  return points;
}

// Runs just before the confirmation: the product id is taken from the list again, the price and,
// in rule mode, the rule value are read, and only then are the litres, id_petrolprice and the
// points written. Returns false with the screen unchanged when a read fails.
bool w_addvalue::wf_recompute() {
  const QString text = ddlb_2->text();
  iv_jfspid = rt::Integer(rt::Left(text, rt::Pos(text, ". ") - 1));
  // every read first: one that fails leaves the fields as they were
  rt::Decimal price;
  if (!wf_price(price)) return false;
  std::optional<QString> ruled;
  if (ruled_ && !(ruled = wf_rule_value())) return false;
  id_petrolprice = price;
  const QString l = litres_text(rt::Dec(sle_10->text()), id_petrolprice).value_or("0.00");
  st_26->setText(l);
  // In rule mode the points are the rule's; otherwise they equal the litres figure.
  sle_jf->SetText(ruled ? *ruled : l);
  return true;
}

// Each request is cleared before it is handled, so it runs once. After SET_OK the parm is empty,
// so one tick never handles both requests.
void w_addvalue::onTimer() {
  rt::Message& m = rt::message();
  if (m.StringParm == "SET_OK") {
    m.StringParm = "";
    // a list is replaced only by what was read: a failed read is told, leaves the lists as
    // they were and ends the rebuild
    const std::optional<std::vector<FuelItem>> fuels = wf_read_jfsp();
    if (!fuels) return;
    wf_fill_jfsp(*fuels, ".");
    wf_discount_gate();
    const std::optional<QStringList> staff = wf_read_dgy();
    if (!staff) return;
    wf_fill_dgy(*staff);
  }
  if (m.StringParm == "CHG_AUTOPOINTS") {
    m.StringParm = "";
    wf_rule_points();
  }
}

// ---------------------------------------------------------------------------
// Posting
// ---------------------------------------------------------------------------

accrual::Sale w_addvalue::wf_sale() const {
  // Snapshot of the window when OK is pressed; p_2_clicked later replaces points and price with
  // the recomputed ones.
  accrual::Sale s;
  s.cardno = sle_1->text();
  s.cardType = iv_jyklx;
  s.amount = sle_10->text();
  s.points = sle_jf->text();
  s.discount = sle_youhui->text();
  s.salesperson = ddlb_xyyg->text();
  s.product = ddlb_2->text();
  s.productName = ddlb_2->currentData().toString();
  s.price = id_petrolprice;
  s.shownBalance = sle_9->text();
  s.userName = sle_2->text();
  s.plate = sle_cphm->text();
  s.remark = sle_beizhu->text();
  s.operatorName = g_name;
  // The day's limits come from the globals that station_row::ready has made available.
  s.petrolLimit = g_limt_qiyou;
  s.dieselLimit = g_limt_chaiyou;
  s.now = rt::Now();
  return s;
}

// Returns 1 when posted; 0 when the operator may correct and try again (non-numeric amount,
// cancelled confirmation, failed posting); -1 otherwise. The order is: station row, checks,
// recompute, confirmation, posting, receipt.
int w_addvalue::p_2_clicked() {
  // the day's limits are the station row's: one the start could not read is read first
  if (!station_row::ready()) return -1;
  accrual::Sale sale = wf_sale();
  const Outcome checked = accrual::check_sale(sale);
  if (checked.failed()) {
    show_failure(checked);
    return -1;
  }
  if (!checked.posted()) {
    show_outcome(checked);
    if (checked.refused(accrual::DiscountWithoutSalesperson)) ddlb_xyyg->setFocus();
    return checked.refused(accrual::AmountNotNumber) ? 0 : -1;
  }
  // what is posted is worked out now, from the product and the amount on screen
  if (!wf_recompute()) return -1;
  // Only answer 1 goes on to post; any other answer returns without writing anything.
  if (rt::MessageBox("提示", "请再次确认积分充值额:[" + sle_jf->text() + "]分?", rt::Icon::Exclamation,
                     rt::Buttons::OKCancel, 1) != 1)
    return 0;

  // What is posted is the recomputed points and price, not those captured before the checks.
  sale.points = sle_jf->text();
  sale.price = id_petrolprice;
  const Outcome posted = accrual::post_sale(sale);
  // post_sale refuses only on the day's limit, which another posting may have reached since
  // check_sale ran.
  if (posted.kind == Outcome::Refused) {
    show_outcome(posted);
    return -1;
  }
  if (posted.kind == Outcome::Failed) {
    show_failure(posted, rt::Notice{"错误", "积分充值失败!", rt::Icon::StopSign});
    return 0;
  }

  // the receipt of the row this posting wrote
  if (cbx_1->isChecked()) print_receipt(*dw_1, ReceiptKind::Accrual, posted.row, true, ReceiptOf::Posting);
  // The working directory is reset to current_dir, and g_message becomes sell_ok only on this
  // successful path.
  winapi::SetCurrentDirectoryA(current_dir);
  g_message = "sell_ok";
  return 1;
}

// ---------------------------------------------------------------------------
// Side entries
// ---------------------------------------------------------------------------

void w_addvalue::p_1_clicked() { Close(); }

void w_addvalue::p_3_clicked() { rt::Open("w_setjfsp", this); }
void w_addvalue::p_5_clicked() { rt::Open("w_setyuangong", this); }
void w_addvalue::cb_1_clicked() { rt::Open("w_reprint", this); }

void w_addvalue::cbx_1_clicked() { print_switch_clicked(cbx_1, cb_1, this); }

// The setting is stored first, with a callback that sets the box and both captions from a held
// value; when store_setting returns false, nothing more happens. Only switching the box on opens
// the rule window.
void w_addvalue::cbx_2_clicked() {
  const bool on = cbx_2->isChecked();
  if (!store_setting("SHOW", "AutoPoints", on ? "1" : "0", [this](const QString& held) {
        cbx_2->setChecked(held == "1");
        st_9->setText(held == "1" ? "交易金额" : "本次积分");
        st_unit->setText(held == "1" ? "元" : "分");
      }))
    return;
  st_9->setText(on ? "交易金额" : "本次积分");
  st_unit->setText(on ? "元" : "分");
  if (on) rt::Open("w_setautopoints", this);
}

void w_addvalue::st_19_clicked() { rt::Open("w_setautopoints", this); }
void w_addvalue::p_7_clicked() { rt::Open("w_setautopoints", this); }
