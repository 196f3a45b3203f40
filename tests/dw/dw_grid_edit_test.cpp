// Typing into a grid list's cells: a value the column's rule refuses, however the operator
// tries to leave the cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "rt/dw/datawindow.h"
#include "support/driver.h"
#include "support/start_folder.h"

using namespace rt::dw;
using testsupport::Driver;
using testsupport::StartFolder;

namespace {

RegisterDefinition d_line("d_t_line", [](Definition& d) {
  d.style = Style::Grid;
  d.column("price", ColType::Decimal, 2);
  d.column("qty", ColType::Decimal, 1).rule("real( gettext() ) > 0", "数量应该 > 0");
  d.band("header", 76);
  d.band("detail", 76);
  d.text("price_t", "header", "单价").at(9, 4, 400, 64);
  d.text("qty_t", "header", "数量").at(418, 4, 400, 64);
  d.field("price").at(9, 4, 400, 64).tab(10);
  d.field("qty").at(418, 4, 400, 64).tab(20);
});

// Qt's complaints about editors the view no longer knows, while the test runs.
class ViewWarnings {
 public:
  ViewWarnings() { previous_ = qInstallMessageHandler(&ViewWarnings::handle); }
  ~ViewWarnings() { qInstallMessageHandler(previous_); }
  static inline QStringList seen;

 private:
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg && text.startsWith("QAbstractItemView")) seen << text;
  }
  QtMessageHandler previous_;
};

// A window with the list of two new lines and a field beside it.
struct LinesWindow {
  LinesWindow() {
    window.setObjectName("w_lines");
    auto* lay = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    other->setObjectName("sle_1");
    lay->addWidget(other);
    dw = new DataWindowControl(&window, "dw_1");
    lay->addWidget(dw);
    window.resize(500, 300);
    dw->setDataObject("d_t_line");
    dw->InsertRow(0);
    dw->InsertRow(0);
  }
  // The cell editor that has the focus is open on (row, qty) and holds `text`.
  void expectEditing(long row, const QString& text) const {
    auto* ed = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    auto* table = qobject_cast<QTableView*>(dw->itemView());
    ASSERT_TRUE(ed && ed->isVisible() && table->isAncestorOf(ed)) << "no cell editor has the focus";
    EXPECT_EQ(table->indexAt(ed->mapTo(table->viewport(), ed->rect().center())),
              table->model()->index(int(row - 1), dw->model()->sectionOf("qty")));
    EXPECT_EQ(ed->text(), text);
  }

  QWidget window;
  DataWindowControl* dw = nullptr;
};

using GridEdit = StartFolder;

}  // namespace

// Enter, Tab, a click on another cell or on another control: a refused value shows its box
// once, while the box takes the focus, and keeps the cell's editor; an accepted one is stored.
TEST_F(GridEdit, RefusedValueKeepsItsEditorHoweverTheCellIsLeft) {
  const struct {
    const char* name;
    std::function<void(Driver&)> leave;
  } cases[] = {
      {"Enter", [](Driver& d) { d.key(Qt::Key_Return); }},
      {"Tab", [](Driver& d) { d.key(Qt::Key_Tab); }},
      {"click on another cell", [](Driver& d) { d.clickCell("dw_1", 2, "price"); }},
      {"click on another control", [](Driver& d) { d.click("sle_1"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ViewWarnings warnings;
    ViewWarnings::seen.clear();
    LinesWindow w;
    DataWindowControl* dw = w.dw;
    Driver d(&w.window);
    const size_t boxes = ui->shown.size();
    d.typeCell("dw_1", 1, "qty", "0");
    // the box is a window of its own: it takes the focus while it is up
    ui->expect("d_t_line", "数量应该 > 0", 1, [&] {
      QWidget box;
      box.show();
      QApplication::setActiveWindow(&box);
      QCoreApplication::processEvents();
      QApplication::setActiveWindow(&w.window);
    });
    c.leave(d);
    EXPECT_TRUE(ui->allShown());
    EXPECT_EQ(ui->shown.size(), boxes + 1) << "one box";
    w.expectEditing(1, "0");
    EXPECT_EQ(dw->GetItemString(1, "qty"), "");
    EXPECT_EQ(dw->GetRow(), 1);
    EXPECT_EQ(dw->GetColumnName(), "qty");
    // corrected in the open editor and left the same way: stored
    d.typeCell("dw_1", 1, "qty", "2.5");
    c.leave(d);
    EXPECT_EQ(ui->shown.size(), boxes + 1) << "no box for a good value";
    EXPECT_EQ(dw->GetItemString(1, "qty"), "2.5");
    EXPECT_FALSE(dw->editPending());
    EXPECT_TRUE(ViewWarnings::seen.isEmpty()) << ViewWarnings::seen.join('\n').toStdString();
  }
}

// Another window taking the focus in the middle of typing does not end the edit: nothing is
// accepted or refused until the operator leaves the cell.
TEST_F(GridEdit, AnotherWindowTakingTheFocusKeepsTheEdit) {
  LinesWindow w;
  Driver d(&w.window);
  d.typeCell("dw_1", 1, "qty", "0");
  QWidget elsewhere;
  elsewhere.show();
  QApplication::setActiveWindow(&elsewhere);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ui->shown.empty());
  QApplication::setActiveWindow(&w.window);
  QCoreApplication::processEvents();
  w.expectEditing(1, "0");
  ui->expect("d_t_line", "数量应该 > 0");
  d.key(Qt::Key_Return);
  EXPECT_TRUE(ui->allShown());
  w.expectEditing(1, "0");
}

// SetRow and SetColumn, in either order or alone, move the grid's current cell with the
// list's: the keys typed into the grid next go into that cell and nowhere else.
TEST_F(GridEdit, SetRowAndSetColumnMoveTheGridsCurrentCell) {
  const struct {
    const char* name;
    std::function<void(DataWindowControl*)> move;
    long row;
    QString column;
  } cases[] = {
      {"column alone", [](DataWindowControl* dw) { dw->SetColumn("qty"); }, 1, "qty"},
      {"row alone", [](DataWindowControl* dw) { dw->SetRow(2); }, 2, "price"},
      {"row then column", [](DataWindowControl* dw) { dw->SetRow(2), dw->SetColumn("qty"); }, 2, "qty"},
      {"column then row", [](DataWindowControl* dw) { dw->SetColumn(2), dw->SetRow(2); }, 2, "qty"},
      {"back to the first cell",
       [](DataWindowControl* dw) {
         dw->SetRow(2), dw->SetColumn("qty");
         dw->SetColumn(1), dw->SetRow(1);
       },
       1, "price"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinesWindow w;
    DataWindowControl* dw = w.dw;
    Driver d(&w.window);
    d.clickCell("dw_1", 1, "price");
    c.move(dw);
    EXPECT_EQ(dw->GetRow(), c.row);
    EXPECT_EQ(dw->GetColumnName(), c.column);
    EXPECT_EQ(dw->itemView()->currentIndex(), dw->model()->index(int(c.row - 1), dw->model()->sectionOf(c.column)));
    dw->setFocus();
    d.keys("7");
    d.key(Qt::Key_Tab);
    for (long r = 1; r <= 2; ++r)
      for (const QString column : {"price", "qty"})
        EXPECT_EQ(dw->GetItemString(r, column), r == c.row && column == c.column ? "7" : "")
            << r << " " << column.toStdString();
  }
}
