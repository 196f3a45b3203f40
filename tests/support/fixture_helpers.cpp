#include "support/fixture_helpers.h"

#include <gtest/gtest.h>

#include <QTest>

#include "rt/sql.h"
#include "rt/window.h"
#include "varnel/app/globals.h"

namespace testsupport {

void loginOperator(const QString& lev, const rt::Value& prems, bool withName) {
  rt::Transaction& t = rt::sqlca();
  t.Exec("DELETE FROM oper WHERE id = '0001'");
  ASSERT_EQ(t.Exec("INSERT INTO oper (id, name, passwd, lev, flag, prems) VALUES ('0001', '李四', '1', ?, '0', ?)",
                   {lev, prems}),
            0);
  ASSERT_EQ(t.Commit(), 0);
  g_oprid = "0001";
  if (withName) g_name = "李四";
  g_lev = lev;
}

void expectTypingStopsAt(rt::SingleLineEdit* edit, int limit) {
  SCOPED_TRACE(edit->objectName().toStdString());
  edit->SetText("");
  edit->setFocus();
  QTest::keyClicks(edit, QString(limit + 4, QLatin1Char('x')));
  EXPECT_EQ(edit->text().size(), limit);
  edit->SetText("");
}

namespace {
class StandIn : public rt::Window {
 public:
  StandIn(const QString& name, QStringList& log, bool withParm)
      : rt::Window(name, rt::WindowKind::Popup), log_(log), withParm_(withParm) {}
  void onOpen() override {
    QString entry = className();
    if (withParm_) entry += "|" + rt::message().StringParm;
    log_ << entry;
    Close();
  }

 private:
  QStringList& log_;
  bool withParm_;
};
}  // namespace

void registerStandIns(std::initializer_list<const char*> names, QStringList& log, bool withParm) {
  for (const char* n : names) {
    const QString name = QString::fromUtf8(n);
    rt::registerWindow(name, [name, &log, withParm] { return new StandIn(name, log, withParm); });
  }
}

}  // namespace testsupport
