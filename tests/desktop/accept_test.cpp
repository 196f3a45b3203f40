// A list's typed text is saved by a click on a picture or button that takes no focus: the
// editor still holds it, and the save's accept takes it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "desktop/desktop_fixture.h"
#include "rt/dw/view.h"
#include "rt/sql.h"
#include "varnel/app/globals.h"
#include "varnel/catalogue/catalogue_editor.h"
#include "varnel/settings/w_updxtcs.h"

using namespace rt::dw;

namespace {
// A freeform list with an editable name and a code-table day count.
std::shared_ptr<Definition> form() {
  auto d = std::make_shared<Definition>();
  d->name = "d_form";
  d->style = Style::Freeform;
  d->select = "SELECT name, jdbz FROM xtcs";
  d->updateTable = "xtcs";
  d->column("name", ColType::Char, 50).key();
  d->column("jdbz", ColType::Char, 1);
  d->band("header", 0);
  d->band("detail", 400);
  d->field("name").at(320, 0, 800, 64).tab(10);
  d->field("jdbz").at(320, 100, 400, 64).tab(20).codeTable({{"1日", "1"}, {"3日", "3"}, {"9日", "9"}});
  return d;
}

class Accept : public desktop_test::Desktop {
 protected:
  // The form over the parameter row, shown.
  static void showForm(DataWindowControl& dw) {
    dw.resize(400, 200);
    dw.setDefinition(form());
    dw.SetTransObject(rt::sqlca());
    ASSERT_EQ(dw.Retrieve(), 1);
    dw.show();
  }
  // Opens the freeform editor of a column with a click on its field, as the operator does (on
  // the editor itself when it is open there already).
  QWidget* editField(DataWindowControl* dw, const QString& column) {
    QWidget* view = dw->findChild<QWidget*>("view");
    if (!view) return nullptr;
    const int x = dw->Describe(column + ".x").toInt(), y = dw->Describe(column + ".y").toInt();
    const QPoint at(x * 7 / 32 + 4, y / 4 + 4);
    QWidget* under = view->childAt(at);
    if (under) QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(view, at));
    else QTest::mouseClick(view, Qt::LeftButton, {}, at);
    for (QWidget* e : view->findChildren<QWidget*>(column))
      if (e->isVisible()) return e;
    return nullptr;
  }
  // Types over the editor's text.
  static void typeOver(QLineEdit* e, const QString& text) {
    e->selectAll();
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(e, &press);
    }
  }
};
}  // namespace

TEST_F(Accept, AcceptTakesTheOpenEditorsTextOnce) {
  DataWindowControl dw(nullptr, "dw_1");
  ASSERT_NO_FATAL_FAILURE(showForm(dw));
  QStringList changed;
  dw.setItemChangedHandler([&](long, const QString& col, const QString& data) {
    changed << col + "=" + data;
    return int(AcceptValue);
  });
  // opened and left as it was: nothing to accept
  auto* name = qobject_cast<QLineEdit*>(editField(&dw, "name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(dw.AcceptText(), 1);
  EXPECT_TRUE(changed.isEmpty());
  // typed, then accepted with the editor still open
  typeOver(name, "城东加油站");
  EXPECT_EQ(dw.AcceptText(), 1);
  EXPECT_EQ(dw.GetItemString(1, "name"), "城东加油站");
  EXPECT_EQ(changed, QStringList{"name=城东加油站"});
  // the editor closing later does not accept the same text again
  QTest::keyClick(name, Qt::Key_Tab);
  EXPECT_EQ(changed, QStringList{"name=城东加油站"});
  // a code-table field: the chosen entry's value
  auto* days = dw.findChild<QComboBox*>("jdbz");
  ASSERT_NE(days, nullptr);
  days->setCurrentIndex(2);
  ASSERT_EQ(dw.Update(), 1) << rt::sqlca().SQLErrText.toStdString();
  testsupport::expectNoOpenTransaction("after the update");  // stored by the update alone
  EXPECT_EQ(scalar("select name || '|' || jdbz from xtcs"), "城东加油站|9");
}

// A value the code sets into the field being edited shows in its editor, so that the accept
// does not put back what the editor held; what the operator typed there stays and is taken.
TEST_F(Accept, AValueSetIntoTheOpenFieldIsWhatTheAcceptTakes) {
  struct Case {
    const char* column;
    const char* value;  // set by the code while the editor is open
    const char* typed;  // typed before, or none
    const char* stored;
  } cases[] = {
      {"name", "城西加油站", nullptr, "城西加油站|3"},
      {"jdbz", "9", nullptr, "请修改商户名称|9"},
      {"name", "城西加油站", "城东加油站", "城东加油站|3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + (c.typed ? " typed" : ""));
    sql("update xtcs set name = '请修改商户名称', jdbz = '3'");
    DataWindowControl dw(nullptr, "dw_1");
    ASSERT_NO_FATAL_FAILURE(showForm(dw));
    QWidget* editor = editField(&dw, c.column);
    ASSERT_NE(editor, nullptr);
    if (c.typed) typeOver(qobject_cast<QLineEdit*>(editor), QString::fromUtf8(c.typed));
    ASSERT_EQ(dw.SetItem(1, c.column, QString::fromUtf8(c.value)), 1);
    ASSERT_EQ(dw.AcceptText(), 1);
    ASSERT_EQ(dw.Update(), 1) << rt::sqlca().SQLErrText.toStdString();
    EXPECT_EQ(scalar("select name || '|' || jdbz from xtcs"), c.stored);
  }
}

TEST_F(Accept, SystemParametersSavedByTheOkPictureWithTheFieldStillOpen) {
  ASSERT_EQ(rt::Open("w_updxtcs"), 1);
  auto* w = qobject_cast<w_updxtcs*>(rt::findWindow("w_updxtcs"));
  ASSERT_NE(w, nullptr);
  auto* name = qobject_cast<QLineEdit*>(editField(w->dw_1, "name"));
  ASSERT_NE(name, nullptr);
  typeOver(name, "城东加油站");
  ui->expect("提示", "更改系统参数成功!");
  w->p_1->click();  // a picture takes no focus: the editor is still open
  EXPECT_EQ(scalar("select name from xtcs"), "城东加油站");
  EXPECT_EQ(xt_name, "城东加油站");
}

TEST_F(Accept, CatalogueSavedByItsButtonWithTheCellStillOpen) {
  bool ran = false;
  rt::setModalHandler([&](rt::Window* win) {
    auto* w = qobject_cast<catalogue_editor*>(win);
    ASSERT_NE(w, nullptr);
    ran = true;
    w->cb_2->click();  // a new row
    auto* table = qobject_cast<QTableView*>(w->dw_1->itemView());
    ASSERT_NE(table, nullptr);
    QModelIndex cell = table->model()->index(int(w->dw_1->RowCount()) - 1, w->dw_1->model()->sectionOf("card_class"));
    table->setCurrentIndex(cell);
    table->edit(cell);
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    typeOver(editor, "金卡");
    ui->expect("提示信息", "提交成功!");
    w->cb_1->click();  // clicked without the focus leaving the cell
  });
  rt::Open("w_setcardclass");
  rt::setModalHandler(nullptr);
  EXPECT_TRUE(ran);
  EXPECT_EQ(scalar("select group_concat(card_class) from card_class"), "金卡");
}
