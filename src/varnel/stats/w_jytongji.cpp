/*
 * Shows the statistics row in dw_1 and prints it as a receipt through the hidden dw_2. Both are
 * read on the shared transaction. Printing asks the operator to ready the printer, reads dw_2,
 * points it at the printer named under PRINT in ini_file when one is set, and then prints.
 */
#include "varnel/stats/w_jytongji.h"

#include "platform/winapi/winapi.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "varnel/app/outcome.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"
#include "varnel/app/ui_helpers.h"
#include "varnel/app/varnel.h"

static rt::RegisterWindow reg("w_jytongji", [] { return new w_jytongji; });

w_jytongji::w_jytongji() : rt::Window("w_jytongji", rt::WindowKind::Popup) {
  setWindowTitle("交易统计");
  setWindowIcon(QIcon(rt::loadPicture("image\\tongji.ico")));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setUnitsSize(2700, 1400);
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {60, 60, 2580, 1040});
  dw_2 = rt::create<rt::dw::DataWindowControl>(this, "dw_2", {60, 60, 1000, 600});
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {30, 10, 2640, 1110});
  cb_2 = rt::create<rt::CommandButton>(this, "cb_2", "打印小票", {1500, 1180, 450, 120});
  cb_1 = rt::create<rt::CommandButton>(this, "cb_1", "关  闭", {2100, 1180, 450, 120});

  dw_1->setDataObject("dw_tongji");
  dw_2->setDataObject("dw_jytj_lt");
  dw_2->hide();  // prints the receipt
  gb_1->setFocusPolicy(Qt::NoFocus);
  // Created after the lists, the group box would cover them; lower() puts it beneath.
  gb_1->lower();

  connect(cb_2, &QPushButton::clicked, this, &w_jytongji::cb_2_clicked);
  connect(cb_1, &QPushButton::clicked, this, &w_jytongji::cb_1_clicked);
}

void w_jytongji::onOpen() {
  dw_1->SetTransObject(rt::sqlca());
  // a list that could not be read is said to be so, not shown as empty
  if (dw_1->Retrieve() < 0) show_read_failure(rt::sqlca());
}

void w_jytongji::cb_2_clicked() {
  rt::Transaction& t = rt::sqlca();
  rt::MessageBox("打印提示", "请准备好打印机，按确定后打印");
  dw_2->SetTransObject(t);
  // a sheet whose figures could not be read is not printed
  if (dw_2->Retrieve() < 0) return show_read_failure(t);
  // An empty setting leaves dw_2's own printer as it was, and the empty name is still handed to
  // the print call.
  const QString pro_printer = rt::ProfileString(ini_file, "PRINT", "PRINTER", "");
  if (!pro_printer.isEmpty()) {
    QString quoted = pro_printer;
    // Tildes are doubled before quotes are escaped, so the ~ added before each ' is not doubled
    // again: ab'c~ becomes ab~'c~~.
    quoted.replace("~", "~~").replace("'", "~'");
    dw_2->Modify("DataWindow.printer='" + quoted + "'");
  }
  print_transaction_list(*dw_2, pro_printer);
  // The working directory goes back to current_dir after printing.
  winapi::SetCurrentDirectoryA(current_dir);
}

void w_jytongji::cb_1_clicked() { Close(); }
