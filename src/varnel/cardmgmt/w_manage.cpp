/*
 * Builds the card-management dialog and wires each command to open another window, some passing a
 * word that tells that window its job. On open, the level g_lev enables or disables the closing,
 * recycling, zeroing and replacement buttons, and two ButtonRight objects gate the rewrite and
 * edit commands. The five state counts are read in one read unit and shown only when every lookup
 * succeeds. onTimer re-counts when the shared message word is "reflash" and then sets it to
 * "onflash"; pb_4_clicked sets "reflash" itself after recycling closed cards.
 */
#include "varnel/cardmgmt/w_manage.h"

#include <QIcon>
#include <QKeyEvent>

#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/varnel.h"
#include "varnel/cardmgmt/card_state.h"
#include "varnel/operators/check_prems.h"

// Registers a factory that creates this window under the name "w_manage".
static rt::RegisterWindow reg("w_manage", [] { return new w_manage; });

namespace {

const rt::Look kCount{QString(), 0, 700, false, QColor(), QColor()};
const rt::Look kPicture{QString(), 0, 400, true, QColor(255, 0, 0), QColor()};
}  // namespace

w_manage::w_manage() : rt::Window("w_manage", rt::WindowKind::Response) {
  setWindowTitle(" :::磁卡管理::: ");
  setWindowIcon(QIcon(rt::loadPicture("image\\setup.ico")));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(2400, 1500);
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", "积分卡管理 ", {40, 20, 2310, 1300});
  r_1 = rt::create<QFrame>(this, "r_1", {700, 90, 40, 40});
  // the counts panel, one row per state
  st_1 = rt::create<rt::StaticText>(this, "st_1", "正常卡数量", {800, 120, 400, 80});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", " ", {1220, 110, 500, 90}, kCount);
  st_6 = rt::create<rt::StaticText>(this, "st_6", "张", {1750, 120, 100, 80});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "冻结卡数量", {800, 250, 400, 80});
  sle_2 = rt::create<rt::SingleLineEdit>(this, "sle_2", " ", {1220, 240, 500, 90}, kCount);
  st_7 = rt::create<rt::StaticText>(this, "st_7", "张", {1750, 250, 100, 80});
  st_3 = rt::create<rt::StaticText>(this, "st_3", "挂失卡数量", {800, 380, 400, 80});
  sle_3 = rt::create<rt::SingleLineEdit>(this, "sle_3", " ", {1220, 370, 500, 90}, kCount);
  st_8 = rt::create<rt::StaticText>(this, "st_8", "张", {1750, 380, 100, 80});
  st_4 = rt::create<rt::StaticText>(this, "st_4", "销户卡数量", {800, 510, 400, 80});
  sle_4 = rt::create<rt::SingleLineEdit>(this, "sle_4", " ", {1220, 500, 500, 90}, kCount);
  st_9 = rt::create<rt::StaticText>(this, "st_9", "张", {1750, 510, 100, 80});
  st_5 = rt::create<rt::StaticText>(this, "st_5", "总发卡数量", {800, 640, 400, 80});
  sle_5 = rt::create<rt::SingleLineEdit>(this, "sle_5", " ", {1220, 630, 500, 90}, kCount);
  st_10 = rt::create<rt::StaticText>(this, "st_10", "张", {1750, 640, 100, 80});
  // the command column
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "积分卡测试", {110, 110, 500, 150});
  cb_3 = rt::create<rt::CommandButton>(this, "cb_3", "积分卡重写磁", {110, 300, 500, 150});
  cb_4 = rt::create<rt::CommandButton>(this, "cb_4", "改积分卡信息", {110, 490, 500, 150});
  cb_5 = rt::create<rt::CommandButton>(this, "cb_5", "卡有效期提醒", {110, 680, 500, 150});
  cb_6 = rt::create<rt::CommandButton>(this, "cb_6", "积分卡挂失", {110, 870, 500, 150});
  cb_9 = rt::create<rt::CommandButton>(this, "cb_9", "解除冻/挂", {110, 1060, 500, 150});
  // the four picture buttons: captions underlined in red
  pb_3 = rt::create<rt::CommandButton>(this, "pb_3", "积分卡销户", {800, 820, 560, 140}, kPicture);
  pb_4 = rt::create<rt::CommandButton>(this, "pb_4", "销户卡卡号回收", {1450, 820, 560, 140}, kPicture);
  pb_5 = rt::create<rt::CommandButton>(this, "pb_5", "积分卡挂失换卡", {800, 1010, 560, 140}, kPicture);
  pb_2 = rt::create<rt::CommandButton>(this, "pb_2", "积分卡积分清零", {1450, 1010, 560, 140}, kPicture);
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {1950, 1340, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  r_1->setFrameShape(QFrame::Box);
  // Click focus only: Tab and the arrow moves never land on the count fields.
  for (rt::SingleLineEdit* e : {sle_1, sle_2, sle_3, sle_4, sle_5}) e->setFocusPolicy(Qt::ClickFocus);
  p_1->setFocusPicture("image\\lt_exit1.gif");
  p_1->setSwapBack(true);
  p_1->setFocusPolicy(Qt::ClickFocus);

  // Tab runs down the command column, then pb_2 to pb_5; p_1 and the count fields are not in it.
  tabOrder({cb_2, cb_3, cb_4, cb_5, cb_6, cb_9, pb_2, pb_3, pb_4, pb_5});

  connect(cb_2, &QPushButton::clicked, this, &w_manage::cb_2_clicked);
  connect(cb_3, &QPushButton::clicked, this, &w_manage::cb_3_clicked);
  connect(cb_4, &QPushButton::clicked, this, &w_manage::cb_4_clicked);
  connect(cb_5, &QPushButton::clicked, this, &w_manage::cb_5_clicked);
  connect(cb_6, &QPushButton::clicked, this, &w_manage::cb_6_clicked);
  connect(cb_9, &QPushButton::clicked, this, &w_manage::cb_9_clicked);
  connect(pb_2, &QPushButton::clicked, this, &w_manage::pb_2_clicked);
  connect(pb_3, &QPushButton::clicked, this, &w_manage::pb_3_clicked);
  connect(pb_4, &QPushButton::clicked, this, &w_manage::pb_4_clicked);
  connect(pb_5, &QPushButton::clicked, this, &w_manage::pb_5_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_manage::p_1_clicked);

  // keys: Esc closes; the arrows move round the commands; Enter runs a command
  using namespace rt::vk;
  escCloses();
  onKeyAt(cb_2, Enter, [this] { cb_2_clicked(); });
  // Enter checks the same right as the click and passes the same word, rwrite or updcard, which
  // w_rwrite's onOpen turns into its title and g_stringparm.
  onKeyAt(cb_3, Enter, [this] {
    if (right7_.click()) rt::OpenWithParm("w_rwrite", "rwrite");
  });
  onKeyAt(cb_4, Enter, [this] {
    if (right4_.click()) rt::OpenWithParm("w_rwrite", "updcard");
  });
  onKeyAt(cb_5, Enter, [] { rt::OpenWithParm("w_updcard", "card_dj"); });
  onKeyAt(cb_6, Enter, [this] { cb_6_clicked(); });
  onKeyAt(cb_9, Enter, [this] { cb_9_clicked(); });
  onKeyAt(pb_3, Enter, [this] { pb_3_clicked(); });
  onKeyAt(pb_2, Enter, [this] { pb_2_clicked(); });
  // Enter on the exit picture closes with the return word insert_ok, while a click (p_1_clicked)
  // closes without one.
  onKeyAt(p_1, Enter, [this] { CloseWithReturn("insert_ok"); });
  arrowsMove(cb_2, {Down}, cb_3);
  arrowsMove(cb_2, {Up}, cb_2);
  arrowsMove(cb_3, {Down}, cb_4);
  arrowsMove(cb_3, {Up}, cb_2);
  arrowsMove(cb_4, {Down}, cb_5);
  arrowsMove(cb_4, {Up}, cb_3);
  arrowsMove(cb_5, {Down}, cb_6);
  arrowsMove(cb_5, {Up}, cb_4);
  // Right from cb_6 and cb_9 crosses to the picture buttons level with them, pb_3 and pb_2.
  arrowsMove(cb_6, {Right}, pb_3);
  arrowsMove(cb_6, {Down}, cb_9);
  arrowsMove(cb_6, {Up}, cb_5);
  arrowsMove(cb_9, {Up}, cb_6);
  arrowsMove(cb_9, {Right}, pb_2);
  arrowsMove(pb_3, {Right}, pb_4);
  arrowsMove(pb_3, {Left}, cb_6);
  arrowsMove(pb_3, {Down}, pb_2);
  // Right from either picture row goes to pb_4; pb_4 and pb_5 have no arrow moves of their own.
  arrowsMove(pb_2, {Right}, pb_4);
  arrowsMove(pb_2, {Left}, cb_9);
  arrowsMove(pb_2, {Up}, pb_3);
  arrowsMove(p_1, {Down}, cb_2);
  arrowsMove(p_1, {Up}, cb_9);
}

void w_manage::onOpen() {
  // Only level "9" keeps pb_2, pb_3 and pb_4 enabled. pb_5 is enabled for "0" or "9" and is set
  // again on every open.
  if (g_lev != "9") {
    pb_2->setEnabled(false);
    pb_4->setEnabled(false);
    pb_3->setEnabled(false);
  }
  pb_5->setEnabled(g_lev == "0" || g_lev == "9");
  // the operator's row read once: a failed read is told once and refuses nothing; the
  // button's own command asks again
  const OperatorRights rights = read_prems();
  // Both rights are opened from the single read with their buttons; each one's click() later
  // decides whether its command opens anything.
  right4_.open(rights, cb_4);
  right7_.open(rights, cb_3);
  // one box on opening: none for the counts when the rights' read has told it already
  count_cards(rights.read);
  Timer(0.5);
  cb_2->setFocus();
}

bool w_manage::count_cards(bool tell) {
  rt::Transaction& t = rt::sqlca();
  // wide counters: a station may hold more cards than a 16-bit count
  long long v_count_card = 0, v_zc_card = 0, v_dj_card = 0, v_gs_card = 0, v_xh_card = 0;
  const std::pair<const char*, long long*> counts[] = {
      {"select count ( *) from sell_user ", &v_count_card},
      {"select count ( *) from sell_user where bz =0 ", &v_zc_card},
      {"select count ( *) from sell_user where bz =1 ", &v_dj_card},
      {"select count ( *) from sell_user where bz =2 ", &v_gs_card},
      {"select count ( *) from sell_user where bz =3 ", &v_xh_card},
  };
  // the counts are shown side by side: they agree with each other
  rt::ReadUnit read(t);
  bool ok = read.open();
  // Lookups run in order; the first that fails or finds no row leaves ok false and skips the rest.
  // The read unit is ended either way.
  for (const auto& [sql, into] : counts)
    if (ok) ok = t.Lookup(sql, {}, {*into}) == rt::Found::Row;
  read.end();
  // a count that failed is no 0: the fields keep what they showed
  if (!ok) {
    if (tell) show_read_failure(t);
    return false;
  }
  // Each field gets a leading space. sle_5 counts every row, so it equals the sum of the four
  // states only when every bz is 0 to 3; for example, 10, 2, 1 and 3 give " 16".
  sle_1->SetText(" " + QString::number(v_zc_card));
  sle_2->SetText(" " + QString::number(v_dj_card));
  sle_3->SetText(" " + QString::number(v_gs_card));
  sle_4->SetText(" " + QString::number(v_xh_card));
  sle_5->SetText(" " + QString::number(v_count_card));
  return true;
}

// Any other word makes the tick do nothing. After one re-count, successful or not, the word
// becomes onflash, so each reflash request causes exactly one re-count.
void w_manage::onTimer() {
  if (rt::message().StringParm != "reflash") return;
  // no box from the timer: a failed refresh keeps the last figures
  count_cards(false);
  rt::message().StringParm = "onflash";
}

// ---- commands ----

void w_manage::cb_2_clicked() {
  vg_open_flag = "w_testcard";
  rt::Open("w_readcard");
}
void w_manage::cb_3_clicked() {
  // Without right 7, click() is false and nothing opens.
  if (right7_.click()) rt::OpenWithParm("w_updusermsg", "rwrite");
}
void w_manage::cb_4_clicked() {
  if (right4_.click()) rt::OpenWithParm("w_updusermsg", "updcard");
}
void w_manage::cb_5_clicked() { rt::Open("w_validalarm"); }
void w_manage::cb_6_clicked() { rt::OpenWithParm("w_updcard", "card_gs"); }
void w_manage::cb_9_clicked() { rt::OpenWithParm("w_updcard", "card_jdg"); }
void w_manage::pb_2_clicked() { rt::Open("w_jfql"); }
void w_manage::pb_3_clicked() { rt::OpenWithParm("w_updcard", "card_xh"); }
void w_manage::pb_5_clicked() { rt::Open("w_transfer"); }
void w_manage::p_1_clicked() { Close(); }

void w_manage::pb_4_clicked() {
  int net =
      rt::MessageBox("提示！", "销户积分卡【卡号回收】将彻底删除销户积分卡信息，\r 使您可以重新启用该卡号，是否继续？",
                     rt::Icon::Exclamation, rt::Buttons::YesNo, 2);
  // The default button is 2 (No); any answer but 1 stops here.
  if (net != 1) return;
  int net1 = rt::MessageBox("再次提示！", "该操作将不可恢复，是否继续？", rt::Icon::Exclamation, rt::Buttons::YesNo, 2);
  if (net1 != 1) return;
  const Outcome o = cardmgmt::recycleClosedCards();
  // A refusal (no closed cards) or a failure gets its box here and ends the command; only a posted
  // outcome goes on.
  show_outcome(o);
  if (!o.posted()) return;
  rt::MessageBox("提示", "操作成功！您可以重新使用已销户的积分卡号了！");
  // The next tick re-counts, so sle_4 and sle_5 drop the deleted closed cards.
  rt::message().StringParm = "reflash";
}
