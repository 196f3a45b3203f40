/*
 * Five confirmed clearings of pick-list tables. Each hands clearList its question, a delete of
 * every row and an insert of the placeholder row. clearList asks first, passes both statements to
 * catalogue::clear_list and then shows its outcome. A static RegisterClearing object registers
 * each function under its own name when the program starts, so other windows can call them by
 * name.
 */
#include "varnel/catalogue/clear_lists.h"

#include "rt/ui.h"
#include "rt/window.h"
#include "varnel/app/outcome.h"
#include "varnel/catalogue/catalogue_rules.h"

namespace {

void clearList(const QString& question, const QString& deleteSql, const QString& insertSql) {
  // Only a reply of 1, the OK button of the OK/Cancel box, goes on; Cancel or closing the box
  // leaves the table untouched.
  if (rt::MessageBox("提示", question, rt::Icon::Question, rt::Buttons::OKCancel, 1) != 1) return;
  // what the database refused is shown once the work is undone
  show_outcome(catalogue::clear_list(deleteSql, insertSql));
}

// Callers in other windows reach the functions by name.
struct RegisterClearing {
  RegisterClearing() {
    const std::pair<const char*, void (*)()> all[] = {{"clear_jfsp", clear_jfsp},
                                                      {"clear_zz", clear_zz},
                                                      {"clear_dw", clear_dw},
                                                      {"clear_jfdhsp", clear_jfdhsp},
                                                      {"clear_dgy", clear_dgy}};
    for (const auto& [name, fn] : all)
      rt::registerFunction(QString::fromUtf8(name), [fn](const QString&) {
        // The registered wrapper ignores its text argument and always returns 0.
        fn();
        return 0;
      });
  }
} registerClearing;

}  // namespace

void clear_jfsp() {
  clearList("即将清理零时积分商品信息，请确认？", "delete from jfsp where 1 =1",
            "insert into jfsp ( jfsp , frist ) values ( '无' , 1 )");
}

void clear_zz() {
  clearList("即将清理零时住址信息，请确认？", "delete from sell_zz where 1 =1",
            "insert into sell_zz ( jtzz ) values ( '无' )");
}

void clear_dw() {
  clearList("即将清理零时单位信息，请确认？", "delete from sell_dw where 1 =1",
            "insert into sell_dw ( dw ) values ( '无' )");
}

void clear_jfdhsp() {
  clearList("即将清理零时积分兑换商品信息，请确认？", "delete from jfdhsp where 1 =1",
            "insert into jfdhsp ( jfdhsp , frist ) values ( '无' , 1 )");
}

void clear_dgy() {
  clearList("即将清理零时导购员信息，请确认？", "delete from dgy where 1 =1",
            "insert into dgy ( dgy , frist ) values ( '无' , 1 )");
}
