#pragma once
// A start folder with a logged-in administrator, cards and redemption goods, stand-ins for
// the windows this subsystem opens, and a way to drive a response window while it is open.
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "rt/controls.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"

namespace redeemtest {

inline QStringList& opened() {
  static QStringList o;
  return o;
}

// Notes that it was opened and closes again.
class StandIn : public rt::Window {
 public:
  explicit StandIn(const QString& name) : rt::Window(name, rt::WindowKind::Popup) {}
  void onOpen() override {
    opened() << className();
    Close();
  }
};

class RedeemFolder : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    for (const char* n : {"w_setupprt", "w_setjfdhsp"}) {
      const QString name = QString::fromUtf8(n);
      rt::registerWindow(name, [name] { return new StandIn(name); });
    }
    opened().clear();
    g_oprid = "9999";
    g_name = "系统管理员";
    g_lev = "9";
    g_hkbz = "0";
  }
  void TearDown() override {
    rt::clearKeyState();
    StartFolder::TearDown();
  }

  // A card in state bz with balance ye; valid is a date text or "" for null.
  void addCard(const QString& id, const QString& ye, const QString& bz = "0", const QString& valid = "",
               const QString& srlx = "公历") {
    ASSERT_TRUE(testsupport::commitWrites(
        "INSERT INTO sell_user (id, name, xb, nl, zz, dw, cphm, gddh, shouji, shengri, yxyg, "
        "jfcs, scye, ye, scfsrq, valid, bz, jyklx, khlx, khrq, srlx) VALUES (?, '张三', '男', "
        "40, '某路1号', '某单位', '京A12345', '010-1234', '13900000000', '1986-05-03 00:00:00', "
        "'李四', 3, 500, ?, '2026-01-02 08:00:00', ?, ?, '汽油卡', '普通', "
        "'2020-03-04 00:00:00', ?)",
        {id, rt::Value(rt::Dec(ye)), valid.isEmpty() ? rt::Value() : rt::Value(valid),
         bz.isEmpty() ? rt::Value() : rt::Value(bz.toLongLong()), srlx}));
  }
  // A redemption good; limter "" is null.
  void addGoods(const QString& name, const QString& points, const QString& limter = "", long long userd = 0) {
    ASSERT_TRUE(testsupport::commitWrites(
        "INSERT INTO jfdhsp (jfdhsp, points, limter, userd) VALUES (?, ?, ?, ?)",
        {name, rt::Value(rt::Dec(points)), limter.isEmpty() ? rt::Value() : rt::Value(limter.toLongLong()), userd}));
  }
  // Opens a response window and runs f while it is open (f is not run when the window
  // closed itself while opening). Returns whether f ran.
  template <class W>
  bool drive(const QString& name, std::function<void(W*)> f, const QString* parm = nullptr) {
    bool ran = false;
    rt::setModalHandler([&](rt::Window* w) {
      ran = true;
      QApplication::setActiveWindow(w);
      f(static_cast<W*>(w));
    });
    if (parm) rt::OpenWithParm(name, *parm);
    else rt::Open(name);
    rt::setModalHandler(nullptr);
    return ran;
  }
  QStringList boxes() const {
    QStringList out;
    for (const auto& b : ui->shown) out << b.title + "|" + b.text;
    return out;
  }
};

}  // namespace redeemtest
