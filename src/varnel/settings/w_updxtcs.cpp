/*
 * Edits the one row of system parameters through the data window object w_xtcs. It can also run
 * the system initialisation, which is offered only when ini_file SETUP CSH_FLAG is "1". onOpen
 * retrieves the row and closes the window when that fails. p_1 saves the row and then copies three
 * saved values into globals. cb_1 asks for confirmation, then runs settings::initialise() and
 * reports which step failed.
 */
#include "varnel/settings/w_updxtcs.h"

#include <QIcon>

#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "varnel/app/outcome.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"
#include "varnel/settings/system_params.h"

static rt::RegisterWindow reg("w_updxtcs", [] { return new w_updxtcs; });

namespace {
const rt::Look kSmall{"Tahoma", 9, 400, false, QColor(), QColor()};

rt::Notice stop(const QString& text) { return {"错误!", text, rt::Icon::StopSign}; }
}  // namespace

w_updxtcs::w_updxtcs() : rt::Window("w_updxtcs", rt::WindowKind::Popup) {
  setWindowTitle(" :::更改系统参数::: ");
  setWindowIcon(QIcon(rt::nativePath("image\\setup.ico")));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setUnitsSize(2300, 1400);
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {60, 20, 2160, 1080});
  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {100, 80, 2080, 900});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "系统初始化", {1760, 990, 420, 90}, kSmall);
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_button.gif", {600, 1160, 300, 110});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_exit.gif", {1300, 1160, 300, 110});

  gb_1->setFocusPolicy(Qt::NoFocus);
  dw_1->setDataObject("w_xtcs");
  p_1->setFocusPolicy(Qt::NoFocus);
  p_2->setFocusPolicy(Qt::NoFocus);
  // the form's fields in their order, then the initialisation; the pictures take clicks only
  tabOrder({dw_1, cb_1});

  connect(p_1, &rt::PictureButton::clicked, this, &w_updxtcs::p_1_clicked);
  connect(p_2, &rt::PictureButton::clicked, this, &w_updxtcs::p_2_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_updxtcs::cb_1_clicked);
}

void w_updxtcs::onOpen() {
  // The transaction must be set before Retrieve, which reads through it.
  dw_1->SetTransObject(rt::sqlca());
  // parameters that could not be read are not offered for editing
  if (dw_1->Retrieve() < 0) {
    show_read_failure(rt::sqlca());
    Close();
    return;
  }
  // Any CSH_FLAG value other than "1", including a missing key, hides the initialisation button.
  cb_1->setVisible(rt::ProfileString(ini_file, "SETUP", "CSH_FLAG", "") == "1");
}

void w_updxtcs::p_1_clicked() {
  settings::Params saved;
  // save_params fills saved with the values that were written; they are used only when the outcome
  // is posted.
  const Outcome o = settings::save_params(*dw_1, saved);
  if (!o.posted()) {
    show_failure(o, stop("更改系统参数失败!"));
    // After a failed save the window closes, and the globals keep their earlier values.
    Close();
    return;
  }
  // the saved values reach the globals only once they are committed
  xt_name = saved.name;
  // Only the first character of jdbz is kept; an empty jdbz gives an empty g_srtx.
  g_srtx = saved.jdbz.left(1);
  // g_hkbz is empty when the saved row has no hkbz value.
  g_hkbz = saved.hkbz ? QString::number(*saved.hkbz) : QString();
  rt::MessageBox("提示", "更改系统参数成功!");
  Close();
}

void w_updxtcs::p_2_clicked() { Close(); }

void w_updxtcs::cb_1_clicked() {
  // every balance goes with it: asked first, 否 the default
  if (rt::MessageBox("提示", "系统初始化将删除全部交易流水和客户资料，是否继续？", rt::Icon::Question,
                     rt::Buttons::YesNo, 2) != 1)
    return;
  const Outcome o = settings::initialise();
  if (!o.posted()) {
    // Indexed by o.why. The range check keeps the index inside the array, and entry 0 is never
    // used.
    const char* texts[] = {"", "删除流水表错误!", "重新建立流水表错误!", "删除卡信息表错误!"};
    std::optional<rt::Notice> box;
    // Reasons outside that range pass no notice, so show_failure reports them on its own terms.
    if (o.why >= settings::DropJournal && o.why <= settings::EmptyCards) box = stop(QString::fromUtf8(texts[o.why]));
    show_failure(o, box);
    return;
  }
  rt::MessageBox("提示", "系统初始化完成！");
}
