#pragma once
// The catalogue delete dialog: deletes the rows of one catalogue table whose number the
// operator types, commits, and closes with "DEL_END" (also on cancel).
#include <QPoint>
#include <QSize>
#include <QString>

#include "rt/controls.h"
#include "rt/values.h"
#include "rt/window.h"

class catalogue_delete : public rt::Window {
  Q_OBJECT
 public:
  // What a member sets; the defaults are those of the fuel-product dialog.
  struct Member {
    QString name, title, prompt = "请输入要删除的序号", table;
    bool textKey = false;  // the key passed as text (check as typed, delete trimmed)
    QString prefix;        // of the result messages, ends in a blank
    QString notFound = "该序号不存在!";
    QString failTitle = "Asdfasdf";
    QSize size = QSize(1152, 672);
    rt::Units gb{37, 4, 1070, 540}, st{265, 124, 677, 88}, sle{475, 244, 233, 88};
    QPoint ok = QPoint(247, 384), cancel = QPoint(613, 384);
  };

  explicit catalogue_delete(const Member& m);
  void onOpen() override;

  rt::PictureButton* p_2;  // OK
  rt::PictureButton* p_1;  // cancel
  rt::SingleLineEdit* sle_1;
  rt::StaticText* st_1;
  rt::GroupBox* gb_1;

  void sle_1_modified();
  void p_2_clicked();
  void p_1_clicked();

  const Member& member() const { return m_; }

 private:
  // The key as the statements take it: a 32-bit whole number or text; false when a
  // numeric key is no such number.
  bool key(bool trimmed, rt::Value& out) const;
  // The existence check; shows the not-found message and returns false when absent, or the
  // failure and false when the table could not be read.
  bool check(bool trimmed);
  QString keyText() const;

  Member m_;
};
