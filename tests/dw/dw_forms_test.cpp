// Freeform forms with pages and buttons, drop-down and check-box columns, typed date
// columns and printed receipts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QAbstractItemView>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QTest>

#include "rt/dw/datawindow.h"
#include "rt/sql.h"
#include "support/driver.h"
#include "support/start_folder.h"

using namespace rt::dw;
using testsupport::StartFolder;

namespace {

RegisterDefinition d_class("d_t_class", [](Definition& d) {
  d.select = "SELECT id, name FROM t_class ORDER BY id";
  d.column("id", ColType::Long);
  d.column("name", ColType::Char, 16);
});

// One customer per page with page buttons, a drop-down DataWindow and a check box.
RegisterDefinition d_card("d_t_card", [](Definition& d) {
  d.style = Style::Freeform;
  d.rowsPerPage = 1;
  d.select = "SELECT id, name, cls, vip, valid, shengri FROM t_card ORDER BY id";
  d.updateTable = "t_card";
  d.column("id", ColType::Char, 6).key();
  d.column("name", ColType::Char, 10);
  d.column("cls", ColType::Long);
  d.column("vip", ColType::Char, 1);
  d.column("valid", ColType::DateTime);
  d.column("shengri", ColType::Date);
  d.band("header", 100);
  d.band("detail", 900);
  d.text("t_head", "header", "客户信息查询结果").at(10, 10, 1000, 80);
  d.text("id_t", "detail", "用户号").at(10, 10, 300, 64);
  d.field("id").at(320, 10, 400, 64);
  d.field("name").at(320, 90, 400, 64);
  d.field("cls").at(320, 170, 400, 64).dddw("d_t_class", "name", "id");
  d.field("vip").at(320, 250, 400, 64).checkBox("Y", "N", "VIP");
  d.field("valid")
      .at(320, 330, 600, 64)
      .format("[shortdate]", "if(string(valid, 'yyyy-mm-dd') = '1900-01-01', '\"无\"', '[shortdate]')")
      .color(0, "if(date(valid) < today(), rgb(255,0,0), rgb(0,0,0))");
  d.compute("c_birthday", "detail", "if(string(shengri, 'yyyy-mm-dd') = '1900-01-01', '', string(shengri, 'mm月dd日'))")
      .at(320, 410, 400, 64);
  d.compute("c_page", "detail", "'第 ' + page() + ' 条    共 ' + pageCount() + '条'").at(10, 800, 800, 64);
  d.button("b_2", "detail", "上一条", "pageprior").at(10, 500, 200, 80);
  d.button("b_1", "detail", "下一条", "pagenext").at(220, 500, 200, 80);
  d.button("b_4", "detail", "其他操作", "").at(430, 500, 200, 80);
});

// A receipt: everything in the detail band, one receipt per row.
RegisterDefinition d_receipt("d_t_receipt", [](Definition& d) {
  d.style = Style::Freeform;
  d.select = "SELECT id, name, cls FROM t_card WHERE id = ?";
  d.arg("id", ColType::Char);
  d.column("id", ColType::Char, 6);
  d.column("name", ColType::Char, 10);
  d.column("cls", ColType::Long);
  d.band("header", 0);
  d.band("detail", 752);
  d.text("t1", "detail", "积分兑换小票").at(100, 10, 554, 64).align(2);
  d.field("id").at(10, 100, 700, 64);
  d.field("name").at(10, 180, 700, 64);
  d.field("cls").at(10, 260, 700, 64).codeTable({{"普通", "1"}, {"贵宾", "2"}});
  d.compute("c_end", "detail", "name + '期待您再次光临'").at(10, 340, 700, 64);
});

class Forms : public StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    sql("CREATE TABLE t_class (id INTEGER, name TEXT)");
    sql("INSERT INTO t_class VALUES (1, '普通卡'), (2, 'VIP卡')");
    sql("CREATE TABLE t_card (id TEXT PRIMARY KEY, name TEXT, cls INTEGER, vip TEXT, valid TEXT, shengri TEXT)");
    sql("INSERT INTO t_card VALUES ('000001', '张三', 2, 'Y', '1900-01-01 00:00:00', '1980-05-03 00:00:00'),"
        " ('000002', '李四', 7, 'N', '2030-01-01 00:00:00', '1900-01-01 00:00:00'),"
        " ('000003', '王五', 1, NULL, '2020-06-01 00:00:00', NULL)");
  }
};

}  // namespace

TEST_F(Forms, FreeformPagesAndButtons) {
  DataWindowControl dw(nullptr, "dw_1");
  dw.resize(400, 300);
  dw.setDataObject("d_t_card");
  dw.SetTransObject(rt::sqlca());
  ASSERT_EQ(dw.Retrieve(), 3);
  EXPECT_EQ(dw.GetRow(), 1);
  EXPECT_EQ(dw.GetItemString(dw.GetRow(), "c_page"), "第 1 条    共 3条");
  std::vector<std::pair<long, QString>> clicks;
  QObject::connect(&dw, &DataWindowControl::clicked, [&](long row, const QString& o) { clicks.push_back({row, o}); });
  dw.click(1, "b_1");  // next
  EXPECT_EQ(dw.GetRow(), 2);
  EXPECT_EQ(dw.Describe("evaluate('c_page', 2)"), "第 2 条    共 3条");
  dw.click(2, "b_1");
  dw.click(3, "b_1");  // stays on the last
  EXPECT_EQ(dw.GetRow(), 3);
  dw.click(3, "b_2");  // previous
  EXPECT_EQ(dw.GetRow(), 2);
  dw.click(2, "b_4");  // a user button only reports the click
  EXPECT_EQ(dw.GetRow(), 2);
  ASSERT_EQ(clicks.size(), 5u);
  EXPECT_EQ(clicks.back(), std::make_pair(2L, QString("b_4")));
  // the filter narrows the pages
  dw.SetFilter("id = " + Quote("000003") + " or name = " + Quote("张三"));
  dw.Filter();
  EXPECT_EQ(dw.pageCount(), 2);
  dw.grab();  // paints without trouble
  // printed, each customer is a page of its own with its page line
  QString pdf = path("cards.pdf");
  ASSERT_EQ(Print(dw, pdf), 1);
  QProcess p;
  p.start("pdftotext", {pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
  pages.removeIf([](const QString& t) { return t.trimmed().isEmpty(); });
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains("张三"));
  EXPECT_TRUE(pages[0].contains("第 1 条    共 2条") || pages[0].contains("第 1 条 共 2条")) << pages[0].toStdString();
  EXPECT_TRUE(pages[1].contains("王五"));
  EXPECT_TRUE(pages[1].contains("共 2条"));
}

TEST_F(Forms, DropDownCheckBoxAndDateDisplays) {
  DataWindow dw("d_t_card");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve();
  EXPECT_EQ(dw.LookUpDisplay(3, 1), "VIP卡");
  EXPECT_EQ(dw.LookUpDisplay(3, 2), "7");  // no such class: the raw value
  EXPECT_EQ(dw.Describe("evaluate('LookUpDisplay(cls)', 3)"), "普通卡");
  ASSERT_NE(dw.GetChild("cls"), nullptr);
  EXPECT_EQ(dw.GetChild("cls")->RowCount(), 2);
  EXPECT_EQ(dw.GetChild("name"), nullptr);
  EXPECT_EQ(dw.Describe("cls.DDDW.Name"), "d_t_class");
  EXPECT_EQ(dw.Describe("vip.CheckBox.On"), "Y");
  EXPECT_EQ(dw.Describe("cls.CheckBox.On"), "?");
  EXPECT_EQ(dw.Describe("vip.DDDW.Name"), "?");
  EXPECT_EQ(dw.Describe("valid.coltype"), "datetime");
  EXPECT_EQ(dw.Describe("shengri.coltype"), "date");
  EXPECT_EQ(dw.Describe("DataWindow.Processing"), "0");
  // typed date columns
  EXPECT_EQ(dw.GetItemDateTime(2, "valid"), QDateTime(QDate(2030, 1, 1), QTime(0, 0)));
  EXPECT_EQ(dw.GetItemDate(1, "shengri"), QDate(1980, 5, 3));
  EXPECT_TRUE(dw.GetItem(3, "shengri").isNull());
  // "no date" shows as 无, others as short dates; the birthday as month and day
  EXPECT_EQ(dw.displayText(5, 1), "无");
  EXPECT_EQ(dw.displayText(5, 2), "2030-01-01");
  EXPECT_EQ(dw.GetItemString(1, "c_birthday"), "05月03日");
  EXPECT_EQ(dw.GetItemString(2, "c_birthday"), "");
  // colour by date against the fixed clock
  EXPECT_EQ(dw.Describe("evaluate('if(date(valid) < today(), rgb(255,0,0), rgb(0,0,0))', 3)"), "255");
  EXPECT_EQ(dw.Describe("evaluate('if(date(valid) < today(), rgb(255,0,0), rgb(0,0,0))', 2)"), "0");
  // a date filter compares dates, a date written back is stored in the database form
  dw.SetFilter("valid > '2025-1-1'");
  dw.Filter();
  EXPECT_EQ(dw.RowCount(), 1);
  dw.SetItem(1, "valid", QString("2031.2.3"));
  ASSERT_EQ(dw.Update(), 1);
  testsupport::expectNoOpenTransaction("after the update");  // stored by the update alone
  EXPECT_EQ(scalar("select valid from t_card where id = '000002'"), "2031-02-03 00:00:00");
}

TEST_F(Forms, RowHeightByExpressionAndScrolling) {
  DataWindow dw("d_t_card");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve();
  EXPECT_EQ(dw.Describe("evaluate('rowheight()', 1)"), "900");
  ASSERT_EQ(dw.Modify("DataWindow.detail.height='900~tif(vip = ~'Y~', 1200, 900)'"), "");
  EXPECT_EQ(dw.Describe("evaluate('rowheight()', 1)"), "1200");
  EXPECT_EQ(dw.Describe("evaluate('rowheight()', 2)"), "900");
  EXPECT_EQ(dw.ScrollToRow(99), 1);  // past the end: the last row
  EXPECT_EQ(dw.GetRow(), 3);
  EXPECT_EQ(dw.SetRow(0), -1);
  EXPECT_EQ(dw.SetRow(4), -1);
}

TEST_F(Forms, ReceiptPrintsOneBandPerRow) {
  DataWindow dw("d_t_receipt");
  dw.SetTransObject(rt::sqlca());
  EXPECT_EQ(dw.SetSQLSelect("SELECT id, name, cls FROM t_card WHERE id = 1;"), 1);
  EXPECT_EQ(dw.SetSQLSelect("DELETE FROM t_card"), -1);
  EXPECT_EQ(dw.SetSQLSelect("SELECT id FROM t_card"), -1);  // too few columns
  // one statement only: text pasted after the SELECT cannot add another
  EXPECT_EQ(dw.SetSQLSelect("SELECT id, name, cls FROM t_card WHERE id = 1; DELETE FROM t_card"), -1);
  ASSERT_EQ(dw.SetSQLSelect("SELECT id, name, cls FROM t_card WHERE id <> '000002' ORDER BY id"), 1);
  ASSERT_EQ(dw.Retrieve(), 2);
  QString pdf = path("receipt.pdf");
  ASSERT_EQ(Print(dw, pdf), 1);
  QProcess p;
  p.start("pdftotext", {pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  QStringList want = {"积分兑换小票", "000001", "张三", "贵宾", "张三期待您再次光临",
                      "积分兑换小票", "000003", "王五", "普通", "王五期待您再次光临"};
  int at = 0;
  for (const QString& w : want) {
    int i = text.indexOf(w, at);
    ASSERT_GE(i, 0) << w.toStdString() << " in\n" << text.toStdString();
    at = i + w.size();
  }
}

TEST_F(Forms, PrinterByNameOrTheDefault) {
  setPrintToPdf(QString());
  DataWindow dw("d_t_receipt");
  // nothing installed
  EXPECT_EQ(PrintOpen("交易清单打印", "no such printer"), -1);
  setCurrentPrinter(QString());
  EXPECT_EQ(PrintOpen("交易清单打印"), -1);
  EXPECT_EQ(PrintClose(-1), -1);
  EXPECT_EQ(Print(dw), -1);
  // a default printer does not stand in for a named one, and a named one that is not there
  // becomes no printer of the run
  printers->add("办公室");
  printers->defaultName = "办公室";
  EXPECT_EQ(PrintOpen("交易清单打印", "no such printer"), -1);
  setCurrentPrinter("no such printer");
  EXPECT_EQ(currentPrinter(), "");
  // with none named it serves, also right after a named one failed; the job is taken at its close
  long job = PrintOpen("交易清单打印");
  ASSERT_GT(job, 0);
  EXPECT_EQ(PrintDataWindow(job, dw), 1);
  EXPECT_TRUE(printers->handed.empty());
  EXPECT_EQ(PrintClose(job), 1);
  ASSERT_EQ(printers->handed.size(), 1u);
  EXPECT_EQ(printers->handed[0].printer, "办公室");
  // a job the printer system does not take is a failed close
  printers->refuseHandOver = true;
  job = PrintOpen("交易清单打印");
  ASSERT_GT(job, 0);
  EXPECT_EQ(PrintDataWindow(job, dw), 1);
  EXPECT_EQ(PrintClose(job), -1);
  EXPECT_EQ(Print(dw), -1);
  EXPECT_EQ(printers->handed.size(), 1u);
}

TEST_F(Forms, InsertAndDeleteOfNewRowsWriteNothing) {
  DataWindow dw("d_t_card");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve();
  long r = dw.InsertRow(1);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(dw.GetItemStatus(1, 0), ItemStatus::New);
  EXPECT_EQ(dw.GetItemString(2, "id"), "000001");
  EXPECT_EQ(dw.ModifiedCount(), 0);  // a new row without values is not written
  dw.SetItem(1, "id", QString("000009"));
  dw.DeleteRow(1);
  EXPECT_EQ(dw.DeletedCount(), 0);
  ASSERT_EQ(dw.Update(), 1);
  testsupport::expectNoOpenTransaction("after the update");  // stored by the update alone
  EXPECT_EQ(scalar("select count(*) from t_card"), "3");
  EXPECT_EQ(dw.InsertRow(9), -1);
  EXPECT_EQ(dw.DeleteRow(9), -1);
}

TEST_F(Forms, DataObjectSwitchAndRedraw) {
  DataWindowControl dw(nullptr, "dw_1");
  dw.setDataObject("d_t_card");
  dw.SetTransObject(rt::sqlca());
  dw.Retrieve();
  EXPECT_EQ(dw.DataObject(), "d_t_card");
  dw.setDataObject("d_t_receipt");
  EXPECT_EQ(dw.RowCount(), 0);
  EXPECT_EQ(dw.Describe("DataWindow.column.count"), "3");
  EXPECT_EQ(dw.Retrieve(QString("000002")), 1);
  // with redraw off the view keeps what it showed until redraw is on again
  dw.SetSQLSelect("SELECT id, name, cls FROM t_card ORDER BY id");
  dw.Retrieve();
  EXPECT_EQ(dw.itemView()->model()->rowCount(), 3);
  dw.SetRedraw(false);
  dw.SetFilter("cls = 1");
  dw.Filter();
  EXPECT_EQ(dw.RowCount(), 1);
  EXPECT_EQ(dw.itemView()->model()->rowCount(), 3);
  dw.grab();
  dw.SetRedraw(true);
  EXPECT_EQ(dw.itemView()->model()->rowCount(), 1);
  EXPECT_EQ(dw.setDataObject("d_nosuch"), -1);
  EXPECT_EQ(dw.RowCount(), 0);
  EXPECT_EQ(dw.Describe("DataWindow.Objects"), "!");
  EXPECT_EQ(dw.GetItemString(1, "id"), "");
}

TEST_F(Forms, UpdateWritesOnlyTheUpdateTablesColumns) {
  auto def = std::make_shared<Definition>();
  def->name = "d_t_join";
  def->select = "SELECT t_card.id, t_card.name, t_class.name FROM t_card JOIN t_class ON t_class.id = t_card.cls";
  def->updateTable = "t_card";
  def->column("id", ColType::Char, 6).db("t_card.id").key();
  def->column("name", ColType::Char, 10).db("t_card.name");
  def->column("class_name", ColType::Char, 16).db("t_class.name");
  DataWindow dw;
  dw.setDefinition(def);
  dw.SetTransObject(rt::sqlca());
  ASSERT_EQ(dw.Retrieve(), 2);
  dw.SetItem(1, "name", QString("赵六"));
  dw.SetItem(1, "class_name", QString("changed"));
  ASSERT_EQ(dw.Update(), 1) << rt::sqlca().SQLErrText.toStdString();
  testsupport::expectNoOpenTransaction("after the update");  // stored by the update alone
  EXPECT_EQ(scalar("select name from t_card where id = '" + dw.GetItemString(1, "id") + "'"), "赵六");
  EXPECT_EQ(scalar("select count(*) from t_class where name = 'changed'"), "0");
}

// Reads the syntax the way the export does: the first name= and row_in_detail= of each
// line that starts with "column(" after a CR LF.
TEST_F(Forms, SyntaxColumnLinesReadByFirstNameAndRowInDetail) {
  DataWindow dw("d_t_card");
  QString s = dw.Describe("DataWindow.Syntax");
  QStringList names;
  int p = 0;
  while ((p = s.indexOf("\r\ncolumn(", p)) >= 0) {
    int e = s.indexOf("\r\n", p + 7);
    QString line = s.mid(p, (e < 0 ? s.size() : e) - p);
    int n = line.indexOf("name=");
    int r = line.indexOf("row_in_detail=");
    ASSERT_GE(n, 0);
    ASSERT_GE(r, 0);
    names << line.mid(n + 5, line.indexOf(' ', n + 5) - n - 5) + ":" +
                 line.mid(r + 14, line.indexOf(' ', r + 14) - r - 14);
    if (e < 0) break;
    p = e;
  }
  EXPECT_EQ(names, QStringList({"id:1", "name:1", "cls:1", "vip:1", "valid:1"}));
}

// A one-row parameter form without a key of its own: every column is a key, so the row is
// found by all its original values.
std::shared_ptr<Definition> parameterForm() {
  auto def = std::make_shared<Definition>();
  def->name = "d_t_par";
  def->style = Style::Freeform;
  def->select = "SELECT name, days, mode, limit1 FROM t_par";
  def->updateTable = "t_par";
  def->column("name", ColType::Char, 50).key();
  def->column("days", ColType::Char, 1).key();
  def->column("mode", ColType::Long).key();
  def->column("limit1", ColType::Long).key();
  def->band("header", 0);
  def->band("detail", 600);
  def->field("name").at(320, 0, 800, 64).tab(10).limit(50);
  def->field("days").at(320, 100, 400, 64).tab(20).codeTable({{"1日", "1"}, {"3日", "3"}, {"9日", "9"}});
  def->field("mode").at(320, 200, 400, 64).tab(30).ddlb({{"划卡方式", "0"}, {"手工录入", "1"}});
  def->field("limit1").at(320, 300, 400, 64).tab(40);
  return def;
}

TEST_F(Forms, FreeformFieldsAreEditedInPlace) {
  sql("CREATE TABLE t_par (name TEXT, days TEXT, mode INTEGER, limit1 INTEGER)");
  sql("INSERT INTO t_par VALUES ('油站', '3', 0, NULL)");
  auto def = parameterForm();
  DataWindowControl dw(nullptr, "dw_1");
  dw.resize(400, 300);
  dw.setDefinition(def);
  dw.SetTransObject(rt::sqlca());
  ASSERT_EQ(dw.Retrieve(), 1);
  dw.show();
  QWidget* view = dw.findChild<QWidget*>("view");
  ASSERT_NE(view, nullptr);
  auto at = [](int x, int y) { return QPoint(x * 7 / 32 + 4, y / 4 + 4); };
  // a click on the name opens an editor over it with the value
  QTest::mouseClick(view, Qt::LeftButton, {}, at(320, 0));
  auto* name = view->findChild<QLineEdit*>("name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "油站");
  name->setText("新油站");
  QTest::keyClick(name, Qt::Key_Tab);  // accepted, on to the code table field
  EXPECT_EQ(dw.GetItemString(1, "name"), "新油站");
  auto* days = view->findChild<QComboBox*>("days");
  ASSERT_NE(days, nullptr);
  EXPECT_EQ(days->currentText(), "3日");
  days->setCurrentIndex(2);
  QTest::keyClick(days, Qt::Key_Tab);
  EXPECT_EQ(dw.GetItemString(1, "days"), "9");
  auto* mode = view->findChild<QComboBox*>("mode");
  ASSERT_NE(mode, nullptr);
  mode->setCurrentIndex(1);
  QTest::keyClick(mode, Qt::Key_Tab);
  EXPECT_EQ(dw.GetItemString(1, "mode"), "1");
  // a number field refuses text and keeps its editor
  auto* limit = view->findChild<QLineEdit*>("limit1");
  ASSERT_NE(limit, nullptr);
  limit->setText("abc");
  ui->expect("d_t_par");
  QTest::keyClick(limit, Qt::Key_Return);
  EXPECT_TRUE(ui->allShown());
  EXPECT_TRUE(dw.editPending());
  limit->setText("500");
  QTest::keyClick(limit, Qt::Key_Return);
  EXPECT_EQ(dw.GetItemString(1, "limit1"), "500");
  QCoreApplication::processEvents();
  ASSERT_EQ(dw.Update(), 1) << rt::sqlca().SQLErrText.toStdString();
  testsupport::expectNoOpenTransaction("after the update");  // stored by the update alone
  EXPECT_EQ(scalar("select name || '|' || days || '|' || mode || '|' || limit1 from t_par"), "新油站|9|1|500");
}

// A window left for another one and come back to has the focus in the field that was being
// edited, open with what was typed there, and the next key goes in: nothing is accepted or
// refused meanwhile. The same for the field the form opened when it got the focus.
TEST_F(Forms, AWindowSwitchKeepsTheOpenField) {
  sql("CREATE TABLE t_par (name TEXT, days TEXT, mode INTEGER, limit1 INTEGER)");
  sql("INSERT INTO t_par VALUES ('油站', '3', 0, NULL)");
  const struct {
    const char* what;
    const char* column;
    int y;              // where the field is clicked; -1: the form gets the focus from the code
    const char* typed;  // typed over the field, or none
    const char* stored;
  } cases[] = {
      {"a typed name", "name", 0, "新油站", "油站"},
      {"a number the field refuses", "limit1", 300, "abc", ""},
      {"the field the form opened", "name", -1, nullptr, "油站"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget window;
    auto* dw = new DataWindowControl(&window, "dw_1");
    dw->setGeometry(0, 0, 400, 300);
    window.resize(400, 340);
    auto* beside = new QLineEdit(&window);  // another control of the window
    beside->setGeometry(0, 310, 200, 24);
    dw->setDefinition(parameterForm());
    dw->SetTransObject(rt::sqlca());
    ASSERT_EQ(dw->Retrieve(), 1);
    testsupport::Driver d(&window);
    QWidget* view = dw->findChild<QWidget*>("view");
    ASSERT_NE(view, nullptr);
    if (c.y < 0) dw->setFocus(Qt::OtherFocusReason);
    else QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(320 * 7 / 32 + 4, c.y / 4 + 4));
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor && view->isAncestorOf(editor)) << "no field is open";
    ASSERT_EQ(editor->objectName(), c.column);
    if (c.typed) {
      editor->selectAll();
      d.keys(QString::fromUtf8(c.typed));
    }
    const QString typed = editor->text();
    testsupport::anotherWindowTakesTheFocus(&window);
    EXPECT_TRUE(ui->shown.empty()) << ui->shown.front().text.toStdString();
    ASSERT_FALSE(editor.isNull()) << "the field was closed";
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), editor.data());
    EXPECT_EQ(editor->text(), typed);
    EXPECT_EQ(dw->GetItemString(1, c.column), QString::fromUtf8(c.stored)) << "taken while the window was left";
    d.keys("7");
    EXPECT_EQ(editor->text(), typed + "7");
  }
}

// Every drop-down field of a form opens its list with a click on the arrow and with Alt+Down,
// and the chosen entry becomes the field's value.
TEST_F(Forms, FreeformDropDownsOpenByMouseAndKeyboard) {
  sql("CREATE TABLE t_par (name TEXT, days TEXT, mode INTEGER, limit1 INTEGER)");
  sql("INSERT INTO t_par VALUES ('油站', '3', 0, NULL)");
  struct Case {
    const char* column;
    int y;
    bool mouse;
    const char* chosen;
  } cases[] = {
      {"days", 100, true, "9"}, {"days", 100, false, "9"}, {"mode", 200, true, "1"}, {"mode", 200, false, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + (c.mouse ? " mouse" : " keyboard"));
    DataWindowControl dw(nullptr, "dw_1");
    dw.resize(400, 300);
    dw.setDefinition(parameterForm());
    dw.SetTransObject(rt::sqlca());
    ASSERT_EQ(dw.Retrieve(), 1);
    dw.show();
    dw.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dw));
    QWidget* view = dw.findChild<QWidget*>("view");
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(320 * 7 / 32 + 4, c.y / 4 + 4));
    auto* cb = view->findChild<QComboBox*>(c.column);
    ASSERT_NE(cb, nullptr);
    ASSERT_TRUE(cb->hasFocus());
    if (c.mouse) {
      QStyleOptionComboBox opt;
      opt.initFrom(cb);
      opt.editable = cb->isEditable();
      const QRect arrow = cb->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, cb);
      QTest::mouseClick(cb, Qt::LeftButton, {}, arrow.center());
    } else {
      QTest::keyClick(cb, Qt::Key_Down, Qt::AltModifier);
    }
    QPointer<QComboBox> still = cb;
    QCoreApplication::processEvents();
    ASSERT_FALSE(still.isNull()) << "the editor vanished";
    ASSERT_TRUE(cb->isVisible());
    ASSERT_TRUE(cb->view()->isVisible()) << "the list did not drop";
    QTest::keyClick(cb->view(), Qt::Key_End);
    QTest::keyClick(cb->view(), Qt::Key_Return);
    EXPECT_FALSE(cb->view()->isVisible());
    QTest::keyClick(cb, Qt::Key_Tab);
    EXPECT_EQ(dw.GetItemString(1, c.column), c.chosen);
  }
}
