// The query engine of the find button, its Enter-key twin and the per-card statistic.
#include <QApplication>
#include <QCalendarWidget>

#include <unordered_map>

#include "rt/dw/view.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/varnel.h"
#include "varnel/query/w_query.h"

namespace {
QString ymd(const QDate& d) { return d.toString("yyyy-MM-dd"); }

// One card's figures of the period. Card numbers compare as the journal's column does (ASCII
// letters without case).
struct Figures {
  long long count = 0, reversals = 0;  // accruals and their reversals
  rt::Decimal points;                  // their points, summed exactly
  QString lastRq;                      // the card's last row of the period (of any code)
  long long lastLsh = 0;
  rt::Value ye;
};
using FigureMap = std::unordered_map<QString, Figures>;

QString cardKey(QString id) {
  for (QChar& ch : id)
    if (ch.unicode() < 0x80) ch = ch.toLower();
  return id;
}

// One pass over the period's journal rows (by the date index) gathers every card's figures.
bool gather_figures(rt::Transaction& t, const QString& from, const QString& before, FigureMap& figures) {
  rt::Cursor rows(t,
                  "SELECT user_id, tsncode = 2 OR tsncode = 4, tsncode = 4, fse, rq, lsh, ye FROM lsz "
                  "WHERE rq >= ? AND rq < ?");
  if (rows.Open({from, before}) != 0) return false;
  QString user, rq;
  long long accrual = 0, reversal = 0, lsh = 0;
  rt::Value fse, ye;
  while (rows.Fetch({user, accrual, reversal, fse, rq, lsh, ye}) == 0) {
    Figures& f = figures[cardKey(user)];
    if (accrual) {
      if (reversal) ++f.reversals;
      else ++f.count;
      f.points = f.points + fse.toDecimal();
    }
    if (f.lastRq.isNull() || rq > f.lastRq || (rq == f.lastRq && lsh > f.lastLsh)) {
      f.lastRq = rq.isNull() ? QString("") : rq;
      f.lastLsh = lsh;
      f.ye = ye;
    }
  }
  if (t.SQLCode != 100) return false;
  rows.Close();
  return true;
}

// One row per customer, in the file's order: the customer's own values copied as stored. The
// statements end before a failure rolls back.
bool write_card_rows(rt::Transaction& t, const FigureMap& figures) {
  rt::Cursor users(t, "SELECT id, name, gddh, shouji, khrq, bz FROM sell_user");
  rt::Statement insert(t,
                       "INSERT INTO tjcardmsg_tmp (user_id, user_name, user_gddh, user_shouji, user_jfcs, "
                       "user_ljjf, user_jfye, user_khrq, user_bz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  bool ok = users.Open() == 0;
  const Figures none;
  QString card, name;
  rt::Value gddh, shouji, khrq, bz;
  rt::Args row(9);
  while (ok && users.Fetch({card, name, gddh, shouji, khrq, bz}) == 0) {
    auto it = figures.find(cardKey(card));
    const Figures& f = it == figures.end() ? none : it->second;
    // a card without a name or with a long mobile number still gets its row
    row[0] = card;
    row[1] = name.isNull() ? QString("") : name;
    row[2] = gddh;
    row[3] = shouji.isNull() ? rt::Value() : rt::Value(rt::Left(shouji.toString(), 20));
    row[4] = f.count - f.reversals;
    row[5] = f.points;
    row[6] = f.ye.isNull() ? rt::Decimal() : f.ye.toDecimal();
    row[7] = khrq;
    row[8] = bz;
    ok = insert.Exec(row) == 0;
  }
  return ok && t.SQLCode == 100;
}
}  // namespace

w_query::Run w_query::card_search(long& rc) {
  const QString T = sle_1->text();
  rt::Transaction& t = rt::sqlca();
  long long count = 0;
  rt::Unit read = rt::Unit::read(t);
  t.SelectInto("SELECT count(*) FROM sell_user WHERE id = ? OR name = ? OR shouji = ?", {T, T, T}, {count});
  read.commit();
  if (t.SQLCode == 100 || count < 1) {
    rt::MessageBox("错误!", "该VIP客户的信息不存在!", rt::Icon::StopSign);
    sle_1->setSelection(0, sle_1->text().size());
    sle_1->setFocus();
    rc = 1;
    return Run::Stopped;
  }
  if (t.SQLCode != 0) {
    rc = 1;
    return Run::Stopped;
  }
  dw_1->setDataObject("d_cardmsg");
  // the typed text goes in as a quoted literal, never as part of the expression
  const QString lit = rt::dw::Quote(T);
  dw_1->SetFilter(" id = " + lit + " or name = " + lit + " or shouji = " + lit);
  dw_1->Filter();
  dw_1->SetTransObject(t);
  dw_1->Retrieve();
  dw_1->SetRedraw(true);
  sle_1->setSelection(0, 10);
  return Run::Done;
}

void w_query::whole_file_notice() { rt::MessageBox("注意！", "全部用户信息已经显示，请注意查看！"); }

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
  if (oneCard) userfilter = "user_id = " + rt::dw::Quote(sle_2->text()) + " and " + userfilter;
  if (!f_string.isEmpty()) userfilter += " and " + f_string;
  dw_1->SetFilter(userfilter);
  dw_1->Filter();
  dw_1->SetTransObject(rt::sqlca());
  dw_1->Retrieve();
  return Run::Done;
}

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
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  // A failed statement is shown, the run's work rolled back and the list left as it was.
  auto fail = [&] {
    unit.rollback();
    sql_error();
    return false;
  };
  if (!unit.open()) return fail();
  t.ExecuteImmediate("DROP TABLE tjcardmsg_tmp;");
  t.ExecuteImmediate(
      "CREATE TABLE tjcardmsg_tmp (user_id varchar(6) NOT NULL,user_name varchar(10) NOT NULL,"
      "user_gddh varchar(20),user_shouji varchar(20),user_jfcs  long,user_ljjf currency,"
      "user_jfye currency,user_khrq datetime,user_bz byte) ; ");
  if (t.SQLCode != 0) {
    unit.rollback();
    rt::MessageBox("错误!", "创建临时卡积分累计统计表失败!", rt::Icon::StopSign);
    return false;
  }
  if (t.ExecuteImmediate(" create UNIQUE index idx_tjcardmsg on tjcardmsg_tmp ( user_id );") != 0) return fail();

  const QDate start = rt::DateOf(sle_3->text()), end = rt::DateOf(sle_4->text());
  FigureMap figures;
  // rows from the start date up to, not including, the day after the end date
  if (!gather_figures(t, ymd(start), ymd(rt::RelativeDate(end, 1)), figures)) return fail();
  if (!write_card_rows(t, figures)) return fail();
  if (unit.commit() != 0) return fail();

  dw_1->setDataObject("dw_tjcardmsgbyrq");
  dw_1->SetRedraw(false);
  dw_1->SetSort("#6 D");
  dw_1->Sort();
  dw_1->SetRedraw(true);
  dw_1->SetTransObject(t);
  dw_1->Retrieve();
  return true;
}
