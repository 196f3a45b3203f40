// The operator list: every operator with its opening date, level and state by name.
#include "rt/dw/definition.h"

using namespace rt::dw;

// Registers the grid under the name d_oper; the columns below are declared in the same order as
// the SELECT returns them: id, name, kkdate, lev, flag.
static RegisterDefinition d_oper("d_oper", [](Definition& d) {
  d.style = Style::Grid;
  d.select = "SELECT id, name, kkdate, lev, flag FROM oper";
  d.column("id", ColType::Char, 6);
  d.column("name", ColType::Char, 10);
  d.column("kkdate", ColType::DateTime);
  d.column("lev", ColType::Char, 1);
  d.column("flag", ColType::Char, 1);
  d.band("header", 76);
  d.band("detail", 76);
  // Each header text has the x and width of the field under it, so heading and column line up:
  // 操作员号 and id both start at 9 with width 300.
  d.text("id_t", "header", "操作员号").at(9, 4, 300, 64).align(2).border(6);
  d.text("name_t", "header", "姓名").at(318, 4, 420, 64).align(2).border(6);
  d.text("kkdate_t", "header", "开设日期").at(747, 4, 400, 64).align(2).border(6);
  d.text("lev_t", "header", "级别").at(1156, 4, 300, 64).align(2).border(6);
  d.text("flag_t", "header", "标志").at(1465, 4, 250, 64).align(2).border(6);
  d.field("id").at(9, 4, 300, 64);
  d.field("name").at(318, 4, 420, 64);
  d.field("kkdate").at(747, 4, 400, 64).format("yyyy-mm-dd");
  // The code tables show a name for the stored code. For example, lev 9 shows 管理员 and flag 2 shows
  // 停用.
  d.field("lev").at(1156, 4, 300, 64).codeTable({{"主管", "0"}, {"管理员", "9"}, {"查询员", "1"}, {"操作员", "8"}});
  d.field("flag").at(1465, 4, 250, 64).codeTable({{"正常", "0"}, {"销户", "1"}, {"停用", "2"}});
});
