#pragma once
// Employee editor: marketing employees with five-character numbers. Every level may add,
// delete and save; new numbers are proposed from the count of the table.
#include "varnel/catalogue/catalogue_editor.h"

class w_setyuangong : public catalogue_editor {
  Q_OBJECT
 public:
  w_setyuangong();

  // Rows added since the window opened (also those a re-read dropped).
  long long ins_count = 0;
  // The proposed number of a new row: count of the table + i_cishu + 1, five digits; empty
  // when the count could not be read (told).
  QString creat_ygid(long long i_cishu);

  void cb_2_clicked() override;
  int dw_1_itemchanged(long row, const QString& column, const QString& data) override;

 protected:
  void beforeFirstRead() override;
};
