#pragma once
// Printing a receipt of one journal row on a hidden DataWindow control.
#include <QString>

#include "rt/dw/datawindow.h"

namespace redeem {

// The SELECT texts of the two receipt layouts, without the journal number.
extern const QString redemption_select;  // d_print1
extern const QString accrual_select;     // d_printlsz

// [PRINT] PRINTER of the settings file: when set, the layout's printer and the printer of
// the next print jobs.
void select_receipt_printer(rt::dw::DataWindow& dw);
// The prompt before printing.
void receipt_prompt();
// Retrieves the receipt with the given SELECT and prints it into its own job, reporting
// the outcome in a box. 1 printed, -1 no job or the print failed.
int print_receipt_rows(rt::dw::DataWindow& dw, const QString& select);

}  // namespace redeem
