#pragma once
// Catalogue window tests: a start folder with three rows in each catalogue, operators of
// each level, and response windows driven by class name as they open.
#include <QApplication>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "rt/sql.h"
#include "rt/window.h"
#include "support/other_station.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"

namespace cattest {

class Catalogue : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    sql("INSERT INTO oper (id, name, passwd, kkdate, lev, flag, prems) VALUES "
        "('0009', '管理', '1', '2020-01-01 00:00:00', '9', '0', '0000000'), "
        "('0001', '查询', '1', '2020-01-01 00:00:00', '1', '0', '1111111'), "
        "('0008', '操作', '1', '2020-01-01 00:00:00', '8', '0', '1111100'), "
        "('0007', '无导出', '1', '2020-01-01 00:00:00', '8', '0', '1111011')");
    sql("INSERT INTO card_class (id, card_class) VALUES (1, '金卡'), (2, '银卡'), (3, '普通')");
    sql("INSERT INTO autopoints (id, class, org, chang, weishu, cardclass) VALUES "
        "(3, '1', 50, 2, '0', '9'), (1, '1', 100, 1, '0', '1'), (2, '2', 0, 5, '1', '2')");
    sql("INSERT INTO jfsp (id, jfsp, petrolprice, frist, jfspsl) VALUES "
        "(1, '92#', 7.5, NULL, 4), (2, '95#', 8.1234, NULL, 5), (3, '0#', 7.2, NULL, 6)");
    sql("INSERT INTO car_class (id, card_class, car_class) VALUES (1, '金卡', '出租'), (2, '银卡', '私家'), "
        "(3, '金卡', '公交')");
    sql("INSERT INTO jfdhsp (id, jfdhsp, limter, userd, points, dhspsl) VALUES "
        "(1, '毛巾', 10, 2, 100, 7), (2, '雨伞', 5, 5, 300, 8), (3, '水杯', 20, 0, 50.5, 9)");
    sql("INSERT INTO yuangong (id, name) VALUES ('00001', '张三'), ('00002', '李四'), ('00003', '王五')");
    g_oprid = "0009";
    g_lev = "9";
    rt::setModalHandler([this](rt::Window* w) {
      w->show();
      QApplication::setActiveWindow(w);
      QApplication::processEvents();
      auto it = drivers.find(w->className());
      if (it != drivers.end()) it->second(w);
    });
  }

  // What to do with a response window of this class while it is open; a window without
  // a driver (or still open when its driver returns) is closed without a reply word.
  template <class W>
  void on(const QString& name, std::function<void(W*)> f) {
    drivers[name] = [f](rt::Window* w) { f(static_cast<W*>(w)); };
  }
  // Opens a window by name with a fresh reply word slot; true when it closed by itself.
  bool open(const QString& name, const QString& word = QString()) {
    rt::message().StringParm = word;
    closedByItself = true;
    rt::Open(name);
    return closedByItself;
  }
  // Call at the end of a driver: notes whether the window is still open.
  void note(const QString& name) { closedByItself = rt::findWindow(name) == nullptr; }

  // Rows of a query, fields joined by '|', rows by ';'.
  QString rows(const QString& query) {
    QString out;
    rt::Cursor c(rt::sqlca(), query);
    if (c.Open() != 0) return "<error: " + rt::sqlca().SQLErrText + ">";
    QString v;
    while (c.Fetch({v}) == 0) out += (out.isEmpty() ? "" : ";") + v;
    c.Close();
    return out;
  }

  std::map<QString, std::function<void(rt::Window*)>> drivers;
  bool closedByItself = true;
};

// The fixture with another station on the same database, ready to hold it.
class HeldCatalogue : public Catalogue {
 protected:
  void SetUp() override {
    Catalogue::SetUp();
    other = std::make_unique<testsupport::OtherStation>(path("data/points"));
  }
  void TearDown() override {
    other.reset();
    Catalogue::TearDown();
  }
  std::unique_ptr<testsupport::OtherStation> other;
};

// Types into an edit as the user does and confirms with Enter.
inline void typeEnter(QWidget* edit, const QString& text) {
  edit->setFocus();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace cattest
