/*
 * Settles the business day with stats::settle, posts it with stats::post_day, copies the database
 * file to a path the operator picks, and opens w_ezftp for the network backup. The global g_srtx
 * gates the buttons: settling needs "o" or "p", posting needs "o", and a backup whose day mark
 * posts sets it to "0". Settling and posting hand each reached step to a callback that only
 * records it, and the bar replays that list after the call returns. dw_1 holds the settlement
 * result and is read on opening and after each settlement.
 */
#include "varnel/stats/w_js.h"

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <vector>

#include "platform/winapi/winapi.h"
#include "rt/paths.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/varnel.h"
#include "varnel/settings/dbfile.h"
#include "varnel/settings/system_params.h"
#include "varnel/stats/settlement.h"

static rt::RegisterWindow reg("w_js", [] { return new w_js; });

namespace {
void wait_one_second() { rt::ui().wait(1000); }
}  // namespace

w_js::w_js() : rt::Window("w_js", rt::WindowKind::Response) {
  setWindowTitle(" ::: 积分结算 :::");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setUnitsSize(3000, 1500);
  // setFixedSize must follow setUnitsSize: it freezes whatever size the units gave, so the dialog
  // cannot be resized.
  setFixedSize(size());
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", " 功能选项 ", {40, 20, 640, 900});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "结    算", {120, 120, 480, 130});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "入    账", {120, 310, 480, 130});
  cb_3 = rt::create<rt::CommandButton>(this, "cb_3", "本地备份", {120, 500, 480, 130});
  cb_5 = rt::create<rt::CommandButton>(this, "cb_5", "网络备份", {120, 690, 480, 130});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "系统日期", {60, 980, 600, 80});
  st_3 = rt::create<rt::StaticText>(this, "st_3", {60, 1080, 600, 90});
  gb_2 = rt::create<rt::GroupBox>(this, "gb_2", " 结算结果 ", {720, 20, 2240, 1150});
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {760, 90, 2160, 1050});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "进度条", {60, 1260, 300, 80});
  hpb_1 = rt::create<QProgressBar>(this, "hpb_1", {380, 1250, 2000, 90});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {2500, 1220, 400, 150});

  for (rt::GroupBox* g : {gb_1, gb_2}) g->setFocusPolicy(Qt::NoFocus);
  st_3->setFrameShape(QFrame::Box);
  dw_1->setDataObject("d_js");
  hpb_1->setRange(0, 100);
  hpb_1->setValue(0);
  p_1->setFocusPicture("image\\lt_exit1.gif");

  connect(cb_1, &QPushButton::clicked, this, [this] { cb_1_clicked(); });
  connect(cb_2, &QPushButton::clicked, this, [this] { cb_2_clicked(); });
  connect(cb_3, &QPushButton::clicked, this, [this] { cb_3_clicked(); });
  connect(cb_5, &QPushButton::clicked, this, &w_js::cb_5_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_js::p_1_clicked);
  escCloses();
}

QString w_js::date_text(const rt::DateTime& d) {
  const QDate day = d.date();
  return QString::number(day.year()) + " -" + QString::number(day.month()) + " -" + QString::number(day.day());
}

void w_js::onOpen() {
  dw_1->SetTransObject(rt::sqlca());
  // accounts that could not be read are said to be so, not shown as none
  if (dw_1->Retrieve() < 0) show_read_failure(rt::sqlca());
  // Shows the business date g_xtrq, not the clock's date.
  st_3->setText(date_text(g_xtrq));
}

// Returns "insert_ok" to the opener however the session went.
void w_js::p_1_clicked() { CloseWithReturn("insert_ok"); }

// Each value is set in turn, with a one-second pause after every value below 100; for {30, 70,
// 100} the bar shows 30, waits, shows 70, waits, then shows 100 with no wait.
void w_js::show_progress(const std::vector<int>& reached) {
  for (int done : reached) {
    hpb_1->setValue(done);
    if (done < 100) wait_one_second();
  }
}

int w_js::cb_1_clicked() {
  rt::Transaction& t = rt::sqlca();
  // Any state but "o" or "p" stops here with the box and returns 0, not -1.
  if (g_srtx != "o" && g_srtx != "p") {
    rt::MessageBox("注意!", "入账后不能在此结算!", rt::Icon::StopSign);
    return 0;
  }
  // the steps are shown, a second each, once the unit has ended: the pauses hold nothing
  std::vector<int> reached;
  const Outcome o = stats::settle(g_xtrq, [&](int done) { reached.push_back(done); });
  show_progress(reached);
  // On failure the bar keeps the last step reached; a busy database skips the general box and
  // shows only the outcome.
  if (!o.posted()) {
    if (!o.busy) rt::MessageBox("注意!", "数据库操作错不正确!", rt::Icon::StopSign);
    show_outcome(o);
    return -1;
  }
  rt::MessageBox("成功", "结算成功!请注意检查平衡!");
  dw_1->SetTransObject(t);
  // A failed re-read is reported, but the settlement stands and 0 is still returned.
  if (dw_1->Retrieve() < 0) show_read_failure(t);
  hpb_1->setValue(0);
  return 0;
}

int w_js::cb_2_clicked() {
  if (g_srtx != "o") {
    rt::MessageBox("错误", "状态不正确!不允许结帐", rt::Icon::StopSign);
    return 0;
  }
  std::vector<int> reached;
  const Outcome o = stats::post_day([&](int done) { reached.push_back(done); });
  show_progress(reached);
  if (!o.posted()) {
    // the database's text first, then the posting's own word; a busy station only says so
    show_failure(o);
    if (!o.busy) rt::MessageBox("错误", "入账时发生错误", rt::Icon::StopSign);
    return -1;
  }
  // The bar is filled to 100 while the success box is up, whichever step the run reported last.
  hpb_1->setValue(100);
  rt::MessageBox("提示", "入账成功!");
  hpb_1->setValue(0);
  return 0;
}

namespace {
// Passed as the stored text when the copy was written but the day mark failed, so the operator is
// told to click the backup again.
const QString kCopyKeptDayNotMarked = QStringLiteral("备份文件已写好，但营业日尚未标记为已备份，请再点击“本地备份”。");

// The day is ready again after its backup.
Outcome backup_done() {
  // the copy stays whatever happens here; a second click makes both steps again
  const Outcome o = settings::mark_backed_up();
  // only a posted day moves on; another state stays as the table keeps it
  if (o.refused(settings::NotDue)) return Outcome::post();
  // The in-memory state follows the table only when the mark posts; a NotDue refusal, already
  // turned into a post above, leaves g_srtx as it was.
  if (o.posted()) g_srtx = "0";
  return o;
}
}  // namespace

int w_js::cb_3_clicked() {
  const rt::FileDialogResult r = rt::ui().saveFileName("备份数据库文件文件", "", "", "备份文件(*.*),*");
  const QString f_sou = g_dbname, f_tar = r.path;
  // rc 0 means the operator cancelled, and any value other than 1 is a dialog failure; both return
  // -1 before anything is copied.
  if (r.rc == 0) {
    rt::MessageBox("备份数据库", "用户取消备份!");
    return -1;
  }
  if (r.rc != 1) {
    rt::MessageBox("备份数据库", "拷贝文件失败!");
    return -1;
  }
  // a file of that name is replaced; the working file is never a target
  const rt::DbResult copied = settings::copyDatabase(rt::nativePath(f_tar));
  // 40 is set whether or not the copy worked; the failure branch puts the bar back to 0.
  hpb_1->setValue(40);
  winapi::SetCurrentDirectoryA(current_dir);
  if (!copied.ok) {
    settings::tellFailure("备份数据库", copied, "备份数据库文件失败!");
    hpb_1->setValue(0);
    // A failed copy returns 0, unlike a cancelled dialog, and the day is not marked.
    return 0;
  }
  hpb_1->setValue(100);
  const Outcome o = backup_done();
  if (o.posted()) rt::MessageBox("备份数据库", "备份数据库文件成功!");
  else settings::tellFailure("备份数据库", o.with_stored(kCopyKeptDayNotMarked), "备份数据库文件失败!");
  hpb_1->setValue(0);
  return 0;
}

void w_js::cb_5_clicked() { rt::Open("w_ezftp"); }
