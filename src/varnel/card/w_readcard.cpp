#include "varnel/card/w_readcard.h"

#include <QIcon>

#include "platform/cardreader/cardreader.h"
#include "rt/paths.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/card/card.h"

static rt::RegisterWindow reg("w_readcard", [] { return new w_readcard; });

w_readcard::w_readcard() : rt::Window("w_readcard", rt::WindowKind::Popup) {
  setWindowTitle(":::请刷卡:::");
  setWindowIcon(QIcon(rt::nativePath("App.ico")));
  setUnitsSize(1200, 700);
  ole_1 = rt::create<QWidget>(this, "ole_1", {0, 0, 1200, 700});
}

void w_readcard::onOpen() {
  // The animation is optional: the swipe does not depend on it.
  Timer(1.2);
}

void w_readcard::onTimer() {
  // One swipe per dialog: a tick arriving while this one blocks does nothing.
  if (acted_) return;
  acted_ = true;
  Timer(0);
  vg_cardno = "";
  QString v_cardno;
  QString missing;
  if (g_hkbz == "0" || vg_open_flag == "w_testcard") {
    v_set = get_port();
    try {
      v_cardno = read_card();
    } catch (const cardreader::Unavailable& e) {
      missing = e.library();
    }
  }
  Close();
  // From here on the dialog is gone: only locals and globals.
  if (!missing.isEmpty()) {
    vg_cardno = "FFFFFF";
    rt::MessageBox("错误!", "无法加载划卡器库 " + missing, rt::Icon::StopSign);
    return;
  }
  hand_over(v_cardno);
}

void w_readcard::hand_over(const QString& v_cardno) {
  if (check_card(v_cardno) != 0) {
    vg_cardno = "FFFFFF";
    return;
  }
  vg_cardno = rt::Trim(rt::Mid(v_cardno, 14, 6));
  if (vg_open_flag == "w_addvalue") {
    rt::Open("w_addvalue");
  } else if (vg_open_flag == "w_post") {
    rt::Open("w_usepoint");
  } else if (vg_open_flag == "w_testcard") {
    rt::Open("w_testcard");
  }
}
