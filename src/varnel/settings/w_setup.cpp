#include "varnel/settings/w_setup.h"

#include <QIcon>

#include "rt/paths.h"
#include "rt/profile.h"
#include "varnel/app/globals.h"

static rt::RegisterWindow reg("w_setup", [] { return new w_setup; });

w_setup::w_setup() : rt::Window("w_setup", rt::WindowKind::Response) {
  setWindowTitle(" :::设置:::");
  setWindowIcon(QIcon(rt::nativePath("image\\setup.ico")));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(1600, 1500);
  setFixedSize(size());
  setStyleSheet("QDialog { background-color: rgb(73,155,228); } "
                "QGroupBox { color: rgb(255,255,255); }");

  gb_1 = new rt::GroupBox(this, "gb_1", "系统设置");
  gb_1->setFocusPolicy(Qt::NoFocus);
  placeUnits(gb_1, 80, 40, 1440, 560);
  gb_2 = new rt::GroupBox(this, "gb_2", "加油站设置");
  gb_2->setFocusPolicy(Qt::NoFocus);
  placeUnits(gb_2, 80, 640, 1440, 560);

  QFont font("新宋体", 10);
  // group top, row 1..3, column 0 left / 1 right; the window it opens
  auto button = [&](const char* name, const char* caption, int groupY, int row, int column, const char* opens) {
    auto* b = new rt::CommandButton(this, name, QString::fromUtf8(caption));
    b->setFont(font);
    placeUnits(b, column == 0 ? 200 : 860, groupY + 100 + (row - 1) * 150, 560, 110);
    const QString target = QString::fromUtf8(opens);
    connect(b, &QPushButton::clicked, this, [this, target] { rt::Open(target, this); });
    return b;
  };
  cb_2 = button("cb_2", "划卡器设置", 40, 1, 0, "w_sethkq");
  cb_4 = button("cb_4", "修改系统参数", 40, 1, 1, "w_updxtcs");
  cb_3 = button("cb_3", "操作员管理", 40, 2, 0, "w_magopr");
  cb_1 = button("cb_1", "修改密码", 40, 2, 1, "w_chgpwd");
  cb_7 = button("cb_7", "发卡参数设置", 40, 3, 0, "w_setzkcs");
  cb_8 = button("cb_8", "数据备份/恢复", 40, 3, 1, "w_backup");
  cb_9 = button("cb_9", "油品设置", 640, 1, 0, "w_setjfsp");
  cb_10 = button("cb_10", "兑换商品设置", 640, 1, 1, "w_setjfdhsp");
  cb_6 = button("cb_6", "加油卡类型", 640, 2, 0, "w_setcardclass");
  cb_11 = button("cb_11", "车型设置", 640, 2, 1, "w_setcarclass");
  cb_12 = button("cb_12", "小票打印机设置", 640, 3, 0, "w_setupprt");
  cb_13 = button("cb_13", "营销员工设置", 640, 3, 1, "w_setyuangong");

  // the exit acts on a mouse click only
  p_2 = new rt::PictureButton(this, "p_2");
  p_2->setPictureName("image\\lt_exit.gif");
  p_2->setFocusPolicy(Qt::NoFocus);
  placeUnits(p_2, 650, 1260, 300, 110);
  if (!p_2->pixmap().isNull()) {
    const QSize s = p_2->pixmap().size();
    p_2->setGeometry((width() - s.width()) / 2, p_2->y(), s.width(), s.height());
  }
  connect(p_2, &rt::PictureButton::clicked, this, &w_setup::p_2_clicked);
}

void w_setup::onOpen() {
  if (g_lev != "9") {
    cb_3->setEnabled(false);
    cb_4->setEnabled(false);
    cb_7->setEnabled(false);
  }
  if (rt::ProfileString(ini_file, "SETUP", "FLAG", "") != "U") cb_4->setEnabled(false);
}

void w_setup::p_2_clicked() { CloseWithReturn("insert_ok"); }
