/*
 * Holds the arithmetic and texts behind the accrual, redemption and reprint windows, and their
 * shared receipt printing. Text widths are counted in system-code-page bytes: each character, with
 * a surrogate pair taken as one, is measured by asking the Windows conversion for its length.
 * Points use rt::Decimal, with floor or rounding chosen by the rule. print_receipt binds the
 * printer, retrieves the journal row into the given DataWindow and hands it to
 * print_transaction_list only after checking for busy, failed and empty reads.
 */
#include "varnel/accrual/accrual.h"

#include <QCheckBox>

#include "platform/winapi/codepage.h"
#include "platform/winapi/winapi.h"
#include "rt/dw/buffers.h"
#include "rt/dw/print.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "rt/window.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/ui_helpers.h"

namespace {
int charBytes(QStringView c) {
  // Passing a null output buffer asks only for the byte count; a failed conversion (0) falls back
  // to one byte per UTF-16 unit.
  int n = winapi::WideCharToMultiByte(winapi::CP_ACP, 0, reinterpret_cast<const char16_t*>(c.utf16()), int(c.size()),
                                      nullptr, 0, nullptr, nullptr);
  return n > 0 ? n : int(c.size());
}

// Whole-number part toward minus infinity.
rt::Decimal floorOf(const rt::Decimal& x) {
  rt::Decimal t = x.truncate(0);
  // truncate goes toward zero, so a negative value with a fraction steps down one: -2.5 truncates
  // to -2, then becomes -3.
  if (x < rt::Decimal(0) && !(t == x)) t = t - rt::Decimal(1);
  return t;
}
}  // namespace

int ansi_len(const QString& s) {
  int n = 0;
  for (qsizetype i = 0; i < s.size();) {
    // A surrogate pair is measured as one character so it is never converted half at a time; a
    // high surrogate at the very end is measured alone.
    qsizetype k = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
    n += charBytes(QStringView(s).mid(i, k));
    i += k;
  }
  return n;
}

QString ansi_left(const QString& s, int bytes) {
  int n = 0;
  qsizetype i = 0;
  while (i < s.size()) {
    qsizetype k = s[i].isHighSurrogate() && i + 1 < s.size() ? 2 : 1;
    int b = charBytes(QStringView(s).mid(i, k));
    // Stops at the first character that would overflow: "a中b" with 2 bytes gives "a", since 中
    // would bring the count to 3.
    if (n + b > bytes) break;
    n += b;
    i += k;
  }
  return s.left(i);
}

QString fuel_item_text(long long id, const QString& jfsp, const rt::Decimal& petrolprice) {
  QString name = rt::Trim(jfsp);
  // A trimmed name of 4 bytes gets 8 blanks; a name of 12 bytes or more gets none and pushes the
  // price right.
  int pad = 12 - ansi_len(name);
  return QString::number(id) + ". " + name + (pad > 0 ? rt::Space(pad) : QString()) + rt::String(petrolprice, "0.00") +
         "元/升";
}

std::optional<QString> litres_text(const rt::Decimal& amount, const rt::Decimal& price) {
  // Rejecting a price of 0 or less here keeps divide from ever seeing zero.
  if (!(price > rt::Decimal(0))) return std::nullopt;
  return rt::String(rt::Decimal::divide(amount, price), "0.00");
}

std::optional<QString> rule_points(const rt::Decimal& amount, long long kind, long long org, long long chang,
                                   long long weishu) {
  const bool round = weishu == 1;
  rt::Decimal x;
  if (kind == 1) {
    if (org == 0) return std::nullopt;
    rt::Decimal units = rt::Decimal::divide(amount, rt::Decimal(org));
    // Amount 260, org 100, chang 3: units 2.6, rounding gives 3×3 = 9 points, floor gives 2×3 = 6.
    x = (round ? units.round(0) : floorOf(units)) * rt::Decimal(chang);
  } else {
    // Amount 150 at chang 5 gives 7.5, which floor turns into 7.
    rt::Decimal p = rt::Decimal::divide(amount * rt::Decimal(chang), rt::Decimal(100));
    x = round ? p.round(0) : floorOf(p);
  }
  return x.round(0).toString();
}

void print_receipt(rt::dw::DataWindow& dw_1, ReceiptKind kind, long long lsh, bool applyPrinter, ReceiptOf of) {
  rt::Transaction& t = rt::sqlca();
  QString pro_printer;
  if (applyPrinter) {
    pro_printer = rt::ProfileString(ini_file, "PRINT", "PRINTER", "");
    if (!pro_printer.isEmpty()) {
      QString quoted = pro_printer;
      // Tildes are doubled before quotes are escaped, so the tildes that escape the quotes are not
      // doubled again.
      quoted.replace("~", "~~").replace("'", "~'");
      dw_1.Modify("DataWindow.printer='" + quoted + "'");
      // the receipt printer serves the run's later jobs too, whether this receipt prints or
      // not; a printer that is not installed changes nothing
      rt::dw::setCurrentPrinter(pro_printer);
    }
  }
  rt::MessageBox("打印提示", "请准备好打印机，按确定后打印");

  const long long lsh_tmp = lsh;
  // The number is a number here, never typed text.
  QString userselect =
      kind == ReceiptKind::Accrual
          ? "SELECT lsz.lsh,  lsz.rq,   lsz.tsncode,   lsz.user_id,  lsz.user_name,  lsz.fse,  lsz.ye,  "
            "lsz.beiyong1, lsz.dgy, lsz.jfsp,  lsz.petrolfse,  lsz.petrolliters,  lsz.petrolPrice, "
            "lsz.beiyong2, xtcs.name  FROM lsz, xtcs   where lsz.lsh = " +
                QString::number(lsh_tmp)
          : "SELECT  lsz.lsh, lsz.rq, lsz.tsncode, lsz.user_id, lsz.user_name,lsz.fse,  lsz.ye, "
            "lsz.beiyong1, lsz.jfsp, xtcs.name  FROM lsz, xtcs   where lsz.lsh = " +
                QString::number(lsh_tmp) + ";";
  dw_1.SetTransObject(t);
  dw_1.SetSQLSelect(userselect);
  const long rows = dw_1.Retrieve();
  // Busy is asked only after a failed retrieve; a busy posting is reported with its journal number
  // so the receipt can be reprinted.
  const bool busy = rows < 0 && t.busy();
  // another station held the database: the row is there, only not readable now
  if (busy && of == ReceiptOf::Posting) {
    rt::MessageBox("打   印   出   错",
                   rt::Transaction::busyText() + "\r\n交易已经保存，小票没有打印。可以用“重打小票”补打，流水号:" +
                       QString::number(lsh_tmp) + "。",
                   rt::Icon::StopSign);
    return;
  }
  // any other failed read (the file went away ...) is told as such, never as a missing row
  if (rows < 0) {
    show_read_failure(
        t, of == ReceiptOf::Posting
               ? "交易已经保存，小票没有打印。可以用“重打小票”补打，流水号:" + QString::number(lsh_tmp) + "。"
               : QString());
    return;
  }
  // no row (no such journal number, or no merchant row to join): no blank receipt
  if (rows < 1) {
    rt::MessageBox("打   印   出   错", "错误：   没有找到要打印的交易记录，小票没有打印！", rt::Icon::StopSign);
    return;
  }

  print_transaction_list(dw_1, pro_printer);
}

void print_switch_clicked(QCheckBox* cbx, QWidget* reprint, QWidget* parent) {
  const bool on = cbx->isChecked();
  // When store_setting returns false the handler stops there, so the button is not shown from the
  // click and no settings window opens; the lambda sets both widgets from the stored text.
  if (!store_setting("PRINT", "PRINT_FLAG", on ? "1" : "0", [&](const QString& held) {
        cbx->setChecked(held == "1");
        reprint->setVisible(held == "1");
      }))
    return;
  reprint->setVisible(on);
  if (on) rt::Open("w_setupprt", parent);
}
