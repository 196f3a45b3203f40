/*
 * Sets up each SMS window test in a fresh start folder with an sms::FakeClient installed through
 * sms::setClient. The installed object is owned by that call, and client keeps only a raw pointer
 * to it for expectations. Helpers insert customer and birthday rows with SQL, open the window and
 * look it up by name, read and select list items, and read result files or settings keys. TearDown
 * clears the client after the folder so no test sees another's calls.
 */
#pragma once
// The SMS window's fixture: the start folder with a fake platform client installed.
#include <QFile>
#include <QStringList>
#include <QTest>

#include "support/fakes/fake_sms.h"
#include "rt/sql.h"
#include "rt/window.h"
#include "support/start_folder.h"
#include "varnel/sms/w_sms.h"

namespace smstest {

class SmsTest : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    auto fake = std::make_unique<sms::FakeClient>();
    client = fake.get();
    sms::setClient(std::move(fake));
  }
  // The installed client is removed and the raw pointer nulled, so it never outlives the object it
  // points to.
  void TearDown() override {
    StartFolder::TearDown();
    sms::setClient(nullptr);
    client = nullptr;
  }

  void customer(const QString& id, const QString& shouji, const QString& name = "张三", const QString& xb = "男",
                int bz = 0) {
    // bz defaults to 0; the window tests use 1 for a frozen customer, who is listed, and 3 for a
    // closed one, who is not.
    sql(QString("insert into sell_user (id, shouji, name, xb, bz) values ('%1', '%2', '%3', '%4', %5)")
            .arg(id, shouji, name, xb)
            .arg(bz));
  }
  void birthday(const QString& id, const QString& shouji, const QString& shengri, const QString& syts,
                const QString& name = "李四", const QString& xb = "女") {
    // shengri and syts go in unquoted, so callers pass SQL literals such as null or a quoted date.
    sql(QString("insert into shengri_tmp (id, shouji, name, xb, shengri, syts) values ('%1', '%2', '%3', "
                "'%4', %5, %6)")
            .arg(id, shouji, name, xb, shengri, syts));
  }

  // A failed lookup is recorded as a test failure and nullptr is returned, so callers ASSERT on
  // the result.
  w_sms* open() {
    rt::Open("w_sms");
    auto* w = qobject_cast<w_sms*>(rt::findWindow("w_sms"));
    EXPECT_NE(w, nullptr);
    return w;
  }

  static QStringList items(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
  static void select(QListWidget* l, std::initializer_list<int> rows) {
    // Adds to the current selection without clearing it; each row must exist.
    for (int r : rows) l->item(r)->setSelected(true);
  }

  // The raw bytes of a result file; "<none>" when it does not exist.
  QByteArray file(const QString& name) {
    QFile f(path(name));
    if (!f.open(QIODevice::ReadOnly)) return "<none>";
    return f.readAll();
  }
  QString ini(const QString& key);

  sms::FakeClient* client = nullptr;
};

}  // namespace smstest
