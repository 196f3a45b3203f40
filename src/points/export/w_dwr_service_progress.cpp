#include "points/export/w_dwr_service_progress.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>

#include "points/export/n_dwr_service.h"

static rt::RegisterWindow r_w_dwr_service_progress("w_dwr_service_progress",
                                                   [] { return new w_dwr_service_progress; });

w_dwr_service_progress::w_dwr_service_progress()
    : rt::Window(QStringLiteral("w_dwr_service_progress"), rt::WindowKind::Response) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no close box
  setUnitsSize(1883, 456);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(192, 192, 192));  // button face
  setPalette(pal);

  uo_bar = new QProgressBar(this);
  uo_bar->setObjectName(QStringLiteral("uo_bar"));
  uo_bar->setRange(0, 100);
  uo_bar->setValue(0);
  uo_bar->setTextVisible(false);
  placeUnits(uo_bar, 50, 84, 1769, 68);

  st_remain = new QLabel(this);
  st_remain->setObjectName(QStringLiteral("st_remain"));
  st_remain->setEnabled(false);
  placeUnits(st_remain, 55, 192, 1303, 76);

  cb_cancel = new QPushButton(this);
  cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
  cb_cancel->setText(QStringLiteral("取消(&C)"));
  cb_cancel->setDefault(true);
  placeUnits(cb_cancel, 1426, 172, 393, 108);
  connect(cb_cancel, &QPushButton::clicked, this, [this] { cb_cancel_clicked(); });
}

void w_dwr_service_progress::onOpen() {
  setWindowTitle(QStringLiteral("保存EXECL"));
  parm = qobject_cast<n_dwr_service*>(rt::message().PowerObjectParm);
  if (!parm) {  // opened without its controller: nothing to run
    ib_may_close = true;
    Close();
    return;
  }
  parm->iw_progress = this;
  QMetaObject::invokeMethod(parm, "ue_process_work", Qt::QueuedConnection);
}

bool w_dwr_service_progress::onKey(int key, Qt::KeyboardModifiers) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {  // the default button
    cb_cancel->click();
    return true;
  }
  return false;
}

int w_dwr_service_progress::ue_show_progress(int ai_progress) {
  uo_bar->setValue(ai_progress);
  st_remain->setText(QStringLiteral("已导出:") + QStringLiteral("%1").arg(ai_progress, 2, 10, QLatin1Char('0')) +
                     QStringLiteral("%"));
  return 0;
}

void w_dwr_service_progress::of_close_by_owner() {
  ib_may_close = true;
  Close();
}

void w_dwr_service_progress::cb_cancel_clicked() {
  if (parm) parm->of_cancel();
  ib_may_close = true;
  Close();
}
