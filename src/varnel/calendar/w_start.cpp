#include "varnel/calendar/w_start.h"

#include <QApplication>
#include <QScreen>

#include <vector>

#include "rt/sql.h"
#include "rt/values.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/app/varnel.h"
#include "varnel/calendar/birthday.h"

static rt::RegisterWindow reg("w_start", [] { return new w_start; });

namespace {
const rt::Look kNote{"Tahoma", 9, 400, false, QColor(), QColor()};
}  // namespace

w_start::w_start() : rt::Window("w_start", rt::WindowKind::Response) {
  setWindowIcon(QApplication::windowIcon());
  QPixmap bg = rt::loadPicture("image\\loadingbg.jpg");
  const QSize size = bg.isNull() ? QSize(400, 120) : bg.size();
  setFixedSize(size);

  // the window is its background picture: the controls are placed on it in pixels below
  st_1 = rt::create<rt::StaticText>(this, "st_1", "正在生成年度生日提醒表，请稍后几分钟......", {0, 0, 0, 0}, kNote);
  hpb_1 = rt::create<QProgressBar>(this, "hpb_1", {0, 0, 0, 0});
  p_1 = rt::create<QLabel>(this, "p_1", {0, 0, 0, 0});

  st_1->setGeometry(20, 20, size.width() - 40, 30);
  // drawn straight over the background picture
  st_1->setAutoFillBackground(false);
  st_1->setAttribute(Qt::WA_TranslucentBackground);
  hpb_1->setGeometry(20, size.height() - 45, size.width() - 40, 18);
  hpb_1->setRange(0, 100);
  hpb_1->setValue(50);
  hpb_1->setTextVisible(false);
  p_1->setGeometry(0, 0, size.width(), size.height());
  p_1->setPixmap(bg);
  p_1->lower();
}

void w_start::onOpen() {
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  Timer(0.5);
}

void w_start::onTimer() {
  Timer(0);  // the work runs once
  recompute();
  // closed before the main window opens: the main window belongs to no one and is shown once
  Close();
  rt::Open("main");
}

void w_start::recompute() {
  rt::Transaction& t = rt::sqlca();
  const int year = rt::Today().year();
  // failures are shown once the unit has ended
  LaterFailures failures;
  renew(t, year, failures);
  failures.show();
}

void w_start::renew(rt::Transaction& t, int year, LaterFailures& failures) {
  rt::Unit unit(t);
  if (!unit.open()) return failures.note();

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
    failures.note();
    if (t.SQLCode == 0) {
      rt::Value id, shengri, srlx, changshengri;
      while (c.Fetch({id, shengri, srlx, changshengri}) == 0) {
        rt::Date birth = stored_date(shengri);
        if (birth_date_absent(birth)) continue;
        // an empty or blank text counts as 1899-12-31
        rt::Date stored = stored_date(changshengri);
        rows.push_back({id, birth, rt::Trim(srlx.toString()), stored.isValid() ? stored : rt::Date(1899, 12, 31)});
      }
      // a failed fetch, first or later, is shown; the rows read so far are still done
      failures.note();
      c.Close();
    }
  }

  rt::Statement upd(t, "update sell_user set changshengri = ? where id = ?");
  bool reported = false;
  const int step = 10;
  int n = 0;
  for (const Row& r : rows) {
    const rt::Date thisYear = birthday_in_year(r.shengri, year);
    rt::Date value;
    if (r.srlx == "农历") {
      if (r.changshengri.year() == year) value = r.changshengri;
      // every lunar month has a 29th: the stored lunar month and day go in as they are
      else value = lunar_birthday_in_year(r.shengri.month(), r.shengri.day(), year);
    } else {
      value = thisYear;
    }
    if (value.isValid() && upd.Exec({rt::dbText(value), r.id}) != 0 && !reported) {
      // the customer keeps its date; the first such failure is shown
      failures.note();
      reported = true;
    }
    hpb_1->setValue(std::min(hpb_1->value() + step, hpb_1->maximum()));
    if ((++n & 1023) == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  if (unit.commit() != 0) failures.note();
}
