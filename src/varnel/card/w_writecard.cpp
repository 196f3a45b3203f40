/*
 * write() builds the 37-character stripe with creat_cardno and writes it through the reader family
 * named by TYPE in [CARD]. Every result becomes one of the write_* outcomes or the reader's own
 * code. The card number comes from the message parameter saved in onOpen.
 */
#include "varnel/card/w_writecard.h"

#include "platform/cardreader/cardreader.h"
#include "rt/profile.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/card/card.h"

static rt::RegisterWindow reg("w_writecard", [] { return new w_writecard; });

namespace {
const QColor kBlue(73, 155, 228);
const rt::Look kTitle{"Arial", 24, 700, false, QColor(255, 255, 0), kBlue};
}  // namespace

w_writecard::w_writecard() : rt::Window("w_writecard", rt::WindowKind::Response) {
  setWindowTitle(" :::刷卡写磁:::");
  setUnitsSize(1400, 500);
  rt::setColours(this, QColor(), kBlue);

  st_1 = rt::create<rt::StaticText>(this, "st_1", "请刷卡写磁", {100, 150, 1200, 160}, kTitle);

  st_1->setAlignment(Qt::AlignCenter);
}

void w_writecard::onOpen() {
  // The card number is taken now: other windows' timers use the message object meanwhile.
  parm_ = rt::message().StringParm;
  Timer(0.5);
}

void w_writecard::onTimer() {
  // One write per dialog: a tick arriving during a box or the write does nothing.
  if (acted_) return;
  acted_ = true;
  Timer(0);
  vg_w_flag = write(parm_);
  CloseWithReturn("sell_ok");
}

int w_writecard::write(const QString& v_wcardno) {
  QString s2 = rt::Space(200);
  v_set = get_port();
  const QString type = rt::ProfileString(ini_file, "CARD", "TYPE", "");
  const short i_track = card_track();
  const short i_port = card_port();
  // This check comes before creat_cardno, so a card number of the wrong length never reaches it.
  if (rt::Len(v_wcardno) != 6) {
    rt::MessageBox("错误!", "卡号不是6位,磁条没有写入!", rt::Icon::StopSign);
    return write_bad_cardno;
  }
  QString wd_cardno = creat_cardno(v_wcardno);
  // On failure creat_cardno has already shown its own box and returned the 6-character "FFFFFF".
  if (rt::Len(wd_cardno) != 37) return write_no_stripe;
  int w_flag = 0;
  try {
    if (type == reader_family1) {
      w_flag = init_com(v_set);
      // For reader_family1, 1 is success; any other code is shown and kept as the result, and the
      // port is still closed.
      if (w_flag != 1) {
        rt::MessageBox("错误!", "错误返回值:" + QString::number(w_flag));
      } else {
        try {
          w_flag = wcard(wd_cardno, i_track);
        } catch (...) {
          close_com();
          throw;
        }
      }
      close_com();
    } else if (type == reader_family2) {
      const short rc = writecard(i_port, i_track, wd_cardno, s2, 1, 5000);
      // This family signals success with 0, which is mapped to write_ok so both families report
      // success as 1.
      if (rc == 0) {
        w_flag = write_ok;
      } else {
        w_flag = rc;
        rt::MessageBox("错误!", "错误返回值:" + QString::number(rc));
      }
    } else {
      rt::MessageBox("错误!", "没有设置划卡器类型,磁条没有写入!", rt::Icon::StopSign);
      return write_no_reader;
    }
  } catch (const cardreader::Unavailable& e) {
    rt::MessageBox("错误!", "无法加载划卡器库 " + e.library(), rt::Icon::StopSign);
    return write_reader_missing;
  }
  // A 0 from the reader would read as no outcome, so it becomes write_failed.
  return w_flag == 0 ? write_failed : w_flag;
}
