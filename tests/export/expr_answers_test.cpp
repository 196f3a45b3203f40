// The export's compiled expressions answer row after row as the evaluate request does, also
// where answers are kept by the values of the columns an expression reads.
#include <gtest/gtest.h>

#include "points/export/n_dwr_expr.h"
#include "rt/dw/datawindow.h"

using namespace rt::dw;

TEST(ExportExprAnswers, SameAsTheEvaluateRequestRowByRow) {
  auto d = std::make_shared<Definition>();
  d->name = "d_expr_answers";
  d->column("k", ColType::Long);
  d->column("amount", ColType::Decimal, 2);
  d->column("at", ColType::DateTime);
  d->band("detail", 20);
  d->field("k").codeTable({{"one", "1"}, {"three", "3"}});
  d->field("amount");
  d->field("at");
  DataWindow dw;
  dw.setDefinition(d);
  // more rows alike in k than unlike, more distinct amounts than answers are kept for
  const long rows = 5000;
  for (long i = 0; i < rows; ++i) {
    const long r = dw.InsertRow(0);
    if (i % 11 != 0) dw.SetItem(r, 1, rt::Value(i % 7));
    dw.SetItem(r, 2, rt::Value(*rt::Decimal::parse(QString::number(i - 2500) + ".25")));
    if (i % 3 == 0) dw.SetItem(r, 3, rt::Value(rt::DateTime(QDate(2024, 1, 1 + int(i % 28)), QTime(0, 0))));
  }
  // shown rows are not the stored ones: sorted and with some filtered out
  dw.SetSort("amount D");
  dw.Sort();
  dw.SetFilter("mod(k, 5) <> 4 or isnull(k)");
  dw.Filter();
  ASSERT_LT(dw.RowCount(), rows);
  const char* exprs[] = {
      "if(isnull(k), -1, k * 2)",
      "lookupdisplay(k)",
      "if(amount < 0 or k = 3, rgb(255,0,0), rgb(0,0,0))",
      R"(if(isnull(at), "none", string(at, "yyyy-mm-dd")))",
      R"(if(getrow() = 2 or k = 1, "x", "y"))",  // reads the row number: not kept by values
  };
  for (const char* text : exprs) {
    const n_dwr_expr e(&dw, text);
    ASSERT_TRUE(e.of_compiles()) << text;
    for (long r = 1; r <= dw.RowCount(); ++r) {
      const QString want = dw.Describe(QString("evaluate('%1', %2)").arg(text).arg(r));
      ASSERT_EQ(e.of_answer(r), want) << text << " row " << r;
    }
  }
}
