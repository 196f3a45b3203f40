#pragma once
// Statistics and period closing on a fresh database: cards, journal rows and operators made
// to measure, and helpers that read the tables back as text.
#include <QApplication>
#include <QStringList>
#include <functional>

#include "rt/sql.h"
#include "rt/window.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"

namespace stats_test {

class Stats : public testsupport::StartFolder {
 protected:
  void SetUp() override;
  void TearDown() override;

  void login(const QString& lev, const std::optional<QString>& prems = QString("1111111"));
  // One card; amounts as text, "null" for a null.
  void addCard(const QString& id, const QString& ye, const QString& scye = "0",
               const QString& khrq = "2011-01-02 08:00:00", const QString& scfsrq = "2011-01-07 09:15:00");
  // One journal row.
  void journal(const QString& rq, int tsncode, const QString& fse, const QString& dgy = "无", int bz = 0,
               const QString& user_id = "000001");
  // The rows of a query, columns joined by '|', nulls as "<null>".
  QStringList rows(const QString& query);
  // The boxes shown so far as "title|text".
  QStringList boxes() const;

  // Shows a window and makes it active, so focus events reach its controls.
  static void activate(QWidget* w);
  // Runs `body` while a response window is open.
  static void drive(const QString& name, const std::function<void(rt::Window*)>& body);
};

}  // namespace stats_test
