#pragma once
// The main window on a fresh database: operators, journal rows and customers made to
// measure, fake windows that record what the entries open.
#include <QStringList>
#include <functional>

#include "rt/dw/view.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"
#include "varnel/mainwin/main.h"

namespace testsupport {
class OtherStation;
}

namespace mainwin_test {

// Every window the entries may open, recorded by name.
QStringList& opened();
// Puts recording stand-ins in place of the windows the entries open.
void registerStandIns();

class MainWin : public testsupport::StartFolder {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Logs in as an operator made here.
  void login(const QString& id, const QString& name, const QString& lev, const QString& prems = "1111111");
  void addOper(const QString& id, const QString& name, const QString& lev, const QString& prems,
               const QString& flag = "0");
  // One journal row; returns its number.
  long long addLsz(const QString& rq, int tsncode, const QString& oper, const QString& fse = "10", int bz = 0,
                   const QString& petrolfse = "0", const QString& yhje = "0");
  void addCustomer(const QString& id, int bz, const QString& ye, const QString& scye = "0",
                   const QString& shengri = QString(), const QString& changshengri = QString());
  // Opens the main window (its timer stopped, so the tests drive the ticks).
  class main* openMain();
  // Opens it as the program starts while `other` takes the database at the station row's read
  // and holds it through the opening, and through `whileHeld` after it; the start's boxes, the
  // busy text first, are checked and cleared.
  class main* openMainHeldFromTheStationRow(testsupport::OtherStation& other,
                                            const std::function<void(class main*)>& whileHeld = {});
  // Journal numbers shown by the list, in its order.
  QStringList shown(class main* w);
  // A user's choice in a drop-down list.
  void choose(rt::DropDownList* l, const QString& text);
};

}  // namespace mainwin_test
