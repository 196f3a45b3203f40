/*
 * A modal response window that drives one export. On open it takes the controller passed in the
 * message parameter, registers itself as that controller's progress window and queues the
 * controller's work, which then reports percentages through ue_show_progress. The close query
 * refuses while ib_may_close is false, so every closing path here sets the flag before calling
 * Close: the cancel button, the Enter key, the controller's own close, and an open without a
 * controller.
 */
#include "points/export/w_dwr_service_progress.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>

#include "points/export/n_dwr_service.h"

// Lets the runtime create the window by its name.
static rt::RegisterWindow r_w_dwr_service_progress("w_dwr_service_progress", [] { return new w_dwr_service_progress; });

namespace {
const QColor kButtonFace(192, 192, 192), kWindowText(0, 0, 0);
// the percentage: its own ink and ground, drawn greyed as the control is disabled
const rt::Look kRemain{"MS Sans Serif", 8, 400, false, kWindowText, kButtonFace};
const rt::Look kCancel{"MS Sans Serif", 8};
}  // namespace

w_dwr_service_progress::w_dwr_service_progress()
    : rt::Window(QStringLiteral("w_dwr_service_progress"), rt::WindowKind::Response) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no close box
  setUnitsSize(1883, 456);
  rt::setColours(this, QColor(), kButtonFace);

  uo_bar = rt::create<QProgressBar>(this, "uo_bar", {50, 84, 1769, 68});
  st_remain = rt::create<QLabel>(this, "st_remain", {55, 192, 1303, 76}, kRemain);
  cb_cancel = rt::create<QPushButton>(this, "cb_cancel", "取消(&C)", {1426, 172, 393, 108}, kCancel);

  uo_bar->setRange(0, 100);
  uo_bar->setValue(0);
  uo_bar->setTextVisible(false);
  st_remain->setEnabled(false);
  cb_cancel->setDefault(true);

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
  // Queued, so the work starts from the event loop after onOpen has returned rather than inside
  // it.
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
  // drawn when the export next lets the events run, not at once for every percent
  uo_bar->setUpdatesEnabled(false);
  uo_bar->setValue(ai_progress);
  uo_bar->setUpdatesEnabled(true);
  // At least two digits: 5 gives 05% and 100 gives 100%.
  st_remain->setText(QStringLiteral("已导出:") + QStringLiteral("%1").arg(ai_progress, 2, 10, QLatin1Char('0')) +
                     QStringLiteral("%"));
  return 0;
}

void w_dwr_service_progress::of_close_by_owner() {
  ib_may_close = true;
  Close();
}

void w_dwr_service_progress::cb_cancel_clicked() {
  // The controller is told first, and the window closes even when there is no controller.
  if (parm) parm->of_cancel();
  ib_may_close = true;
  Close();
}
