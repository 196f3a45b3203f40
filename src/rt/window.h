#pragma once
// Windows with their life of events: open/close/closequery/timer/key events,
// Open/OpenWithParm/CloseWithReturn through the one message object, one instance
// per window class, opening by name through a registry, and a run that ends when
// no window is left.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>
#include <vector>

#include "rt/controls.h"
#include "rt/functions.h"

class QTimer;

namespace rt {

struct Message {
  QString StringParm;
  double DoubleParm = 0;
  QObject* PowerObjectParm = nullptr;
};
// The one global message object.
Message& message();

enum class WindowKind { Main, Popup, Response, Child };

class Window : public QDialog {
  Q_OBJECT
 public:
  Window(const QString& className, WindowKind kind, QWidget* parent = nullptr);
  ~Window() override;

  const QString& className() const { return className_; }
  WindowKind kind() const { return kind_; }
  bool isClosing() const { return closing_; }

  // ---- events a window overrides ----
  virtual void onOpen() {}
  // Return true to refuse the close (closequery answering 1).
  virtual bool onCloseQuery() { return false; }
  virtual void onClose() {}
  virtual void onTimer() {}
  // Key pressed anywhere in the window; return true when handled.
  virtual bool onKey(int /*key*/, Qt::KeyboardModifiers /*mods*/) { return false; }

  // Starts (seconds > 0) or stops (0) the window timer.
  void Timer(double seconds);
  bool timerActive() const;
  // Closes the window; allowed inside its own open or timer event (the script goes on).
  int Close();
  int CloseWithReturn(const QString& word);

  // Geometry in layout units (about 4.57 per pixel across, 4 down). A drop-down list's height there includes its
  // dropped list: the closed control is one line high and the rest sets how many items drop.
  void setUnitsSize(int width, int height);
  static int unitsToPixelsX(int u);
  static int unitsToPixelsY(int u);
  static void placeUnits(QWidget* w, int x, int y, int width, int height);

 protected:
  // ---- the window's keys, stated once in its constructor (keys as rt::vk codes) ----
  // Enter on these controls moves the focus on, as Tab does; on an edit it comes after the
  // edit's own Enter (its `modified`).
  void enterMovesOn(std::initializer_list<QWidget*> controls);
  // The move of enterMovesOn, for a rule of the window's own: Tab, unless a handler of the
  // running key has put the focus somewhere on purpose (placeFocus).
  void moveOn();
  // Puts the focus on a control on purpose: the running key moves it no further.
  void placeFocus(QWidget* w);
  // Esc anywhere in the window closes it.
  void escCloses();
  // These arrow keys on `from` move the focus to `to`.
  void arrowsMove(QWidget* from, std::initializer_list<int> keys, QWidget* to);
  // Enter on these pictures is their click: the same handler, the same tests.
  void enterClicks(std::initializer_list<PictureButton*> pictures);
  // A key on a control runs the window's action for it.
  void onKeyAt(QWidget* control, int key, std::function<void()> action);
  // A key on a control runs the window's test before the control sees the key (an edit's
  // Enter too, before its `modified`); the control gets the key when the test returns false.
  void onKeysFirst(QWidget* control, std::initializer_list<int> keys, const std::function<bool()>& test);
  // A key released on a control runs the window's action for it (whatever the key).
  void onKeyRelease(QWidget* control, std::function<void()> action);
  // Keys with no rule on these controls do nothing (Tab keeps its road, Esc its rule).
  void ownKeysOnly(std::initializer_list<QWidget*> controls);
  // The window's tab order, stated once: Tab and Shift+Tab (typed, or the Tab of moveOn and
  // postTab) go from stop to stop in this order, wrapping at the ends and skipping a stop hidden
  // or disabled at that moment. The focus inside a stop (a list's line edit, a grid's cell) is
  // the focus on it; a grid that takes input keeps Tab among its cells. Other controls are no
  // stops but keep the focus a click or the code gives them: Tab there goes on from the stop
  // the focus was in last. The first stop takes the focus when the window shows with none set.
  void tabOrder(std::initializer_list<QWidget*> stops);
  // The same action for several keys.
  void onKeysAt(QWidget* control, std::initializer_list<int> keys, const std::function<void()>& action);

  bool eventFilter(QObject* o, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void reject() override;
  bool focusNextPrevChild(bool next) override;

 private:
  friend int openWindow(const QString&, const QString*, QWidget*);
  void finishClose();
  void watchKeysOf(QWidget* w);
  struct KeyRule {
    QPointer<QWidget> at;
    int key;
    std::function<void()> action;
    std::function<bool()> test;  // set for a rule that may let the key go on
  };
  std::vector<KeyRule> keyRules_;
  std::vector<KeyRule> releaseRules_;
  std::vector<QPointer<QWidget>> ownKeysOnly_;
  std::vector<QPointer<QWidget>> tabStops_;
  int lastStop_ = -1;  // the stop the focus was in last
  QMetaObject::Connection stopWatch_;
  // The stop holding the focus widget `f` (in it, or its focus proxy), or -1.
  int stopOf(const QWidget* f) const;
  bool escCloses_ = false;
  unsigned focusGen_ = 0;  // focus placements so far
  unsigned keyGen_ = 0;    // ... when the running key came
  QString className_;
  WindowKind kind_;
  QTimer* timer_ = nullptr;
  bool inOpen_ = false;
  bool closing_ = false;
  bool closed_ = false;
  Qt::WindowFlags aloneFlags_;  // the window's own flags while it is a dialog of a modal owner
};

using WindowFactory = std::function<Window*()>;
void registerWindow(const QString& name, WindowFactory factory);
bool isWindowRegistered(const QString& name);
// Every registered window name (lower case), sorted.
QStringList registeredWindows();
// A new, unopened instance of a registered window (null for an unknown name); the caller owns it.
Window* createWindow(const QString& name);

// Opens a window by name: 1 opened (or brought forward), -1 unknown name or the window
// closed itself while opening. A response window returns after it has closed.
// OpenWithParm puts the parameter into message().StringParm for the open event; during a
// plain Open's open event StringParm is empty.
int Open(const QString& name, QWidget* parent = nullptr);
int OpenWithParm(const QString& name, const QString& parm, QWidget* parent = nullptr);
int openWindow(const QString& name, const QString* parm, QWidget* parent);
// The open instance of a window class, or null.
Window* findWindow(const QString& name);
int openWindowCount();

// Tests install a handler that drives a response window instead of a modal loop;
// when the handler returns and the window is still open, it is closed.
std::function<void(Window*)> setModalHandler(std::function<void(Window*)> handler);

// Runs the event loop until no window is left; returns at once when none is open.
int runUntilNoWindow();

}  // namespace rt

namespace rt {

// A place in the design's units: x, y, width, height.
struct Units {
  int x, y, width, height;
};

// Creates a control of kind C named `name` on `parent`, with its text (a picture's image
// name), placed in the design's units and given its look: one line per control.
template <class C>
C* create(QWidget* parent, const char* name, const QString& text, Units at, const Look& look = {}) {
  const QString objectName = QString::fromUtf8(name);
  C* c;
  if constexpr (std::is_constructible_v<C, QWidget*, QString, QString>) {
    c = new C(parent, objectName, text);
  } else {
    if constexpr (std::is_constructible_v<C, QWidget*, QString>) {
      c = new C(parent, objectName);
    } else {
      c = new C(parent);
      c->setObjectName(objectName);
    }
    if (!text.isEmpty()) {
      if constexpr (requires { c->setPictureName(text); }) c->setPictureName(text);
      else if constexpr (requires { c->SetText(text); }) c->SetText(text);
      else if constexpr (requires { c->setText(text); }) c->setText(text);
      else if constexpr (requires { c->setTitle(text); }) c->setTitle(text);
      else if constexpr (requires { c->setPlainText(text); }) c->setPlainText(text);
    }
  }
  apply(c, look);  // before the place: a drop-down list is one line of its own font high
  Window::placeUnits(c, at.x, at.y, at.width, at.height);
  return c;
}
template <class C>
C* create(QWidget* parent, const char* name, Units at, const Look& look = {}) {
  return create<C>(parent, name, QString(), at, look);
}

// Registers a window class by name at load time: static RegisterWindow r("w_x", []{...});
struct RegisterWindow {
  RegisterWindow(const char* name, WindowFactory f) { registerWindow(QString::fromUtf8(name), std::move(f)); }
};
}  // namespace rt
