// What a row's value follows from: the columns an expression reads when nothing else (other
// rows, pages, the clock) counts, and code tables read as numbers once per table.
#include <gtest/gtest.h>

#include "rt/dw/datawindow.h"
#include "rt/dw/expr.h"

using namespace rt::dw;

namespace {
std::shared_ptr<Definition> listOf(std::vector<CodeEntry> codes) {
  auto d = std::make_shared<Definition>();
  d->name = "d_row_inputs";
  d->column("k", ColType::Long);
  d->column("amount", ColType::Decimal, 2);
  d->column("name", ColType::Char, 10);
  d->band("detail", 20);
  d->field("k").codeTable(std::move(codes));
  d->field("amount");
  d->field("name");
  d->compute("c_twice", "detail", "k * 2");
  return d;
}
}  // namespace

TEST(RowInputs, ColumnsReadOrWhyNot) {
  const auto def = listOf({{"one", "1"}});
  def->complete();
  struct Case {
    const char* expr;
    bool rowOnly;
    std::vector<int> cols;
  } cases[] = {
      {"if(k = 1, rgb(255,0,0), rgb(0,0,0))", true, {0}},
      {"if(amount < 0 or k = 7, 1, 0)", true, {0, 1}},
      {"if(isnull(name), upper(trim(name)), string(amount, '0.00'))", true, {1, 2}},
      {"case(k when 1 then 2 else 3)", true, {0}},
      {"rgb(1,2,3)", true, {}},
      {"k between 1 and 3 and name like 'a%'", true, {0, 2}},
      {"if(getrow() = 1, 1, 0)", false, {}},
      {"if(currentrow() = k, 1, 0)", false, {}},
      {"if(today() > date('2020-01-01'), 1, 0)", false, {}},
      {"sum(amount for all)", false, {}},
      {"c_twice + 1", false, {}},  // a computed field is not looked into
      {"lookupdisplay(k)", true, {0}},
      {"page()", false, {}},
  };
  for (const Case& c : cases) {
    QString error;
    auto e = Expr::parse(c.expr, *def, &error);
    ASSERT_TRUE(e) << c.expr << " " << error.toStdString();
    std::vector<int> cols = {99};
    EXPECT_EQ(e->rowInputs(&cols), c.rowOnly) << c.expr;
    if (c.rowOnly) {
      EXPECT_EQ(cols, c.cols) << c.expr;
    }
  }
}

TEST(RowInputs, CodeTableMatchesNumbersAndFollowsANewTable) {
  DataWindow dw;
  dw.setDefinition(listOf({{"one", "1"}, {"not a number", "x"}, {"one and a half", "1.50"}, {"seven", "07"}}));
  for (long v : {1, 7, 9}) dw.SetItem(dw.InsertRow(0), 1, rt::Value(v));
  dw.InsertRow(0);  // k null
  EXPECT_EQ(dw.LookUpDisplay(1, 1), "one");
  EXPECT_EQ(dw.LookUpDisplay(1, 2), "seven");  // "07" is the number 7
  EXPECT_EQ(dw.LookUpDisplay(1, 3), "9");      // no entry: the value itself
  EXPECT_EQ(dw.LookUpDisplay(1, 4), "");
  // a value changed after the first look-up is looked up afresh
  dw.SetItem(3, 1, rt::Value(1));
  EXPECT_EQ(dw.LookUpDisplay(1, 3), "one");

  // another definition brings its own table
  dw.setDefinition(listOf({{"uno", "1"}, {"nine", "9.0"}}));
  for (long v : {1, 9}) dw.SetItem(dw.InsertRow(0), 1, rt::Value(v));
  EXPECT_EQ(dw.LookUpDisplay(1, 1), "uno");
  EXPECT_EQ(dw.LookUpDisplay(1, 2), "nine");

  // a text column compares texts, not numbers
  auto d = listOf({});
  d->findObject("name")->codeTable({{"seven", "7"}, {"leading zero", "07"}});
  dw.setDefinition(d);
  dw.SetItem(dw.InsertRow(0), 3, rt::Value(QString("07")));
  EXPECT_EQ(dw.LookUpDisplay(3, 1), "leading zero");
}
