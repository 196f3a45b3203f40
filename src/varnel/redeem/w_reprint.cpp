#include "varnel/redeem/w_reprint.h"

#include <QIcon>
#include <limits>

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/accrual/accrual.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"
#include "varnel/app/varnel.h"

static rt::RegisterWindow reg("w_reprint", [] { return new w_reprint; });

namespace {
const rt::Look kNumber{"Arial", 10};
const rt::Look kPrompt{"新宋体", 11, 400, false, QColor(255, 255, 0)};
const rt::Look kGroup{"新宋体", 11};
}  // namespace

w_reprint::w_reprint()
    : w_reprint(Kind{"w_reprint", " :::重打添加积分小票::: ", "2, 4", "该添加积分流水号不存在!", true, false, 402}) {}

w_reprint::w_reprint(const Kind& kind)
    : rt::Window(QString::fromUtf8(kind.className), rt::WindowKind::Response), kind_(kind) {
  setWindowTitle(QString::fromUtf8(kind.title));
  setUnitsSize(1152, 672);
  rt::setColours(this, QColor(), QColor(73, 155, 228));

  dw_1 = rt::create<rt::dw::DataWindowControl>(this, "dw_1", {837, 236, 82, 68});
  p_2 = rt::create<rt::PictureButton>(this, "p_2", "image\\lt_button.gif", {247, 384, 297, 92});
  p_1 = rt::create<rt::PictureButton>(this, "p_1", "image\\lt_exit.gif", {613, 384, 297, 92});
  sle_1 = rt::create<rt::SingleLineEdit>(this, "sle_1", {kind.fieldX, 232, 384, 88}, kNumber);
  st_1 = rt::create<rt::StaticText>(this, "st_1", "请输入重复打印的流水号", {183, 124, 823, 88}, kPrompt);
  gb_1 = rt::create<rt::GroupBox>(this, "gb_1", {37, 4, 1070, 540}, kGroup);

  dw_1->setDataObject(kind.redemption ? "d_print1" : "d_printlsz");
  dw_1->setVisible(false);
  // the pictures act on a click only
  p_2->setFocusPolicy(Qt::ClickFocus);
  p_1->setFocusPolicy(Qt::ClickFocus);
  gb_1->lower();
  gb_1->setFocusPolicy(Qt::NoFocus);
  tabOrder({sle_1, dw_1});

  connect(p_2, &rt::PictureButton::clicked, this, &w_reprint::p_2_clicked);
  connect(p_1, &rt::PictureButton::clicked, this, &w_reprint::p_1_clicked);
}

void w_reprint::onOpen() { sle_1->setFocus(); }

void w_reprint::p_1_clicked() { Close(); }

void w_reprint::p_2_clicked() {
  rt::Transaction& t = rt::sqlca();
  // Only a whole number in 32 bits is a journal number; anything else is not found.
  const QString typed = rt::Trim(sle_1->text());
  bool ok = false;
  const long long number = typed.toLongLong(&ok);
  const bool valid = ok && number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();

  long long scratch = 0;
  long code = 100;
  if (valid) {
    t.SelectInto(QString("SELECT lsh FROM LSZ WHERE lsh = ? AND tsncode IN (%1)").arg(kind_.codes), {number},
                 {scratch});
    code = t.SQLCode;
    // a read that failed (held, vanished, any other error) is told and decides nothing: never
    // a number that does not exist
    if (code < 0) {
      show_failure(Outcome::fail(t));
      return;
    }
  }
  if (code != 0) {
    rt::MessageBox("提示：", QString::fromUtf8(kind_.notFound));
    sle_1->setFocus();
    sle_1->setSelection(0, sle_1->text().size());
    return;
  }
  // the number as looked up, never the typed text, goes into the SELECT
  print_receipt(*dw_1, kind_.redemption ? ReceiptKind::Redemption : ReceiptKind::Accrual, number, kind_.choosePrinter,
                ReceiptOf::Reprint);
}
