#include "varnel/mainwin/main.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QIcon>
#include <QMouseEvent>
#include <QMovie>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "rt/dw/view.h"
#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/station_row.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/app/varnel.h"
#include "varnel/calendar/birthday.h"
#include "varnel/calendar/birthday_watch.h"
#include "varnel/mainwin/functions.h"
#include "varnel/mainwin/main_rules.h"

static rt::RegisterWindow reg("main", [] { return new class main; });

namespace {
const QColor kBlue(49, 118, 206), kYellow(255, 255, 0), kWhite(255, 255, 255), kGreen(0, 255, 0);
// the header's date and clock, the title, the footer's counts and the list's captions
const rt::Look kTitle{"隶书", 28, 400, false, kYellow, kBlue};
const rt::Look kDate{"宋体", 12, 400, false, kGreen, kBlue};
const rt::Look kPlain{"宋体", 12, 400, false, kWhite, kBlue};
const rt::Look kName{"宋体", 12, 700, false, kYellow, kBlue};
const rt::Look kListTitle{"宋体", 11, 400, false, kBlue, QColor(223, 233, 247)};
const rt::Look kListLabel{"新宋体", 11, 400, false, Qt::black, QColor(185, 208, 238)};
const rt::Look kList{"宋体", 10};
const rt::Look kFooter{"Tahoma", 12, 400, false, kYellow, kBlue};
const rt::Look kCount{"Tahoma", 12, 400, true, kWhite, kBlue};

const QString kCaptionEnd = QStringLiteral("】交易情况明细");
constexpr int kClientWidth = 1016;

QString periodCode(const QString& item) {
  if (item == lsz_period::today) return "1";
  if (item == lsz_period::week) return "2";
  if (item == lsz_period::month) return "3";
  if (item == lsz_period::year) return "4";
  if (item == lsz_period::all) return "5";
  return QString();
}

bool openIfKnown(const QString& name) {
  if (!rt::isWindowRegistered(name)) return false;
  return rt::Open(name) == 1;
}
}  // namespace

main::main() : rt::Window("main", rt::WindowKind::Main) {
  setWindowTitle(" :::::: rovAROzazezo v2.9 :::::: ");
  setWindowIcon(QIcon(rt::nativePath("image\\logo.ico")));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // the design's width counts the frame: the client area leaves room for it on a 1024-wide screen
  setFixedSize(kClientWidth, unitsToPixelsY(2932));
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());

  p_10 = rt::create<rt::PictureButton>(this, "p_10", "image\\button_sms.gif", {3995, 1624, 567, 140});
  p_9 = rt::create<rt::PictureButton>(this, "p_9", "image\\cake1.gif", {105, 2652, 219, 192});
  // the figures show nothing until they are read (never the layout's design texts)
  st_16 = rt::create<rt::StaticText>(this, "st_16", QString(), {3310, 2704, 525, 76}, kCount);
  st_15 = rt::create<rt::StaticText>(this, "st_15", "VIP客户积分余额：", {2670, 2704, 640, 76}, kFooter);
  st_14 = rt::create<rt::StaticText>(this, "st_14", QString(), {2226, 2704, 421, 76}, kCount);
  st_13 = rt::create<rt::StaticText>(this, "st_13", "VIP客户数量为：", {1632, 2704, 594, 76}, kFooter);
  st_12 = rt::create<rt::StaticText>(this, "st_12", QString(), {914, 2704, 626, 76}, kCount);
  st_9 = rt::create<rt::StaticText>(this, "st_9", "显示交易操作员", {1362, 2528, 526, 72}, kListLabel);
  st_8 = rt::create<rt::StaticText>(this, "st_8", "显示流水交易周期", {270, 2528, 599, 72}, kListLabel);
  st_7 = rt::create<rt::StaticText>(this, "st_7", "近期过生日的有：", {320, 2704, 594, 76}, kFooter);
  st_6 = rt::create<rt::StaticText>(this, "st_6", "所有操作员交易情况统计", {1285, 460, 2139, 88}, kListTitle);
  phl_4 = rt::create<rt::PictureButton>(this, "phl_4", "image\\daochu.jpg", {3035, 2508, 485, 96});
  phl_3 = rt::create<rt::PictureButton>(this, "phl_3", "image\\统计.jpg", {2441, 2508, 485, 96});
  ddlb_2 = rt::create<rt::DropDownList>(this, "ddlb_2", {1893, 2516, 416, 324}, kList);
  ddlb_1 = rt::create<rt::DropDownList>(this, "ddlb_1", {873, 2516, 416, 400}, kList);
  p_8 = rt::create<rt::PictureButton>(this, "p_8", "image\\xxcx.gif", {3959, 1384, 667, 164});
  st_11 = rt::create<rt::StaticText>(this, "st_11", "姓  名", {4245, 2704, 390, 80}, kName);
  st_10 = rt::create<rt::StaticText>(this, "st_10", "登录操作员:", {3840, 2704, 400, 80}, kPlain);
  phl_2 = rt::create<rt::PictureButton>(this, "phl_2", "image\\help_font.gif", {4297, 2168, 297, 264});
  phl_1 = rt::create<rt::PictureButton>(this, "phl_1", "image\\help.gif", {3899, 2216, 507, 404});
  p_7 = rt::create<rt::PictureButton>(this, "p_7", "image\\button_exit.gif", {4000, 1944, 567, 140});
  p_6 = rt::create<rt::PictureButton>(this, "p_6", "image\\button_set.gif", {4000, 1784, 567, 140});
  p_5 = rt::create<rt::PictureButton>(this, "p_5", "image\\ckgl.gif", {3954, 1184, 667, 164});
  p_4 = rt::create<rt::PictureButton>(this, "p_4", "image\\tjjf.gif", {3954, 608, 667, 164});
  p_3 = rt::create<rt::PictureButton>(this, "p_3", "image\\jfkff.gif", {3954, 992, 667, 164});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\syjf.gif", {3954, 800, 667, 164});
  st_2 = rt::create<rt::StaticText>(this, "st_2", "当前时间:", {3730, 328, 384, 80}, kDate);
  st_5 = rt::create<rt::StaticText>(this, "st_5", "week", {2391, 328, 347, 80}, kDate);
  st_4 = rt::create<rt::StaticText>(this, "st_4", "time", {4110, 332, 398, 80}, kPlain);
  st_3 = rt::create<rt::StaticText>(this, "st_3", "yyyy-mm-dd", {1830, 328, 561, 80}, kDate);
  st_1 = rt::create<rt::StaticText>(this, "st_1", "积分管理系统", {375, 132, 4018, 176}, kTitle);
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {114, 568, 3781, 1904});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\bgground.gif", {0, 0, 5029, 3000});

  // pictures are clicked, never tabbed to; the entries and lists show the hand
  for (rt::PictureButton* p : {p_10, phl_4, phl_3, p_8, phl_2, phl_1, p_7, p_6, p_5, p_4, p_3, p_2})
    p->setFocusPolicy(Qt::ClickFocus);
  for (rt::PictureButton* p : {p_9, p_1}) p->setFocusPolicy(Qt::NoFocus);
  for (rt::PictureButton* p : {p_10, p_9, p_8, p_5, p_4, p_3, p_2, p_1}) p->setCursor(Qt::ArrowCursor);
  st_12->setCursor(Qt::PointingHandCursor);
  // the cake, the help pictures and the background in their pictures' own size
  for (rt::PictureButton* p : {p_9, phl_2, phl_1, p_1}) {
    p->setScaledContents(false);
    if (!p->pixmap().isNull()) p->resize(p->pixmap().size());
  }
  p_10->hide();
  p_1->lower();
  st_6->setAlignment(Qt::AlignCenter);
  st_1->setAlignment(Qt::AlignCenter);
  struct FocusImage {
    rt::PictureButton* p;
    const char* image;
  };
  for (auto [p, image] : {FocusImage{phl_4, "image\\daochu_1.jpg"}, FocusImage{phl_3, "image\\统计_1.jpg"},
                          FocusImage{p_4, "image\\tjjf_1.gif"}, FocusImage{p_2, "image\\syjf_1.gif"},
                          FocusImage{p_3, "image\\jfkff_1.gif"}, FocusImage{p_5, "image\\ckgl_1.gif"},
                          FocusImage{p_8, "image\\xxcx_1.gif"}})
    p->setFocusPicture(QString::fromUtf8(image));
  for (rt::PictureButton* p : {phl_4, phl_3, p_6, p_4, p_2, p_3, p_5, p_8}) p->setSwapBack(true);
  for (const QString& s :
       {lsz_period::today, lsz_period::week, lsz_period::month, lsz_period::year, lsz_period::all, lsz_period::custom})
    ddlb_1->AddItem(s);
  ddlb_1->SelectItem(0);
  dw_1->setDataObject("d_lsz");

  controls_ = {p_10,  p_9,   st_16,  st_15,  st_14, st_13, st_12, st_9,  st_8,  st_7, st_6,
               phl_4, phl_3, ddlb_2, ddlb_1, p_8,   st_11, st_10, phl_2, phl_1, p_7,  p_6,
               p_5,   p_4,   p_3,    p_2,    st_2,  st_5,  st_4,  st_3,  st_1,  dw_1, p_1};

  // values over the ends of their labels
  for (QWidget* v : {st_12, st_14, st_16, st_11}) v->raise();

  tabOrder({dw_1, ddlb_1, ddlb_2});

  connect(ddlb_1, &rt::DropDownList::selectionChanged, this, &main::ddlb_1_selectionchanged);
  connect(ddlb_2, &rt::DropDownList::selectionChanged, this, &main::ddlb_2_selectionchanged);
  connect(p_4, &rt::PictureButton::clicked, this, &main::p_4_clicked);
  connect(p_2, &rt::PictureButton::clicked, this, &main::p_2_clicked);
  connect(p_3, &rt::PictureButton::clicked, this, &main::p_3_clicked);
  connect(p_5, &rt::PictureButton::clicked, this, &main::p_5_clicked);
  connect(p_8, &rt::PictureButton::clicked, this, &main::p_8_clicked);
  connect(p_6, &rt::PictureButton::clicked, this, &main::p_6_clicked);
  connect(p_7, &rt::PictureButton::clicked, this, &main::p_7_clicked);
  connect(p_10, &rt::PictureButton::clicked, this, &main::p_10_clicked);
  connect(phl_1, &rt::PictureButton::clicked, this, &main::phl_help_clicked);
  connect(phl_2, &rt::PictureButton::clicked, this, &main::phl_help_clicked);
  connect(phl_3, &rt::PictureButton::clicked, this, &main::phl_3_clicked);
  connect(phl_4, &rt::PictureButton::clicked, this, &main::phl_4_clicked);
  // keys: Down and Up move round the picture column, Enter runs the entry as its click does
  rt::PictureButton* column[] = {p_4, p_2, p_3, p_5, p_8};
  for (int i = 0; i < 5; ++i) {
    arrowsMove(column[i], {rt::vk::Down}, column[(i + 1) % 5]);
    arrowsMove(column[i], {rt::vk::Up}, column[(i + 4) % 5]);
  }
  enterClicks({p_4, p_2, p_3, p_5, p_8});
  connect(dw_1, &rt::dw::DataWindowControl::clicked, this,
          [this](long, const QString& object) { dw_1_clicked(0, object); });
  st_12->installEventFilter(this);
  // no control has the focus when the window opens: the window keeps it
  setFocus(Qt::OtherFocusReason);
}

main::~main() = default;

bool main::eventFilter(QObject* o, QEvent* e) {
  if (o == st_12 && e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::LeftButton && st_12->rect().contains(me->position().toPoint())) {
      st_12_clicked();
      return true;
    }
  }
  return rt::Window::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------
// Opening

void main::show_clock() {
  QString s_day = rt::String(rt::Today(), "yyyy-mm-dd");
  st_3->setText(rt::Mid(s_day, 1, 4) + "年" + rt::Mid(s_day, 6, 2) + "月" + rt::Mid(s_day, 9, 2) + "日");
  st_4->setText(rt::String(rt::Now().time(), "hh:mm:ss"));
  st_5->setText(now_week());
}

void main::onOpen() {
  show_clock();
  const bool stamped = stamp_business_date();
  read_station();
  select_operator();
  Timer(0.5);
  show_first_list();
  // The birthday list is made again unless the start could not write. A list it could not make
  // is an earlier start's, counted to another day or without the customers since: the line
  // stays empty and the cake still until a refill makes it.
  forget_shengritmp();
  if (stamped && rebuild_shengri_tmp()) birthday_refill();
}

bool main::stamp_business_date() {
  // the business date is today, whatever was stored; while another station holds the
  // database the start waits once, says so and writes nothing more
  const Outcome o = mainwin::stamp_business_date(rt::Today());
  if (!o.posted()) show_failure(o);
  return o.posted();
}

void main::read_station() {
  rt::Transaction& t = rt::sqlca();
  QStringList operators;
  // the failures of the reads, shown in their order once the cursor is closed
  std::vector<Outcome> failures;
  auto noted = [&](long rc) {
    if (rc < 0) failures.push_back(Outcome::fail(t));
    return rc;
  };
  {
    // a row that cannot be read now stays unread: it is read again before its values are used
    if (station_row::read() == rt::Found::Failed) {
      // told a second time before the operator filter's failures
      failures.push_back(Outcome::fail(t));
      failures.push_back(failures.back());
    }
    rt::Cursor czy_cur(t, "SELECT name FROM oper WHERE flag ='0' order by id DESC");
    if (noted(czy_cur.Open()) == 0) {
      QString oper_name;
      long fetched = noted(czy_cur.Fetch({oper_name}));
      while (fetched == 0) {
        operators << oper_name;
        fetched = noted(czy_cur.Fetch({oper_name}));
      }
      czy_cur.Close();
    }
  }
  for (const Outcome& o : failures) show_failure(o);
  st_1->setText(xt_name + "客户积分管理系统");

  // the remembered list period
  QString ls = rt::Trim(rt::ProfileString(ini_file, "SHOW", "LsCycle", ""));
  if (ls.isEmpty()) {
    ddlb_1->SelectItem(5);
    rt::SetProfileString(ini_file, "SHOW", "LsCycle", "5");
  } else if (ls == "1" || ls == "2" || ls == "3" || ls == "4" || ls == "5") {
    ddlb_1->SelectItem(ls.toInt());
  } else {
    ddlb_1->SelectItem(0);
  }
  for (const QString& o : operators) ddlb_2->AddItem(o);
}

void main::select_operator() {
  ddlb_2->AddItem(lsz_period::all_operators);
  // the administrator, also under the delivered administrator's name, sees every operator
  if (g_name == "管理员" || g_name == "系统管理员") {
    ddlb_2->SelectItem(lsz_period::all_operators);
  } else if (ddlb_2->SelectItem(g_name) == 0) {
    // no item of exactly that name: the first that begins with it
    for (int i = 1; i <= ddlb_2->count(); ++i) {
      if (ddlb_2->Text(i).startsWith(g_name, Qt::CaseInsensitive)) {
        ddlb_2->SelectItem(i);
        break;
      }
    }
  }
}

void main::show_first_list() {
  // first list
  const QString period = ddlb_1->text();
  // a list or figures that could not be read are not shown as figures; told once
  bool read = apply_filter(period_start(period, rt::Today()), day_after(rt::Today()), ddlb_2->text()) >= 0;
  if (read) {
    const std::optional<long long> ljrc = get_ljrc(dw_1->RowCount());
    if (ljrc) dw_1->ScrollToRow(*ljrc);
    read = ljrc.has_value();
  }

  st_11->setText(g_name);
  if (read) read = set_totals();
  if (!read) show_read_failure(rt::sqlca());

  if (period == lsz_period::all) st_6->setText(ddlb_2->text() + "【全部时间段" + kCaptionEnd);
  else st_6->setText(ddlb_2->text() + "【" + rt::Left(period, 2) + kCaptionEnd);
}

bool main::rebuild_shengri_tmp() {
  const Outcome o = mainwin::rebuild_birthday_table();
  if (!o.posted()) {
    show_failure(o);
    return false;
  }
  return true;
}

void main::birthday_refill(bool refresh) {
  // the reminder days of a row that cannot be read decide nothing; the read that left it
  // unread was told
  if (!station_row::ready(false)) return;
  int n = rt::Integer(g_srtx);
  // refilled only when who is listed can have changed
  if (refresh) refresh_shengritmp(n);
  // only a list made today in this run counts today's birthdays; the line stays as it was
  if (!shengritmp_made_today()) return;
  QString text = birthdaycount(n);
  // counts that could not be read leave the indicator as it was
  if (text.isEmpty()) return;
  st_12->setText(text);
  if (text.contains("无人")) {
    if (cake_) cake_->stop();
    p_9->setPictureName("image\\cake1.gif");
    return;
  }
  rt::setWeight(st_12, 600);
  p_9->setPictureName("image\\dcake.gif");
  // the cake moves when its picture has frames
  if (!cake_) {
    QString file = rt::nativePath("image\\dcake.gif");
    if (QFile::exists(file)) {
      cake_ = new QMovie(file, QByteArray(), this);
      if (!cake_->isValid() || cake_->frameCount() < 2) {
        delete cake_;
        cake_ = nullptr;
      }
    }
  }
  if (cake_) {
    p_9->setMovie(cake_);
    cake_->start();
  }
}

// ---------------------------------------------------------------------------------------
// List, caption and totals

long main::apply_filter(const QString& dt_start, const QString& dt_end, const QString& oper) {
  // The period is the journal's own date-time text compared with the bounds: from
  // 00:00:00 of the first day up to the end of the day before dt_end. The database picks
  // the rows, so only the rows shown are read.
  QStringList where;
  rt::Args args;
  if (!dt_start.isEmpty()) {
    where << "lsz.rq >= ?";
    args.push_back(dt_start);
  }
  where << "lsz.rq < ?";
  args.push_back(dt_end);
  if (oper != lsz_period::all_operators) {
    where << "lsz.beiyong1 = ?";
    args.push_back(oper);
  }
  QString base = dw_1->definition() ? dw_1->definition()->select : QString();
  dw_1->SetTransObject(rt::sqlca());
  dw_1->SetSQLSelect(base + " WHERE " + where.join(" AND ") + " ORDER BY lsz.lsh");
  dw_1->SetRedraw(false);
  dw_1->SetRedraw(true);
  return dw_1->Retrieve(args);
}

bool main::set_totals() {
  // the count and the balance of the open cards in one pass; figures that could not be read
  // leave the last ones shown
  long long cards = 0;
  rt::Decimal balance;
  if (!get_jfkkhs_ye(cards, balance)) return false;
  st_14->setText(QString::number(cards) + "  人");
  st_16->setText(rt::String(balance, "0.00") + " 分");
  return true;
}

void main::set_caption_standard(const QString& dt_start, const QString& dt_end, bool rangeForm) {
  const QString period = ddlb_1->text(), oper = ddlb_2->text();
  if (rangeForm) {
    QString last = rt::String(rt::RelativeDate(rt::DateOf(dt_end), -1), "yyyy-mm-dd");
    st_6->setText(oper + "【" + dt_start + " 至 " + last + kCaptionEnd);
  } else {
    st_6->setText(oper + "【" + rt::Left(period, 2) + kCaptionEnd);
  }
}

// ---------------------------------------------------------------------------------------
// Period and operator lists

void main::ddlb_1_selectionchanged(int index) {
  if (busy_) {
    // a refresh is pausing: take the choice once it has finished
    QTimer::singleShot(50, this, [this, index] { ddlb_1_selectionchanged(index); });
    return;
  }
  QString period = ddlb_1->text();
  const QString code = periodCode(period);
  // a choice the settings file did not take: the list shows the period the file holds
  if (!code.isEmpty() && !store_setting("SHOW", "LsCycle", code, [this](const QString& held) {
        // as the opening reads it
        const QString h = rt::Trim(held);
        ddlb_1->SelectItem(h.isEmpty() ? 5 : QStringList({"1", "2", "3", "4", "5"}).contains(h) ? h.toInt() : 0);
      }))
    period = ddlb_1->text();
  if (period == lsz_period::custom) {
    openIfKnown("w_qlsz_by_rq");
    return;
  }
  busy_ = true;
  QPointer<main> self(this);
  if (apply_filter(period_start(period, rt::Today()), day_after(rt::Today()), ddlb_2->text()) < 0) return list_unread();
  rt::setWeight(st_6, 700);
  if (period == lsz_period::all) st_6->setText(ddlb_2->text() + "【全部时间段" + kCaptionEnd);
  else set_caption_standard(QString(), QString(), false);
  myyield(20000);
  if (!self) return;
  rt::setWeight(st_6, 500);
  busy_ = false;
}

void main::list_unread() {
  // told once; the list keeps the rows it showed, and its caption says which they are
  show_read_failure(rt::sqlca());
  busy_ = false;
}

void main::ddlb_2_selectionchanged(int index) {
  if (busy_) {
    QTimer::singleShot(50, this, [this, index] { ddlb_2_selectionchanged(index); });
    return;
  }
  busy_ = true;
  QPointer<main> self(this);
  const QString period = ddlb_1->text();
  QString dt_start = period_start(period, rt::Today());
  QString dt_end = day_after(rt::Today());
  if (period == lsz_period::custom && !g_start_date.isEmpty() && !g_end_date.isEmpty()) {
    dt_start = date_text(g_start_date);
    dt_end = day_after(rt::DateOf(g_end_date));
  }
  if (apply_filter(dt_start, dt_end, ddlb_2->text()) < 0) return list_unread();
  rt::setWeight(st_6, 700);
  set_caption_standard(dt_start, dt_end, false);
  myyield(20000);
  if (!self) return;
  rt::setWeight(st_6, 500);
  busy_ = false;
}

// ---------------------------------------------------------------------------------------
// Clock and refresh

void main::onTimer() {
  show_clock();
  if (busy_) return;  // a refresh is pausing; the signals are still set for the next tick
  const QString& word = rt::message().StringParm;
  if (word == "insert_ok" || word == "sell_ok" || word == "select_date_ok" || g_message == "sell_ok") timer_refresh();
}

void main::timer_refresh() {
  busy_ = true;
  QPointer<main> self(this);
  rt::Transaction& t = rt::sqlca();

  st_1->setText(xt_name + "客户积分管理系统");
  // the card input mode stays as the start read it; a row the start could not read is read whole
  const rt::Found f = station_row::read(false);
  // while another station holds the database the list, its caption and the figures stay as
  // last read, without a box from the timer; the signals are taken all the same
  const Outcome failed = f == rt::Found::Failed ? Outcome::fail(t) : Outcome::post();
  if (failed.busy || failed.gone) {
    rt::message().StringParm = "";
    g_message = "";
    busy_ = false;
    return;
  }
  sql_error();

  const QString period = ddlb_1->text();
  QString dt_end = day_after(rt::Today());
  QString dt_start = period_start(period, rt::Today());
  bool range = false;
  if (period == lsz_period::custom) {
    // the confirmed range; it also stays in force for the refreshes after it
    if (rt::message().StringParm == "select_date_ok" || (!g_start_date.isEmpty() && !g_end_date.isEmpty())) {
      dt_start = date_text(g_start_date);
      dt_end = day_after(rt::DateOf(g_end_date));
    }
    range = true;
  }

  rt::setWeight(st_6, 700);
  myyield(30000);
  if (!self) return;
  rt::setWeight(st_6, 500);

  // the refresh stops at its first read that fails (another station took the database during
  // the pause): what was not read stays as last shown, the list with its caption
  if (apply_filter(dt_start, dt_end, ddlb_2->text()) >= 0) {
    // a count that could not be read scrolls nowhere
    if (const std::optional<long long> ljrc = get_ljrc(dw_1->RowCount())) dw_1->ScrollToRow(*ljrc);
    if (period == lsz_period::all) st_6->setText(ddlb_2->text() + "【全部时间段" + kCaptionEnd);
    else set_caption_standard(dt_start, dt_end, range);
    if (set_totals()) {
      if (g_message == "sell_ok" || rt::message().StringParm == "insert_ok") birthday_refill();
      // a birthday line never read (still empty) is read now from today's list, without a refill
      else if (st_12->text().isEmpty()) birthday_refill(false);
    }
  }
  rt::message().StringParm = "";
  g_message = "";
  busy_ = false;
}
