#pragma once
// Points accrual: the arithmetic of a sale, the texts of the fuel list, and the receipt
// print step shared by the accrual, redemption and reprint windows.
#include <QString>
#include <optional>

#include "rt/decimal.h"

class QCheckBox;
class QWidget;

namespace rt::dw {
class DataWindow;
}

// ---- texts counted in bytes of the system code page (a Chinese character takes 2) ----
int ansi_len(const QString& s);
// The leading characters that fit in `bytes` bytes; a double-byte character that would be
// cut in half is left out.
QString ansi_left(const QString& s, int bytes);

// A fuel item of the accrual window: id, ". ", the name filled with blanks to a 12-byte
// column, the price with two decimals and "元/升".
QString fuel_item_text(long long id, const QString& jfsp, const rt::Decimal& petrolprice);

// The litres of a sale, amount ÷ price as "0.00"; nullopt when the price is not above 0.
std::optional<QString> litres_text(const rt::Decimal& amount, const rt::Decimal& price);

// The points a conversion rule gives for an amount, as plain digits: kind 1 per unit
// amount `org` gives `chang` points, any other kind is a percentage `chang`; fraction rule
// 1 rounds (half away from zero), any other drops the fraction (floor). A kind-1 rule with
// `org` 0 has no unit to count: nullopt.
std::optional<QString> rule_points(const rt::Decimal& amount, long long kind, long long org, long long chang,
                                   long long weishu);

// ---- receipts ----
enum class ReceiptKind { Accrual, Redemption };
// Whose receipt: the posting just stored, or one asked for again by its journal number.
enum class ReceiptOf { Posting, Reprint };

// The receipt print step on a window's invisible receipt DataWindow (d_printlsz for
// accrual, d_print1 for redemption): binds [PRINT] PRINTER when applyPrinter (an installed
// one becomes the run's printer then, whatever the receipt does), asks the operator to get
// the printer ready, retrieves the journal row `lsh` (the one the posting wrote, or the one
// asked for) with the merchant name and prints it as job "交易清单打印", reporting the
// outcome in a box. Without a row nothing is printed and the box says so. When another
// station holds the database the box says busy; after a posting also that the posting is
// stored and its receipt can be printed again.
void print_receipt(rt::dw::DataWindow& dw_1, ReceiptKind kind, long long lsh, bool applyPrinter, ReceiptOf of);

// The print switch of the accrual and redemption windows, clicked: stores [PRINT] PRINT_FLAG,
// shows the reprint button with it and, switched on, opens the printer settings over `parent`.
// A switch the settings file did not take shows what the file holds and opens nothing.
void print_switch_clicked(QCheckBox* cbx, QWidget* reprint, QWidget* parent);
