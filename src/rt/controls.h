#pragma once
// Controls with the behaviour the windows rely on: edits, lists, picture buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QColor>
#include <QFont>
#include <QRadioButton>
#include <QString>
#include <functional>

namespace rt {

// Single-line edit whose `modified` fires on Enter or on losing the focus after a change
// made by the user; a script's SetText never fires it.
class SingleLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit SingleLineEdit(QWidget* parent = nullptr, const QString& name = QString());
  void SetText(const QString& t);  // clears the changed flag
  void SelectAll();
  bool changed() const { return changed_; }
  // Typing stops at n characters and a paste keeps the characters that fit; text set by a
  // script is kept whole.
  void setLimit(int n);
  // True while a key, a paste or a drop of the user's changes the text.
  bool userEditing() const { return userEditing_ > 0; }
  void setPassword(bool on) { setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); }
 signals:
  void modified();
  void enterPressed();
  void gotFocus();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void fireModified();
  bool changed_ = false;
  int userEditing_ = 0;
};

// Drop-down list: `selectionChanged` fires for the user's choice only (index from 1).
class DropDownList : public QComboBox {
  Q_OBJECT
 public:
  explicit DropDownList(QWidget* parent = nullptr, const QString& name = QString());
  int AddItem(const QString& text);  // returns the item's index (from 1)
  // A sorted list's AddItem: the item goes before the first one whose text sorts after it; the
  // chosen item stays chosen (none stays none). Returns the item's index (from 1).
  int AddSorted(const QString& text, Qt::CaseSensitivity cs = Qt::CaseSensitive, const QVariant& data = QVariant());
  int SelectItem(const QString& text, int startIndex = 0);  // index or 0
  int SelectItem(int index);                                // selects item index (from 1); 0 clears
  QString Text(int index) const;                            // text of item index (from 1)
  QString text() const { return currentIndex() < 0 ? (isEditable() ? currentText() : QString()) : currentText(); }
  int selectedIndex() const { return currentIndex() + 1; }
 signals:
  void selectionChanged(int index);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
 signals:
  void enterPressed();
};

// The focus shown on a control: a frame 2 px wide along its edge, black or white, whichever
// stands out more from the ground around it and its own face, drawn over the control while the
// focus is in it (or in a part of it, as a grid's cell editor). Buttons, pictures and drop-down
// lists show it of themselves. With `when` the frame shows only while it also holds (a control
// whose focus is sometimes shown by a part of its own).
void showFocusFrame(QWidget* control, std::function<bool()> when = {});
// Black or white, whichever stands out more from the colour given.
QColor contrastingColour(const QColor& ground);
// From now on a disabled text, label or field of any window is drawn in a grey chosen for its
// own ground (a window's, a field's fill, a button's face), standing out from it by 3.5:1;
// enabled colours stay as set. Once for the application; every window calls it.
void keepDisabledTextReadable();

// A picture acting as a button: a click runs its action; it swaps to its focus image (when it
// has one) on getting the focus. A window that gives a picture Enter says so
// (Window::enterClicks).
class PictureButton : public QLabel {
  Q_OBJECT
 public:
  explicit PictureButton(QWidget* parent = nullptr, const QString& name = QString());
  // image names as the windows write them ("image\\lt_button.gif"), resolved below the start folder
  void setPictureName(const QString& name);
  QString pictureName() const { return picture_; }
  void setFocusPicture(const QString& name) { focusPicture_ = name; }
  // Losing the focus swaps back to the normal picture.
  void setSwapBack(bool on) { swapBack_ = on; }
  void click() {
    if (isEnabled()) emit clicked();
  }
 signals:
  void clicked();
  void gotFocus();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  QString picture_, normalPicture_, focusPicture_;
  bool swapBack_ = false;
};

class StaticText : public QLabel {
  Q_OBJECT
 public:
  explicit StaticText(QWidget* parent = nullptr, const QString& name = QString(), const QString& text = QString());
};

class CommandButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CommandButton(QWidget* parent = nullptr, const QString& name = QString(), const QString& text = QString());
};

class CheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit CheckBox(QWidget* parent = nullptr, const QString& name = QString(), const QString& text = QString());
};

class RadioButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit RadioButton(QWidget* parent = nullptr, const QString& name = QString(), const QString& text = QString());
};

class GroupBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit GroupBox(QWidget* parent = nullptr, const QString& name = QString(), const QString& text = QString());
};

// ---- how a control looks: one way for every window ----
// A font in the design's terms: face, points, weight (400 normal, 700 bold), underline.
// Characters the face lacks are drawn with the desktop's CJK faces.
QFont font(const QString& face, int points, int weight = 400, bool underline = false, bool italic = false);
// The CJK faces tried after a window's own face.
const QStringList& cjkFallbacks();
void setFont(QWidget* w, const QString& face, int points, int weight = 400, bool underline = false,
             bool italic = false);
// Text and background colour, set in the palette on the roles the control draws with; an
// invalid colour leaves its roles alone. On a window or a group the text colour is the one
// its labels, check boxes and titles inherit; a background is drawn.
void setColours(QWidget* w, const QColor& text, const QColor& background = QColor());
// The colour inside an edit or a list, where its text is; its frame keeps the colours of
// what it sits on. An invalid colour leaves it alone.
void setFill(QWidget* w, const QColor& fill);

// A control's look as a window's design gives it; an empty face, 0 points or an invalid
// colour leave that part as it is.
struct Look {
  QString face;
  int points = 0;
  int weight = 400;
  bool underline = false;
  QColor text{}, background{};  // a look may stop after any part
  QColor fill{};                // inside an edit or a list only (setFill)
};
void apply(QWidget* w, const Look& look);
// Changes only the weight of a control's font (state shown at run time); face, size and
// underline stay.
void setWeight(QWidget* w, int weight);

// The hourglass pointer for as long as it lives (the rest of a long event); the pointer
// before it comes back when it ends.
class Hourglass {
 public:
  Hourglass();
  ~Hourglass();
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

// ---- keys: the virtual-key codes the windows name ----
namespace vk {
inline constexpr int Tab = 9, Enter = 13, Esc = 27, Left = 37, Up = 38, Right = 39, Down = 40;
}

// ---- key state: which keys are down at this moment (virtual-key codes) ----
bool KeyDown(int vk);
void setKeyDown(int vk, bool down);  // tests, and the tracker
void clearKeyState();
// Installs the application-wide tracker that keeps the pressed-key set.
void installKeyTracker();
int virtualKey(int qtKey);

// A synthesised Tab stroke: the focus moves to the next control in tab order
// once the running event has returned.
void postTab();

// Loads an image named with backslashes below the start folder; a missing file gives an empty pixmap.
QPixmap loadPicture(const QString& name);

}  // namespace rt
