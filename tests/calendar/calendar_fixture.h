/*
 * Describes customer rows for the calendar tests and inserts them into sell_user inside one unit
 * that is committed only after every row went in.
 */
#pragma once
// Customers for the calendar tests.
#include <QString>

#include "rt/sql.h"
#include "support/start_folder.h"

namespace caltest {

struct Customer {
  // Only id and the two dates are required; the rest default to a solar birthday, bz 0, a fixed
  // phone and an empty valid value.
  Customer(QString id, rt::Value shengri, rt::Value changshengri, QString srlx = "公历", int bz = 0,
           QString shouji = "13900000000", rt::Value valid = {})
      : id(id), shengri(shengri), changshengri(changshengri), srlx(srlx), bz(bz), shouji(shouji), valid(valid) {}
  QString id;
  rt::Value shengri, changshengri;
  QString srlx;
  int bz;
  QString shouji;
  rt::Value valid;
};

inline void addCustomers(std::initializer_list<Customer> cs) {
  rt::Transaction& t = rt::sqlca();
  rt::Unit unit(t);
  ASSERT_TRUE(unit.open()) << t.SQLErrText.toStdString();
  for (const Customer& c : cs) {
    // Placeholders bind in list order; name is 客户 plus the id, and xb, gddh, scye and ye are the
    // same for every row.
    ASSERT_EQ(t.Exec("insert into sell_user (id, name, xb, gddh, shouji, shengri, scye, ye, bz, srlx, changshengri, "
                     "valid) values (?, ?, '男', '0571-1234', ?, ?, 120.5, 30, ?, ?, ?, ?)",
                     {c.id, "客户" + c.id, c.shouji, c.shengri, c.bz, c.srlx, c.changshengri, c.valid}),
              0)
        << c.id.toStdString() << " " << t.SQLErrText.toStdString();
  }
  ASSERT_EQ(unit.commit(), 0) << t.SQLErrText.toStdString();
}

}  // namespace caltest
