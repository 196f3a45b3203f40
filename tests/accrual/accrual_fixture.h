#pragma once
// A start folder with fuel products, employees, card classes and one petrol card, the
// administrator logged in, and helpers to drive the accrual window.
#include <QProcess>
#include <QStringList>
#include <functional>

#include "rt/dw/print.h"
#include "rt/profile.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/driver.h"
#include "support/start_folder.h"
#include "varnel/accrual/w_addvalue.h"
#include "varnel/app/globals.h"

namespace accrual_test {

class Accrual : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    g_oprid = "9999";
    g_name = "系统管理员";
    g_lev = "9";
    g_hkbz = "0";
    g_limt_qiyou = rt::Decimal(5000);
    g_limt_chaiyou = rt::Decimal(10000);
    sql("insert into jfsp (id, jfsp, petrolprice) values (2, '93号汽油', 6.38), (10, '97号汽油', 7), "
        "(3, '0号柴油', 5.5), (4, '-10号柴油', 5.8)");
    sql("insert into yuangong (id, name) values ('00001', '张一'), ('00003', '李三'), ('00002', '王二')");
    sql("insert into card_class (id, card_class) values (1, '汽油卡'), (2, '柴油卡'), (3, '金汽油卡')");
    addCard("000123", "汽油卡");
  }
  void TearDown() override {
    rt::dw::setPrintToPdf(QString());
    rt::dw::setCurrentPrinter(QString());
    StartFolder::TearDown();
  }

  void addCard(const QString& id, const QString& jyklx, const QString& bz = "0",
               const QString& valid = "2030-01-01 00:00:00", const QString& ye = "1000") {
    ASSERT_TRUE(testsupport::commitWrites(
        "insert into sell_user (id, name, xb, nl, zz, cphm, gddh, shouji, yxyg, jfcs, scye, ye, khrq, "
        "scfsrq, valid, bz, khlx, jyklx, srlx) values (?, '王五', '男', 42, '东街1号', '冀A12345', "
        "'0311-1234567', '13800000000', '00002', 17, 1500.5, ?, '2020-03-04 08:00:00', "
        "'2026-12-01 09:15:00', ?, ?, '出租车', ?, '公历')",
        {id, ye, valid.isNull() ? rt::Value() : rt::Value(valid), bz.isNull() ? rt::Value() : rt::Value(bz), jyklx}));
  }

  // Opens the accrual window with the card in vg_cardno (or a parameter) and runs f while it
  // is open; f is not run when the window closed itself while opening.
  bool open(const QString& cardno, const std::function<void(w_addvalue*)>& f, const QString* parm = nullptr) {
    vg_cardno = cardno;
    bool ran = false;
    rt::setModalHandler([&](rt::Window* w) {
      if (w->className() != "w_addvalue") return;
      ran = true;
      f(static_cast<w_addvalue*>(w));
    });
    if (parm) rt::OpenWithParm("w_addvalue", *parm);
    else rt::Open("w_addvalue");
    rt::setModalHandler(nullptr);
    return ran;
  }

  // The amount typed and the field left with Tab, then the product whose list text starts
  // with the prefix chosen from the list, as the operator does.
  static void sale(w_addvalue* w, const QString& amount, const QString& productPrefix = QString()) {
    testsupport::Driver d(w);
    d.enter("sle_10", amount);
    if (!productPrefix.isEmpty()) {
      for (int i = 0; i < w->ddlb_2->count(); ++i)
        if (w->ddlb_2->itemText(i).startsWith(productPrefix)) d.choose("ddlb_2", w->ddlb_2->itemText(i));
    }
  }
  // A click on the posting picture.
  static void post(w_addvalue* w) { testsupport::Driver(w).click("p_2"); }

  QStringList boxes() const {
    QStringList out;
    for (const auto& b : ui->shown) out << b.title + "|" + b.text;
    return out;
  }
  QString pdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    if (!p.waitForFinished(20000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  }
  QString flag(const char* section, const char* key) { return rt::ProfileString(ini_file, section, key, "?"); }
};

}  // namespace accrual_test
