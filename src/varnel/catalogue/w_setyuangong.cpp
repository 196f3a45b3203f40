#include "varnel/catalogue/w_setyuangong.h"

#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/app/outcome.h"

static rt::RegisterWindow reg("w_setyuangong", [] { return new w_setyuangong; });

static catalogue_editor::Member makeMember() {
  catalogue_editor::Member m;
  m.name = "w_setyuangong";
  m.title = "营销员工设置";
  m.dataObject = "d_yuangong";
  m.deleteDialog = "w_delyuangong";
  m.adminOnly = false;
  m.at = {.size = {1902, 1716},
          .gb = {23, 16, 1842, 1408},
          .dw = {64, 92, 1760, 1304},
          .buttonY = 1472,
          .button = {238, 96},
          .buttonX = {174, 457, 741, 1029},
          .picture = {1358, 1468}};
  return m;
}

w_setyuangong::w_setyuangong() : catalogue_editor(makeMember()) {}

void w_setyuangong::beforeFirstRead() {
  // Employees have no unit column: the grid refuses the unit condition and every
  // operator sees all employees.
  if (!g_lev.isNull() && g_lev != "9") dw_1->SetFilter("unitid=" + QString::number(g_unit));
}

QString w_setyuangong::creat_ygid(long long i_cishu) {
  long long f_count = 0;
  // a count that could not be read proposes nothing
  if (look_up("select count ( *) from yuangong", {}, {f_count}) != rt::Found::Row) return QString();
  long long n = f_count + i_cishu + 1;
  QString s = QString::number(n);
  // beyond five digits the number is proposed as it is; the column refuses it on saving
  return QString(qMax(0, 5 - int(s.size())), QChar('0')) + s;
}

void w_setyuangong::cb_2_clicked() {
  const QString id = creat_ygid(ins_count);
  if (id.isEmpty()) return;  // the failed count was told; no row is added
  long row = dw_1->InsertRow(0);
  dw_1->SetItem(row, "id", id);
  dw_1->SetColumn("id");  // the keys typed next go into the proposed number
  dw_1->SetRow(row);
  dw_1->setFocus();
  ++ins_count;
  dw_1->ScrollToRow(row);
}

int w_setyuangong::dw_1_itemchanged(long row, const QString& column, const QString& data) {
  if (column.compare("id", Qt::CaseInsensitive) != 0) return rt::dw::AcceptValue;
  if (data.size() != 5) {
    rt::MessageBox("错误信息", "员工号必须等于5位", rt::Icon::StopSign);
    return rt::dw::RejectKeepFocus;
  }
  // numbers are compared as text, character for character
  return refuseDuplicate(row, column, [&](long k) {
    rt::Value v = dw_1->GetItem(k, "id");
    return !v.isNull() && v.toString() == data;
  });
}
