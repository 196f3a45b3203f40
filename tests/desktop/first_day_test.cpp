// A station's first day, as the README leads it: from the delivered database, log in, set up
// a card type and a fuel named after its fuel, issue a card onto the simulated reader's
// stripe file, swipe it and post a sale that earns points (the litres, by default).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QPointer>
#include <QTest>
#include <functional>

#include "desktop/desktop_fixture.h"
#include "platform/cardreader/cardreader.h"
#include "rt/dw/datawindow.h"
#include "rt/environment.h"
#include "rt/sql.h"
#include "support/driver.h"
#include "support/fixture_helpers.h"
#include "varnel/accrual/w_addvalue.h"
#include "varnel/app/globals.h"
#include "varnel/catalogue/catalogue_editor.h"
#include "varnel/issue/w_sellcard.h"
#include "varnel/operators/w_login.h"
#include "varnel/settings/w_setup.h"

namespace {

class FirstDay : public desktop_test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    cardreader::setReader(std::make_unique<cardreader::SimulatedReader>());
    reader = nullptr;
    g_oprid.clear();
    g_name.clear();
    g_lev.clear();
    // each modal window the road opens is driven by its step; the others run as they would
    rt::setModalHandler([this](rt::Window* w) {
      w->show();
      QCoreApplication::processEvents();
      auto step = steps.find(w->className());
      if (step != steps.end()) {
        step.value()(w);
        return;
      }
      QPointer<rt::Window> open = w;
      testsupport::pumpUntil([&] { return open.isNull() || open->isClosing(); });
    });
  }
  void TearDown() override {
    rt::setModalHandler(nullptr);
    cardreader::setReader(nullptr);
    Desktop::TearDown();
  }
  // 新增 in a catalogue editor, then the row typed as the operator types it: the keys go where
  // the focus is, the first cell's text over the proposed number ("" keeps it), Tab between
  // the cells.
  static void addRow(catalogue_editor* w, const QStringList& cells) {
    testsupport::Driver d(w);
    d.click("cb_2");
    ASSERT_EQ(w->dw_1->GetColumnName(), "id");
    for (const QString& text : cells) {
      if (!text.isEmpty()) d.keys(text);
      d.key(Qt::Key_Tab);
    }
  }
  template <class W>
  static W* control(QWidget* w, const char* name) {
    W* c = w->findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  QMap<QString, std::function<void(rt::Window*)>> steps;
};

}  // namespace

TEST_F(FirstDay, FromTheDeliveredDatabaseASwipedCardEarnsPoints) {
  ASSERT_EQ(scalar("select count(*) from card_class"), "0");
  ASSERT_EQ(scalar("select count(*) from jfsp"), "0");
  QFile::remove(path("card.txt"));

  // log in as the delivered administrator, on a 1024x768 screen
  rt::setScreenWidth(1024);
  ASSERT_EQ(rt::Open("w_login"), 1);
  auto* login = qobject_cast<w_login*>(rt::findWindow("w_login"));
  ASSERT_NE(login, nullptr);
  {
    testsupport::Driver d(login);
    d.type("sle_1", "9999");
    d.key(Qt::Key_Return);
    d.keys("9999");
    d.key(Qt::Key_Return);
    ASSERT_EQ(d.focused(), "cb_1");
    d.key(Qt::Key_Return);
  }
  ASSERT_TRUE(testsupport::pumpUntil([] { return rt::findWindow("main") != nullptr; }));
  auto* m = qobject_cast<class main*>(rt::findWindow("main"));
  ASSERT_NE(m, nullptr);
  m->Timer(0);

  // 设置 → 加油卡类型 and 油品设置
  steps["w_setcardclass"] = [&](rt::Window* win) {
    auto* w = static_cast<catalogue_editor*>(win);
    addRow(w, {"", "汽油卡"});
    ui->expect("提示信息", "提交成功!");
    w->cb_1->click();
    w->cb_3->click();
  };
  steps["w_setjfsp"] = [&](rt::Window* win) {
    auto* w = static_cast<catalogue_editor*>(win);
    addRow(w, {"1", "92号汽油", "8"});
    ui->expect("提示信息", "提交成功!");
    w->cb_1->click();
    w->cb_3->click();
  };
  steps["w_setup"] = [&](rt::Window* win) {
    auto* w = static_cast<w_setup*>(win);
    w->cb_6->click();
    w->cb_9->click();
    w->p_2->click();
  };
  m->p_6->click();
  EXPECT_TRUE(ui->allShown());
  EXPECT_EQ(scalar("select card_class from card_class"), "汽油卡");
  EXPECT_EQ(scalar("select count(*) || ':' || ifnull(id, '-') || '|' || ifnull(jfsp, '-') || '|' || "
                   "ifnull(petrolprice, '-') from jfsp"),
            "1:1|92号汽油|8");

  // 发放积分卡: the card of type 汽油卡 is issued and its stripe written to card.txt
  steps["w_sellcard"] = [&](rt::Window* win) {
    auto* w = static_cast<w_sellcard*>(win);
    // no sales staff yet: the salesperson stays the first entry
    testsupport::fillIssueForm(w, "000123", "");
    w->ddlb_xyyg->SelectItem(0);
    ASSERT_EQ(w->ddlb_klx->text(), "汽油卡");
    ui->expect("提示！", "是否写卡信息？", 1);
    w->p_2->click();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return QFile::exists(path("card.txt")); }));
    w->p_1->click();
  };
  m->p_3->click();
  ASSERT_EQ(scalar("select jyklx from sell_user where id = '000123'"), "汽油卡");
  ASSERT_TRUE(QFile::exists(path("card.txt")));

  // 添加积分: the swipe reads card.txt, 100 yuan of 92号汽油 at 8 yuan earn 12.5 points
  bool posted = false;
  steps["w_addvalue"] = [&](rt::Window* win) {
    auto* w = static_cast<w_addvalue*>(win);
    EXPECT_EQ(w->sle_1->text(), "000123");
    EXPECT_TRUE(w->ddlb_2->text().contains("92号汽油"));
    testsupport::Driver d(w);
    d.enter("sle_10", "100");
    EXPECT_EQ(w->sle_jf->text(), "12.50");
    ui->expect("提示", "请再次确认积分充值额:[12.50]分?", 1);
    w->p_2->click();
    posted = ui->allShown();
    w->p_1->click();
  };
  m->p_4->click();
  ASSERT_TRUE(testsupport::pumpUntil([&] { return posted || rt::findWindow("w_readcard") == nullptr; }));
  testsupport::pumpUntil([&] { return posted; });
  EXPECT_TRUE(posted);
  EXPECT_EQ(scalar("select ye from sell_user where id = '000123'"), "12.5");
  EXPECT_EQ(scalar("select count(*) from lsz where user_id = '000123' and tsncode = '2' and fse = 12.5"), "1");
  testsupport::expectNoOpenTransaction("after the posting");
  rt::setScreenWidth(std::nullopt);
}
