#include "support/fixture_helpers.h"

#include <gtest/gtest.h>

#include "rt/sql.h"
#include "rt/window.h"
#include "varnel/app/globals.h"
#include "varnel/card/card.h"
#include "varnel/customer/w_usermsg.h"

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

void viewCustomerDetails(const QString& id) {
  rt::setModalHandler([](rt::Window* w) {
    if (auto* d = qobject_cast<w_usermsg*>(w)) d->p_1_clicked();
  });
  EXPECT_EQ(rt::OpenWithParm("w_usermsg", id), 1);
  rt::setModalHandler(nullptr);
  EXPECT_EQ(rt::findWindow("w_usermsg"), nullptr);
}

void swipeCard(cardreader::FakeReader& reader, const QString& flag, const QString& card,
               const std::function<void(rt::Window*)>& following) {
  vg_open_flag = flag;
  reader.cardText = creat_cardno(card);
  rt::setModalHandler(following);
  EXPECT_EQ(rt::Open("w_readcard"), 1);
  if (rt::Window* dialog = rt::findWindow("w_readcard")) dialog->onTimer();
  rt::setModalHandler(nullptr);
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
