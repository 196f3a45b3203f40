/*
 * Builds and runs the stored-value payment window. On opening it empties and re-reads the goods
 * lines. When g_hkbz is "0" it then looks up the card number handed over in vg_cardno in
 * sell_user; otherwise it waits for the number typed into sle_1, and leaving that field runs the
 * lookup. A card in state "0" shows its name, unit and balance and starts the first goods line.
 * Enter in the list walks the editable cells and appends numbered lines, and a zero unit price
 * ends entry. The confirm picture gives the card fields and the list to redeem::pay, and the
 * window closes with "insert_ok" only on a posted outcome.
 */
#include "varnel/redeem/w_post.h"

#include <QFocusEvent>
#include <optional>

#include "platform/winapi/winapi.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/redeem/payment.h"

static rt::RegisterWindow reg("w_post", [] { return new w_post; });

namespace {
const QColor kWindowColour(73, 155, 228);

const rt::Look kGroup{"宋体", 10, 400, false, Qt::white};
const rt::Look kLabel{"Arial", 12, 400, false, QColor(255, 255, 0)};
const rt::Look kField{"Arial", 10, 400, false, QColor(), QColor(), Qt::white};
const rt::Look kBalance{"Arial", 12, 700, false, QColor(), QColor(), Qt::white};

// Called after a refused or failed posting, just before this window closes; when no w_readcard
// window is found it does nothing.
void closeSwipeDialog() {
  if (rt::Window* w = rt::findWindow("w_readcard")) w->Close();
}
}  // namespace

w_post::w_post() : rt::Window("w_post", rt::WindowKind::Response) {
  setWindowTitle(" :::: 信息录入 ::::");
  setUnitsSize(2235, 1264);
  rt::setColours(this, QColor(), kWindowColour);

  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {1403, 1048, 297, 92});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {1806, 1048, 297, 92});
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {946, 116, 1179, 844});
  st_4 = rt::create<rt::StaticText>(this, "st_4", "余额", {101, 652, 192, 104}, kLabel);
  st_3 = rt::create<rt::StaticText>(this, "st_3", "单位", {101, 488, 192, 104}, kLabel);
  st_2 = rt::create<rt::StaticText>(this, "st_2", "姓名", {101, 328, 192, 104}, kLabel);
  st_1 = rt::create<rt::StaticText>(this, "st_1", "卡号", {101, 168, 192, 104}, kLabel);
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", {302, 636, 498, 104}, kBalance);
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", {297, 480, 498, 100}, kField);
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", {297, 324, 498, 100}, kField);
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {297, 168, 498, 100}, kField);
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 信息栏 ", {37, 36, 818, 976}, kGroup);
  gb_2 = rt::create<rt::GroupBox>(this, "gb_2", " 付费栏 ", {891, 36, 1280, 976}, kGroup);

  for (rt::PictureButton* p : {p_2, p_1}) {
    p->setScaledContents(false);
    p->setFocusPolicy(Qt::ClickFocus);
    p->setSwapBack(true);
  }
  p_2->setFocusPicture("image\\lt_button1.gif");
  p_1->setFocusPicture("image\\lt_exit1.gif");
  dw_1->setDataObject("d_price");
  for (rt::SingleLineEdit* e : {sle_4, sle_3, sle_2}) e->setFocusPolicy(Qt::ClickFocus);
  for (rt::GroupBox* g : {gb_1, gb_2}) {
    g->setFocusPolicy(Qt::NoFocus);
    // Lowered so each group frame sits beneath the fields drawn inside it and does not cover them.
    g->lower();
  }

  // Only the card number and the list take Tab; the other edits and the pictures take focus by
  // click only.
  tabOrder({sle_1, dw_1});

  sle_1->installEventFilter(this);  // its loss of focus looks the card up

  // keys: Enter in the card number moves on as Tab does, Esc closes; Enter on a picture is
  // its click, Left and Right go to the other picture
  using namespace rt::vk;
  enterMovesOn({sle_1});
  escCloses();
  enterClicks({p_1, p_2});
  arrowsMove(p_1, {Left, Right}, p_2);
  arrowsMove(p_2, {Left, Right}, p_1);
  connect(p_1, &rt::PictureButton::clicked, this, [this] { Close(); });
  connect(p_2, &rt::PictureButton::clicked, this, [this] { insert_sell_temp(); });
  dw_1->setEnterKeyHandler([this] { return int(dw_1_enterkey()); });
}

void w_post::onOpen() {
  rt::Transaction& t = rt::sqlca();
  // the old lines are emptied and the emptying committed: nothing is held while the
  // operator types the new lines (the posting empties the table again in its own unit)
  const Outcome emptied = redeem::empty_lines();
  if (emptied.failed()) {
    show_failure(emptied, rt::Notice{"错误!", "打开数据表错误!"});
    Close();
    return;
  }
  // The list reads through sqlca, so the transaction is bound before Retrieve.
  dw_1->SetTransObject(t);
  // the lines just emptied; a read that fails is told and ends the opening
  if (dw_1->Retrieve() < 0) {
    show_failure(Outcome::fail(t));
    Close();
    return;
  }
  if (g_hkbz != "0") return;
  // A six-character number is used and vg_cardno is emptied so a later opening does not find it
  // again. Any other length over 3 (for example 7 characters) is a wrong number, and 3 or fewer is
  // a reader or swipe error; both close the window.
  if (vg_cardno.size() == 6) {
    sle_1->SetText(vg_cardno);
    vg_cardno = "";
    get_user_msg();
  } else if (vg_cardno.size() > 3) {
    rt::MessageBox("错误!", "卡号有误错误!");
    Close();
  } else {
    rt::MessageBox("错误!", "读卡器或划卡错误!");
    Close();
  }
}

void w_post::get_user_msg() {
  rt::Transaction& t = rt::sqlca();
  QString name, dw;
  std::optional<rt::Decimal> ye;
  std::optional<QString> bz;
  // The boxes and Close below take focus from sle_1; while this flag is set, eventFilter does not
  // start a second lookup.
  inLookup_ = true;
  t.SelectInto("select name , dw , ye , bz from sell_user where id = ?", {sle_1->text()}, {name, dw, ye, bz});
  const long code = t.SQLCode;
  // A SQLCode of 100 means no row; any other non-zero code is a read failure.
  if (code == 100) {
    rt::MessageBox("提示!", "该卡号不存在或该户已销户!");
    Close();
  } else if (code != 0) {
    show_failure(Outcome::fail(t), rt::Notice{"提示!", "打开数据库错误!按任意键退出!"});
    Close();
  } else if (!bz || *bz != "0") {
    const QString state = bz.value_or(QString());
    const QString text = state == "1"   ? "该卡已冻结!"
                         : state == "2" ? "该卡已挂失!"
                         : state == "3" ? "该卡已销户!"
                                        : "该卡状态错!";
    rt::MessageBox("提示!", text);
    Close();
  } else {
    sle_2->SetText(name);
    sle_3->SetText(dw);
    // A null balance shows only the currency suffix.
    sle_4->SetText((ye ? rt::String(*ye) : QString()) + "元");
    const long cur = dw_1->GetRow();
    // When the current row lies before the last one, the line goes in after it; otherwise
    // InsertRow(0) appends it. After the emptying in onOpen the list is empty, so the line becomes
    // row 1 and gets id 1.
    dw_1->InsertRow(cur >= 1 && cur < dw_1->RowCount() ? cur + 1 : 0);
    dw_1->setFocus();
    v_number = 1;
    dw_1->SetItem(1, "id", v_number);
  }
  inLookup_ = false;
}

// ---------------------------------------------------------------------------------------
// Keys

bool w_post::eventFilter(QObject* o, QEvent* e) {
  // A lookup refused during the closing, or one already running, must not start another.
  if (e->type() == QEvent::FocusOut && o == sle_1 && !isClosing() && !inLookup_) {
    // a loss of focus to another control of the window (not to a box or another window)
    auto reason = static_cast<QFocusEvent*>(e)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) get_user_msg();
  }
  return rt::Window::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------
// Goods lines

void w_post::moveCell(long row, int col) {
  dw_1->SetRow(row);
  dw_1->SetColumn(col);
}

// Example: at column 3 of row 2 in a 3-column, 4-row list, the cell moves to column 2 of row 3. At
// the last column of the last row it stays where it is.
void w_post::dw_1_tab() {
  const long row = dw_1->GetRow();
  const int col = dw_1->GetColumn();
  const int last = dw_1->columnCount();
  // the editable columns are unit price (2) and quantity (3)
  if (col < 2) moveCell(row, 2);
  else if (col < last) moveCell(row, col + 1);
  else if (row < dw_1->RowCount()) moveCell(row + 1, 2);
}

long w_post::dw_1_enterkey() {
  // A value the list does not accept keeps the cursor in its cell.
  if (dw_1->AcceptText() != 1) return 1;
  if (dw_1->GetColumn() != dw_1->Describe("DataWindow.column.count").toInt()) {
    dw_1_tab();
    return 1;
  }
  const long row = dw_1->GetRow();
  const std::optional<rt::Decimal> price = dw_1->GetItemDecimal(row, "unitprice");
  // A zero unit price ends entry; a null price does not count as zero. With at most one changed
  // row the exit picture gets focus, otherwise the confirm picture does.
  if (price && *price == rt::Decimal(0)) {
    if (dw_1->ModifiedCount() <= 1) p_1->setFocus();
    else p_2->setFocus();
    return 0;
  }
  // Enter on the last row appends a line, scrolls to it, puts the cursor on its unit price and
  // numbers it one higher than the last.
  if (row == dw_1->RowCount()) {
    const long added = dw_1->InsertRow(0);
    dw_1->ScrollToRow(row + 1);
    moveCell(added, 2);
    ++v_number;
    dw_1->SetItem(added, "id", v_number);
    return 1;
  }
  dw_1_tab();
  return 1;
}

// ---------------------------------------------------------------------------------------
// The posting

int w_post::insert_sell_temp() {
  // a lookup refused on the way here has closed the window already
  if (isClosing()) return -1;
  const Outcome o = redeem::pay({sle_1->text(), sle_2->text(), sle_3->text(), rt::Now()}, *dw_1);
  if (o.posted()) {
    CloseWithReturn("insert_ok");
    return 0;
  }
  // Only a refusal is shown as its own outcome; every other outcome that is not posted gets the
  // general save-failure notice.
  if (o.kind == Outcome::Refused) show_outcome(o);
  else show_failure(o, rt::Notice{"错误", "数据保存失败!"});
  closeSwipeDialog();
  Close();
  return -1;
}
