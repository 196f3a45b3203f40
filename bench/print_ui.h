/*
 * Implements rt::Ui for unattended benchmark runs. Message boxes go to stderr and return 1. File
 * dialogs return an empty result, folderName returns 0, run and openDocument return 1, and beep
 * and wait do nothing.
 */
#pragma once
// The benchmarks' rt::Ui: boxes are printed, never waited for; dialogs are cancelled.
#include <QString>
#include <cstdio>

#include "rt/ui.h"

class PrintUi : public rt::Ui {
 public:
  // Prints title and text, then returns 1 whatever icon or buttons are passed.
  int messageBox(const QString& title, const QString& text, rt::Icon, rt::Buttons, int) override {
    std::fprintf(stderr, "box %s: %s\n", qPrintable(title), qPrintable(text));
    return 1;
  }
  rt::FileDialogResult saveFileName(const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  rt::FileDialogResult openFileName(const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  int folderName(const QString&, QString&) override { return 0; }
  int run(const QString&, const QStringList&) override { return 1; }
  int openDocument(const QString&) override { return 1; }
  void beep(int) override {}
  void wait(int) override {}
};
