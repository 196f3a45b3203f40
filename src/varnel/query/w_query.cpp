/*
 * Builds the query window's controls and wires their signals, then handles the options, fields,
 * date pickers, list clicks and buttons. Six radio buttons form two groups that are kept exclusive
 * by hand: the card-file group (rb_1, rb_5, rb_3) and the journal group (rb_2, cbx_1, rb_4). Each
 * option's handler enables only the inputs its query reads and unchecks the other group, so the
 * find button runs only the chosen query. Clicks and mouse moves on dw_1 act according to the data
 * object it currently shows. A timer started in onOpen blinks the sort hint while the whole-file
 * list is chosen.
 */
#include "varnel/query/w_query.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QIcon>

#include "platform/winapi/winapi.h"
#include "rt/dw/view.h"
#include "rt/dw/header_sort.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/card/card.h"
#include "varnel/operators/check_prems.h"

// Registers a factory for this window under the name w_query; the static object does this during
// program start-up.
static rt::RegisterWindow reg("w_query", [] { return new w_query; });

namespace {
// An event filter that calls its callback on every FocusOut and returns false, so the watched
// widget still receives the event.
class FocusWatch : public QObject {
 public:
  FocusWatch(QObject* parent, std::function<void()> onLose) : QObject(parent), onLose_(std::move(onLose)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) onLose_();
    return false;
  }

 private:
  std::function<void()> onLose_;
};

const QColor kYellow(255, 255, 0);
const rt::Look kWhiteText{"", 0, 400, false, Qt::white};
const rt::Look kYellowText{"", 0, 400, false, kYellow};
const rt::Look kGreenText{"", 0, 400, false, QColor(0, 255, 0)};
const rt::Look kCardOption{"新宋体", 11, 400, false, kYellow};
const rt::Look kHint{"Tahoma", 10, 400, false, QColor(0, 0, 128)};
}  // namespace

w_query::w_query() : rt::Window("w_query", rt::WindowKind::Response) {
  setWindowTitle(" ::: 数据、帐务查询 ::: ");
  setWindowIcon(QIcon(rt::loadPicture("image\\find.ico")));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(3600, 2300);
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 积分卡信息查询 ", {30, 20, 1450, 520}, kWhiteText);
  gb_4 = rt::create<rt::GroupBox>(this, "gb_4", "积分卡交易明细查询", {1500, 20, 1400, 520}, kGreenText);
  gb_3 = rt::create<rt::GroupBox>(this, "gb_3", "统计导购信息", {2920, 20, 650, 520}, kYellowText);
  gb_2 = rt::create<rt::GroupBox>(this, "gb_2", " 查询结果浏览窗口 ", {30, 560, 3540, 1520}, kWhiteText);
  rb_1 = rt::create<rt::RadioButton>(this, "rb_1", "查询积分卡信息：", {45, 110, 592, 90}, kYellowText);
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", "请输入卡号/姓名/手机号", {640, 100, 800, 100});
  rb_5 = rt::create<rt::RadioButton>(this, "rb_5", "查询单张积分卡信息（刷卡方式）", {70, 250, 1300, 90}, kCardOption);
  rb_3 = rt::create<rt::RadioButton>(this, "rb_3", "查询全部卡信息资料", {70, 390, 1000, 90}, kYellowText);
  rb_2 = rt::create<rt::RadioButton>(this, "rb_2", "查询单张卡交易明细：", {1505, 110, 708, 90}, kYellowText);
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", "请输入卡号", {2213, 100, 325, 100});
  cbx_1 = rt::create<rt::RadioButton>(this, "cbx_1", "查询全部卡交易明细", {1505, 240, 655, 90}, kYellowText);
  rb_4 = rt::create<rt::RadioButton>(this, "rb_4", "按时间段统计累计积分", {2170, 240, 712, 90}, kYellowText);
  st_3 = rt::create<rt::StaticText>(this, "st_3", "交易日期", {1540, 390, 260, 80}, kWhiteText);
  p_3 = rt::create<rt::PictureButton>(this, "p_3", "image\\ew_calendar.gif", {1800, 380, 80, 90});
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", "起始日期", {1890, 380, 380, 90});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "至", {2280, 390, 60, 80}, kYellowText);
  p_4 = rt::create<rt::PictureButton>(this, "p_4", "image\\ew_calendar.gif", {2340, 380, 80, 90});
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", "终止日期", {2430, 380, 380, 90});
  ddlb_1 = rt::create<rt::DropDownList>(this, "ddlb_1", {2540, 100, 355, 100});
  st_5 = rt::create<rt::StaticText>(this, "st_5", "统计所有导购员在一段时间内的销售情况", {2960, 100, 580, 200},
                                    kWhiteText);
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "统计导购信息", {3000, 340, 500, 120});
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {60, 630, 3480, 1420});
  // calendars lie over the date row and the top of the list
  mc_1 = rt::create<QCalendarWidget>(this, "mc_1", {1700, 470, 1572, 760});
  mc_2 = rt::create<QCalendarWidget>(this, "mc_2", {2000, 470, 1572, 760});
  mc_3 = rt::create<QCalendarWidget>(this, "mc_3", {1700, 470, 1572, 760});
  mc_4 = rt::create<QCalendarWidget>(this, "mc_4", {1700, 470, 1572, 760});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\button_find.gif", {60, 2120, 420, 120});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {520, 2120, 420, 120});
  p_7 = rt::create<rt::PictureButton>(this, "p_7", "image\\toExcel1.gif", {980, 2120, 420, 120});
  st_notes =
      rt::create<rt::StaticText>(this, "st_notes", " 提示：点击列名可实现多种排序 ", {1500, 2140, 1200, 80}, kHint);

  // Group boxes take no focus, so Tab skips the frames.
  for (auto* g : {gb_1, gb_2, gb_3, gb_4}) g->setFocusPolicy(Qt::NoFocus);
  for (const char* item : {"全部交易", "添加积分", "使用积分", "开户交易", "销户交易", "清理积分"})
    ddlb_1->AddItem(QString::fromUtf8(item));
  st_5->setWordWrap(true);
  // The calendars start hidden and disabled. toggle shows and enables them together, so a hidden
  // calendar never takes keyboard input.
  for (QCalendarWidget* mc : {mc_1, mc_2, mc_3, mc_4}) {
    mc->setGridVisible(true);
    mc->hide();
    mc->setEnabled(false);
  }
  p_2->setFocusPicture("image\\button_find1.gif");
  p_1->setFocusPicture("image\\lt_exit1.gif");
  p_7->setFocusPicture("image\\toExcel1_1.gif");
  for (rt::PictureButton* p : {p_2, p_1, p_7}) p->setSwapBack(true);
  p_7->setScaledContents(false);

  // Radio buttons keep their group by hand: a script can uncheck one, which Qt's
  // automatic groups refuse.
  for (rt::RadioButton* rb : {rb_1, rb_2, rb_3, rb_4, rb_5, cbx_1}) {
    rb->setAutoExclusive(false);
    rb->setFocusPolicy(Qt::ClickFocus);
  }
  // Connects an option button to its handler. With auto-exclusion off, a click on an already
  // checked radio button could uncheck it; setting it checked again first keeps the clicked option
  // on before the rest of its group is cleared.
  auto option = [this](rt::RadioButton* rb, std::initializer_list<rt::RadioButton*> group, void (w_query::*h)()) {
    // The group is copied into a vector because the initializer_list's array only lives until
    // option returns, while the connection lambda outlives it.
    std::vector<rt::RadioButton*> others(group);
    connect(rb, &QAbstractButton::clicked, this, [this, rb, others, h] {
      rb->setChecked(true);
      for (rt::RadioButton* o : others)
        if (o != rb) o->setChecked(false);
      (this->*h)();
    });
  };
  option(rb_1, {rb_1, rb_5, rb_3}, &w_query::rb_1_clicked);
  option(rb_5, {rb_1, rb_5, rb_3}, &w_query::rb_5_clicked);
  option(rb_3, {rb_1, rb_5, rb_3}, &w_query::rb_3_clicked);
  option(rb_2, {rb_2, cbx_1, rb_4}, &w_query::rb_2_clicked);
  option(cbx_1, {rb_2, cbx_1, rb_4}, &w_query::cbx_1_clicked);
  option(rb_4, {rb_2, cbx_1, rb_4}, &w_query::rb_4_clicked);
  for (QWidget* w : std::initializer_list<QWidget*>{st_1, st_3, st_5, st_notes, p_1, p_3, p_4, p_7})
    w->setFocusPolicy(Qt::ClickFocus);

  // the calendars are stops while they are open; the find picture is none, though Enter in the
  // search field puts the focus on it
  tabOrder({sle_1, cb_1, sle_2, sle_3, sle_4, ddlb_1, mc_1, dw_1, mc_2});

  // The watches are children of the window, but the destructor deletes them explicitly and first.
  watches_[0] = new FocusWatch(this, [this] { rb_3_losefocus(); });
  watches_[1] = new FocusWatch(this, [this] { sle_1_losefocus(); });
  rb_3->installEventFilter(watches_[0]);
  sle_1->installEventFilter(watches_[1]);
  // keys: Enter in the search field goes to the find picture, Enter there is the Enter-key
  // query, Esc closes
  onKeyAt(sle_1, rt::vk::Enter, [this] { sle_1_on_keydown(); });
  onKeyAt(p_2, rt::vk::Enter, [this] { p_2_on_keydown(); });
  escCloses();
  connect(sle_2, &rt::SingleLineEdit::modified, this, [this] { sle_2_modified(); });
  connect(p_2, &rt::PictureButton::clicked, this, &w_query::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_query::p_1_clicked);
  connect(p_7, &rt::PictureButton::clicked, this, [this] { p_7_clicked(); });
  connect(p_3, &rt::PictureButton::clicked, this, &w_query::p_3_clicked);
  connect(p_4, &rt::PictureButton::clicked, this, &w_query::p_4_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_query::cb_1_clicked);
  // Only mc_1 and mc_2 fill fields: mc_1 writes the start date into sle_3 and mc_2 writes the end
  // date into sle_4. Both a click and an activation (double-click or Enter) go to the same
  // handler.
  const std::pair<QCalendarWidget*, rt::SingleLineEdit*> pickers[] = {{mc_1, sle_3}, {mc_2, sle_4}};
  for (auto [mc, field] : pickers) {
    connect(mc, &QCalendarWidget::clicked, this, [this, mc, field](QDate d) { mc_dateselected(mc, field, d); });
    connect(mc, &QCalendarWidget::activated, this, [this, mc, field](QDate d) { mc_dateselected(mc, field, d); });
  }
  connect(dw_1, &rt::dw::DataWindowControl::clicked, this, &w_query::dw_1_uo_lclk);
  connect(dw_1, &rt::dw::DataWindowControl::mouseMove, this, &w_query::dw_1_mousemove);
}

// The window opens on the card search: only sle_1 is usable, and the export button stays hidden
// until the whole-file list is chosen.
void w_query::onOpen() {
  rb_1->setChecked(true);
  p_7->hide();
  sle_1->setEnabled(true);
  sle_2->setEnabled(false);
  sle_3->setEnabled(false);
  sle_4->setEnabled(false);
  ddlb_1->setEnabled(false);
  sle_1->setSelection(0, sle_1->text().size());
  sle_1->setFocus();
  // At level "1" the whole-file list option cannot be chosen.
  if (g_lev == "1") rb_3->setEnabled(false);
  i_notes = 1;
  ddlb_1->SelectItem("全部交易", 0);
  Timer(0.5);
}

// The hint blinks only while rb_3 is checked. i_notes starts at 1, so ticks 1 to 4 toggle the
// hint's visibility, and from tick 5 on it stays shown.
void w_query::onTimer() {
  if (!rb_3->isChecked()) {
    st_notes->hide();
    return;
  }
  if (i_notes > 4) st_notes->show();
  else st_notes->setVisible(!st_notes->isVisible());
  if (i_notes < 32767) ++i_notes;  // stays shown; the counter does not wrap
}

// ---- options ----

void w_query::rb_1_clicked() {
  sle_1->setEnabled(true);
  sle_1->setFocus();
  sle_1->setSelection(0, sle_1->text().size());
  sle_2->setEnabled(false);
  sle_3->setEnabled(false);
  sle_4->setEnabled(false);
  // The other group is unchecked here because option() clears only the clicked button's own group.
  // If a journal option stayed checked, p_2_clicked would run its query as well.
  rb_2->setChecked(false);
  rb_4->setChecked(false);
  cbx_1->setChecked(false);
  ddlb_1->setEnabled(false);
  p_7->hide();
}

// The single-card journal needs a card number, both dates and a transaction type, so all four
// inputs are enabled.
void w_query::rb_2_clicked() {
  sle_1->setEnabled(false);
  sle_3->setEnabled(true);
  sle_2->setEnabled(true);
  sle_4->setEnabled(true);
  ddlb_1->setEnabled(true);
  rb_1->setChecked(false);
  rb_3->setChecked(false);
  rb_5->setChecked(false);
  sle_2->setFocus();
  sle_2->setSelection(0, sle_2->text().size());
}

// Choosing the whole-file list loads it at once, without the find button. It is the only option
// that shows the export button.
void w_query::rb_3_clicked() {
  for (auto* e : {sle_1, sle_2, sle_3, sle_4}) e->setEnabled(false);
  rb_2->setChecked(false);
  cbx_1->setChecked(false);
  ddlb_1->setEnabled(false);
  p_7->show();
  dw_1->setDataObject("d_allcardmsgnew");
  dw_1->SetTransObject(rt::sqlca());
  retrieve();
}

// Leaving rb_3 resets the tick count, so the hint blinks again from the start.
void w_query::rb_3_losefocus() { i_notes = 1; }

// No query runs here. The card is read in w_readcard, which is opened after vg_open_flag is set to
// w_testcard.
void w_query::rb_5_clicked() {
  for (auto* e : {sle_1, sle_2, sle_3, sle_4}) e->setEnabled(false);
  p_7->hide();
  ddlb_1->setEnabled(false);
  vg_open_flag = "w_testcard";
  rt::Open("w_readcard");
}

// The all-card journal uses the period and the type but no card number.
void w_query::cbx_1_clicked() {
  sle_2->setEnabled(false);
  sle_1->setEnabled(false);
  sle_3->setEnabled(true);
  sle_4->setEnabled(true);
  ddlb_1->setEnabled(true);
  rb_1->setChecked(false);
  rb_3->setChecked(false);
  rb_5->setChecked(false);
}

// The points statistic reads only the period. ddlb_1 keeps whatever enabled state the previous
// option left.
void w_query::rb_4_clicked() {
  sle_2->setEnabled(false);
  sle_1->setEnabled(false);
  sle_3->setEnabled(true);
  sle_4->setEnabled(true);
  rb_1->setChecked(false);
  rb_3->setChecked(false);
  rb_5->setChecked(false);
}

// ---- fields ----

int w_query::sle_2_modified() {
  // Each refusal returns 1. It selects the first ten characters, which covers a six-digit number,
  // and leaves the focus in the field.
  auto refuse = [this](const QString& text) {
    rt::MessageBox("错误!", text, rt::Icon::StopSign);
    sle_2->setSelection(0, 10);
    sle_2->setFocus();
    return 1;
  };
  QString t = rt::Trim(sle_2->text());
  // A swiped card arrives wrapped in a leading ';' and a trailing '?' (ASCII or full-width), and
  // both are stripped. For example, ";12345?" becomes "12345". The size check keeps mid from being
  // given a negative length.
  if (!t.isEmpty() && (t.startsWith(';') || t.startsWith(QStringLiteral("；"))) &&
      (t.endsWith('?') || t.endsWith(QStringLiteral("？"))) && t.size() >= 2) {
    sle_2->SetText(t.mid(1, t.size() - 2));
  }
  t = rt::Trim(sle_2->text());
  // A five-digit number gets a leading zero: "12345" becomes "012345".
  if (t.size() == 5) sle_2->SetText("0" + t);
  const QString card = sle_2->text();
  if (card.size() != 6) return refuse("卡号必须为六位!");
  if (!rt::IsNumber(card)) return refuse("卡号必须为数字!");
  QString id, bz;
  rt::Transaction& t0 = rt::sqlca();
  // Lookup has three outcomes (Row, None, Failed), and each one is handled separately below.
  const rt::Found f = t0.Lookup("SELECT id, bz FROM sell_user WHERE id = ?", {card}, {id, bz});
  if (f == rt::Found::None) return refuse("该卡号不存在!");
  if (f == rt::Found::Row) {
    // A known card moves the focus to the start-date calendar button.
    p_3->setFocus();
    return 0;
  }
  // a card that could not be looked up is told, never taken as missing; text and focus stay
  show_failure(Outcome::fail(t0));
  return 1;
}

// Only Enter does anything, moving the focus to the find picture. The result is 0 either way.
int w_query::sle_1_on_keydown() {
  if (!rt::KeyDown(rt::vk::Enter)) return 0;
  p_2->setFocus();
  return 0;
}

// the watches go first: a field that loses the focus as it goes calls no part of a window
// already gone
w_query::~w_query() {
  for (QObject* w : watches_) delete w;
}

// Takes the part of the trimmed text from position 2, with a length two less than the whole text.
// When that part is a number, the field is replaced by chg_cardno of the full text. The n > 0
// guard keeps texts of two characters or fewer away from Mid.
void w_query::sle_1_losefocus() {
  const QString text = sle_1->text();
  const long long n = rt::Len(text) - 2;
  const QString inner = n > 0 ? rt::Mid(rt::Trim(text), 2, n) : QString();
  if (rt::IsNumber(inner)) sle_1->SetText(chg_cardno(text));
}

// ---- dates ----

namespace {
// Closes a shown calendar and opens a hidden one. raise puts an opened calendar above the date row
// and dw_1, which it overlaps.
void toggle(QCalendarWidget* mc) {
  const bool open = !mc->isVisible();
  mc->setVisible(open);
  mc->setEnabled(open);
  if (open) mc->raise();
}
}  // namespace

void w_query::p_3_clicked() {
  // The calendar buttons only work while one of the three journal options is checked.
  if (!rb_2->isChecked() && !cbx_1->isChecked() && !rb_4->isChecked()) return;
  toggle(mc_1);
}

void w_query::p_4_clicked() {
  if (!rb_2->isChecked() && !cbx_1->isChecked() && !rb_4->isChecked()) return;
  toggle(mc_2);
}

// Closes the calendar and writes the date as yyyy-MM-dd with zero padding. For example, 3 May 2011
// becomes "2011-05-03".
void w_query::mc_dateselected(QCalendarWidget* mc, rt::SingleLineEdit* field, const QDate& picked) {
  mc->hide();
  mc->setEnabled(false);
  // a range selection writes the day picked last
  const QDate d = picked.isValid() ? picked : mc->selectedDate();
  auto two = [](int n) { return n < 10 ? "0" + QString::number(n) : QString::number(n); };
  field->SetText(QString::number(d.year()) + "-" + two(d.month()) + "-" + two(d.day()));
  // The focus goes to p_4 after either calendar, including the end-date one.
  p_4->setFocus();
}

// All four calendars are hidden before a query runs.
void w_query::hide_calendars() {
  for (QCalendarWidget* mc : {mc_1, mc_2, mc_3, mc_4}) mc->hide();
}

// ---- list ----

void w_query::dw_1_uo_lclk(long row, const QString& dwo) {
  const QString object = dw_1->DataObject();
  if (object.compare("d_allcardmsgnew", Qt::CaseInsensitive) == 0) {
    if (row == 0) {
      f_dwsort(*dw_1, dwo);
      return;
    }
    const QString id = dw_1->GetItemString(row, "id");
    rt::OpenWithParm("w_usermsg", id, this);
    retrieve();
  } else if (object.compare("d_cardmsg", Qt::CaseInsensitive) == 0) {
    if (dwo != "b_4") return;
    const long cur = dw_1->GetRow();
    if (cur < 1) return;  // nothing shown
    rt::OpenWithParm("w_usermsg", dw_1->GetItemString(cur, "id"), this);
  } else {
    f_dwsort(*dw_1, dwo);
  }
}

// Hover selection applies only to column objects on data rows of the whole-file list. The
// already-selected check avoids clearing and reselecting the same row on every move. SelectRow(0,
// false) clears all rows before the hovered one is selected.
void w_query::dw_1_mousemove(long row, const QString& dwo) {
  if (dw_1->DataObject().compare("d_allcardmsgnew", Qt::CaseInsensitive) != 0 || row < 1) return;
  if (dw_1->Describe(dwo + ".type") != "column") return;
  if (dw_1->IsSelected(row)) return;
  dw_1->SelectRow(0, false);
  dw_1->SelectRow(row, true);
}

// Forwards to the shared header-sort routine.
void w_query::f_dwsort(rt::dw::DataWindow& fdw_dw, const QString& fdwo_dwo) { rt::dw::f_dwsort(fdw_dw, fdwo_dwo); }

// ---- buttons ----

int w_query::p_7_clicked() {
  if (!prems_granted(5, {"提示！", "该柜员没有导出客户信息的权限！", rt::Icon::StopSign})) return -1;
  rt::callFunction(rt::fn::f_dw2excel, dw_1);
  // Puts the process's current directory back to current_dir after the export.
  winapi::SetCurrentDirectoryA(current_dir);
  p_7->setPictureName("image\\toExcel1.gif");
  return 0;
}

// The salesperson statistics open in their own window.
void w_query::cb_1_clicked() { rt::Open("w_tjdgy"); }

void w_query::p_1_clicked() { Close(); }
