/*
 * A settings hub with twelve buttons in two groups. The constructor connects each button to open a
 * registered window by name, with this window as parent. onOpen disables three buttons unless the
 * operator's level g_lev is "9". It also disables the system parameters button unless SETUP FLAG
 * is "U". The exit picture closes the window, returning "insert_ok".
 */
#include "varnel/settings/w_setup.h"

#include <QIcon>
#include <utility>

#include "rt/paths.h"
#include "rt/profile.h"
#include "varnel/app/globals.h"

static rt::RegisterWindow reg("w_setup", [] { return new w_setup; });

namespace {
const QColor kBlue(73, 155, 228);
// Shared look for the two group boxes.
const rt::Look kGroup{"", 0, 400, false, Qt::white, QColor()};
// Shared look for all twelve command buttons.
const rt::Look kButton{"新宋体", 10, 400, false, QColor(), QColor()};
}  // namespace

w_setup::w_setup() : rt::Window("w_setup", rt::WindowKind::Response) {
  setWindowTitle(" :::设置:::");
  setWindowIcon(QIcon(rt::nativePath("image\\setup.ico")));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(1600, 1500);
  // Fixed at the size set just above, so the layout of the buttons cannot be stretched.
  setFixedSize(size());
  rt::setColours(this, QColor(), kBlue);

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", "系统设置", {80, 40, 1440, 560}, kGroup);
  gb_2 = rt::create<rt::GroupBox>(this, "gb_2", "加油站设置", {80, 640, 1440, 560}, kGroup);
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "划卡器设置", {200, 140, 560, 110}, kButton);
  cb_4 = rt::create<rt::CommandButton>(this, "cb_4", "修改系统参数", {860, 140, 560, 110}, kButton);
  cb_3 = rt::create<rt::CommandButton>(this, "cb_3", "操作员管理", {200, 290, 560, 110}, kButton);
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "修改密码", {860, 290, 560, 110}, kButton);
  cb_7 = rt::create<rt::CommandButton>(this, "cb_7", "发卡参数设置", {200, 440, 560, 110}, kButton);
  cb_8 = rt::create<rt::CommandButton>(this, "cb_8", "数据备份/恢复", {860, 440, 560, 110}, kButton);
  cb_9 = rt::create<rt::CommandButton>(this, "cb_9", "油品设置", {200, 740, 560, 110}, kButton);
  cb_10 = rt::create<rt::CommandButton>(this, "cb_10", "兑换商品设置", {860, 740, 560, 110}, kButton);
  cb_6 = rt::create<rt::CommandButton>(this, "cb_6", "加油卡类型", {200, 890, 560, 110}, kButton);
  cb_11 = rt::create<rt::CommandButton>(this, "cb_11", "车型设置", {860, 890, 560, 110}, kButton);
  cb_12 = rt::create<rt::CommandButton>(this, "cb_12", "小票打印机设置", {200, 1040, 560, 110}, kButton);
  cb_13 = rt::create<rt::CommandButton>(this, "cb_13", "营销员工设置", {860, 1040, 560, 110}, kButton);
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_exit.gif", {650, 1260, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  gb_2->setFocusPolicy(Qt::NoFocus);
  // the exit acts on a mouse click only; centred at its picture's own size
  p_2->setFocusPolicy(Qt::NoFocus);
  // When the picture fails to load, the button keeps its geometry from the layout.
  if (!p_2->pixmap().isNull()) {
    const QSize s = p_2->pixmap().size();
    // Centres the button horizontally at the picture's own size. For example, a 800-pixel-wide
    // window and a 150-pixel picture give x = (800 - 150) / 2 = 325.
    p_2->setGeometry((width() - s.width()) / 2, p_2->y(), s.width(), s.height());
  }

  // each button opens its window
  const std::pair<rt::CommandButton*, const char*> opens[] = {
      {cb_2, "w_sethkq"},       {cb_4, "w_updxtcs"},      {cb_3, "w_magopr"},    {cb_1, "w_chgpwd"},
      {cb_7, "w_setzkcs"},      {cb_8, "w_backup"},       {cb_9, "w_setjfsp"},   {cb_10, "w_setjfdhsp"},
      {cb_6, "w_setcardclass"}, {cb_11, "w_setcarclass"}, {cb_12, "w_setupprt"}, {cb_13, "w_setyuangong"},
  };
  for (const auto& [button, window] : opens) {
    // Converted once and captured by value, so each lambda holds its own window name.
    const QString target = QString::fromUtf8(window);
    connect(button, &QPushButton::clicked, this, [this, target] { rt::Open(target, this); });
  }
  connect(p_2, &rt::PictureButton::clicked, this, &w_setup::p_2_clicked);
}

void w_setup::onOpen() {
  // For an operator whose level is not "9", operator management, system parameters and card issue
  // settings are disabled.
  if (g_lev != "9") {
    cb_3->setEnabled(false);
    cb_4->setEnabled(false);
    cb_7->setEnabled(false);
  }
  // cb_4 needs both conditions. For example, a level "9" operator with FLAG empty still finds it
  // disabled.
  if (rt::ProfileString(ini_file, "SETUP", "FLAG", "") != "U") cb_4->setEnabled(false);
}

void w_setup::p_2_clicked() { CloseWithReturn("insert_ok"); }
