/*
 * Holds the SELECT prefixes of the two receipt layouts, to which the caller appends the journal
 * number. It also points a layout at the printer named in the settings file and prints the
 * retrieved rows. print_receipt_rows opens a print job, prints into it, reports the result in a
 * box, and closes any job it opened.
 */
#include "varnel/redeem/receipt.h"

#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"

namespace redeem {

const QString redemption_select = QStringLiteral(
    "SELECT  lsz.lsh, lsz.rq, lsz.tsncode, lsz.user_id, lsz.user_name,lsz.fse,  lsz.ye, lsz.beiyong1, "
    "lsz.jfsp, xtcs.name  FROM lsz, xtcs   where lsz.lsh = ");
const QString accrual_select = QStringLiteral(
    "SELECT lsz.lsh,  lsz.rq,   lsz.tsncode,   lsz.user_id,  lsz.user_name,  lsz.fse,  lsz.ye,  "
    "lsz.beiyong1, lsz.dgy, lsz.jfsp,  lsz.petrolfse,  lsz.petrolliters,  lsz.petrolPrice, "
    "lsz.beiyong2, xtcs.name  FROM lsz, xtcs   where lsz.lsh = ");

void select_receipt_printer(rt::dw::DataWindow& dw) {
  const QString pro_printer = rt::ProfileString(ini_file, "PRINT", "PRINTER", "");
  if (pro_printer.isEmpty()) return;
  QString quoted = pro_printer;
  // Escapes '~' first and then the quote with a tilde, so the name fits inside the quoted Modify
  // text: a'b becomes a~'b.
  quoted.replace("~", "~~").replace("'", "~'");
  dw.Modify("DataWindow.printer='" + quoted + "'");
  rt::dw::setCurrentPrinter(pro_printer);
}

void receipt_prompt() { rt::MessageBox("打印提示", "请准备好打印机，按确定后打印"); }

int print_receipt_rows(rt::dw::DataWindow& dw, const QString& select) {
  dw.SetTransObject(rt::sqlca());
  dw.SetSQLSelect(select);
  dw.Retrieve();
  long n_job = rt::dw::PrintOpen("交易清单打印");
  // No job could be opened, so there is nothing to close.
  if (n_job == -1) {
    rt::MessageBox("打   印   出   错", "错误：   打印交易清单出错！可能是没有安装打印机。", rt::Icon::StopSign);
    return -1;
  }
  long n_er = rt::dw::PrintDataWindow(n_job, dw);
  if (n_er == -1) {
    rt::MessageBox("打   印   出   错", "错误 ：   打印交易清单出错！", rt::Icon::StopSign);
  } else {
    rt::MessageBox("打   印   完   成", "数据送入打印机结束！");
  }
  rt::dw::PrintClose(n_job);
  // The job is closed on both paths, so -1 here means the job was closed after a failed print.
  return n_er == -1 ? -1 : 1;
}

}  // namespace redeem
