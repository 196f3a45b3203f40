#include "varnel/calendar/birthday.h"

#include <optional>
#include <vector>

#include "rt/sql.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/calendar/lunar.h"

bool birth_date_absent(const rt::Date& shengri) { return rt::isNoDate(shengri) || shengri.year() == 1899; }

rt::Date birthday_in_year(const rt::Date& shengri, int year) {
  if (!shengri.isValid()) return {};
  int day = shengri.day();
  if (shengri.month() == 2 && day == 29 && !QDate::isLeapYear(year)) day = 28;
  return rt::Date(year, shengri.month(), day);
}

rt::Date listed_birthday(const rt::Date& shengri, bool lunar, int year) {
  // every lunar month has a 29th: a lunar 2-29 keeps the birth date's own (leap) year
  // when this year has no 29 February to carry it
  if (lunar && shengri.isValid() && shengri.month() == 2 && shengri.day() == 29 && !QDate::isLeapYear(year))
    return shengri;
  return birthday_in_year(shengri, year);
}

rt::Date lunar_birthday_in_year(int month, int day, int year) {
  rt::Date earlier = lunar_to_solar(year - 1, month, day);
  if (earlier.isValid() && earlier.year() == year) return earlier;
  return lunar_to_solar(year, month, day);
}

rt::Date stored_date(const rt::Value& v) {
  if (const QString* s = std::get_if<QString>(&v.raw())) {
    // the stored form "yyyy-mm-dd ..." read directly; anything else parsed in full
    auto digit = [&](int i) { return (*s)[i].unicode() >= '0' && (*s)[i].unicode() <= '9'; };
    if (s->size() >= 10 && (*s)[4] == '-' && (*s)[7] == '-' && digit(0) && digit(1) && digit(2) && digit(3) &&
        digit(5) && digit(6) && digit(8) && digit(9) && (s->size() == 10 || (*s)[10] == ' ')) {
      auto num = [&](int i, int n) {
        int x = 0;
        for (int k = 0; k < n; ++k) x = x * 10 + ((*s)[i + k].unicode() - '0');
        return x;
      };
      rt::Date d(num(0, 4), num(5, 2), num(8, 2));
      if (d.isValid()) return d;
    }
  }
  return v.toDate();
}

Outcome renew_birthdays(int year, const std::function<void()>& step) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open()) return Outcome::fail(t);
  std::optional<Outcome> first;  // the first failure; the work goes on
  const auto note = [&] {
    if (!first && t.SQLCode < 0) first = Outcome::fail(t);
  };

  // The rows are read first, then updated.
  struct Row {
    rt::Value id;
    rt::Date shengri;
    QString srlx;
    rt::Date changshengri;
  };
  std::vector<Row> rows;
  {
    rt::Cursor c(t, "select id, shengri, srlx, changshengri from sell_user where shengri is not null");
    c.Open();
    note();
    if (t.SQLCode == 0) {
      rt::Value id, shengri, srlx, changshengri;
      while (c.Fetch({id, shengri, srlx, changshengri}) == 0) {
        rt::Date birth = stored_date(shengri);
        if (birth_date_absent(birth)) continue;
        // an empty or blank text counts as 1899-12-31
        rt::Date stored = stored_date(changshengri);
        rows.push_back({id, birth, rt::Trim(srlx.toString()), stored.isValid() ? stored : rt::Date(1899, 12, 31)});
      }
      // a failed fetch, first or later, is told; the rows read so far are still done
      note();
      c.Close();
    }
  }

  rt::Statement upd(t, "update sell_user set changshengri = ? where id = ?");
  for (const Row& r : rows) {
    rt::Date value;
    if (r.srlx == "农历") {
      if (r.changshengri.year() == year) value = r.changshengri;
      // every lunar month has a 29th: the stored lunar month and day go in as they are
      else value = lunar_birthday_in_year(r.shengri.month(), r.shengri.day(), year);
    } else {
      value = birthday_in_year(r.shengri, year);
    }
    // the customer keeps its date
    if (value.isValid() && upd.Exec({rt::dbText(value), r.id}) != 0) note();
    step();
  }
  if (unit.commit() != 0) return Outcome::fail(t);
  return first.value_or(Outcome::post());
}

Outcome fill_shengritmp(int bt_day) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open() || t.Exec("delete from shengri_tmp") != 0) return Outcome::fail(t);

  const rt::Date today = rt::Today();
  // One pass over the dates decides who is listed; the listed rows are copied by rowid.
  rt::Cursor c(t,
               "select rowid, shengri, changshengri, srlx from sell_user "
               "where shengri is not null and (bz is null or bz <> 3)");
  if (c.Open() != 0) return Outcome::fail(t);
  rt::Statement ins(t,
                    "insert into shengri_tmp (id, name, xb, gddh, shouji, shengri, scye, ye, srlx, syts) "
                    "select id, name, xb, gddh, shouji, ?, scye, ye, srlx, ? from sell_user where rowid = ?");
  rt::Value rowid, shengri, changshengri, srlx;
  while (true) {
    srlx = rt::Value();
    if (c.Fetch({rowid, shengri, changshengri, srlx}) != 0) {
      if (t.SQLCode < 0) return Outcome::fail(t);
      break;
    }
    const rt::Date birth = stored_date(shengri);
    if (birth_date_absent(birth)) continue;
    // A stored "no date" is no birthday to count to.
    const rt::Date target = stored_date(changshengri);
    if (rt::isNoDate(target)) continue;
    const long long syts = today.daysTo(target);
    // Ahead within the period, or passed this year and back within the period 365 days on.
    if (!((syts >= 0 && syts < bt_day) || syts < bt_day - 365)) continue;
    if (ins.Exec({listed_birthday(birth, srlx.toString() == "农历", today.year()), syts, rowid}) != 0)
      return Outcome::fail(t);
  }
  c.Close();
  if (unit.commit() != 0) return Outcome::fail(t);
  return Outcome::post();
}

bool ins_shengritmp(int bt_day) {
  const Outcome o = fill_shengritmp(bt_day);
  // when another station holds the database the list keeps what it held, without a box
  if (o.failed() && !o.busy) show_failure(o);
  return o.posted();
}

QString birthdaycount(int bt_day) {
  rt::Transaction& t = rt::sqlca();
  long long total = 0, today = 0;
  // the counts are shown side by side: they agree, and their read has ended before a failure
  // is shown (the main window waits with no lock held). Counts that could not be read are no
  // figures: the empty text; while another station holds the database, without a box.
  LaterFailures failures;
  bool failed = false, busy = false;
  const auto note = [&](long rc) {
    if (rc >= 0) return;
    failed = true;
    busy = busy || t.busy();
    failures.note();
  };
  {
    rt::ReadUnit read(t);
    note(t.SelectInto("select count(*) from shengri_tmp", {}, {total}));
    note(t.SelectInto("select count(*) from shengri_tmp where syts = 0", {}, {today}));
  }
  if (!busy) failures.show();
  if (failed) return QString();
  if (total < 1) return QString::number(bt_day) + "日内无人过生日";
  if (today > 0) return QString::number(total) + "人 今日 " + QString::number(today) + "人";
  return QString::number(total) + "人 今日无";
}
