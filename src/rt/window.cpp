#include "rt/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMap>
#include <QTimer>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <utility>

namespace rt {

Message& message() {
  static Message m;
  return m;
}

namespace {
QMap<QString, WindowFactory>& factories() {
  static QMap<QString, WindowFactory> f;
  return f;
}
QMap<QString, QPointer<Window>>& openWindows() {
  static QMap<QString, QPointer<Window>> w;
  return w;
}
std::function<void(Window*)> g_modalHandler;
QEventLoop* g_runLoop = nullptr;

void checkRunEnd() {
  if (g_runLoop && openWindowCount() == 0) g_runLoop->quit();
}
}  // namespace

Window::Window(const QString& className, WindowKind kind, QWidget* parent)
    : QDialog(parent), className_(className), kind_(kind) {
  keepDisabledTextReadable();
  setObjectName(className);
  setAttribute(Qt::WA_DeleteOnClose, false);
  if (kind == WindowKind::Main) setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  else setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
}

Window::~Window() {
  disconnect(stopWatch_);  // the focus moves while the dialog below goes
  auto& ow = openWindows();
  auto it = ow.find(className_);
  if (it != ow.end() && (it.value() == this || it.value().isNull())) ow.erase(it);
}

void Window::Timer(double seconds) {
  if (seconds <= 0) {
    if (timer_) timer_->stop();
    return;
  }
  if (!timer_) {
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] {
      if (!closing_) onTimer();
    });
  }
  timer_->start((int)std::lround(seconds * 1000));
}

bool Window::timerActive() const { return timer_ && timer_->isActive(); }

int Window::Close() {
  if (closing_ || closed_) return 1;
  if (onCloseQuery()) return -1;
  closing_ = true;
  if (timer_) timer_->stop();
  onClose();
  if (!inOpen_) finishClose();
  return 1;
}

int Window::CloseWithReturn(const QString& word) {
  message().StringParm = word;
  return Close();
}

void Window::finishClose() {
  if (closed_) return;
  closed_ = true;
  auto& ow = openWindows();
  auto it = ow.find(className_);
  if (it != ow.end() && it.value() == this) ow.erase(it);
  QDialog::hide();
  if (kind_ == WindowKind::Response) QDialog::done(0);
  // windows opened from this one stay open after it
  for (Window* child : findChildren<Window*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (child->closed_) continue;
    const bool shown = child->isVisible();
    const QPoint at = child->pos();
    child->setParent(nullptr, !child->aloneFlags_ ? child->windowFlags() : child->aloneFlags_);  // hides it
    child->move(at);
    if (shown) child->show();
  }
  deleteLater();
  QTimer::singleShot(0, [] { checkRunEnd(); });
}

void Window::closeEvent(QCloseEvent* e) {
  // The control menu's close: the same road as Close().
  if (closed_) {
    e->accept();
    return;
  }
  e->ignore();
  Close();
}

void Window::reject() { Close(); }

// ---- keys ----

void Window::watchKeysOf(QWidget* w) { w->installEventFilter(this); }  // installed once however often

void Window::onKeyAt(QWidget* control, int key, std::function<void()> action) {
  if (key == vk::Enter && (qobject_cast<SingleLineEdit*>(control) || qobject_cast<DropDownList*>(control))) {
    // after the edit's own Enter, so that its change is reported first
    auto run = [this, action = std::move(action)] {
      if (!closing_) action();
    };
    if (auto* e = qobject_cast<SingleLineEdit*>(control)) connect(e, &SingleLineEdit::enterPressed, this, run);
    else connect(static_cast<DropDownList*>(control), &DropDownList::enterPressed, this, run);
    watchKeysOf(control);  // to see the key come
    return;
  }
  keyRules_.push_back({control, key, std::move(action), {}});
  watchKeysOf(control);
}

void Window::onKeysFirst(QWidget* control, std::initializer_list<int> keys, const std::function<bool()>& test) {
  for (int k : keys) keyRules_.push_back({control, k, {}, test});
  watchKeysOf(control);
}

void Window::onKeyRelease(QWidget* control, std::function<void()> action) {
  releaseRules_.push_back({control, 0, std::move(action), {}});
  watchKeysOf(control);
}

void Window::onKeysAt(QWidget* control, std::initializer_list<int> keys, const std::function<void()>& action) {
  for (int k : keys) onKeyAt(control, k, action);
}

void Window::enterMovesOn(std::initializer_list<QWidget*> controls) {
  for (QWidget* c : controls) onKeyAt(c, vk::Enter, [this] { moveOn(); });
}

void Window::moveOn() {
  if (focusGen_ == keyGen_) postTab();
}

void Window::placeFocus(QWidget* w) {
  ++focusGen_;
  w->setFocus(Qt::OtherFocusReason);
}

void Window::arrowsMove(QWidget* from, std::initializer_list<int> keys, QWidget* to) {
  QPointer<QWidget> target = to;
  onKeysAt(from, keys, [target] {
    if (target) target->setFocus(Qt::TabFocusReason);
  });
}

void Window::enterClicks(std::initializer_list<PictureButton*> pictures) {
  for (PictureButton* p : pictures) {
    QPointer<PictureButton> picture = p;
    onKeyAt(p, vk::Enter, [picture] {
      if (picture) picture->click();
    });
  }
}

void Window::ownKeysOnly(std::initializer_list<QWidget*> controls) {
  for (QWidget* c : controls) {
    ownKeysOnly_.push_back(c);
    watchKeysOf(c);
  }
}

namespace {
// A stop Tab can go to at this moment: shown and enabled.
bool reachable(const QWidget* stop, const QWidget* window) {
  return stop && stop->isEnabled() && stop->isVisibleTo(window);
}
}  // namespace

void Window::tabOrder(std::initializer_list<QWidget*> stops) {
  tabStops_.assign(stops.begin(), stops.end());
  lastStop_ = -1;
  disconnect(stopWatch_);
  stopWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (const int at = stopOf(now); at >= 0) lastStop_ = at;
  });
}

int Window::stopOf(const QWidget* f) const {
  if (!f) return -1;
  int found = -1;  // the innermost stop holding it
  for (size_t i = 0; i < tabStops_.size(); ++i) {
    const QWidget* stop = tabStops_[i];
    for (const QWidget* s = stop; s; s = s->focusProxy()) {
      if (s != f && !s->isAncestorOf(f)) continue;
      if (found < 0 || tabStops_[size_t(found)]->isAncestorOf(stop)) found = int(i);
      break;
    }
  }
  return found;
}

bool Window::focusNextPrevChild(bool next) {
  if (tabStops_.empty()) return QDialog::focusNextPrevChild(next);
  QWidget* f = QApplication::focusWidget();
  if (!f || !isAncestorOf(f)) f = focusWidget();
  const int n = int(tabStops_.size());
  int at = stopOf(f);
  // from a control outside the order: on from the stop left last, as if it stood after it
  if (at < 0) at = next ? lastStop_ : (lastStop_ < 0 ? 0 : (lastStop_ + 1) % n);
  for (int step = 1; step <= n; ++step) {
    const int i = ((at + (next ? step : -step)) % n + n) % n;
    QWidget* s = tabStops_[size_t(i)];
    if (!reachable(s, this)) continue;
    s->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return true;  // no stop can take it: the focus stays
}

void Window::escCloses() {
  escCloses_ = true;
  for (QWidget* w : findChildren<QWidget*>()) watchKeysOf(w);
}

void Window::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!tabStops_.empty() && !focusWidget()) {
    for (const QPointer<QWidget>& s : tabStops_) {
      if (!reachable(s, this)) continue;
      s->setFocus(Qt::OtherFocusReason);
      break;
    }
  }
  if (escCloses_)  // controls made after the constructor
    for (QWidget* w : findChildren<QWidget*>()) watchKeysOf(w);
}

bool Window::eventFilter(QObject* o, QEvent* e) {
  // a key's action may close the window, which may be gone when the action returns
  const QPointer<Window> alive(this);
  if (e->type() == QEvent::KeyRelease && !closing_) {
    for (size_t i = 0; i < releaseRules_.size(); ++i) {
      if (releaseRules_[i].at != o) continue;
      auto action = releaseRules_[i].action;
      action();
      if (!alive) return true;
      break;
    }
  }
  if (e->type() != QEvent::KeyPress || closing_) return QDialog::eventFilter(o, e);
  auto* k = static_cast<QKeyEvent*>(e);
  const int key = virtualKey(k->key());
  if (key == vk::Tab || k->key() == Qt::Key_Backtab) return QDialog::eventFilter(o, e);
  keyGen_ = focusGen_;
  // a disabled control takes no keys
  if (auto* w = qobject_cast<QWidget*>(o); w && !w->isEnabled()) return QDialog::eventFilter(o, e);
  bool handled = false;
  for (size_t i = 0; i < keyRules_.size() && !handled; ++i) {
    if (keyRules_[i].at != o || keyRules_[i].key != key) continue;
    const KeyRule rule = keyRules_[i];  // the action may change the rules
    if (rule.test) {
      handled = rule.test();
    } else {
      rule.action();
      handled = true;
    }
    if (!alive) return true;
  }
  if (handled) return true;
  if (escCloses_ && key == vk::Esc && qobject_cast<QWidget*>(o) && static_cast<QWidget*>(o)->window() == this) {
    Close();
    return true;
  }
  for (const QPointer<QWidget>& c : ownKeysOnly_)
    if (c == o) return true;
  return QDialog::eventFilter(o, e);
}

void Window::keyPressEvent(QKeyEvent* e) {
  if (onKey(e->key(), e->modifiers())) return;
  if (escCloses_ && e->key() == Qt::Key_Escape) {
    Close();
    return;
  }
  if (e->key() == Qt::Key_Escape) return;                               // no implicit close on Esc
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;  // no default button
  QDialog::keyPressEvent(e);
}

void Window::setUnitsSize(int width, int height) { resize(unitsToPixelsX(width), unitsToPixelsY(height)); }
int Window::unitsToPixelsX(int u) { return (int)std::lround(u / 4.57); }
int Window::unitsToPixelsY(int u) { return (int)std::lround(u / 4.0); }
void Window::placeUnits(QWidget* w, int x, int y, int width, int height) {
  int h = unitsToPixelsY(height);
  if (auto* list = qobject_cast<QComboBox*>(w)) {
    const int line = list->sizeHint().height();
    if (h > line) {
      list->setMaxVisibleItems(std::max(1, h / line - 1));
      h = line;
    }
  }
  w->setGeometry(unitsToPixelsX(x), unitsToPixelsY(y), unitsToPixelsX(width), h);
}

void registerWindow(const QString& name, WindowFactory factory) { factories()[name.toLower()] = std::move(factory); }
bool isWindowRegistered(const QString& name) { return factories().contains(name.toLower()); }
QStringList registeredWindows() { return factories().keys(); }
Window* createWindow(const QString& name) {
  auto it = factories().find(name.toLower());
  return it == factories().end() ? nullptr : it.value()();
}

Window* findWindow(const QString& name) {
  auto& ow = openWindows();
  auto it = ow.find(name.toLower());
  return it == ow.end() ? nullptr : it.value().data();
}

int openWindowCount() {
  int n = 0;
  for (auto& w : openWindows())
    if (!w.isNull() && !w->isClosing()) ++n;
  return n;
}

namespace {
// Windows open centred on the screen, as the system's windows were laid out.
void centre(Window* w) {
  if (w->parentWidget() && w->kind() != WindowKind::Main) return;  // a dialog centres on its parent
  if (QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
    QRect g = s->availableGeometry();
    QSize size = w->size().expandedTo(w->minimumSizeHint());
    w->move(g.center() - QPoint(size.width() / 2, size.height() / 2));
  }
}
}  // namespace

namespace {
// True when `w` is `owner` or a window (or a control of one) owned by it, at any depth.
bool ownedBy(const QWidget* w, const QWidget* owner) {
  for (; w; w = w->parentWidget())
    if (w == owner) return true;
  return false;
}
}  // namespace

std::function<void(Window*)> setModalHandler(std::function<void(Window*)> handler) {
  return std::exchange(g_modalHandler, std::move(handler));
}

int openWindow(const QString& nameIn, const QString* parm, QWidget* parent) {
  QString name = nameIn.toLower();
  if (parm) message().StringParm = *parm;
  if (Window* w = findWindow(name)) {
    w->raise();
    w->activateWindow();
    return 1;
  }
  auto it = factories().find(name);
  if (it == factories().end()) return -1;
  QPointer<Window> w = it.value()();
  if (!w) return -1;
  // A window opened while a response window is up belongs to it, so that it comes up in
  // front of it and takes input; it stays a window of its own (it keeps its flags) and
  // outlives its owner.
  QWidget* modal = QApplication::activeModalWidget();
  QWidget* owner = parent ? parent : modal;
  const bool underModal = modal && ownedBy(owner, modal);
  if (modal && !underModal) owner = modal;  // any other owner leaves it blocked behind
  if (owner && owner != w && !w->parent() && (modal || parent == nullptr || w->kind() != WindowKind::Main)) {
    Qt::WindowFlags flags = w->windowFlags();
    // over a modal window a window is a dialog of it, which the window manager keeps in front
    // of it (through the window's own boxes too); on its own again it gets its flags back
    if (modal && (flags & Qt::WindowType_Mask) == Qt::Window) {
      w->aloneFlags_ = flags;
      flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
    }
    w->setParent(owner, flags);
  }
  openWindows()[name] = w;
  // A plain Open hands nothing over: the opening window sees no parameter, whatever an
  // earlier opening or reply left in the message object. A word still waiting there for
  // another window's timer is put back unless the open event wrote a word of its own.
  QString waiting;
  if (!parm) waiting = std::exchange(message().StringParm, QString());
  w->inOpen_ = true;
  w->onOpen();
  if (!parm && message().StringParm.isEmpty()) message().StringParm = waiting;
  if (!w) return -1;
  w->inOpen_ = false;
  if (w->closing_) {
    w->finishClose();
    return 1;
  }
  centre(w);
  // a window of fixed size offers no maximise box
  if (w->minimumSize() == w->maximumSize() && (w->windowFlags() & Qt::WindowMaximizeButtonHint))
    w->setWindowFlags((w->windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::CustomizeWindowHint);
  if (w->kind() == WindowKind::Response) {
    w->setModal(true);
    if (g_modalHandler) {
      w->show();
      g_modalHandler(w);
      if (w && !w->closed_) {
        w->closing_ = true;
        w->finishClose();
      }
    } else {
      w->exec();
      if (w && !w->closed_) {
        w->closing_ = true;
        w->finishClose();
      }
    }
    return 1;
  }
  w->show();
  w->raise();
  w->activateWindow();
  return 1;
}

int Open(const QString& name, QWidget* parent) { return openWindow(name, nullptr, parent); }
int OpenWithParm(const QString& name, const QString& parm, QWidget* parent) { return openWindow(name, &parm, parent); }

int runUntilNoWindow() {
  QCoreApplication::processEvents();
  if (openWindowCount() == 0) return 0;
  QEventLoop loop;
  g_runLoop = &loop;
  int rc = loop.exec();
  g_runLoop = nullptr;
  return rc;
}

}  // namespace rt
