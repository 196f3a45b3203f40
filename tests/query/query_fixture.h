#pragma once
// The query window on a fresh database: an operator, cards and journal rows made to
// measure, stand-ins that record the windows opened and a recording export entry.
#include <QStringList>
#include <functional>

#include "rt/sql.h"
#include "rt/window.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"
#include "varnel/query/w_query.h"

namespace query_test {

class Query : public testsupport::StartFolder {
 protected:
  void SetUp() override;
  void TearDown() override;

  void login(const QString& lev, const QString& prems = "1111111");
  void addCard(const QString& id, const QString& name, const QString& shouji, int bz = 0);
  void addRow(const QString& card, const QString& rq, int tsncode, const QString& fse, const QString& ye);
  // Opens the window and runs body while it is open (its timer stopped: the test ticks).
  void drive(const std::function<void(w_query*)>& body);
  QStringList boxes() const;

  // "name|StringParm" of every stand-in window opened
  static QStringList opened;
  // arguments of the export entry calls
  static std::vector<rt::dw::DataWindow*> exported;
};

// The values of one column of the list, in list order.
QStringList column(rt::dw::DataWindow& dw, const QString& col);

}  // namespace query_test
