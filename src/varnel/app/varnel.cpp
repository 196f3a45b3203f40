#include "varnel/app/varnel.h"

#include <QDir>
#include <sqlite3.h>
#include <cstdio>
#include <vector>

#include "platform/winapi/winapi.h"
#include "rt/controls.h"
#include "rt/dbcopy.h"
#include "rt/paths.h"
#include "rt/sql.h"
#include "varnel/app/outcome.h"
#include "rt/ui.h"
#include "rt/window.h"
#include "varnel/app/dbcheck.h"
#include "varnel/app/globals.h"

namespace {
// A connected file that is damaged or no database of this system is no connection: the
// station would write into it or meet missing tables at every step. The quick check reads
// the whole file once (see bench/startcheck_bench.cpp for its cost).
void check_database(rt::Transaction& t) {
  QString why;
  switch (databaseFault(t, true, &why)) {
    case DbFault::None:
      return;
    case DbFault::Damaged:
      t.Disconnect();
      t.setError("数据库文件已损坏，不能使用！请用备份恢复。");
      return;
    case DbFault::NotOurs:
      t.Disconnect();
      t.setError("数据库文件中没有本系统的数据表，不是本系统的数据库！");
      return;
    case DbFault::Busy:
      // another station held the file past the wait: nothing is known to be wrong with it
      t.Disconnect();
      t.setError(rt::Transaction::busyText(), SQLITE_BUSY);
      return;
  }
}
}  // namespace

bool connected_and_sound(rt::Transaction& t) {
  if (t.SQLCode == 0) check_database(t);
  if (t.SQLCode == 0) return true;
  // a held database is busy, never a fault of the connection
  if (t.busy()) show_failure(Outcome::fail(t));
  else connect_error();
  return false;
}

void varnel::create() {
  appName = "varnel";
  rt::message() = rt::Message();
  reset_globals();
}

bool varnel::open(const QString&) {
  current_dir = QDir::toNativeSeparators(rt::currentDirectory());
  ini_file = current_dir + "\\toll.ini";
  g_dbname = current_dir + "\\data\\points";
  rt::Transaction& t = rt::sqlca();
  t.DBMS = "ODBC";
  t.DBParm = "ConnectString='driver=Microsoft Access Driver (*.mdb);DBQ=" + g_dbname + "'";
  t.Connect();
  if (!connected_and_sound(t)) return false;
  // what copies ended midway left behind, unless a running station still writes it
  rt::removeLeftovers(t.databasePath());
  if (rt::Open("w_login") != 1) {
    std::fprintf(stderr, "points: the login window is not available\n");
    return false;
  }
  return true;
}

void varnel::destroy() {
  rt::sqlca().Disconnect();
  rt::message() = rt::Message();
}

void connect_error() {
  const rt::Transaction& t = rt::sqlca();
  rt::MessageBox("数据库连接失败",
                 "请与管理员联系。错误号:" + QString::number(t.SQLCode) + "\r\n错误原因:" + t.SQLErrText);
}

int sql_error() {
  if (rt::sqlca().SQLCode < 0) show_failure(Outcome::fail(rt::sqlca()));
  return 0;
}

namespace {
int tabIfDown(int vk) {
  if (!rt::KeyDown(vk)) return 0;
  winapi::keybd_event(vk_tab, 0, 0, 0);
  winapi::keybd_event(vk_tab, 0, 2, 0);
  return 1;
}
}  // namespace

int on_udownarrow() { return tabIfDown(rt::vk::Down); }
int on_rleftarrow() { return tabIfDown(rt::vk::Right); }
int on_enterdown() { return tabIfDown(rt::vk::Enter); }

namespace {
std::vector<void (*)()>& upgradeSteps() {
  static std::vector<void (*)()> steps;
  return steps;
}

// One customer row per card number: the unique index, made when the file lacks it. Card
// numbers that are stored twice already are named to the operator; the index waits for them.
bool check_unique_cards(rt::Transaction& t) {
  {
    // the table and its keys, as one look
    rt::ReadUnit read(t);
    if (rt::tableColumns(t, "sell_user").isEmpty()) return t.SQLCode == 0;
    // kept unique by any index, whatever its name
    if (rt::uniqueKeyPresent(t, "sell_user", "id") > 0) return true;
  }
  QStringList twice;
  bool made = false;
  {
    rt::Unit unit(t);
    if (!unit.open()) return false;
    rt::Cursor c(t, "select id from sell_user where id is not null group by id having count ( * ) > 1 order by id");
    c.Open();
    QString id;
    while (c.Fetch({id}) == 0) twice << id;
    // read inside the unit that holds the database; numbers that could not all be read make no
    // index
    const bool read = t.SQLCode == 100;
    c.Close();
    // an index of that name that does not keep the numbers unique makes way
    made = read && twice.isEmpty() && t.Exec("DROP INDEX IF EXISTS ux_sell_user_id") == 0 &&
           t.ExecuteImmediate("CREATE UNIQUE INDEX ux_sell_user_id ON sell_user (id);") == 0 && unit.commit() == 0;
  }
  // the unit has ended before the operator is told
  if (made) return true;
  if (t.busy()) return false;
  if (!twice.isEmpty())
    rt::MessageBox("提示", "客户资料中以下卡号有重复记录，请处理后重新登录：" + twice.join("，"), rt::Icon::StopSign);
  else rt::MessageBox("错误", "无法建立客户卡号的唯一索引，请检查数据库文件！", rt::Icon::StopSign);
  return true;
}
}  // namespace

int check_table() {
  rt::Transaction& t = rt::sqlca();
  struct Add {
    const char* table;
    const char* column;
    const char* type;
  };
  // The newer columns, each added on its own when the table lacks it.
  static const Add adds[] = {
      {"sell_user", "zjlx", "TEXT(25)"}, {"sell_user", "zjhm", "TEXT(25)"},
      {"sell_user", "srlx", "char(4)"},  {"sell_user", "changshengri", "datetime"},
      {"jfdhsp", "dhspsl", "long"},      {"jfsp", "jfspsl", "long"},
      {"oper", "prems", "TEXT(25)"},
  };
  // The upgrade is one unit, silent as ever: all columns added, or none (the unit rolls back as
  // it ends) and -1.
  rt::Unit unit(t);
  if (!unit.open()) return -1;
  for (const Add& a : adds) {
    QStringList cols = rt::tableColumns(t, a.table);
    if (t.SQLCode != 0) return -1;
    if (cols.isEmpty()) continue;  // no such table: nothing to upgrade
    bool present = false;
    for (const QString& c : cols)
      if (c.compare(a.column, Qt::CaseInsensitive) == 0) present = true;
    if (present) continue;
    if (t.ExecuteImmediate(QString("ALTER TABLE %1 ADD COLUMN %2 %3;").arg(a.table, a.column, a.type)) != 0) return -1;
    // Only a column added now gets its value; stored values are never reset.
    if (QString(a.column) == "zjlx") {
      if (t.Exec("update sell_user set zjlx = ?", {QString("身份证")}) != 0) return -1;
    } else if (QString(a.column) == "srlx") {
      if (t.Exec("update sell_user set srlx = ?", {QString("公历")}) != 0) return -1;
    }
  }
  if (unit.commit() != 0) return -1;
  if (!check_unique_cards(t)) return -1;
  for (void (*step)() : upgradeSteps()) step();
  return 0;
}

RegisterUpgradeStep::RegisterUpgradeStep(void (*step)()) { upgradeSteps().push_back(step); }
