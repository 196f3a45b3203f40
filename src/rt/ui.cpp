#include "rt/ui.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QHash>
#include <QFontMetrics>
#include <QSpacerItem>
#include <QGridLayout>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTextBrowser>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>
#include <QUrl>

#include "rt/values.h"
#include "rt/viewers.h"

#include <algorithm>
#include <vector>

namespace rt {
namespace {

// Each entry of a filter in the windows' form ("Excel 文件 (*.xls),*.xls,备份文件(*.*),*") is a
// description and, after the comma, its pattern; the dialog lists the files of the pattern and
// shows the description alone (a pattern named in the description is only text).
QString qtFilter(const QString& filter) {
  QStringList parts = filter.split(',');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString pat = parts[i + 1].trimmed().replace(';', ' ');
    out << parts[i].trimmed() + " (" + (pat.isEmpty() ? QStringLiteral("*") : pat) + ")";
  }
  if (out.isEmpty() && !filter.isEmpty()) out << filter;
  return out.join(";;");
}

void setFilter(QFileDialog& d, const QString& filter) {
  d.setOption(QFileDialog::HideNameFilterDetails);
  d.setNameFilter(qtFilter(filter));
}

}  // namespace

QString dialogStartPath(const QString& initialPath) {
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
  if (!drive.match(initialPath).hasMatch()) return initialPath;
  QStringList parts = initialPath.mid(3).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
  QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!QFileInfo(base).isDir()) base = QDir::homePath();
  if (!parts.isEmpty() && parts.first().compare(QStringLiteral("My Documents"), Qt::CaseInsensitive) == 0)
    parts.removeFirst();
  else  // another Windows folder has no place here: the documents folder, the file name kept
    parts = parts.isEmpty() || !parts.last().contains('.') ? QStringList() : QStringList{parts.last()};
  return parts.isEmpty() ? base : base + '/' + parts.join('/');
}

namespace {

bool isDialog(const QWidget* w) { return qobject_cast<const QMessageBox*>(w) || qobject_cast<const QFileDialog*>(w); }

// A window of the program that a dialog can belong to: shown, and no dialog, menu or tip.
bool ownWindow(const QWidget* w) {
  if (!w || !w->isWindow() || !w->isVisible() || isDialog(w)) return false;
  const Qt::WindowType type = w->windowType();
  return type == Qt::Window || type == Qt::Dialog;
}

int loopLevel() { return QThread::currentThread()->loopLevel(); }

// The dialogs up now, the innermost last, each with the level of the loop it runs.
struct Up {
  QPointer<QWidget> dialog;
  int level;
};
std::vector<Up>& dialogsUp() {
  static std::vector<Up> up;
  return up;
}

// An action: what the program does for one event of a loop (a click, a key, a timer) until
// control is back in that loop. Its dialogs belong to its window, whatever window the window
// manager has made active meanwhile: the window a click or key landed in, from the moment it
// landed; for an action no input started, the owner of its first dialog once that has closed.
struct Action {
  QPointer<QWidget> window;
  int level = 0;                         // the loop level the action runs at
  QPointer<QObject> running;             // deleted once control is back in that loop
  std::vector<QPointer<QWidget>> shown;  // the windows up when it started, or its dialog closed
};
// The actions running, the innermost last: one may start in a loop another runs (a response
// window's, a pause's) and ends before it.
std::vector<Action>& actions() {
  static std::vector<Action> all;
  return all;
}

std::vector<QPointer<QWidget>> windowsUp() {
  std::vector<QPointer<QWidget>> up;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (ownWindow(w)) up.emplace_back(w);
  }
  return up;
}

// The actions that may still run at this loop level: no loop above it runs, so an action of
// one has ended.
std::vector<Action>& actionsAt(int level) {
  std::vector<Action>& all = actions();
  all.erase(std::remove_if(all.begin(), all.end(), [&](const Action& a) { return !a.running || a.level > level; }),
            all.end());
  return all;
}

// The action that runs at this loop level now, if any.
Action* runningAt(int level) {
  std::vector<Action>& all = actionsAt(level);
  return !all.empty() && all.back().level == level ? &all.back() : nullptr;
}

void beginAction(QWidget* window, int level) {
  // a deferred delete runs only once control has returned to the loop it was asked from, not
  // in a loop nested in the action (a pause, a dialog)
  auto* running = new QObject(qApp);
  running->deleteLater();
  actionsAt(level).push_back({window, level, running, windowsUp()});
}

// The window of the program a click or key delivered to `window` acts in: a menu's or a list's
// popup acts for the window it belongs to; a box or file dialog is none (its input answers it).
QWidget* actingWindow(QWindow* window) {
  QWidget* w = QWidget::find(window->winId());
  while (w && !isDialog(w) && !ownWindow(w)) w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
  return w && ownWindow(w) ? w : nullptr;
}

// Watches what the event loops hand out. A click or key the window system delivers starts an
// action in the window it lands in. Any event only a loop hands out (the window system's input
// or activation, a timer's, a socket's) may come before the deferred delete of an action's mark
// in one pass of the loop: the mark is asked for first, and Qt deletes it only where control
// has left the action (an event of a processEvents() inside the action leaves it).
class ActionWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!fromTheLoop(e)) return false;
    const int level = loopLevel();
    for (const Action& a : actionsAt(level)) {
      if (a.level == level) QCoreApplication::sendPostedEvents(a.running, QEvent::DeferredDelete);
    }
    // the window system hands input to a window first, then to its widgets
    if (isInput(e) && o->isWindowType()) {
      if (QWidget* w = actingWindow(static_cast<QWindow*>(o))) beginAction(w, level);
    }
    return false;
  }

 private:
  static bool isInput(const QEvent* e) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return e->spontaneous();
      default:
        return false;
    }
  }
  static bool fromTheLoop(const QEvent* e) {
    switch (e->type()) {
      case QEvent::Timer:
      case QEvent::SockAct:
      case QEvent::SockClose:
        return true;
      case QEvent::Wheel:
      case QEvent::Close:
      case QEvent::WindowActivate:
        return e->spontaneous();
      default:
        return isInput(e);
    }
  }
};

void watchActions() {
  static QPointer<ActionWatch> watch;
  if (watch || !qApp) return;
  watch = new ActionWatch(qApp);
  qApp->installEventFilter(watch);
}

// An action's dialog has closed: its later dialogs belong to the dialog's owner.
void dialogClosed(QWidget* owner, int level) {
  if (!ownWindow(owner)) return;  // a box over a box: the action of the one below goes on
  if (Action* a = runningAt(level)) {
    a->window = owner;
    a->shown = windowsUp();
  } else {
    beginAction(owner, level);
  }
}

// A window the action has opened since it started or its last dialog closed (the active one of
// them first).
QWidget* openedSince(const Action& a) {
  QWidget* opened = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!ownWindow(w) || std::find(a.shown.begin(), a.shown.end(), w) != a.shown.end()) continue;
    if (w == QApplication::activeWindow()) return w;
    opened = w;
  }
  return opened;
}

// The window a dialog belongs to: the window of the action that shows it, or a window the
// action has opened. A dialog shown from the loop of a dialog still up (a timer's box) comes
// over that dialog. An action no input started shows its first dialog over the active window.
QWidget* dialogOwner() {
  watchActions();
  const int level = loopLevel();
  const std::vector<Up>& up = dialogsUp();
  if (!up.empty() && up.back().level == level && up.back().dialog && up.back().dialog->isVisible())
    return up.back().dialog;
  if (const Action* a = runningAt(level); a && a->window && a->window->isVisible()) {
    QWidget* opened = openedSince(*a);
    return opened ? opened : a->window.data();
  }
  // no window of the program active: the one that was last
  static QPointer<QWidget> last;
  QWidget* active = QApplication::activeWindow();
  if (active && !isDialog(active)) last = active;
  if (active) return active;
  return last && last->isVisible() ? last.data() : nullptr;
}

// A dialog's owner has the focus again once the dialog has closed.
void giveFocusBack(const QPointer<QWidget>& owner) {
  if (owner && owner->isVisible()) owner->activateWindow();
}

int runOver(QWidget* owner, QDialog& d) {
  const QPointer<QWidget> back(owner);
  const int level = loopLevel();
  dialogsUp().push_back({&d, level + 1});
  const int rc = d.exec();
  dialogsUp().pop_back();
  giveFocusBack(back);
  dialogClosed(back, level);
  return rc;
}

// Room a window's title takes in its frame: the text, the window icon and three buttons.
int titleWidth(const QString& title) {
  return QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) + 130;
}

class QtUi : public Ui {
 public:
  QtUi() { watchActions(); }
  int messageBox(const QString& title, const QString& text, Icon icon, Buttons buttons, int defaultButton) override {
    QWidget* owner = dialogOwner();
    QMessageBox box(owner);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
      case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
      case Icon::StopSign:
        box.setIcon(QMessageBox::Critical);
        break;
      case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
      case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
      case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QList<QPair<QString, QMessageBox::ButtonRole>> defs;
    switch (buttons) {
      case Buttons::OK:
        defs = {{"确定", QMessageBox::AcceptRole}};
        break;
      case Buttons::OKCancel:
        defs = {{"确定", QMessageBox::AcceptRole}, {"取消", QMessageBox::RejectRole}};
        break;
      case Buttons::YesNo:
        defs = {{"是(&Y)", QMessageBox::YesRole}, {"否(&N)", QMessageBox::NoRole}};
        break;
      case Buttons::YesNoCancel:
        defs = {{"是(&Y)", QMessageBox::YesRole}, {"否(&N)", QMessageBox::NoRole}, {"取消", QMessageBox::RejectRole}};
        break;
      case Buttons::RetryCancel:
        defs = {{"重试(&R)", QMessageBox::AcceptRole}, {"取消", QMessageBox::RejectRole}};
        break;
      case Buttons::AbortRetryIgnore:
        defs = {{"中止(&A)", QMessageBox::RejectRole},
                {"重试(&R)", QMessageBox::AcceptRole},
                {"忽略(&I)", QMessageBox::AcceptRole}};
        break;
    }
    QList<QAbstractButton*> btns;
    for (auto& d : defs) btns << box.addButton(d.first, d.second);
    // a box is at least as wide as its title, with the frame's icon and buttons beside it
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
      const int room = titleWidth(title) - grid->contentsMargins().left() - grid->contentsMargins().right();
      grid->addItem(new QSpacerItem(std::max(0, room), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                    0, 1, grid->columnCount());
    }
    if (defaultButton >= 1 && defaultButton <= btns.size())
      box.setDefaultButton(qobject_cast<QPushButton*>(btns[defaultButton - 1]));
    runOver(owner, box);
    int idx = btns.indexOf(box.clickedButton());
    if (idx < 0) idx = btns.size() - 1;  // closed from the title bar: the last (cancel) button
    return idx + 1;
  }
  FileDialogResult saveFileName(const QString& title, const QString& initialPath, const QString& ext,
                                const QString& filter) override {
    FileDialogResult r;
    QWidget* owner = dialogOwner();
    QFileDialog d(owner, title, dialogStartPath(initialPath));
    setFilter(d, filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(ext);
    if (runOver(owner, d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return r;
    r.rc = 1;
    r.path = d.selectedFiles().first();
    r.name = QFileInfo(r.path).fileName();
    return r;
  }
  FileDialogResult openFileName(const QString& title, const QString& initialPath, const QString& ext,
                                const QString& filter) override {
    FileDialogResult r;
    QWidget* owner = dialogOwner();
    QFileDialog d(owner, title, dialogStartPath(initialPath));
    setFilter(d, filter);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setDefaultSuffix(ext);
    if (runOver(owner, d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return r;
    r.rc = 1;
    r.path = d.selectedFiles().first();
    r.name = QFileInfo(r.path).fileName();
    return r;
  }
  int folderName(const QString& title, QString& folder) override {
    QWidget* owner = dialogOwner();
    QFileDialog d(owner, title, folder);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    if (runOver(owner, d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return 0;
    folder = d.selectedFiles().first();
    return 1;
  }
  int run(const QString& program, const QStringList& args) override {
    return QProcess::startDetached(program, args) ? 1 : -1;
  }
  // The desktop's program for the file's type; where the desktop has none, a spreadsheet
  // program that is installed, for a spreadsheet file. -1 when nothing can show it.
  int openDocument(const QString& path) override {
    const QString mime = mimeOf(path);
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty() && viewers_.hasViewer(mime)) return QProcess::startDetached(xdgOpen, {path}) ? 1 : -1;
    static const std::pair<const char*, const char*> spreadsheets[] = {
        {"soffice", "--calc"}, {"libreoffice", "--calc"}, {"gnumeric", nullptr}};
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xls") || mime == QLatin1String("application/vnd.ms-excel")) {
      for (const auto& [program, option] : spreadsheets) {
        const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (exe.isEmpty()) continue;
        QStringList args;
        if (option) args << QString::fromLatin1(option);
        if (QProcess::startDetached(exe, args << path)) return 1;
      }
    }
    return -1;
  }
  void lookUpViewers(const QStringList& suffixes) override {
    for (const QString& s : suffixes) viewers_.lookUp(mimeOf(QStringLiteral("file.") + s));
  }
  void beep(int times) override {
    for (int i = 0; i < times; ++i) QApplication::beep();
  }
  void wait(int ms) override { Pause(ms); }

 private:
  static QString mimeOf(const QString& path) {
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
  }
  DesktopViewers viewers_;  // asked once per run
};

std::unique_ptr<Ui>& current() {
  static std::unique_ptr<Ui> u = std::make_unique<QtUi>();
  return u;
}
}  // namespace

Ui& ui() { return *current(); }

std::unique_ptr<Ui> setUi(std::unique_ptr<Ui> next) {
  std::unique_ptr<Ui> prev = std::move(current());
  current() = next ? std::move(next) : std::make_unique<QtUi>();
  return prev;
}

int MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons, int defaultButton) {
  return ui().messageBox(title, text, icon, buttons, defaultButton);
}

namespace {
// The file kinds the file dialogs list, which Qt's own Chinese catalogue lacks.
class FileKinds : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return QString();
    static const QHash<QByteArray, QString> kinds = {
        {"Folder", QStringLiteral("文件夹")},  {"File Folder", QStringLiteral("文件夹")},
        {"File", QStringLiteral("文件")},      {"%1 File", QStringLiteral("%1 文件")},
        {"Drive", QStringLiteral("驱动器")},   {"Shortcut", QStringLiteral("快捷方式")},
        {"Alias", QStringLiteral("快捷方式")}, {"Unknown", QStringLiteral("未知")}};
    return kinds.value(QByteArray(source));
  }
};
}  // namespace

void useChineseDates() {
  // Qt reads the system locale once, from the environment, at its first use: read it with
  // Chinese dates, then give the C library its own environment back (a locale it lacks
  // would make its whole setting fail).
  const char* var = qEnvironmentVariableIsEmpty("LC_ALL") ? "LC_TIME" : "LC_ALL";
  const bool had = qEnvironmentVariableIsSet(var);
  const QByteArray old = qgetenv(var);
  qputenv(var, "zh_CN.UTF-8");
  (void)QLocale::system().name();
  if (had) qputenv(var, old);
  else qunsetenv(var);
}

void setUpDesktop() {
  QFont f("Noto Sans CJK SC");
  f.setPointSize(10);
  QApplication::setFont(f);
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  static bool loaded = false;
  if (loaded || !qApp) return;
  loaded = true;
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* file : {"qtbase_zh_CN", "qt_zh_CN"}) {
    auto* t = new QTranslator(qApp);
    if (t->load(QString::fromLatin1(file), dir)) QCoreApplication::installTranslator(t);
    else delete t;
  }
  QCoreApplication::installTranslator(new FileKinds(qApp));
}

namespace {
QPointer<QWidget>& helpShown() {
  static QPointer<QWidget> w;
  return w;
}
}  // namespace

QWidget* helpWindow() { return helpShown().data(); }

int ShowHelp(const QString& path, QWidget* owner) {
  QFile page(path);
  if (!page.open(QIODevice::ReadOnly)) {
    MessageBox("帮助", "帮助文件不存在：" + QDir::toNativeSeparators(path), Icon::Exclamation);
    return -1;
  }
  QWidget* w = helpShown();
  if (!w || w->parentWidget() != owner) {
    delete w;
    w = new QWidget(owner, Qt::Window);
    w->setObjectName("w_help");
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle("帮助");
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* text = new QTextBrowser(w);
    text->setObjectName("text");
    text->setOpenExternalLinks(false);
    lay->addWidget(text);
    w->resize(760, 560);
    helpShown() = w;
  }
  auto* text = w->findChild<QTextBrowser*>("text");
  text->setSearchPaths({QFileInfo(path).absolutePath()});
  text->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
  w->show();
  w->raise();
  w->activateWindow();
  return 1;
}

}  // namespace rt
