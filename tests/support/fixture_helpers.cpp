#include "support/fixture_helpers.h"

#include "support/driver.h"

#include <QFontMetrics>
#include <QTableView>
#include <algorithm>

#include "rt/dw/view.h"
#include "rt/dw/render.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QFile>
#include <sqlite3.h>

#include "rt/sql.h"
#include "support/writes.h"
#include "rt/window.h"
#include "varnel/app/globals.h"
#include "varnel/card/card.h"
#include "varnel/customer/w_usermsg.h"
#include "varnel/issue/w_sellcard.h"

namespace testsupport {

void damageFirstPageOf(const QString& db, const char* table) {
  // Stays 0 only when the table is not found, and the ASSERT after the close stops the function
  // before the seek then.
  long long page = 0;
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &h), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(h, "select rootpage from sqlite_master where name = ?", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) page = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  // Closed before the ASSERT below, because a failed ASSERT returns at once and would leave the
  // handle open.
  sqlite3_close(h);
  ASSERT_EQ(rc, SQLITE_ROW) << table;
  QFile f(db);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // Pages are numbered from 1 and taken as 4096 bytes here: a root page of 3 starts at byte 8192.
  f.seek((page - 1) * 4096);
  f.write(QByteArray(4096, '\x5a'));
}

void loginOperator(const QString& lev, const rt::Value& prems, bool withName) {
  // The delete first lets repeated calls in one database insert the same id without a clash.
  ASSERT_TRUE(commitWrites({{"DELETE FROM oper WHERE id = '0001'"},
                            {"INSERT INTO oper (id, name, passwd, lev, flag, prems) VALUES ('0001', '李四', '1', ?, "
                             "'0', ?)",
                             {lev, prems}}}));
  g_oprid = "0001";
  if (withName) g_name = "李四";
  g_lev = lev;
}

void viewCustomerDetails(const QString& id) {
  // Runs in the detail view as it opens modally, so OpenWithParm returns only after the exit
  // picture closes it; the earlier handler is put back after.
  auto before = rt::setModalHandler([](rt::Window* w) {
    if (auto* d = qobject_cast<w_usermsg*>(w)) d->p_1_clicked();
  });
  EXPECT_EQ(rt::OpenWithParm("w_usermsg", id), 1);
  rt::setModalHandler(before);
  // Checks that the view closed rather than stayed open after the handler ran.
  EXPECT_EQ(rt::findWindow("w_usermsg"), nullptr);
}

void swipeCard(cardreader::FakeReader& reader, const QString& flag, const QString& card,
               const std::function<void(rt::Window*)>& following) {
  vg_open_flag = flag;
  reader.cardText = creat_cardno(card);
  auto before = rt::setModalHandler(following);
  EXPECT_EQ(rt::Open("w_readcard"), 1);
  // The dialog reads the card on its tick, so the tick is given at once; `following` handles any
  // window the read opens while the handler is in place.
  if (rt::Window* dialog = rt::findWindow("w_readcard")) dialog->onTimer();
  rt::setModalHandler(before);
}

void fillIssueForm(w_sellcard* w, const QString& cardno, const QString& salesperson) {
  Driver d(w);
  d.type("sle_1", cardno);
  d.type("sle_2", "张三");
  d.choose("ddlb_3", "女");
  d.type("sle_4", "35");
  d.choose("ddlb_4", "5");
  d.choose("ddlb_5", "3");
  d.choose("ddlb_7", "身份证");
  d.type("sle_3", "11010519491231002X");
  d.choose("ddlb_cphm", "京");
  d.type("sle_cphm", "A12345");
  d.type("sle_dwdh", "郑州");
  d.type("sle_shouji", "13800138000");
  d.type("ddlb_zz", "人民路1号");
  // An empty salesperson leaves the list as the form opened it.
  if (!salesperson.isEmpty()) d.choose("ddlb_xyyg", salesperson);
}

void expectTypingStopsAt(rt::SingleLineEdit* edit, int limit) {
  SCOPED_TRACE(edit->objectName().toStdString());
  edit->SetText("");
  edit->setFocus();
  // Four characters past the limit: with a limit of 10, 14 are typed and 10 must remain.
  QTest::keyClicks(edit, QString(limit + 4, QLatin1Char('x')));
  EXPECT_EQ(edit->text().size(), limit);
  // Emptied again, as it was set before typing, so the text typed does not reach any check when
  // focus leaves.
  edit->SetText("");
}

namespace {
// A window that logs its opening and closes itself within onOpen, so the caller's Open returns
// straight away.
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
  // Held by reference: the list given to registerStandIns must outlive every window opened under
  // these names.
  QStringList& log_;
  bool withParm_;
};
}  // namespace

void registerStandIns(std::initializer_list<const char*> names, QStringList& log, bool withParm) {
  for (const char* n : names) {
    const QString name = QString::fromUtf8(n);
    // The name is copied into the factory, the log only referenced.
    rt::registerWindow(name, [name, &log, withParm] { return new StandIn(name, log, withParm); });
  }
}

}  // namespace testsupport

namespace testsupport {

namespace {
// The widest of a text in a font and in the faces it may be shown in.
int widest(const QFont& font, const QString& text) {
  // The measure in each face is kept at its widest, so a text counts as cut if any face the font
  // may fall back to makes it too wide.
  int w = 0;
  for (const QString& face : {font.family(), QString("DejaVu Sans"), QString("Liberation Sans"),
                              QString("Noto Sans CJK SC"), QString("Noto Serif CJK SC")}) {
    QFont f(font);
    f.setFamilies({face});
    w = std::max(w, QFontMetrics(f).horizontalAdvance(text));
  }
  return w;
}
}  // namespace

QStringList cutTexts(rt::dw::DataWindowControl& dw, const QStringList& objects) {
  QStringList cut;
  auto* table = qobject_cast<QTableView*>(dw.itemView());
  rt::dw::DataWindowModel* model = dw.model();
  // Only a grid shown as a table can be measured; anything else gives this single entry.
  if (!table || !model) return {"not a grid"};
  // the program's own font, for objects without a face of their own
  QFont programFont("Noto Sans CJK SC");
  programFont.setPointSize(10);
  const rt::dw::Scale print;  // layout units at 96 dots per inch, as on paper at any resolution
  for (const QString& name : objects) {
    const int section = model->sectionOf(name);
    const rt::dw::ObjectDef* o = dw.definition()->findObject(name);
    if (section < 0 || !o) {
      cut << name + " not shown";
      continue;
    }
    // The title is the object named with "_t" first, and otherwise a header text placed at the
    // same x as the column.
    const rt::dw::ObjectDef* title = dw.definition()->findObject(name + "_t");
    for (const rt::dw::ObjectDef& h : dw.definition()->objects)
      if (!title && h.type == rt::dw::ObjType::Text && h.band == "header" && h.getInt("x") == o->getInt("x"))
        title = &h;
    // A header showing the object's own name means the grid found no title text for it.
    if (model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString() == name) cut << name + " has no title";
    const int screen = table->columnWidth(section);
    // Row 0 is the header title and rows 1 to RowCount the data rows, read at model row r - 1.
    for (long r = 0; r <= dw.RowCount(); ++r) {
      const QString text = r == 0 ? model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString()
                                  : model->data(model->index(int(r - 1), section), Qt::DisplayRole).toString();
      const QVariant own = r == 0 ? model->headerData(section, Qt::Horizontal, Qt::FontRole)
                                  : model->data(model->index(int(r - 1), section), Qt::FontRole);
      const QFont font = own.isValid() ? own.value<QFont>() : programFont;
      // a cell keeps a few pixels of margin on each side
      if (widest(font, text) + 8 > screen) cut << QString("%1 %2: %3 (screen)").arg(name).arg(r).arg(text);
      const rt::dw::ObjectDef* printed = r == 0 ? title : o;
      // A header with no title object has nothing printed to measure.
      if (!printed) continue;
      const QFont pf = rt::dw::objectFont(*printed, dw, r, 96);
      // The printout allows 2 pixels of margin against the object's layout width scaled to print.
      if (widest(pf, text) + 2 > printed->getInt("width") * print.sx)
        cut << QString("%1 %2: %3 (printed)").arg(name).arg(r).arg(text);
    }
  }
  return cut;
}

}  // namespace testsupport
