#pragma once
// A start folder with a fake card reader installed, and helpers for [CARD] settings and boxes.
#include <QStringList>
#include <functional>

#include "support/fakes/fake_reader.h"
#include "rt/profile.h"
#include "support/start_folder.h"
#include "varnel/app/globals.h"

namespace cardtest {

// A scripted form that lets a test act while a box is up (a timer tick arriving meanwhile).
class BoxHookUi : public testsupport::ScriptedUi {
 public:
  std::function<void()> whileShown;
  int messageBox(const QString& title, const QString& text, rt::Icon icon, rt::Buttons buttons,
                 int defaultButton) override {
    if (whileShown) whileShown();
    return ScriptedUi::messageBox(title, text, icon, buttons, defaultButton);
  }
};

class CardFolder : public testsupport::StartFolder {
 protected:
  void SetUp() override {
    StartFolder::SetUp();
    auto u = std::make_unique<BoxHookUi>();
    hookUi = u.get();
    ui = hookUi;
    rt::setUi(std::move(u));
    fake = reader;
  }
  void setCard(const char* key, const QString& value) {
    ASSERT_EQ(rt::SetProfileString(ini_file, "CARD", key, value), 1);
  }
  QString card(const char* key) { return rt::ProfileString(ini_file, "CARD", key, "?"); }
  // The boxes shown so far as "title|text".
  QStringList boxes() const {
    QStringList out;
    for (const auto& b : ui->shown) out << b.title + "|" + b.text;
    return out;
  }

  cardreader::FakeReader* fake = nullptr;
  BoxHookUi* hookUi = nullptr;
};

}  // namespace cardtest
