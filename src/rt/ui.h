#pragma once
// Every blocking interaction with the operator goes through rt::ui():
// message boxes, file and folder dialogs, starting other programs, waits and beeps.
// The Qt form shows real dialogs; tests install a scripted form.
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace rt {

enum class Icon { Information, StopSign, Exclamation, Question, None };
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

struct FileDialogResult {
  int rc = 0;    // 1 chosen, 0 cancelled, -1 error
  QString path;  // full path of the chosen file
  QString name;  // file name alone
};

class Ui {
 public:
  virtual ~Ui() = default;
  // Returns the number of the button pressed, counting from 1 (OK/Yes = 1).
  virtual int messageBox(const QString& title, const QString& text, Icon icon = Icon::Information,
                         Buttons buttons = Buttons::OK, int defaultButton = 1) = 0;
  // filter as the windows give it: description,pattern[,description,pattern...]
  // ("Excel 文件 (*.xls),*.xls"); the pattern is what the dialog lists
  virtual FileDialogResult saveFileName(const QString& title, const QString& initialPath, const QString& extension,
                                        const QString& filter) = 0;
  virtual FileDialogResult openFileName(const QString& title, const QString& initialPath, const QString& extension,
                                        const QString& filter) = 0;
  // Returns 1 and the folder, or 0 when cancelled.
  virtual int folderName(const QString& title, QString& folder) = 0;
  // Starts another program or opens a document with the desktop's handler; 1 ok, -1 failed.
  virtual int run(const QString& program, const QStringList& args = {}) = 0;
  virtual int openDocument(const QString& path) = 0;
  // Starts finding the desktop's programs for files of these suffixes ("pdf") without
  // waiting, so that opening one later need not wait for the desktop.
  virtual void lookUpViewers(const QStringList& suffixes) { (void)suffixes; }
  virtual void beep(int times = 1) = 0;
  // A pause that keeps the event loop (timers, repaints) running.
  virtual void wait(int milliseconds) = 0;
};

Ui& ui();

// The folder (and file name) a file dialog starts at for a path written with a drive: the
// Windows documents folder "C:\My Documents" is the user's documents folder here, so
// "C:\My Documents\a.xls" starts there with the name a.xls. Another Windows folder starts
// at the documents folder too; a path without a drive is used as it is.
QString dialogStartPath(const QString& initialPath);
// Installs another implementation (tests); returns the previous one.
std::unique_ptr<Ui> setUi(std::unique_ptr<Ui> next);

// The desktop the windows are made for: the program's font, and Qt's own dialogs and widgets
// (file dialog, calendar, context menus) in Chinese through the zh_CN locale and Qt's Chinese
// translations. Called once the application exists.
void setUpDesktop();
// The system locale, which the file dialogs write dates in, made Chinese whatever the
// session's. Called before the application object exists.
void useChineseDates();

// Shows an HTML page in the program's help window (one, brought forward when open),
// owned by `owner` when given; 1 shown, -1 the page cannot be read (a box says so).
int ShowHelp(const QString& path, QWidget* owner = nullptr);
QWidget* helpWindow();  // the open help window, or null

// Shorthand for the common one-button box.
int MessageBox(const QString& title, const QString& text, Icon icon = Icon::Information, Buttons buttons = Buttons::OK,
               int defaultButton = 1);

}  // namespace rt
