/*
 * Binds the receipt printer. onOpen lists the installed printers from settings::printerListText(),
 * one line per printer with tab-separated fields, and preselects the one stored in ini_file
 * [PRINT] PRINTER. cb_1 stores the chosen name and closes the window; cb_2 closes it without
 * storing.
 */
#include "varnel/settings/w_setupprt.h"

#include <vector>

#include "rt/profile.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/settings/printers.h"
#include "varnel/settings/split.h"

static rt::RegisterWindow reg("w_setupprt", [] { return new w_setupprt; });

w_setupprt::w_setupprt() : rt::Window("w_setupprt", rt::WindowKind::Response) {
  setWindowTitle("设置打印机");
  setUnitsSize(1700, 800);
  rt::setColours(this, Qt::white, QColor(73, 155, 228));

  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {60, 30, 1580, 420});
  st_1 = rt::create<rt::StaticText>(this, "st_1", "选择打印机", {120, 190, 380, 80});
  ddlb_printer = rt::create<rt::DropDownList>(this, "ddlb_printer", {520, 180, 1040, 90});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "绑定", {350, 540, 400, 120});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "退出", {950, 540, 400, 120});

  gb_1->setFocusPolicy(Qt::NoFocus);
  ddlb_printer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  tabOrder({ddlb_printer, cb_1, cb_2});
  connect(cb_1, &QPushButton::clicked, this, &w_setupprt::cb_1_clicked);
  connect(cb_2, &QPushButton::clicked, this, &w_setupprt::cb_2_clicked);
}

void w_setupprt::onOpen() {
  std::vector<QString> ls_printer, ls_name;
  // split returns the number of pieces, and the loop reads them at indexes 1 to n.
  int n = split(settings::printerListText(), QString("\n"), ls_printer);
  for (int i = 1; i <= n; ++i) {
    // an empty line ends the list; nothing is preselected then
    if (ls_printer[size_t(i)].isEmpty()) {
      // An empty line stops the listing before the stored printer is looked up, so the stored
      // printer is never preselected in that case.
      ddlb_printer->SelectItem(0);
      return;
    }
    split(ls_printer[size_t(i)], QString("\t"), ls_name);
    // The first tab-separated field of the line, trimmed, is the name shown in the list.
    ddlb_printer->AddItem(rt::Trim(ls_name[1]));
  }
  const QString bound = rt::ProfileString(ini_file, "PRINT", "PRINTER", "");
  // Item 0 is selected first, so the list shows no choice when the stored name matches no printer,
  // including when no name is stored.
  ddlb_printer->SelectItem(0);
  for (int i = 1; i <= ddlb_printer->count(); ++i) {
    if (ddlb_printer->Text(i) == bound) {
      ddlb_printer->SelectItem(i);
      break;
    }
  }
}

void w_setupprt::cb_1_clicked() {
  // The name is trimmed so that a selection of blanks counts as no printer.
  const QString name = rt::Trim(ddlb_printer->text());
  if (name.isEmpty()) {
    rt::MessageBox("提示！", "没有选定有效的打印机！");
    return;
  }
  // Only a return of 1 counts as stored; on failure the window stays open for another try.
  if (rt::SetProfileString(ini_file, "PRINT", "PRINTER", name) != 1) {
    rt::MessageBox("错误", "绑定小票打印机失败！", rt::Icon::StopSign);
    return;
  }
  rt::MessageBox("提示！", "绑定小票打印机成功！");
  Close();
}

void w_setupprt::cb_2_clicked() { Close(); }
