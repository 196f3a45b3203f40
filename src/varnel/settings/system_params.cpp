/*
 * Writes the system row xtcs and initialises the data, each step inside an rt::Unit on the shared
 * sqlca transaction, and returns an Outcome that is failed, refused or posted. save_params writes
 * the form's edits and reads name, jdbz and hkbz back before committing. mark_backed_up moves the
 * day state from "f" to "0", and mark_uploaded_backup calls it and tells the operator. initialise
 * drops and recreates the LSZ journal and empties sell_user.
 */
#include "varnel/settings/system_params.h"

#include "rt/dw/datawindow.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "varnel/app/globals.h"
#include "varnel/settings/dbfile.h"

namespace settings {
namespace {
// DDL for the LSZ journal, which initialise recreates after dropping it.
const QString kLsz = QStringLiteral(
    "CREATE TABLE LSZ (lsh counter,rq  datetime NOT NULL,tsncode byte,user_id varchar(6) NOT NULL,"
    "user_name varchar(10) NOT NULL,user_dw varchar(40),user_cphm varchar(40),petrolfse  currency,"
    "petrolliters  currency,petrolPrice  currency,fse  currency,ye currency,bz byte,jfsp varchar(40),"
    "dgy varchar(20),jfdhsp varchar(40),yhje  currency,unit  byte,beiyong1 varchar(40),"
    "beiyong2 varchar(40),beiyong3 varchar(40)) ; ");
}  // namespace

Outcome save_params(rt::dw::DataWindow& dw, Params& saved) {
  // the pending edit is taken before the database is held: a value its field refuses has told
  // its box, and the write fails
  if (dw.AcceptText() != 1) return Outcome::fail(QString());
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open() || dw.Update() != 1) return Outcome::fail(t);
  Params read;
  std::optional<QString> jdbz;
  rt::Value name;
  // The read happens inside the unit, so it sees the row about to be committed; a null jdbz
  // becomes an empty string.
  if (t.SelectInto("select name , jdbz , hkbz from xtcs ", {}, {name, jdbz, read.hkbz}) != 0) return Outcome::fail(t);
  if (unit.commit() != 0) return Outcome::fail(t);
  read.name = name.toString();
  read.jdbz = jdbz.value_or(QString());
  // `saved` changes only after the commit has succeeded.
  saved = read;
  return Outcome::post();
}

Outcome mark_backed_up() {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open() || t.Exec("update xtcs set jdbz ='0' where jdbz ='f'") != 0) return Outcome::fail(t);
  // The row count is taken before the commit. Zero rows means the state was not "f", so the
  // outcome is refused rather than posted.
  const long long changed = t.SQLNRows;
  if (unit.commit() != 0) return Outcome::fail(t);
  if (changed == 0) return Outcome::refuse(NotDue, "备份数据库", "备份数据库文件失败!");
  return Outcome::post();
}

Outcome initialise() {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  if (!unit.open()) return Outcome::fail(t);
  const std::pair<QString, InitStep> steps[] = {
      {"DROP TABLE lsz;", DropJournal}, {kLsz, MakeJournal}, {"delete from sell_user;", EmptyCards}};
  for (const auto& [ddl, step] : steps)
    if (t.ExecuteImmediate(ddl) != 0) {
      Outcome o = Outcome::fail(t);
      // `why` names the failing step; for example, MakeJournal when the CREATE fails. No later
      // step runs after a failure.
      o.why = step;
      return o;
    }
  if (unit.commit() != 0) return Outcome::fail(t);
  return Outcome::post();
}

void mark_uploaded_backup(const QString& title) {
  if (g_srtx != "f") return;
  const Outcome o = mark_backed_up();
  if (o.posted()) {
    rt::MessageBox(title, "备份数据库文件成功!");
    // The global follows the database only after a posted mark.
    g_srtx = "0";
  } else if (o.failed()) {
    tellFailure(title, o.with_stored("备份文件已传到服务器，但营业日尚未标记为已备份，请再备份一次。"),
                "备份数据库文件失败!");
  } else {
    show_outcome(o);  // the table was not due a backup
  }
}

}  // namespace settings
