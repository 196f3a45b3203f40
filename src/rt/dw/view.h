#pragma once
// The DataWindow control: a widget bound to a DataWindow, its events and its model.
//
// Using it from a window:
//
//   dw_1 = new rt::dw::DataWindowControl(this, "dw_1");
//   dw_1->setDataObject("d_oper");
//   dw_1->SetTransObject(rt::sqlca());
//   dw_1->Retrieve(1);
//   for (long r = 1; r <= dw_1->RowCount(); ++r) dw_1->GetItemString(r, "name");
//   dw_1->SetFilter("lev = '9' and name = " + rt::dw::Quote(sle_1->text())); dw_1->Filter();
//   dw_1->SetSort("name A"); dw_1->Sort();
//   dw_1->Describe("name_t.text"); dw_1->Modify("name_t.text='姓名▲'");
//   connect(dw_1, &rt::dw::DataWindowControl::clicked, this, [](long row, const QString& obj) {});
//   dw_1->setItemChangedHandler([](long row, const QString& col, const QString& data) { return 0; });
#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "rt/dw/buffers.h"

namespace rt::dw {

class DataWindowView;
class DataWindowModel;

class DataWindowControl : public QWidget, public DataWindow {
  Q_OBJECT
 public:
  explicit DataWindowControl(QWidget* parent = nullptr, const QString& name = QString());
  ~DataWindowControl() override;

  DataWindowView* view() const { return view_; }
  // The table view of grid/tabular styles (null for none) and its model.
  QAbstractItemView* itemView() const;
  DataWindowModel* model() const;

  // Fires the click path as a user's click (row 0 for a header or empty space).
  void click(long row, const QString& objectName);
  void doubleClick(long row, const QString& objectName);
  // Enter in the list (also while a cell is being edited): the enterKey signal, then the
  // handler; when it returns 0 (or there is none) the list's own handling follows: the
  // edit is accepted and the next row becomes current.
  void pressEnter();
  using EnterKeyHandler = std::function<int()>;
  void setEnterKeyHandler(EnterKeyHandler h) { enterHandler_ = std::move(h); }
  // Runs a built-in button action ("pagenext", "pageprior", "print", "preview").
  long buttonAction(const QString& action);

 signals:
  void clicked(long row, const QString& objectName);
  void doubleClicked(long row, const QString& objectName);
  void itemChanged(long row, const QString& column);
  void rowFocusChanged(long row);
  void enterKey();
  void buttonClicked(long row, const QString& objectName);
  void mouseMove(long row, const QString& objectName);

 protected:
  void notifyDefinitionChanged() override;
  void notifyDefinitionReset() override;
  void notifyRowsReset() override;
  void notifyRowChanged(long row) override;
  void notifyRowFocusChanged(long row) override;
  void notifyColumnFocusChanged(int col) override;
  void notifyItemChanged(long row, const QString& column) override;
  void notifyScroll(long row) override;
  void notifyLayoutChanged() override;
  void takeEditorText() override;

 private:
  DataWindowView* view_ = nullptr;
  EnterKeyHandler enterHandler_;
};

// The model of grid/tabular views: one row per data row, one column per visible detail
// object; data is read on demand (nothing per row is built).
class DataWindowModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DataWindowModel(DataWindow* dw, QObject* parent = nullptr);
  int rowCount(const QModelIndex& p = QModelIndex()) const override;
  int columnCount(const QModelIndex& p = QModelIndex()) const override;
  QVariant data(const QModelIndex& i, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& i) const override;
  bool setData(const QModelIndex& i, const QVariant& v, int role) override;
  void rebuild();  // after a definition switch or a Modify of the layout
  void rowsReset();
  void rowChanged(long row);
  const ObjectDef* objectAt(int section) const;
  int sectionOf(const QString& objectName) const;

 signals:
  // A typed value was refused and stays pending in its cell (the view edits it again).
  void editRefused(const QModelIndex& index);

 private:
  DataWindow* dw_;
  int rows_ = 0;
  std::vector<QString> objects_;  // detail objects shown as columns
};

}  // namespace rt::dw
