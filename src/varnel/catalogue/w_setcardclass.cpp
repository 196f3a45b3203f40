#include "varnel/catalogue/w_setcardclass.h"

#include <QFont>

static rt::RegisterWindow reg("w_setcardclass", [] { return new w_setcardclass; });

static catalogue_editor::Member makeMember() {
  catalogue_editor::Member m;
  m.name = "w_setcardclass";
  m.title = "加油卡类型";
  m.dataObject = "d_cardclass";
  m.deleteDialog = "w_delcardclass";
  m.exportPicture = false;
  m.closeOnSave = false;
  m.saveWord = std::nullopt;
  return m;
}

w_setcardclass::w_setcardclass() : catalogue_editor(makeMember()) {
  const int x[4] = {315, 608, 905, 1207};
  layout(1765, 1532, QRect(23, 16, 1705, 1196), QRect(50, 88, 1637, 1088), 1268, QSize(233, 96), x);
  gb_1->setTitle("设置加油卡类型");
  QFont f("Tahoma");
  f.setPointSize(9);
  gb_1->setFont(f);
  gb_1->setStyleSheet("QGroupBox { color: rgb(255,255,0); }");
}
