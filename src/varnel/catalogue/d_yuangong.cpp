// Marketing employees: five-character number and name.
#include "rt/dw/definition.h"

using namespace rt::dw;

static RegisterDefinition d_yuangong("d_yuangong", [](Definition& d) {
  d.style = Style::Grid;
  d.select = "SELECT id, name FROM yuangong";
  d.updateTable = "yuangong";
  // The number is text, five characters, so leading zeros such as in "00012" stay part of it.
  d.column("id", ColType::Char, 5).key();
  d.column("name", ColType::Char, 20);
  d.band("header", 76);
  d.band("detail", 76);
  d.text("id_t", "header", "员工号码").at(14, 4, 562, 64).align(2).border(6);
  d.text("name_t", "header", "姓名").at(590, 4, 1106, 64).align(2).border(6);
  // Typing in the number stops at five characters; the employee editor also refuses any other
  // length.
  d.field("id").at(14, 4, 562, 64).format("[general]").tab(10).limit(5);
  d.field("name").at(590, 4, 1106, 64).tab(20).limit(20);
});
