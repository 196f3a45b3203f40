#include "varnel/calendar/w_start.h"

#include <QApplication>
#include <QScreen>

#include "rt/values.h"
#include "varnel/app/outcome.h"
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
  const int step = 10;
  int n = 0;
  const Outcome o = renew_birthdays(rt::Today().year(), [&] {
    hpb_1->setValue(std::min(hpb_1->value() + step, hpb_1->maximum()));
    if ((++n & 1023) == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  // shown once the unit has ended
  show_failure(o);
}
