// The goods lines of the stored-value payment: unit price and quantity, with their total.
#include "rt/dw/definition.h"

namespace {
using namespace rt::dw;

// A grid over sell_temp that holds one priced goods line per row, with a summary total. Only
// unitprice and sell_num are written back.
RegisterDefinition d_price("d_price", [](Definition& d) {
  d.style = Style::Grid;
  d.select = "SELECT sell_temp.id, sell_temp.unitprice, sell_temp.sell_num FROM sell_temp";
  // id is the database's counter: never written by the save
  d.column("id", ColType::Long).db("sell_temp.id").key().update(false);
  d.column("unitprice", ColType::Decimal, 4).db("sell_temp.unitprice");
  // A quantity of zero or below is refused with the shown message.
  d.column("sell_num", ColType::Decimal, 1).db("sell_temp.sell_num").rule("real( gettext() ) >0", "输入数量应该 > 0");
  d.updateTable = "sell_temp";
  d.band("header", 76, rgb(223, 233, 247));
  d.band("detail", 76);
  d.band("summary", 92);
  d.band("footer", 0);

  d.text("id_t", "header", "序号").at(9, 4, 200, 64).font("宋体", -9, 700).align(2);
  d.text("unitprice_t", "header", "单价").at(218, 4, 400, 64).font("宋体", -9, 700).align(2);
  d.text("sell_num_t", "header", "数量").at(626, 4, 400, 64).font("宋体", -9, 700).align(2);
  d.field("id").at(9, 4, 200, 64).font("宋体", -9).align(1);
  d.field("unitprice").at(218, 4, 400, 64).font("宋体", -9).align(1).tab(10);
  // Tab moves from unit price to quantity. id has no tab stop.
  d.field("sell_num").at(626, 4, 400, 64).font("宋体", -9).align(1).format("0.0").tab(20);

  d.text("t_1", "summary", "合 计").at(9, 12, 300, 72).font("隶书", -14, 700);
  d.compute("compute_1", "summary", "cumulativeSum(  unitprice  *  sell_num ) ")
      .at(318, 12, 500, 72)
      .format("0.00")
      .align(1);
  d.text("t_2", "summary", "元").at(826, 12, 100, 72).font("宋体", -12);
});
}  // namespace
