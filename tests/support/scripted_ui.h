#pragma once
// A scripted rt::Ui: boxes are expected in order and answered; an unexpected box fails the test.
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "rt/ui.h"

namespace testsupport {

struct Box {
  QString title, text;
  rt::Icon icon;
  rt::Buttons buttons;
  int defaultButton = 1;
};

class ScriptedUi : public rt::Ui {
 public:
  // Expects a box with this title (and text, when not empty); answers with button `answer`.
  void expect(const QString& title, const QString& text = QString(), int answer = 1);
  // The same, and `meanwhile` runs while the box is up (another station acts).
  void expect(const QString& title, const QString& text, int answer, std::function<void()> meanwhile);
  // A box shown while a transaction is open fails the test, unless the box is one a window
  // shows in the middle of its work (midWorkBoxes()). A test that keeps another window's work
  // open on purpose while a second window reports names the text of that box here.
  void allowHeld(const QString& text) { heldTexts_.push_back(text); }
  // Answers every box not expected with button 1 instead of failing.
  void setLenient(bool on) { lenient_ = on; }
  bool allShown() const { return expected_.empty(); }

  std::vector<Box> shown;
  // File dialogs: the next answers (empty path = cancel).
  std::deque<QString> saveFiles, openFiles, folders;
  std::vector<QString> saveStarts;  // the initial path each save dialog was given
  std::vector<QString> opened;      // documents and programs started
  bool viewers = true;              // false: nothing on the desktop shows a document
  int beeps = 0;
  int waited = 0;  // milliseconds of pauses asked for (the test clock moved on by them)

  int messageBox(const QString& title, const QString& text, rt::Icon icon, rt::Buttons buttons,
                 int defaultButton) override;
  rt::FileDialogResult saveFileName(const QString&, const QString&, const QString&, const QString&) override;
  rt::FileDialogResult openFileName(const QString&, const QString&, const QString&, const QString&) override;
  int folderName(const QString& title, QString& folder) override;
  int run(const QString& program, const QStringList& args) override;
  int openDocument(const QString& path) override;
  void beep(int times) override { beeps += times; }
  void wait(int ms) override;

 private:
  struct Expect {
    QString title, text;
    int answer;
    std::function<void()> meanwhile;
  };
  std::deque<Expect> expected_;
  std::vector<QString> heldTexts_;
  bool lenient_ = false;
};

// Installs a fresh scripted form as rt::ui(); rt owns it.
ScriptedUi* installScriptedUi();
// Puts the Qt form back.
void restoreQtUi();

}  // namespace testsupport
