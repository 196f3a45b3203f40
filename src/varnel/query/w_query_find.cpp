// The query engine of the find button, its Enter-key twin and the per-card statistic.
#include <QApplication>
#include <QCalendarWidget>

#include "rt/dw/view.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/varnel.h"
#include "varnel/app/outcome.h"
#include "varnel/query/card_figures.h"
#include "varnel/query/w_query.h"

namespace {
// Gives the zero-padded stored form: 3 May 2011 becomes "2011-05-03".
QString ymd(const QDate& d) { return d.toString("yyyy-MM-dd"); }
}  // namespace

// rc reads 1 unless a match is found and retrieved. Failed, no match and a retrieve failure all
// stop the find.
w_query::Run w_query::card_search(long& rc) {
  const QString T = sle_1->text();
  rt::Transaction& t = rt::sqlca();
  long long count = 0;
  // The same typed text is matched against the card number, the name and the mobile number.
  const rt::Found f =
      t.Lookup("SELECT count(*) FROM sell_user WHERE id = ? OR name = ? OR shouji = ?", {T, T, T}, {count});
  rc = 1;
  if (f == rt::Found::Failed) {
    // a count that could not be read finds no one missing: told, the list stays as it was
    show_failure(Outcome::fail(t));
    return Run::Stopped;
  }
  if (f == rt::Found::None || count < 1) {
    rt::MessageBox("错误!", "该VIP客户的信息不存在!", rt::Icon::StopSign);
    sle_1->setSelection(0, sle_1->text().size());
    sle_1->setFocus();
    return Run::Stopped;
  }
  rc = 0;
  dw_1->setDataObject("d_cardmsg");
  // the typed text goes in as a quoted literal, never as part of the expression
  const QString lit = rt::dw::Quote(T);
  // The list is filtered on the same three columns as the count.
  dw_1->SetFilter(" id = " + lit + " or name = " + lit + " or shouji = " + lit);
  dw_1->Filter();
  dw_1->SetTransObject(t);
  if (!retrieve()) {
    rc = 1;
    return Run::Stopped;
  }
  dw_1->SetRedraw(true);
  sle_1->setSelection(0, 10);
  return Run::Done;
}

void w_query::whole_file_notice() { rt::MessageBox("注意！", "全部用户信息已经显示，请注意查看！"); }

// Fills start and end only when both texts are dates. An end before the start is refused; equal
// dates give DaysAfter 0 and pass.
bool w_query::period_ok(QDate& start, QDate& end) {
  auto refuse = [](rt::SingleLineEdit* e, const QString& text) {
    rt::MessageBox("错误!", text, rt::Icon::StopSign);
    e->setFocus();
    e->setSelection(0, e->text().size());
    return false;
  };
  if (!rt::IsDate(sle_3->text())) return refuse(sle_3, "输入日期错误!请输入 yyyy-mm-dd 格式!");
  if (!rt::IsDate(sle_4->text())) return refuse(sle_4, "输入日期错误!请输入 yyyy-mm-dd 格式!");
  start = rt::DateOf(sle_3->text());
  end = rt::DateOf(sle_4->text());
  if (rt::DaysAfter(start, end) < 0) return refuse(sle_4, "输入日期错误!终止日期应该 >= 起始日期!");
  return true;
}

w_query::Run w_query::journal(bool oneCard, bool withType) {
  QDate start, end;
  if (!period_ok(start, end)) return Run::Stopped;
  dw_1->setDataObject("d_lsz");
  // Both bounds in the stored form: a start typed as 2011-5-3 compares as 2011-05-03, and
  // the period ends before the first second of the day after the end date.
  const QString S = ymd(start), E = ymd(rt::RelativeDate(end, 1));
  QString f_string;
  if (withType) {
    const QString type = rt::Trim(ddlb_1->text());
    // Each type maps to a tsncode condition. 全部交易 adds no condition, and any other text stops the
    // query.
    if (type == "添加积分") f_string = "( tsncode = 2 or tsncode = 4 )";
    else if (type == "使用积分") f_string = "( tsncode = 1 or tsncode = 3 )";
    else if (type == "开户交易") f_string = " tsncode =6 ";
    else if (type == "销户交易") f_string = "( tsncode =5 )";
    else if (type == "清理积分") f_string = "( tsncode =7 )";
    else if (type != "全部交易") {
      rt::MessageBox(" 错误 ", " 错误的交易类型！ ", rt::Icon::StopSign);
      return Run::Stopped;
    }
  }
  QString userfilter = "rq >= " + rt::dw::Quote(S) + " and rq < " + rt::dw::Quote(E);
  // For example, start 2011-05-03 and end 2011-05-10 give rq >= '2011-05-03' and rq <
  // '2011-05-11', prefixed here with the card number taken from sle_2.
  if (oneCard) userfilter = "user_id = " + rt::dw::Quote(sle_2->text()) + " and " + userfilter;
  if (!f_string.isEmpty()) userfilter += " and " + f_string;
  dw_1->SetFilter(userfilter);
  dw_1->Filter();
  dw_1->SetTransObject(rt::sqlca());
  return retrieve() ? Run::Done : Run::Stopped;
}

// Only a negative Retrieve result is a failure; zero rows count as success.
bool w_query::retrieve() {
  if (dw_1->Retrieve() >= 0) return true;
  show_failure(Outcome::fail(rt::sqlca()));
  return false;
}

// Every checked option runs in turn, and the first stop ends the find. For rb_4 the period is
// checked before the statistic.
void w_query::p_2_clicked() {
  rt::Hourglass busy;  // the arrow again however the query ends
  hide_calendars();
  long rc = 0;
  if (rb_1->isChecked() && card_search(rc) == Run::Stopped) return;
  if (rb_3->isChecked()) whole_file_notice();
  if (rb_2->isChecked() && journal(true, true) == Run::Stopped) return;
  if (cbx_1->isChecked() && journal(false, true) == Run::Stopped) return;
  if (rb_4->isChecked()) {
    QDate start, end;
    if (!period_ok(start, end)) return;
    tj_cardmsg_byrq();
  }
}

// Like the click, but the journals carry no type condition and rb_4 runs nothing. Only the card
// search sets the result.
long w_query::p_2_on_keydown() {
  if (!rt::KeyDown(rt::vk::Enter)) return 0;
  hide_calendars();
  long rc = 0;
  if (rb_1->isChecked() && card_search(rc) == Run::Stopped) return rc;
  if (rb_3->isChecked()) whole_file_notice();
  if (rb_2->isChecked() && journal(true, false) == Run::Stopped) return 0;
  if (cbx_1->isChecked() && journal(false, false) == Run::Stopped) return 0;
  return 0;
}

bool w_query::tj_cardmsg_byrq() {
  const Outcome o = query::card_figures(rt::DateOf(sle_3->text()), rt::DateOf(sle_4->text()));
  // a failure leaves the list as it was
  if (o.failed()) {
    std::optional<rt::Notice> box;
    if (o.why == query::TableNotMade) box = rt::Notice{"错误!", "创建临时卡积分累计统计表失败!", rt::Icon::StopSign};
    show_failure(o, box);
    return false;
  }
  dw_1->setDataObject("dw_tjcardmsgbyrq");
  dw_1->SetRedraw(false);
  // The statistic rows are sorted by the sixth column, largest first.
  dw_1->SetSort("#6 D");
  dw_1->Sort();
  dw_1->SetRedraw(true);
  dw_1->SetTransObject(rt::sqlca());
  return retrieve();
}
