#include "varnel/catalogue/catalogue_keys.h"

#include <optional>

#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/outcome.h"
#include "varnel/app/varnel.h"

namespace {
struct Key {
  const char* table;
  const char* index;
  const char* title;  // the editor that keeps the catalogue
};
// the same indexes as the delivered schema
const Key kKeys[] = {
    {"autopoints", "ux_autopoints_id", "自动换算积分设置"}, {"jfsp", "ux_jfsp_id", "油品设置"},
    {"card_class", "ux_card_class_id", "加油卡类型"},       {"car_class", "ux_car_class_id", "客户类型设置"},
    {"jfdhsp", "ux_jfdhsp_id", "积分兑换商品设置"},         {"yuangong", "ux_yuangong_id", "营销员工设置"},
};

// an older database gets the indexes at start-up
const RegisterUpgradeStep upgrade([] { check_catalogue_keys(); });

// The unique index `index` on the table's numbers, in a unit of its own: an index of that name
// that does not keep the numbers unique makes way for it.
Outcome make_unique_key(rt::Transaction& t, const Key& k) {
  rt::Unit unit(t);
  if (!unit.open() || t.Exec(QString("drop index if exists %1").arg(k.index)) != 0 ||
      t.Exec(QString("create unique index %1 on %2 (id)").arg(k.index, k.table)) != 0 || unit.commit() != 0)
    return Outcome::fail(t);
  return Outcome::post();
}
}  // namespace

QStringList check_catalogue_keys() {
  rt::Transaction& t = rt::sqlca();
  QStringList problems;
  // a read or write another station held up stops the check: what it could not read decides
  // nothing, and the next start checks again
  std::optional<Outcome> stopped;
  for (const Key& k : kKeys) {
    {
      // the reads that decide on the key agree with each other
      rt::ReadUnit read(t);
      if (!read.open()) {
        stopped = Outcome::fail(t);
        break;
      }
      const QStringList columns = rt::tableColumns(t, k.table);
      if (t.SQLCode < 0) {
        stopped = Outcome::fail(t);
        break;
      }
      if (columns.isEmpty()) continue;  // no such table
      const int present = rt::uniqueKeyPresent(t, k.table, "id");
      if (present < 0) {
        stopped = Outcome::fail(t);
        break;
      }
      if (present > 0) continue;
      // numbers already held by more than one row: reported, never removed here
      rt::Cursor c(t, QString("select id, count(*) from %1 where id is not null group by id having count(*) > 1 "
                              "order by id")
                          .arg(k.table));
      if (c.Open() != 0) {
        stopped = Outcome::fail(t);
        break;
      }
      QStringList repeated;
      rt::Value id;
      long long n = 0;
      long rc = 0;
      while ((rc = c.Fetch({id, n})) == 0) repeated << QString("编号%1有%2条").arg(id.toString()).arg(n);
      if (rc < 0) stopped = Outcome::fail(t);
      c.Close();
      if (stopped) break;
      if (!repeated.isEmpty()) {
        problems << QString("%1(%2)：%3").arg(k.title, k.table, repeated.join("，"));
        continue;
      }
    }
    // each index is committed on its own: one that fails takes no other with it
    const Outcome made = make_unique_key(t, k);
    if (made.busy || made.gone) {
      stopped = made;
      break;
    }
    if (made.failed()) problems << QString("%1(%2)：%3").arg(k.title, k.table, made.error);
  }
  if (!problems.isEmpty())
    rt::MessageBox("提示信息",
                   "下列设置中有编号相同的记录，保存时无法区分它们：\r\n" + problems.join("\r\n") +
                       "\r\n请在相应的设置窗口中删除或改正重复的编号。",
                   rt::Icon::Exclamation);
  if (stopped) show_failure(*stopped);
  return problems;
}
