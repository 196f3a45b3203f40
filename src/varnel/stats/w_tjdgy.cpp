#include "varnel/stats/w_tjdgy.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/winapi/winapi.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/app/varnel.h"
#include "varnel/operators/check_prems.h"

static rt::RegisterWindow reg("w_tjdgy", [] { return new w_tjdgy; });

namespace {
void focusSelect(rt::SingleLineEdit* e) {
  e->setFocus();
  e->SelectAll();
}

const rt::Look kGroup{"", 0, 400, false, Qt::white};
const rt::Look kOption{"", 0, 400, false, QColor(255, 255, 0)};
}  // namespace

w_tjdgy::w_tjdgy() : rt::Window("w_tjdgy", rt::WindowKind::Main) {
  setWindowTitle("统计导购员销售情况");
  setWindowIcon(QIcon(rt::loadPicture("image\\tongji.ico")));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(3600, 1900);
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\toexcel1.gif", {2900, 1000, 500, 300});
  // the calendars lie over the right part of the list, level with their rows
  mc_4 = rt::create<QCalendarWidget>(this, "mc_4", {1170, 560, 1572, 760});
  mc_3 = rt::create<QCalendarWidget>(this, "mc_3", {1170, 420, 1572, 760});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "退  出", {2900, 1600, 500, 120});
  rb_2 = rt::create<rt::RadioButton>(this, "rb_2", "所有导购信息", {2800, 120, 700, 90}, kOption);
  sle_8 = rt::create<rt::SingleLineEdit>(this, "sle_8", "终止日期", {2930, 560, 590, 90});
  p_6 = rt::create<rt::PictureButton>(this, "p_6", "image\\ew_calendar.gif", {2800, 560, 110, 90});
  p_5 = rt::create<rt::PictureButton>(this, "p_5", "image\\ew_calendar.gif", {2800, 420, 110, 90});
  sle_7 = rt::create<rt::SingleLineEdit>(this, "sle_7", "起始日期", {2930, 420, 590, 90});
  rb_4 = rt::create<rt::RadioButton>(this, "rb_4", "按时间段查询", {2800, 260, 700, 90}, kOption);
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {20, 20, 2700, 1840});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "查询统计", {2900, 760, 500, 120});
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", "选择查询类型", {2760, 20, 800, 1500}, kGroup);

  p_1->setFocusPicture("image\\toexcel1_1.gif");
  p_1->setFocusHandling(false, true);
  p_1->setFocusPolicy(Qt::StrongFocus);
  sle_7->setEnabled(false);
  sle_8->setEnabled(false);
  dw_1->setDataObject("d_tjdgy");
  gb_1->setFocusPolicy(Qt::NoFocus);
  gb_1->lower();
  for (QCalendarWidget* mc : {mc_3, mc_4}) {
    mc->setGridVisible(true);
    mc->setSelectedDate(rt::Today());
    mc->hide();
    mc->setEnabled(false);
  }

  connect(rb_2, &QRadioButton::clicked, this, &w_tjdgy::rb_2_clicked);
  connect(rb_4, &QRadioButton::clicked, this, &w_tjdgy::rb_4_clicked);
  connect(p_5, &rt::PictureButton::clicked, this, &w_tjdgy::p_5_clicked);
  connect(p_6, &rt::PictureButton::clicked, this, &w_tjdgy::p_6_clicked);
  connect(mc_3, &QCalendarWidget::clicked, this, &w_tjdgy::mc_3_dateselected);
  connect(mc_4, &QCalendarWidget::clicked, this, &w_tjdgy::mc_4_dateselected);
  connect(mc_3, &QCalendarWidget::activated, this, &w_tjdgy::mc_3_dateselected);
  connect(mc_4, &QCalendarWidget::activated, this, &w_tjdgy::mc_4_dateselected);
  connect(p_1, &rt::PictureButton::clicked, this, &w_tjdgy::p_1_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_tjdgy::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_tjdgy::cb_2_clicked);
}

void w_tjdgy::onOpen() { rb_2->setChecked(true); }

QString w_tjdgy::date_text(const QDate& d) { return picked_date_text(d); }

void w_tjdgy::rb_2_clicked() {
  sle_7->setEnabled(false);
  sle_8->setEnabled(false);
}

void w_tjdgy::rb_4_clicked() {
  sle_7->setEnabled(true);
  sle_8->setEnabled(true);
  focusSelect(sle_7);
}

void w_tjdgy::p_5_clicked() {
  if (rb_4->isChecked()) toggle_calendar(mc_3);
}

void w_tjdgy::p_6_clicked() {
  if (rb_4->isChecked()) toggle_calendar(mc_4);
}

void w_tjdgy::mc_3_dateselected(const QDate& d) {
  mc_3->hide();
  mc_3->setEnabled(false);
  sle_7->SetText(date_text(d));
  p_6->setFocus();
}

void w_tjdgy::mc_4_dateselected(const QDate& d) {
  mc_4->hide();
  mc_4->setEnabled(false);
  sle_8->SetText(date_text(d));
  cb_1->setFocus();
}

void w_tjdgy::p_1_clicked() {
  if (check_prems(5) != 1) {
    rt::MessageBox("提示！", "该柜员没有导出客户信息的权限！", rt::Icon::StopSign);
    return;
  }
  rt::callFunction(rt::fn::f_dw2excel, dw_1);
  winapi::SetCurrentDirectoryA(current_dir);
}

void w_tjdgy::cb_1_clicked() {
  rt::Transaction& t = rt::sqlca();
  const bool whole = rb_2->isChecked();
  // The period is checked before the table is touched, so a refused date leaves the last
  // result as it was.
  rt::Date start, endBound;
  if (!whole) {
    const QString s7 = sle_7->text(), s8 = sle_8->text();
    if (!rt::IsDate(s7)) {
      rt::MessageBox("错误!", "输入日期错误!请输入 yyyy-mm-dd 格式!", rt::Icon::StopSign);
      focusSelect(sle_7);
      return;
    }
    if (!rt::IsDate(s8)) {
      rt::MessageBox("错误!", "输入日期错误!请输入 yyyy-mm-dd 格式!", rt::Icon::StopSign);
      focusSelect(sle_8);
      return;
    }
    start = rt::DateOf(s7);
    const rt::Date end = rt::DateOf(s8);
    if (rt::DaysAfter(start, end) < 0) {
      rt::MessageBox("错误!", "输入日期错误!终止日期应该 >= 起始日期!", rt::Icon::StopSign);
      focusSelect(sle_8);
      return;
    }
    endBound = rt::RelativeDate(end, 1);
  }

  rt::Unit unit(t);
  auto fail = [&] {
    unit.rollback();
    sql_error();
  };
  if (!unit.open() || t.Exec("DELETE FROM dgtj WHERE 1 =1") != 0) return fail();

  // the names first, then the writes. A salesperson's number is written with and without
  // trailing blanks: it names one salesperson either way.
  std::vector<QString> names;
  {
    rt::Cursor cur(t,
                   "SELECT rtrim ( dgy ) FROM lsz WHERE ( rtrim ( dgy ) <> '' and rtrim ( dgy ) <> '无' ) "
                   "group by rtrim ( dgy ) COLLATE NOCASE");
    if (cur.Open() != 0) return fail();
    QString n;
    long rc;
    while ((rc = cur.Fetch({n})) == 0) names.push_back(n);
    if (rc != 100) return fail();
    cur.Close();
  }

  // One statistic: found when the journal holds a row of the code for the name. Each
  // aggregate is read for every name and code in one grouped pass (names compare as the
  // journal's column does: ASCII letters without case).
  auto nameKey = [](QString n) {
    for (QChar& ch : n)
      if (ch.unicode() < 0x80) ch = ch.toLower();
    return n;
  };
  // A reversal row stores its points negative, as the accrual and redemption windows write
  // it: its size is taken off, so a reversal nets out once whatever its stored sign.
  struct Stat {
    const char* column;
    const char* what;
    const char* whatSecond;
    int first, second;  // second 0: none
    bool count;
  };
  const Stat stats[] = {{"khs", "COUNT ( tsncode )", "", 6, 0, true},
                        {"ffjfcs", "COUNT ( tsncode )", "COUNT ( tsncode )", 2, 4, true},
                        {"ffjfe", "SUM ( fse )", "SUM ( ABS ( fse ) )", 2, 4, false},
                        {"syjfcs", "COUNT ( tsncode )", "COUNT ( tsncode )", 1, 3, true},
                        {"syjfe", "SUM ( fse )", "SUM ( ABS ( fse ) )", 1, 3, false}};
  // every aggregate at once, by name and code
  QStringList whats;
  for (const Stat& s : stats)
    for (const char* w : {s.what, s.whatSecond})
      if (*w && !whats.contains(w)) whats << w;
  std::map<std::pair<QString, long long>, std::vector<rt::Value>> figures;
  bool grouped = false;
  auto group = [&]() -> long {
    if (grouped) return 0;
    grouped = true;
    const QString sql = "SELECT rtrim ( dgy ), tsncode, " + whats.join(", ") +
                        " FROM lsz WHERE tsncode IN ( 1, 2, 3, 4, 6 )" +
                        (whole ? QString() : QString(" AND ( rq >= ? ) AND ( rq < ? )")) +
                        " GROUP BY rtrim ( dgy ) COLLATE NOCASE, tsncode";
    rt::Cursor cur(t, sql);
    if (cur.Open(whole ? rt::Args{} : rt::Args{start, endBound}) != 0) return -1;
    QString name;
    long long code = 0;
    std::vector<rt::Value> values(size_t(whats.size()));
    rt::Intos into{name, code};
    for (rt::Value& v : values) into.emplace_back(v);
    long rc;
    while ((rc = cur.Fetch(into)) == 0) figures[{nameKey(name), code}] = values;
    return rc == 100 ? 0 : -1;
  };
  auto query = [&](const QString& what, const QString& name, int code, rt::Value& out) -> long {
    if (group() != 0) return -1;
    auto it = figures.find({nameKey(name), code});
    if (it == figures.end()) {
      t.SQLCode = 100;
      return 100;
    }
    out = it->second[size_t(whats.indexOf(what))];
    t.SQLCode = 0;
    return 0;
  };

  for (const QString& name : names) {
    if (t.Exec("INSERT INTO dgtj ( dgy ) values ( ? )", {name}) != 0) return fail();
    for (const Stat& s : stats) {
      rt::Value first, second;
      long rc = query(s.what, name, s.first, first);
      if (rc == 100) continue;
      if (rc != 0) return fail();
      rt::Value value = first;
      if (s.second) {
        rc = query(s.whatSecond, name, s.second, second);
        if (rc != 0 && rc != 100) return fail();
        if (rc == 0) {
          if (first.isNull() || second.isNull()) value = rt::Value();
          else if (s.count) value = first.toLong() - second.toLong();
          else value = first.toDecimal() - second.toDecimal();
        }
      }
      if (t.Exec(QString("UPDATE dgtj SET %1 = ? WHERE dgy = ?").arg(s.column), {value, name}) != 0) return fail();
      if (t.SQLNRows == 0) {
        t.setError("导购员统计记录不存在：" + name);
        return fail();
      }
    }
  }
  if (unit.commit() != 0) return fail();
  dw_1->SetTransObject(t);
  dw_1->Retrieve();
}

void w_tjdgy::cb_2_clicked() { Close(); }
