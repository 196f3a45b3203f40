#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include "platform/winapi/winapi.h"
#include "rt/controls.h"
#include "rt/window.h"
#include "support/key_strokes.h"

TEST(SingleLineEdit, ModifiedOnlyAfterUserChange) {
  QWidget w;
  auto* a = new rt::SingleLineEdit(&w, "a");
  auto* b = new rt::SingleLineEdit(&w, "b");
  w.show();
  QApplication::setActiveWindow(&w);
  QSignalSpy spy(a, &rt::SingleLineEdit::modified);
  a->SetText("script");
  a->setFocus();
  b->setFocus();
  EXPECT_EQ(spy.count(), 0);  // a script's text never fires it
  a->setFocus();
  QTest::keyClicks(a, "12");
  QTest::keyClick(a, Qt::Key_Return);
  EXPECT_EQ(spy.count(), 1);
  b->setFocus();  // nothing changed since Enter
  EXPECT_EQ(spy.count(), 1);
  a->setFocus();
  QTest::keyClicks(a, "3");
  b->setFocus();
  EXPECT_EQ(spy.count(), 2);
}

TEST(DropDownList, UserSelectionOnly) {
  rt::DropDownList d;
  d.AddItem("本日交易");
  d.AddItem("本周交易");
  QSignalSpy spy(&d, &rt::DropDownList::selectionChanged);
  EXPECT_EQ(d.SelectItem("本周交易"), 2);
  EXPECT_EQ(spy.count(), 0);
  emit d.activated(0);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy[0][0].toInt(), 1);
  EXPECT_EQ(d.SelectItem("none"), 0);
}

TEST(DropDownList, SortedAddKeepsTextOrderAndTheChosenItem) {
  rt::DropDownList d;
  EXPECT_EQ(d.AddSorted("10. 97号汽油", Qt::CaseSensitive, "97号汽油"), 1);
  EXPECT_EQ(d.selectedIndex(), 0);  // adding chooses nothing
  EXPECT_EQ(d.AddSorted("2. 93号汽油"), 2);
  EXPECT_EQ(d.AddSorted("00001 张一"), 1);
  d.SelectItem("2. 93号汽油");
  EXPECT_EQ(d.AddSorted("00002 王二"), 2);  // before the chosen item: the choice moves with it
  EXPECT_EQ(d.text(), "2. 93号汽油");
  EXPECT_EQ(d.AddSorted("3. 0号柴油"), 5);  // after it: the choice stays
  EXPECT_EQ(d.text(), "2. 93号汽油");
  EXPECT_EQ(d.itemData(2).toString(), "97号汽油");
  // an equal text goes after the ones already there; case counts only when asked
  rt::DropDownList c;
  c.AddSorted("b");
  EXPECT_EQ(c.AddSorted("B", Qt::CaseInsensitive), 2);
  EXPECT_EQ(c.AddSorted("a", Qt::CaseInsensitive), 1);
  EXPECT_EQ(c.AddSorted("C"), 1);  // "C" sorts before "a" by code
  QStringList items;
  for (int i = 1; i <= c.count(); ++i) items << c.Text(i);
  EXPECT_EQ(items, QStringList({"C", "a", "b", "B"}));
}

// A sorted list keeps ascending text order whatever order items come in, and adding never
// moves or makes a selection.
TEST(DropDownList, AddSortedKeepsOrderAndSelection) {
  rt::DropDownList d;
  QSignalSpy changed(&d, &QComboBox::currentIndexChanged);
  EXPECT_EQ(d.AddSorted("00002 李四"), 1);
  EXPECT_EQ(d.selectedIndex(), 0);  // none chosen stays none, even in an empty list
  EXPECT_EQ(d.AddSorted("00010 王五"), 2);
  EXPECT_EQ(d.AddSorted("00001 张三"), 1);
  EXPECT_EQ(d.AddSorted("00002 李四"), 3);  // an equal text goes after its twin
  EXPECT_EQ(d.AddSorted("B"), 5);
  EXPECT_EQ(d.AddSorted("a"), 6);  // code-unit order: capitals first
  QStringList items;
  for (int i = 1; i <= d.count(); ++i) items << d.Text(i);
  EXPECT_EQ(items, (QStringList{"00001 张三", "00002 李四", "00002 李四", "00010 王五", "B", "a"}));
  EXPECT_EQ(d.text(), QString());

  d.SelectItem("00010 王五");
  d.AddSorted("00000 赵六");  // before the chosen item
  d.AddSorted("C");           // after it
  EXPECT_EQ(d.text(), "00010 王五");
  EXPECT_EQ(d.selectedIndex(), 5);
  EXPECT_EQ(changed.count(), 0);
}

TEST(KeyState, TrackedFromKeyEvents) {
  rt::clearKeyState();
  QWidget w;
  w.show();
  QTest::keyPress(&w, Qt::Key_Right);
  EXPECT_TRUE(rt::KeyDown(39));
  EXPECT_FALSE(rt::KeyDown(37));
  QTest::keyRelease(&w, Qt::Key_Right);
  EXPECT_FALSE(rt::KeyDown(39));
}

TEST(KeyState, SynthesisedTabMovesFocusLater) {
  QWidget w;
  auto* a = new rt::SingleLineEdit(&w, "a");
  auto* b = new rt::SingleLineEdit(&w, "b");
  w.show();
  QApplication::setActiveWindow(&w);
  a->setFocus();
  QApplication::processEvents();
  testsupport::keyStrokeLog().clear();
  winapi::keybd_event(9, 0, 0, 0);
  winapi::keybd_event(9, 0, 2, 0);
  EXPECT_TRUE(a->hasFocus());  // queued behind the running event
  QApplication::processEvents();
  EXPECT_TRUE(b->hasFocus());
  EXPECT_EQ(testsupport::keyStrokeLog(), QStringList({"9,0,0,0", "9,0,2,0"}));
  EXPECT_FALSE(rt::KeyDown(9));  // the stroke is a press and a release
  winapi::keybd_event(9, 0, 0, 0);
  QApplication::processEvents();
  EXPECT_TRUE(a->hasFocus());  // wraps to the first control
}

TEST(SingleLineEdit, LimitStopsTypingButKeepsScriptText) {
  QWidget w;
  auto* e = new rt::SingleLineEdit(&w, "e");
  e->setLimit(3);
  w.show();
  e->setFocus();
  QTest::keyClicks(e, "12345");
  EXPECT_EQ(e->text(), "123");
  e->SetText("12345678");  // a stored value longer than the limit shows whole
  EXPECT_EQ(e->text(), "12345678");
  e->end(false);
  QTest::keyClick(e, Qt::Key_Backspace);
  EXPECT_EQ(e->text(), "1234567");
  QTest::keyClicks(e, "9");
  EXPECT_EQ(e->text(), "1234567");
}

// A paste past the limit keeps the first characters that fit, wherever it lands.
TEST(SingleLineEdit, PasteIsCutToTheLimit) {
  struct Case {
    QString before;
    int cursor;
    QString pasted, after;
  } cases[] = {
      {"", 0, "欧阳娜娜张三", "欧阳娜娜"}, {"张", 1, "欧阳娜娜", "张欧阳娜"}, {"张三", 0, "欧阳娜娜", "欧阳张三"},
      {"张三李四", 4, "王", "张三李四"},   {"", 0, "王五", "王五"},
  };
  QWidget w;
  auto* e = new rt::SingleLineEdit(&w, "e");
  e->setLimit(4);
  w.show();
  e->setFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted.toStdString());
    e->SetText(c.before);
    e->setCursorPosition(c.cursor);
    QApplication::clipboard()->setText(c.pasted);
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), c.after);
  }
}

// ---- building a window ----

TEST(Build, CreateNamesPlacesAndGivesEachKindItsText) {
  QWidget parent;
  auto* st = rt::create<rt::StaticText>(&parent, "st_1", "卡号", {457, 400, 914, 80});
  auto* sle = rt::create<rt::SingleLineEdit>(&parent, "sle_1", "000123", {0, 0, 457, 100});
  auto* p = rt::create<rt::PictureButton>(&parent, "p_1", "image\\none.gif", {0, 0, 457, 100});
  auto* gb = rt::create<rt::GroupBox>(&parent, "gb_1", " 客户信息 ", {0, 0, 457, 100});
  EXPECT_EQ(st->objectName(), "st_1");
  EXPECT_EQ(st->text(), "卡号");
  EXPECT_EQ(st->geometry(), QRect(100, 100, 200, 20));
  EXPECT_EQ(sle->text(), "000123");
  EXPECT_FALSE(sle->changed());  // set by the window, not typed
  EXPECT_EQ(p->pictureName(), "image\\none.gif");
  EXPECT_EQ(gb->title(), " 客户信息 ");
  EXPECT_EQ(st->parentWidget(), &parent);
}

TEST(Build, FontsFallBackToCjkFacesAndKeepTheirFace) {
  const QFont f = rt::font("Tahoma", 12, 700, true);
  EXPECT_EQ(f.family(), "Tahoma");
  EXPECT_EQ(f.families().mid(f.families().size() - rt::cjkFallbacks().size()), rt::cjkFallbacks());
  // Latin text is drawn in the face's own stand-in, as with the face alone
  for (const char* face : {"Arial", "Tahoma", "宋体"})
    EXPECT_EQ(QFontInfo(rt::font(face, 12)).family(), QFontInfo(QFont(face, 12)).family()) << face;
  EXPECT_EQ(f.pointSize(), 12);
  EXPECT_TRUE(f.bold());
  EXPECT_TRUE(f.underline());
}

TEST(Build, ColoursGoToTheRolesTheKindDrawsWithAndWindowsHandTextDown) {
  QWidget window;
  rt::setColours(&window, Qt::white, QColor(73, 155, 228));
  auto* label = new rt::StaticText(&window, "st_1", "x");
  auto* edit = new rt::SingleLineEdit(&window, "sle_1");
  // a window's text colour reaches its labels, not what is typed into its edits
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_NE(edit->palette().color(QPalette::Text), QColor(Qt::white));
  EXPECT_NE(edit->palette().color(QPalette::Base), QColor(73, 155, 228));
  EXPECT_TRUE(window.autoFillBackground());

  rt::setColours(edit, Qt::red, QColor(192, 192, 192));
  EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(192, 192, 192));
  // an invalid colour leaves its roles alone
  rt::setColours(edit, QColor(), Qt::white);
  EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST(Build, FillColoursTheInsideOfAFieldAndLeavesItsFrameToTheWindow) {
  QWidget window;
  rt::setColours(&window, Qt::white, QColor(73, 155, 228));
  const rt::Look shown{"Arial", 12, 400, false, QColor(), QColor(), QColor(200, 208, 212)};
  auto* edit = rt::create<rt::SingleLineEdit>(&window, "sle_1", {0, 0, 457, 100}, shown);
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(200, 208, 212));
  // the frame is drawn from the colours around the field
  EXPECT_EQ(edit->palette().color(QPalette::Window), QColor(73, 155, 228));
  EXPECT_EQ(edit->palette().color(QPalette::Button), window.palette().color(QPalette::Button));
  EXPECT_FALSE(edit->autoFillBackground());
  EXPECT_EQ(edit->font().pointSize(), 12);
  rt::setFill(edit, QColor());  // an invalid colour leaves it alone
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(200, 208, 212));
  rt::setFill(edit, Qt::white);
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST(Build, HourglassLastsForItsScopeAndNests) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  {
    rt::Hourglass wait;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      rt::Hourglass inner;  // a long event called from another
    }
    ASSERT_NE(QApplication::overrideCursor(), nullptr);  // the outer one still holds
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Build, WeightChangesAloneKeepFaceSizeAndUnderline) {
  QWidget window;
  rt::setFont(&window, "Arial", 10);
  auto* st = rt::create<rt::StaticText>(&window, "st_1", "x", {0, 0, 100, 80}, {"Tahoma", 12, 400, true});
  rt::setWeight(st, 700);
  EXPECT_EQ(st->font().weight(), QFont::Bold);
  EXPECT_EQ(st->font().family(), "Tahoma");
  EXPECT_TRUE(st->font().families().endsWith(rt::cjkFallbacks().last()));
  EXPECT_EQ(st->font().pointSize(), 12);
  EXPECT_TRUE(st->font().underline());
  rt::setWeight(st, 500);
  EXPECT_EQ(st->font().weight(), QFont::Medium);
  // a control without a face of its own keeps the window's
  auto* plain = rt::create<rt::StaticText>(&window, "st_2", "y", {0, 100, 100, 80});
  rt::setWeight(plain, 600);
  EXPECT_EQ(plain->font().family(), "Arial");
  EXPECT_EQ(plain->font().pointSize(), 10);
  EXPECT_EQ(plain->font().weight(), QFont::DemiBold);
}

TEST(Build, ADropDownListIsOneLineOfItsOwnFontHigh) {
  QWidget window;
  auto* small = rt::create<rt::DropDownList>(&window, "ddlb_1", {0, 0, 400, 400});
  auto* large = rt::create<rt::DropDownList>(&window, "ddlb_2", {0, 0, 400, 400}, {"宋体", 20});
  EXPECT_EQ(large->height(), large->sizeHint().height());
  EXPECT_GT(large->height(), small->height());
}
