// Tab walks each window's tab order as the operator meets it: from each stop Tab goes into the
// next stop that is shown and enabled at that moment and a letter typed there lands in it,
// Shift+Tab goes to the one before, wrapping at both ends; controls outside the order are
// never reached by Tab. In a grid that takes input Tab goes from each column's editor to the
// next column's and Shift+Tab to the one before; in a form Tab goes from field to field and on
// to the window's next stop. Enter that a window turns into a Tab lands where Tab does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "rt/dw/view.h"
#include "rt/environment.h"
#include "rt/profile.h"
#include "support/driver.h"
#include "varnel/app/globals.h"
#include "varnel/cardmgmt/w_rwrite.h"

namespace {

using testsupport::settle;

struct Walk {
  const char* window;
  const char* parm;                // the open parameter, or none
  std::vector<const char*> stops;  // the window's tab order
  std::function<void(rt::Window*)> prepare = {};
  const char* hint = nullptr;  // a box the window shows each time a field gets the focus
};

struct Grid {
  const char* window;
  std::vector<const char*> columns;                              // the grid's input columns in their tab order
  std::vector<std::pair<const char*, const char*>> values = {};  // what the first row must hold to be left
};

// The stop whose control holds the focus widget, or -1.
int holder(const std::vector<QWidget*>& stops, const QWidget* f) {
  int found = -1;
  for (size_t i = 0; f && i < stops.size(); ++i)
    if (stops[i] == f || stops[i]->isAncestorOf(f))
      if (found < 0 || stops[size_t(found)]->isAncestorOf(stops[i])) found = int(i);
  return found;
}

QString nameOf(const std::vector<QWidget*>& stops, int i) {
  return i < 0 ? "(" + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none") + ")"
               : stops[size_t(i)]->objectName();
}

bool reachable(const QWidget* s, const QWidget* w) { return s->isEnabled() && s->isVisibleTo(w); }

// A grid whose columns take input keeps Tab among its cells.
bool takesInput(const QWidget* s) {
  auto* dw = qobject_cast<const rt::dw::DataWindowControl*>(s);
  auto* table = dw ? qobject_cast<QTableView*>(dw->itemView()) : nullptr;
  return table && table->tabKeyNavigation();
}

// What the stop shows as typed text; nothing for a stop that takes no typing.
std::optional<QString> textOf(QWidget* s) {
  if (auto* e = qobject_cast<QLineEdit*>(s); e && !e->isReadOnly()) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(s); c && c->isEditable()) return c->currentText();
  if (auto* p = qobject_cast<QPlainTextEdit*>(s); p && !p->isReadOnly()) return p->toPlainText();
  return std::nullopt;
}
// Puts the text back as the code would, so that leaving the stop checks nothing.
void restore(QWidget* s, const QString& text) {
  if (auto* e = qobject_cast<rt::SingleLineEdit*>(s)) e->SetText(text);
  else if (auto* l = qobject_cast<QLineEdit*>(s)) l->setText(text);
  else if (auto* c = qobject_cast<QComboBox*>(s)) c->setEditText(text);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(s)) p->setPlainText(text);
}

void keyOnFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* f = QApplication::focusWidget();
  ASSERT_NE(f, nullptr) << "nothing has the focus";
  QTest::keyClick(f, key, mods);
  settle();
  settle();  // a Tab the key synthesised
}

void focusOn(QWidget* s) {
  QApplication::setActiveWindow(s->window());
  s->setFocus(Qt::MouseFocusReason);
  settle();
}

// From each stop Tab and Shift+Tab, looked at.
void walk(rt::Window* w, const Walk& c) {
  std::vector<QWidget*> stops;
  for (const char* n : c.stops) {
    QWidget* s = w->findChild<QWidget*>(n);
    ASSERT_NE(s, nullptr) << n;
    stops.push_back(s);
  }
  const int n = int(stops.size());
  auto neighbour = [&](int i, int dir) {
    for (int step = 1; step <= n; ++step) {
      const int j = ((i + dir * step) % n + n) % n;
      if (reachable(stops[size_t(j)], w)) return j;
    }
    return i;
  };
  int walked = 0;
  for (int i = 0; i < n; ++i) {
    QWidget* s = stops[size_t(i)];
    if (!reachable(s, w) || takesInput(s)) continue;  // a grid keeps Tab: looked at below
    SCOPED_TRACE(std::string("from ") + c.stops[size_t(i)]);
    for (const int dir : {1, -1}) {
      focusOn(s);
      ASSERT_EQ(holder(stops, QApplication::focusWidget()), i)
          << nameOf(stops, holder(stops, QApplication::focusWidget())).toStdString();
      keyOnFocus(dir > 0 ? Qt::Key_Tab : Qt::Key_Backtab, dir > 0 ? Qt::NoModifier : Qt::ShiftModifier);
      const int to = holder(stops, QApplication::focusWidget()), want = neighbour(i, dir);
      EXPECT_EQ(nameOf(stops, to).toStdString(), nameOf(stops, want).toStdString()) << (dir > 0 ? "Tab" : "Shift+Tab");
      if (dir < 0 || to != want) continue;
      QWidget* at = stops[size_t(to)];
      if (const auto before = textOf(at)) {
        keyOnFocus(Qt::Key_X);
        EXPECT_NE(textOf(at).value_or(*before), *before)
            << "a letter typed after Tab missed " << at->objectName().toStdString();
        restore(at, *before);
      }
    }
    ++walked;
  }
  EXPECT_GT(walked, 0);
}

class TabOrder : public desktop_test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    sql("insert into card_class (id, card_class) values (1, '汽油卡'), (2, '柴油卡'), (3, '金汽油卡')");
    sql("insert into car_class (id, card_class, car_class) values (1, '汽油卡', '轿车'), (2, '金汽油卡', '出租车')");
    sql("insert into jfsp (id, jfsp, petrolprice) values (1, '93号汽油', 6.38), (2, '0号柴油', 5.5)");
    sql("insert into yuangong (id, name) values ('00001', '张一'), ('00002', '王二')");
    sql("insert into jfdhsp (id, jfdhsp, points, limter, userd) values (1, '毛巾', 50, 10, 0)");
    sql("insert into autopoints (id, class, org, chang, weishu, cardclass) values (1, '1', 10, 1, '0', '金汽油卡')");
    sql("insert into sell_user (id, name, xb, nl, zz, dw, cphm, gddh, shouji, yxyg, jfcs, scye, ye, khrq, scfsrq, "
        "valid, bz, khlx, jyklx, srlx, zjlx, zjhm) values ('000123', '王五', '男', 42, '东街1号', '运输队', "
        "'冀A12345', '0311-1234567', '13800000000', '00002', 17, 1500, 1000, '2020-03-04 00:00:00', "
        "'2026-12-01 09:15:00', '2030-01-01 00:00:00', 0, '出租车', '金汽油卡', '公历', '身份证', '')");
  }
  void TearDown() override {
    rt::setModalHandler(nullptr);
    testsupport::closeAllWindows();
    rt::setScreenWidth(std::nullopt);
    Desktop::TearDown();
  }
};

void fillNameAndUnit(rt::Window* w) {
  // the window sends the focus back to an empty name or unit
  auto* r = static_cast<w_rwrite*>(w);
  r->sle_2->SetText("张三");
  r->sle_3->SetText("运输队");
}

const Walk kWalks[] = {
    {"w_startwork", nullptr, {"sle_1"}},
    {"w_login", nullptr, {"sle_1", "sle_2", "cb_1", "cb_2"}},
    {"main", nullptr, {"dw_1", "ddlb_1", "ddlb_2"}},
    {"w_magopr", nullptr, {"cb_3", "cb_1", "cb_4", "cb_2"}},
    {"w_chgpwd", nullptr, {"sle_3", "sle_1", "sle_2"}},
    {"w_addczy", nullptr, {"sle_1", "sle_2", "sle_3", "sle_4", "sle_5"}, {}, "提示："},
    {"w_sethkq", nullptr, {"ddlb_1", "ddlb_2", "ddlb_3", "ddlb_4"}},
    {"w_setzkcs", nullptr, {"sle_1", "sle_2", "ddlb_1", "ddlb_2"}},
    {"w_sellcard",
     nullptr,
     {"sle_1", "sle_2", "ddlb_3", "sle_4", "ddlb_4", "ddlb_5", "ddlb_7", "sle_3", "ddlb_cphm", "sle_cphm", "ddlb_klx",
      "ddlb_cllx", "sle_dwdh", "sle_shouji", "ddlb_zz", "ddlb_xyyg", "p_2"}},
    {"w_addvalue",
     nullptr,
     {"sle_10", "ddlb_2", "sle_beizhu", "sle_youhui", "ddlb_xyyg", "sle_jf", "p_2", "dw_1", "p_1"}},
    {"w_sellcard_manage", nullptr, {"sle_1", "cb_1", "cb_2"}},
    {"w_usepoint", nullptr, {"ddlb_1", "sle_num", "ddlb_2", "p_2", "p_1", "dw_1"}},
    {"w_reprint", nullptr, {"sle_1", "dw_1"}},
    {"w_reprint1", nullptr, {"sle_1", "dw_1"}},
    {"w_post", nullptr, {"sle_1", "dw_1"}},
    {"w_manage", nullptr, {"cb_2", "cb_3", "cb_4", "cb_5", "cb_6", "cb_9", "pb_2", "pb_3", "pb_4", "pb_5"}},
    {"w_transfer", nullptr, {"sle_1", "sle_2", "cb_1", "cb_2"}},
    {"w_rwrite",
     "updcard",
     {"sle_1", "sle_2", "sle_5", "sle_6", "sle_zjlx", "sle_zjhm", "sle_3", "sle_4", "sle_12", "sle_13", "mle_1",
      "ddlb_4", "sle_16", "ddlb_5", "sle_10"},
     fillNameAndUnit},
    {"w_updusermsg",
     "000123",
     {"sle_2", "sle_3", "sle_cphm", "sle_zjlx", "sle_zjhm", "sle_5", "sle_12", "sle_13", "sle_15", "sle_14", "sle_10",
      "ddlb_xyyg", "ddlb_klx", "ddlb_cllx", "p_1", "p_2"}},
    {"w_usermsg",
     "000123",
     {"sle_zjhm", "sle_zjlx", "sle_10", "sle_yxgy", "sle_jyklx", "sle_khlx", "cb_1", "p_1", "cb_3", "cb_2"}},
    {"w_query", nullptr, {"sle_1", "cb_1", "sle_2", "sle_3", "sle_4", "ddlb_1", "mc_1", "dw_1", "mc_2"}},
    // the query with the card-number option: the date fields and the type list take part
    {"w_query",
     nullptr,
     {"sle_1", "cb_1", "sle_2", "sle_3", "sle_4", "ddlb_1", "mc_1", "dw_1", "mc_2"},
     [](rt::Window* w) { QTest::mouseClick(w->findChild<QWidget*>("rb_2"), Qt::LeftButton); }},
    {"w_setjfsp", nullptr, {"dw_1", "cb_1", "cb_2", "cb_4", "cb_3"}},
    {"w_setautopoints", nullptr, {"dw_1", "cb_1", "cb_2", "cb_4", "cb_3"}},
    {"w_setcardclass", nullptr, {"dw_1", "cb_1", "cb_2", "cb_4", "cb_3"}},
    {"w_setcarclass", nullptr, {"dw_1", "cb_1", "cb_2", "cb_4", "cb_3"}},
    {"w_setjfdhsp", nullptr, {"dw_1", "cb_1", "cb_2", "cb_4", "cb_3"}},
    {"w_setyuangong", nullptr, {"dw_1", "cb_1", "cb_2", "cb_4", "cb_3"}},
    {"w_backup", nullptr, {"cb_1", "cb_2"}},
    {"w_setvalid", nullptr, {"ddlb_1", "ddlb_2"}},
    {"w_setupprt", nullptr, {"ddlb_printer", "cb_1", "cb_2"}},
    {"w_setftp", nullptr, {"sle_1", "sle_2", "sle_3", "sle_4"}},
    // the recipient pages are one stop
    {"w_sms",
     nullptr,
     {"sle_user", "sle_pwd", "cb_1", "tab_1", "ddlb_dl", "sle_prox_ip", "ddlb_1", "sle_prox_user", "sle_port",
      "sle_prox_pwd", "ddlb_2"}},
};

const Grid kGrids[] = {
    {"w_setjfsp", {"id", "jfsp", "petrolprice"}},
    {"w_setautopoints", {"id", "cardclass", "class", "org", "chang", "weishu"}},
    {"w_setcardclass", {"id", "card_class"}},
    {"w_setcarclass", {"id", "card_class", "car_class"}},
    {"w_setjfdhsp", {"id", "jfdhsp", "points", "limter", "userd"}},
    {"w_setyuangong", {"id", "name"}},
    {"w_post", {"unitprice", "sell_num"}, {{"unitprice", "5"}, {"sell_num", "1"}}},
};

}  // namespace

TEST_F(TabOrder, TabAndShiftTabFollowEachWindowsOrder) {
  rt::setScreenWidth(1280);  // the login window refuses narrower screens
  for (const Walk& c : kWalks) {
    SCOPED_TRACE(c.window);
    ui->setLenient(c.hint != nullptr);
    with(c.window, c.parm, [&](rt::Window* w) {
      if (c.prepare) c.prepare(w);
      walk(w, c);
    });
    for (const testsupport::Box& b : ui->shown)
      EXPECT_EQ(b.title.toStdString(), c.hint ? c.hint : "") << b.text.toStdString();
    ui->shown.clear();
    ui->setLenient(false);
  }
}

TEST_F(TabOrder, TabInAGridGoesFromColumnToColumn) {
  for (const Grid& c : kGrids) {
    SCOPED_TRACE(c.window);
    with(c.window, nullptr, [&](rt::Window* w) {
      auto* dw = w->findChild<rt::dw::DataWindowControl*>("dw_1");
      ASSERT_NE(dw, nullptr);
      auto* table = qobject_cast<QTableView*>(dw->itemView());
      ASSERT_NE(table, nullptr);
      ASSERT_GE(dw->RowCount(), 1);
      for (const auto& [column, value] : c.values) dw->SetItem(1, column, QString::fromUtf8(value));
      const QModelIndex first = table->model()->index(0, dw->model()->sectionOf(c.columns[0]));
      // the editor of the first column opened with a click and a double click
      QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(first).center());
      QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(first).center());
      settle();
      const int n = int(c.columns.size());
      // there and back: Tab from each column's editor, then Shift+Tab from each
      for (const int dir : {1, -1}) {
        for (int i = dir > 0 ? 0 : n - 1; dir > 0 ? i + 1 < n : i > 0; i += dir) {
          SCOPED_TRACE(std::string(dir > 0 ? "Tab from " : "Shift+Tab from ") + c.columns[size_t(i)]);
          QWidget* f = QApplication::focusWidget();
          ASSERT_TRUE(f && table->viewport()->isAncestorOf(f)) << "no editor open";
          ASSERT_EQ(table->currentIndex().column(), dw->model()->sectionOf(c.columns[size_t(i)]));
          keyOnFocus(dir > 0 ? Qt::Key_Tab : Qt::Key_Backtab, dir > 0 ? Qt::NoModifier : Qt::ShiftModifier);
          f = QApplication::focusWidget();
          EXPECT_TRUE(f && table->viewport()->isAncestorOf(f)) << "the key opened no editor";
          EXPECT_EQ(table->currentIndex().column(), dw->model()->sectionOf(c.columns[size_t(i + dir)]));
        }
      }
    });
  }
}

TEST_F(TabOrder, EnterThatMovesOnLandsWhereTabDoes) {
  struct Case {
    const char* window;
    const char* parm;
    const char* from;
    const char* to;
    std::function<void(rt::Window*)> prepare = {};
  };
  const Case cases[] = {
      {"w_sellcard", nullptr, "ddlb_klx", "ddlb_cllx"},
      {"w_sellcard", nullptr, "ddlb_cllx", "sle_dwdh"},
      {"w_rwrite", "updcard", "sle_2", "sle_5", fillNameAndUnit},
      {"w_rwrite", "updcard", "sle_4", "sle_12", fillNameAndUnit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " " + c.from);
    with(c.window, c.parm, [&](rt::Window* w) {
      if (c.prepare) c.prepare(w);
      QWidget* from = w->findChild<QWidget*>(c.from);
      QWidget* to = w->findChild<QWidget*>(c.to);
      ASSERT_TRUE(from && to);
      focusOn(from);
      keyOnFocus(Qt::Key_Return);
      QWidget* f = QApplication::focusWidget();
      EXPECT_TRUE(f == to || to->isAncestorOf(f)) << (f ? f->objectName().toStdString() : "none");
    });
  }
}

// The accrual's tools pictures (the goods and the sales staff editors) answer a click only: a
// round of Tab from where the window opens back to there, and one of Shift+Tab, never gives
// them the focus, though they are shown and enabled; the round backwards is the round forwards
// turned round.
TEST_F(TabOrder, TheAccrualsToolsPicturesAreNoStops) {
  with("w_addvalue", nullptr, [&](rt::Window* w) {
    const std::vector<QWidget*> tools = {w->findChild<QWidget*>("p_3"), w->findChild<QWidget*>("p_5")};
    for (QWidget* p : tools) {
      ASSERT_NE(p, nullptr);
      ASSERT_TRUE(p->isVisible() && p->isEnabled()) << p->objectName().toStdString();
    }
    // the window's control that holds the focus widget
    auto held = [w](QWidget* f) {
      while (f && f != w && f->objectName().isEmpty()) f = f->parentWidget();
      return std::string(f ? f->objectName().toUtf8().constData() : "none");
    };
    QWidget* start = QApplication::focusWidget();
    ASSERT_TRUE(start && w->isAncestorOf(start));
    auto round = [&](bool forward) {
      std::vector<std::string> seen;
      for (int i = 0; i < 40; ++i) {
        keyOnFocus(forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget* f = QApplication::focusWidget();
        for (QWidget* p : tools)
          EXPECT_FALSE(f && (f == p || p->isAncestorOf(f)))
              << (forward ? "Tab" : "Shift+Tab") << " went to " << p->objectName().toStdString() << " after "
              << (seen.empty() ? held(start) : seen.back());
        seen.push_back(held(f));
        if (!f || f == start) break;
      }
      EXPECT_EQ(QApplication::focusWidget(), start) << "the round did not come back to " << held(start);
      return seen;
    };
    const std::vector<std::string> forward = round(true);
    std::vector<std::string> backward = round(false);
    EXPECT_GT(forward.size(), 1u);
    // both end where they began; the stops between them come in the opposite order
    ASSERT_FALSE(backward.empty());
    std::reverse(backward.begin(), backward.end() - 1);
    EXPECT_EQ(backward, forward);
  });
}

TEST_F(TabOrder, TheQuerysFindPictureIsNoStopButTakesTheFocusByEnterAndClick) {
  with("w_query", nullptr, [&](rt::Window* w) {
    QWidget* find = w->findChild<QWidget*>("p_2");
    QWidget* search = w->findChild<QWidget*>("sle_1");
    ASSERT_TRUE(find && search);
    focusOn(search);
    keyOnFocus(Qt::Key_Return);  // Enter in the search field goes to the find picture
    EXPECT_EQ(QApplication::focusWidget(), find);
    keyOnFocus(Qt::Key_Tab);  // and Tab goes on from the search field
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "cb_1");
    focusOn(search);
    keyOnFocus(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), find);
    keyOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);  // back to the search field
    EXPECT_EQ(QApplication::focusWidget(), search);
  });
}

TEST_F(TabOrder, AWindowOpensWithTheFocusOnItsFirstStop) {
  // windows whose open event puts the focus nowhere
  const std::pair<const char*, const char*> cases[] = {
      {"w_setjfsp", "dw_1"},     {"w_setautopoints", "dw_1"}, {"w_setcardclass", "dw_1"},
      {"w_setcarclass", "dw_1"}, {"w_setjfdhsp", "dw_1"},     {"w_setyuangong", "dw_1"},
      {"w_backup", "cb_1"},      {"w_setftp", "sle_1"},       {"w_setupprt", "ddlb_printer"},
      {"w_setvalid", "ddlb_1"},  {"w_sethkq", "ddlb_1"},      {"w_transfer", "sle_1"},
  };
  for (const auto& [window, first] : cases) {
    SCOPED_TRACE(window);
    with(window, nullptr, [&](rt::Window* w) {
      QWidget* stop = w->findChild<QWidget*>(first);
      ASSERT_NE(stop, nullptr);
      QWidget* f = QApplication::focusWidget();
      EXPECT_TRUE(f && (f == stop || stop->isAncestorOf(f))) << (f ? f->objectName().toStdString() : "none");
    });
  }
}

TEST_F(TabOrder, TheSystemParameterFormTakesKeysAtOnce) {
  // from the opening, Tab round the form and back to its first field: the fields in their order
  // on the form, then the initialisation while it is shown; the pictures are no stops
  const std::vector<const char*> fields = {"name", "current_data", "jdbz", "hkbz", "limt_qiyou", "lint_chaiyou"};
  struct Case {
    const char* flag;
    std::vector<const char*> after;  // the stops after the last field, back to the first
  } cases[] = {{"1", {"cb_1", "name"}}, {"0", {"name"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CSH_FLAG=") + c.flag);
    rt::SetProfileString(ini_file, "SETUP", "CSH_FLAG", c.flag);
    std::vector<const char*> round = fields;
    round.insert(round.end(), c.after.begin(), c.after.end());
    with("w_updxtcs", nullptr, [&](rt::Window* w) {
      auto* dw = w->findChild<rt::dw::DataWindowControl*>("dw_1");
      ASSERT_NE(dw, nullptr);
      auto focused = [&] {
        QWidget* f = QApplication::focusWidget();
        return std::string(f ? f->objectName().toUtf8().constData() : "none");
      };
      // the first field takes what is typed at once
      QWidget* f = QApplication::focusWidget();
      ASSERT_TRUE(f && dw->isAncestorOf(f)) << focused();
      ASSERT_EQ(focused(), "name");
      const QString before = textOf(f).value_or("");
      keyOnFocus(Qt::Key_X);
      EXPECT_EQ(textOf(QApplication::focusWidget()).value_or(""), before + "x");
      for (size_t i = 1; i < round.size(); ++i) {
        keyOnFocus(Qt::Key_Tab);
        EXPECT_EQ(focused(), round[i]) << "Tab from " << round[i - 1];
      }
      for (size_t i = round.size() - 1; i > 0; --i) {
        keyOnFocus(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), round[i - 1]) << "Shift+Tab from " << round[i];
      }
    });
  }
}
