#pragma once
// The catalogue grid editor: a modal window listing one catalogue table in an editable
// grid, with add, delete (through the member's delete dialog), save, exit and, in some
// members, export. It answers its opener only with the reply word it leaves on closing.
#include <QPoint>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "rt/controls.h"
#include "rt/dw/view.h"
#include "rt/window.h"

class catalogue_editor : public rt::Window {
  Q_OBJECT
 public:
  // What a member sets; the defaults are those of the fuel-product editor.
  struct Member {
    QString name, title, dataObject, deleteDialog;
    bool exportPicture = true;
    bool adminOnly = true;                                // add, delete and save only for level "9"
    bool closeOnSave = true;                              // a successful save closes the window
    std::optional<QString> saveWord = QString("SET_OK");  // nullopt: no word
    std::optional<QString> exitWord = QString("SET_OK");
    QString addText = "新增", deleteText = "删除", saveText = "保存", exitText = "退出";
    QString groupTitle;  // a titled frame names the list in yellow
    // places in layout units; the buttons' x in the order add, delete, save, exit
    struct Places {
      QSize size{1792, 1540};
      rt::Units gb{18, 0, 1742, 1244}, dw{46, 64, 1669, 1136};
      int buttonY = 1296;
      QSize button{224, 92};
      std::array<int, 4> buttonX{215, 471, 718, 969};
      QPoint picture{1262, 1284};
    } at;
  };

  explicit catalogue_editor(const Member& m);

  void onOpen() override;
  void onTimer() override;

  rt::PictureButton* p_7 = nullptr;  // export picture, only in members with export
  rt::CommandButton* cb_4;           // delete
  rt::CommandButton* cb_3;           // exit
  rt::CommandButton* cb_2;           // add
  rt::CommandButton* cb_1;           // save
  rt::dw::DataWindowControl* dw_1;
  rt::GroupBox* gb_1;

  virtual void cb_2_clicked();
  void cb_4_clicked();
  void cb_1_clicked();
  void cb_3_clicked();
  void p_7_clicked();
  // itemchanged of the grid: AcceptValue, RejectKeepFocus or RejectMoveOn
  virtual int dw_1_itemchanged(long row, const QString& column, const QString& data);

  const Member& member() const { return m_; }

 protected:
  // Binds the grid to sqlca and reads its rows; a failed read is shown and blocks saving.
  void readRows();
  // A new row at the end with the proposed number, made current and shown.
  long appendRow(const rt::Value& id);
  // The duplicate test of a typed number over the grid's rows: 0 accepted, else rejected.
  int refuseDuplicate(long row, const QString& column, const std::function<bool(long k)>& same);
  // Runs before the first read (the unit condition of some members).
  virtual void beforeFirstRead() {}
  // A typed text longer than its table column holds is refused at the cell: 0 accepted.
  int refuseTooLong(const QString& column, const QString& data);

 private:
  // The reason shown when the table refuses a number that another row holds; `later` is the
  // grid's row whose number an earlier row holds (left as it is when none does).
  QString repeatedNumberReason(long& later);
  // The first new or renumbered row whose number the table holds (another station took it);
  // 0 when there is none, or when the table could not be read (told).
  long rowWithTakenNumber();

  Member m_;
  bool readOk_ = false;
  bool saveAfterRefusal_ = false;  // a save is owed to a press on 保存 whose click a box took
};
