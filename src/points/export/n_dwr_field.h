#pragma once
// One exported DataWindow object (a column, a computed field or a text) of one band: its
// value, edges, visibility and cell format per row. Everything that cannot change from row to
// row is read once, in of_init; per row only the value and the expression properties are read.
//
// Use (by the band):
//   auto f = std::make_unique<n_dwr_field>();
//   f->of_register(&dw, writer, colors);
//   f->of_init("fse", n_dwr_field::kColumn);
//   ... f->il_xsplit_ind_from = ...; f->ii_row_in_detail = 2;
//   for each band row r: if (f->of_get_visible(r) == 1) write(f->of_getvalue(r), f->of_get_format(r));
//
// Row arguments are band rows; each per-row operation reads DataWindow row
// al_row + ii_row_in_detail - 1 and reads nothing beyond the row count taken at of_init.
// The field owns none of its references; cell formats belong to the writer.
#include <QHash>
#include <QPair>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <tuple>

#include "points/export/n_dwr_expr.h"
#include "rt/values.h"

namespace rt::dw {
class DataWindow;
}
class n_xls_workbook;
class n_xls_format;
class n_dwr_colors;

class n_dwr_field {
 public:
  // Kind codes (ii_dwo_type).
  static constexpr int kColumn = 1;
  static constexpr int kCompute = 2;
  static constexpr int kText = 3;

  int ii_dwo_type = 0;
  QString is_dwo_name;
  QString is_coltype;  // "s", "n", "d", "dt", "t" or "-"
  int ii_colsize = 0;  // first number in the type's parentheses
  // Grid indexes of the object's edges; set and read by the band.
  long il_xsplit_ind_from = 0;
  long il_xsplit_ind_to = 0;
  long il_ysplit_ind_from = 0;
  long il_ysplit_ind_to = 0;
  QString is_text;  // text objects: the unquoted text
  rt::dw::DataWindow* idw_dw = nullptr;
  int ii_column_display_type = 0;       // 1 data, 2 check box, 3 drop-down DW, 4 drop-down list, 5 code table
  n_xls_format* invo_format = nullptr;  // base format, made by the writer
  // Rows whose expressions give the same format share one: the formats made so far by their
  // key, and the format the expressions are evaluated into (never written itself).
  QHash<QString, n_xls_format*> im_row_formats;
  n_xls_format* invo_row_scratch = nullptr;
  // Number twins of text formats, by format and decimal places.
  QHash<QPair<n_xls_format*, int>, n_xls_format*> im_number_formats;
  n_xls_workbook* invo_writer = nullptr;
  n_dwr_colors* invo_colors = nullptr;
  bool ib_color_expr = false;
  bool ib_bg_color_expr = false;
  bool ib_format_expr = false;
  bool ib_font_face_expr = false;
  bool ib_font_height_expr = false;
  bool ib_font_italic_expr = false;
  bool ib_font_underline_expr = false;
  bool ib_font_weight_expr = false;
  bool ib_alignment_expr = false;
  QString is_color_expr;
  QString is_bg_color_expr;
  QString is_format_expr;
  QString is_font_face_expr;
  QString is_font_height_expr;
  QString is_font_italic_expr;
  QString is_font_underline_expr;
  QString is_font_weight_expr;
  QString is_alignment_expr;
  bool ib_custom_format = false;  // some property is an expression: a format per row
  int ii_row_in_detail = 1;       // which data row of a multi-row detail band, from 1
  long il_dw_row_count = 0;

  // ---- what the band calls ----
  int of_register(rt::dw::DataWindow* adw_dw, n_xls_workbook* anvo_writer, n_dwr_colors* anvo_colors);
  // Reads the object's kind, type, text, row count and display type, then builds the base
  // format: 1, or -1 when the writer supplied no format.
  int of_init(const QString& as_dwo_name, int ai_dwo_type);
  // The value in that row: text, rt::Decimal, date, date-time, time, or null.
  rt::Value of_getvalue(long al_row) const;
  // The cell format for that row: the base format, or a new per-row format of the writer.
  n_xls_format* of_get_format(long al_row);
  // The format a number is written with: the row's format, or, where that is the text format
  // "@", a copy that shows the number with the given decimal places (0: General), as the list
  // shows it.
  n_xls_format* of_get_number_format(n_xls_format* anvo_format, int ai_places);
  long of_get_x1() const;
  long of_get_x2() const;
  long of_get_y1() const;
  long of_get_y2() const;
  long of_get_y1(long al_row) const;
  long of_get_y2(long al_row) const;
  // 1 when visible in that row; 0 for a row beyond the row count.
  int of_get_visible(long al_row) const;
  // Its y, height and visibility are known to be the same for every row.
  bool of_static_rows() const;

  // ---- the field's own services ----
  int of_setformat();
  QString of_get_item_coltype();
  int of_get_column_display_type() const;
  long of_describe_expr(const QString& as_expr, long al_row) const;
  static QString of_unquote(const QString& as_str);
  int of_check_property(const QString& as_property_name, bool& ab_is_expression, QString& as_expression,
                        QString& as_value) const;
  QString of_change_format(QString& as_format, const QString& as_type) const;

  QString of_descr_numformat();
  QString of_descr_font_face();
  long of_descr_font_height();
  bool of_descr_font_italic();
  int of_descr_font_underline();
  bool of_descr_font_weight();
  QString of_descr_alignment();
  int of_descr_color();
  int of_descr_bg_color();

  int of_eval_color(n_xls_format* anvo_format, long al_row);
  int of_eval_bg_color(n_xls_format* anvo_format, long al_row);
  int of_eval_numformat(n_xls_format* anvo_format, long al_row) const;
  int of_eval_font_face(n_xls_format* anvo_format, long al_row) const;
  int of_eval_font_height(n_xls_format* anvo_format, long al_row) const;
  int of_eval_font_italic(n_xls_format* anvo_format, long al_row) const;
  int of_eval_font_underline(n_xls_format* anvo_format, long al_row) const;
  int of_eval_font_weight(n_xls_format* anvo_format, long al_row) const;
  int of_eval_alignment(n_xls_format* anvo_format, long al_row) const;
  // Per-row colour setters that nothing in the system calls.
  int of_set_color(n_xls_format* a_format, long al_row);
  int of_set_bg_color(n_xls_format* a_format, long al_row);

 private:
  QString describe(const QString& request) const;
  // Describe of evaluate("<expr>", <row>), answered without building and parsing the
  // request for every row: the expression as the request would read it, kept per text
  // (empty optional: it does not compile, the answer is "!").
  QString evaluate(const QString& expr, long dw_row) const;
  mutable QHash<QString, std::shared_ptr<const n_dwr_expr>> im_eval_expr;
  // The format the row's expressions give, made or found by its key.
  n_xls_format* row_format(long al_row);
  const n_dwr_expr& compiled(const QString& expr, long dw_row, QString* first) const;
  // The code-table display expression of the column, once asked.
  mutable std::shared_ptr<const n_dwr_expr> ie_lookup_display;
  // The expressions of the per-row format once compiled, in the order they are applied.
  std::array<const n_dwr_expr*, 9> ie_row_exprs{};
  QString is_answers;  // the answers of the row at hand
  // The format by the expressions' answers in data row r (band row al_row).
  n_xls_format* answered_format(long al_row, long r);
  // The format kept by the values of the columns its expressions read, when they read only
  // a few number columns; set up once the expressions are compiled.
  n_dwr_row_memo<n_xls_format*> im_format_memo;
  bool ib_format_memo_set = false;
  // The answers of the row before and their format: rows in a run mostly answer alike.
  QString is_last_answers;
  n_xls_format* invo_last_answer_format = nullptr;
  // Rows whose expressions answer alike share a format: by the answers.
  QHash<QString, n_xls_format*> im_answer_formats;
  // The number twin asked for last.
  std::tuple<n_xls_format*, int, n_xls_format*> it_last_number{nullptr, 0, nullptr};
  // What Describe gives for a property: kept for one that is no expression, which gives the
  // same for every row.
  mutable QHash<QString, QString> im_static_describe;
  mutable int ii_column_id = 0;  // the column's number, -1 none; 0 until first asked
  // x, width, y, height and visible of the object, once known to be the same for every row.
  mutable std::array<std::optional<long>, 5> il_static_geometry;
  long geometry(int which, long r) const;
  // The DataWindow row shown in a band row; false when it lies beyond the row count.
  bool dataRow(long al_row, long& row) const;
};
