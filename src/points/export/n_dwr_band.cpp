#include "points/export/n_dwr_band.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <variant>

#include "points/export/n_dwr_service_parm.h"
#include "points/xls/n_cst_hash_long.h"
#include "points/xls/n_xls_worksheet.h"
#include "rt/dw/buffers.h"

n_dwr_band::n_dwr_band() = default;
n_dwr_band::~n_dwr_band() = default;

QString n_dwr_band::describe(const QString& request) const { return idw_dw->Describe(request); }

std::unique_ptr<n_dwr_grid> n_dwr_band::new_grid() const {
  auto g = std::make_unique<n_dwr_grid>();
  g->ii_round_ratio = int(double(g->ii_round_init_ratio) * id_conv);
  return g;
}

int n_dwr_band::of_register(rt::dw::DataWindow* adw_dw, n_xls_workbook* anvo_writer, n_xls_worksheet* anvo_sheet,
                            const n_dwr_service_parm* anvo_parm, n_dwr_colors* anvo_colors, int ai_rows_per_detail) {
  idw_dw = adw_dw;
  invo_writer = anvo_writer;
  invo_cur_sheet = anvo_sheet;
  il_dw_row_count = idw_dw->RowCount();
  invo_parm = anvo_parm;
  invo_colors = anvo_colors;
  ii_rows_per_detail = ai_rows_per_detail;
  return 1;
}

int n_dwr_band::of_init(const QString& as_band_name, int ai_band_type, int ai_group_level, bool ab_newpage,
                        n_dwr_grid* anvo_vgrid) {
  is_band_name = as_band_name;
  ii_band_type = ai_band_type;
  ii_group_level = ai_group_level;
  ib_newpage = ab_newpage;
  if (ii_band_type == kDetail) ib_variable_band_height = true;
  ii_dw_processing = rt::Integer(describe("Datawindow.Processing"));
  if (anvo_vgrid) {
    invo_vgrid = anvo_vgrid;
  } else {
    io_vgrid = new_grid();
    invo_vgrid = io_vgrid.get();
  }
  if (ai_band_type == kDetail && ii_rows_per_detail > 1) of_find_row_in_detail();
  if (!ib_variable_band_height) {
    io_hgrid = new_grid();
    invo_hgrid = io_hgrid.get();
    ii_band_height = rt::Integer(describe("datawindow." + is_band_name + ".height"));
    if (ii_band_height <= 0) {
      ib_enabled = false;
      return 1;
    }
    ib_enabled = true;
    if (invo_parm->ib_keep_band_height) {
      il_ysplit_ind_from = invo_hgrid->of_add_split(0);
      il_ysplit_ind_to = invo_hgrid->of_add_split(ii_band_height);
    }
    il_row_cnt = std::max(0L, invo_hgrid->of_get_split_count() - 1);
    ib_enabled = true;
  } else {
    ib_enabled = true;
  }
  return 1;
}

int n_dwr_band::of_add_field(const QString& as_name) {
  if (!ib_enabled) return 1;
  if (describe(as_name + ".visible") == QLatin1String("0")) return 1;
  const QString type = describe(as_name + ".type");
  int kind = 0;
  if (type == QLatin1String("column")) kind = n_dwr_field::kColumn;
  else if (type == QLatin1String("compute")) kind = n_dwr_field::kCompute;
  else if (type == QLatin1String("text")) kind = n_dwr_field::kText;
  else return -1;  // pictures, lines, buttons, nested reports ... and unknown types

  auto field = std::make_unique<n_dwr_field>();
  field->of_register(idw_dw, invo_writer, invo_colors);
  field->of_init(as_name, kind);
  n_dwr_field* f = field.get();

  if (!ib_variable_band_height && f->of_get_y1() > ii_band_height + invo_hgrid->ii_round_ratio)
    return -1;  // starts below the band
  io_fields.push_back(std::move(field));
  invo_fields.push_back(f);
  ++il_layout_gen;  // the field's splits: placements are worked out afresh
  ib_placed.push_back(false);
  ++ii_fields_count;
  f->il_xsplit_ind_from = invo_vgrid->of_add_split(f->of_get_x1());
  f->il_xsplit_ind_to = invo_vgrid->of_add_split(f->of_get_x2());
  if (!ib_variable_band_height) {
    f->il_ysplit_ind_from = invo_hgrid->of_add_split(f->of_get_y1());
    f->il_ysplit_ind_to = invo_hgrid->of_add_split(f->of_get_y2());
    il_row_cnt = std::max(0L, invo_hgrid->of_get_split_count() - 1);
  }
  if (ii_band_type == kDetail && ii_rows_per_detail > 1 && invo_row_in_detail) {
    std::optional<qint32> v = invo_row_in_detail->of_get_value(as_name);
    if (v && *v > 0) f->ii_row_in_detail = int(*v);
  }
  return 1;
}

void n_dwr_band::of_find_row_in_detail() {
  const QString s = describe("datawindow.syntax");
  io_row_in_detail = std::make_unique<n_cst_hash_long>();
  invo_row_in_detail = io_row_in_detail.get();
  static const QString kColumn = QStringLiteral("\r\ncolumn(");
  static const QString kCrLf = QStringLiteral("\r\n");
  qsizetype p = 0;
  while (p >= 0) {
    const qsizetype b = s.indexOf(kColumn, p);
    if (b < 0) break;
    qsizetype e = s.indexOf(kCrLf, b + 7);
    if (e >= 0) {
      p = e;
    } else {
      p = -1;
      e = s.size();
    }
    const QString c = s.mid(b, e - b);
    const qsizetype n = c.indexOf(QLatin1String("name="));
    if (n < 0) continue;
    const qsizetype nb = c.indexOf(QLatin1Char(' '), n + 5);
    if (nb < 0) continue;
    const QString name = c.mid(n + 5, nb - (n + 5));
    const qsizetype r = c.indexOf(QLatin1String("row_in_detail="));
    if (r < 0) continue;
    const qsizetype rb = c.indexOf(QLatin1Char(' '), r + 14);
    if (rb < 0) continue;
    invo_row_in_detail->of_set_value(name, rt::Integer(c.mid(r + 14, rb - (r + 14))));
  }
}

int n_dwr_band::of_dynamic_horisontal_layout(long al_row) {
  if (ib_fixed_layout && invo_hgrid) return 1;
  // What the layout is made of: the row's height and the edges of each field in it (-1 for
  // a field below the row).
  const long height = idw_dw->rowHeight(al_row);
  const bool gridStyle = ii_dw_processing == 1 && ib_variable_band_height;
  std::vector<long>& edges = il_edges_scratch;
  edges.assign(1, height);
  if (height >= 1) {
    const long r = invo_hgrid ? invo_hgrid->ii_round_ratio : new_grid()->ii_round_ratio;
    for (int i = 0; i < ii_fields_count; ++i) {
      n_dwr_field* f = invo_fields[size_t(i)];
      const bool below = f->of_get_y1() > height + r;
      edges.push_back(below ? -1 : f->of_get_y1(al_row));
      edges.push_back(below || gridStyle ? -1 : f->of_get_y2(al_row));
    }
  }
  // the same as the row before: the layout stands
  if (invo_hgrid && edges == il_layout_edges) return 1;
  il_layout_edges.swap(edges);
  ++il_layout_gen;
  io_hgrid = new_grid();
  invo_hgrid = io_hgrid.get();
  std::fill(ib_placed.begin(), ib_placed.end(), false);
  ii_band_height = height;
  if (ii_band_height < 1) {
    il_row_cnt = 0;  // a row without height takes no worksheet row
    return 1;
  }
  if (invo_parm->ib_keep_band_height) {
    il_ysplit_ind_from = invo_hgrid->of_add_split(0);
    il_ysplit_ind_to = invo_hgrid->of_add_split(ii_band_height);
  } else if (gridStyle) {
    il_ysplit_ind_to = invo_hgrid->of_add_split(ii_band_height);
  }
  for (int i = 0; i < ii_fields_count; ++i) {
    n_dwr_field* f = invo_fields[size_t(i)];
    const std::vector<long>& e = il_layout_edges;
    if (e[size_t(2 * i + 1)] == -1 && f->of_get_y1() > ii_band_height + invo_hgrid->ii_round_ratio)
      continue;  // below this row: not written in it
    f->il_ysplit_ind_from = invo_hgrid->of_add_split(e[size_t(2 * i + 1)]);
    if (gridStyle) f->il_ysplit_ind_to = il_ysplit_ind_to;
    else f->il_ysplit_ind_to = invo_hgrid->of_add_split(e[size_t(2 * i + 2)]);
    ib_placed[size_t(i)] = true;
  }
  il_row_cnt = std::max(0L, invo_hgrid->of_get_split_count() - 1);
  // (a line of several rows may lack its last ones: it is laid out anew)
  ib_fixed_layout =
      ii_rows_per_detail <= 1 && idw_dw->rowHeightFixed() &&
      std::all_of(invo_fields.begin(), invo_fields.end(), [](n_dwr_field* f) { return f->of_static_rows(); });
  return 1;
}

int n_dwr_band::of_check_process_row(long al_row, long al_writer_row, bool ab_newpage) {
  if (!ib_enabled && ii_band_type != kGroupHeader && ii_band_type != kDetail) return 0;
  long processed = 0;
  switch (ii_band_type) {
    case kHeader:
      if (al_row == 1 || ab_newpage) processed = of_process_row(al_row, al_writer_row);
      break;
    case kGroupHeader: {
      // Every group that starts within the step's line of rows gets its header before the
      // line, with the group's first row.
      const long line_end = al_row + std::max(1, ii_rows_per_detail);
      bool changed = false;
      while (il_dw_row_count > 0 && il_groupchangerow >= al_row && il_groupchangerow < line_end) {
        const long first = il_groupchangerow;
        if (ib_enabled) processed += of_process_row(first, al_writer_row + processed);
        il_groupchangerow = idw_dw->FindGroupChange(first + 1, ii_group_level);
        changed = true;
      }
      if (!changed && ab_newpage && ib_enabled) processed = of_process_row(al_row, al_writer_row);
      break;
    }
    case kDetail:
      if (al_row <= il_dw_row_count) processed = of_process_row(al_row, al_writer_row);
      break;
    case kGroupTrailer: {
      // Every group that ended in the lines before this step gets its trailer now, with the
      // group's last row.
      bool changed = false;
      while (il_groupchangerow >= 1 && il_groupchangerow <= al_row) {
        const long start = il_groupchangerow;
        if (start > 1 && ib_enabled) processed += of_process_row(start - 1, al_writer_row + processed);
        changed = true;
        if (start > il_dw_row_count) break;  // the last group's trailer, after the last row
        il_groupchangerow = idw_dw->FindGroupChange(start + 1, ii_group_level);
        if (il_groupchangerow <= 0) il_groupchangerow = il_dw_row_count + 1;
      }
      if (!changed && ab_newpage && al_row > 1 && ib_enabled) processed = of_process_row(al_row - 1, al_writer_row);
      break;
    }
    case kSummary:
      if (al_row == il_dw_row_count + 1) processed = of_process_row(al_row - 1, al_writer_row);
      break;
    case kFooter:
      if (al_row == il_dw_row_count + 1 || ab_newpage) processed = of_process_row(al_row - 1, al_writer_row);
      break;
    default:
      break;
  }
  return int(processed);
}

n_dwr_shown_look::n_dwr_shown_look(const n_xls_format* fmt)
    : first(fmt ? fmt->is_num_format.section(';', 0, 0) : QString()) {
  general = first.isEmpty() || first == QLatin1String("@") ||
            first.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
  if (const qsizetype point = first.indexOf('.'); point >= 0)
    for (qsizetype i = point + 1; i < first.size() && (first[i] == '0' || first[i] == '#'); ++i) ++places;
  thousands = first.contains(',');
}

namespace {
// How readers draw a cell, with the CJK fonts of a desktop: a full-width character one em
// wide, a digit 0.55 em, punctuation narrower, any other at most 0.6 em; lines 1.45 em high;
// a column character 7 pixels at 96 dpi with 5 pixels of padding.
double char_em(char16_t u) {
  if (u >= 0x1100) return 1.0;
  if (u >= '0' && u <= '9') return 0.55;
  if (u == '.' || u == ',' || u == ':' || u == ' ' || u == '\'' || u == '|') return 0.3;
  if (u == '-' || u == '/' || u == '(' || u == ')') return 0.4;
  return 0.6;
}

// The text a reader shows for a value in the format: the width of a number follows the
// decimals of the format's first section, a date or time the length of its format.

QString shown_text(const rt::Value& v, const n_dwr_shown_look& look) {
  if (v.isNull()) return QString();
  const auto& raw = v.raw();
  if (std::holds_alternative<QString>(raw)) return std::get<QString>(raw);
  if (std::holds_alternative<QDate>(raw) || std::holds_alternative<QTime>(raw) ||
      std::holds_alternative<QDateTime>(raw))
    return look.first.isEmpty() ? QStringLiteral("yyyy-mm-dd hh:mm:ss") : look.first;
  if (look.general && std::holds_alternative<rt::Decimal>(raw)) return std::get<rt::Decimal>(raw).toString();
  const double d = v.toDouble();
  if (look.general) return QString::number(d, 'g', QLocale::FloatingPointShortest);
  QString s = QString::number(d, 'f', look.places);
  if (look.thousands) s += QString(s.size() / 3, QChar(','));  // thousands separators
  return s;
}

double points_of(const n_xls_format* fmt) { return fmt && fmt->ii_size > 0 ? fmt->ii_size : 10.0; }
}  // namespace

namespace {
// The column width in characters of a line so many em wide.
double width_of_em(double em, double points) {
  if (em == 0) return 0;
  return (em * points * 96.0 / 72.0 + 5.0) / 7.0 + 1.0;  // one character of slack
}

// The width in em of a decimal's own text (sign, digits, point), summed in the order its
// characters come, as of_text_width would sum them, without making the text.
double decimal_em(const rt::Decimal& d) {
  const long long m = d.mantissa();
  const unsigned long long u = m < 0 ? 0ull - (unsigned long long)m : (unsigned long long)m;
  int digits = 1;
  for (unsigned long long t = u; t >= 10; t /= 10) ++digits;
  const int places = d.scale() > 0 ? d.scale() : 0;
  if (places > 0) digits = std::max(digits, places + 1);  // leading zeros before a short fraction
  double em = m < 0 ? 0.4 : 0.0;
  for (int i = 0; i < digits; ++i) {
    if (places > 0 && i == digits - places) em += 0.3;
    em += 0.55;
  }
  return em;
}
}  // namespace

double n_dwr_band::of_text_width(const QString& as_text, double ad_points, qsizetype* lines) {
  // one pass: the widest line, and how many lines there are
  double em = 0, line = 0;
  qsizetype count = 1;
  for (QChar ch : as_text) {
    if (ch == u'\n') {
      em = std::max(em, line);
      line = 0;
      ++count;
    } else {
      line += char_em(ch.unicode());
    }
  }
  if (lines) *lines = count;
  return width_of_em(std::max(em, line), ad_points);
}

double n_dwr_band::of_decimal_width(const rt::Decimal& ad_value, double ad_points) {
  return width_of_em(decimal_em(ad_value), ad_points);
}

double n_dwr_band::of_text_height(const QString& as_text, double ad_points) {
  const qsizetype lines = as_text.count(u'\n') + 1;
  return double(lines) * ad_points * 1.45 + 3.0;
}

namespace {
// Writes one value into a cell or a merged range by the value's type; nothing but the
// numbers, texts, dates and times of the field reaches the sheet as a value.
struct CellWriter {
  n_xls_worksheet* sheet;
  long r1, c1, r2, c2;
  bool merged;
  n_xls_format* fmt;
  n_dwr_field* field;

  // Each gives the sheet's answer: 1 written, -2 outside the sheet, else refused.
  template <class T>
  int put(const T& v) const {
    return merged ? sheet->of_merge_write(r1, c1, r2, c2, v, fmt) : sheet->of_write(r1, c1, v, fmt);
  }
  int blank() const { return merged ? sheet->of_merge_write(r1, c1, r2, c2, fmt) : sheet->of_write(r1, c1, fmt); }
  // Numbers stay numbers; a text format gives way to one that shows the list's places.
  int number(double v, int places) const {
    CellWriter w = *this;
    if (field) w.fmt = field->of_get_number_format(fmt, places);
    return w.put(v);
  }
  int operator()(const rt::Null&) const { return blank(); }
  int operator()(long long v) const { return number(double(v), 0); }
  int operator()(const rt::Decimal& v) const { return number(v.toDouble(), v.scale()); }
  int operator()(double v) const { return number(v, 0); }
  int operator()(const QString& v) const { return put(v); }
  int operator()(const QDate& v) const { return put(v); }
  int operator()(const QTime& v) const { return put(v); }
  int operator()(const QDateTime& v) const { return put(v); }
};
}  // namespace

const n_dwr_shown_look& n_dwr_band::shown_look(size_t i, const n_xls_format* fmt) {
  if (it_last_looks.size() < invo_fields.size()) it_last_looks.resize(invo_fields.size());
  auto& [last, look] = it_last_looks[i];
  if (look && last == fmt) return *look;
  auto found = im_shown_looks.find(fmt);
  if (found == im_shown_looks.end()) found = im_shown_looks.emplace(fmt, n_dwr_shown_look(fmt)).first;
  last = fmt;
  look = &found->second;
  return *look;
}

const n_dwr_band::Placement& n_dwr_band::placement(size_t i) {
  if (it_placements.size() < invo_fields.size()) it_placements.resize(invo_fields.size());
  Placement& at = it_placements[i];
  const long vsplits = invo_vgrid->of_get_split_count(), hsplits = invo_hgrid->of_get_split_count();
  if (at.layout == il_layout_gen && at.vsplits == vsplits && at.hsplits == hsplits && at.rows == il_row_cnt) return at;
  at = Placement{il_layout_gen, vsplits, hsplits, il_row_cnt};
  const n_dwr_field* f = invo_fields[i];
  if (invo_vgrid->of_get_pos(f->il_xsplit_ind_from, f->il_xsplit_ind_to, at.col, at.merge_col) != 1) return at;
  if (invo_hgrid->of_get_pos(f->il_ysplit_ind_from, f->il_ysplit_ind_to, at.row, at.merge_row) != 1) return at;
  // An object thinner than the rounding ratio has both edges on one split: it keeps the
  // cell that starts there (the last one when that split closes the grid).
  if (at.merge_col < 0) {
    at.merge_col = 0;
    at.col = std::min(at.col, vsplits - 1);
  }
  if (at.merge_row < 0) {
    at.merge_row = 0;
    at.row = std::min(at.row, il_row_cnt);
  }
  at.ok = at.col >= 1 && at.row >= 1;  // a grid without a cell has none
  return at;
}

int n_dwr_band::of_process_row(long al_row, long al_writer_row) {
  int li_ret = 1;
  if (ib_variable_band_height) li_ret = of_dynamic_horisontal_layout(al_row);
  id_row_need.assign(size_t(std::max(0L, il_row_cnt)), 0.0);
  if (il_row_cnt > 0 && al_writer_row + il_row_cnt > il_max_rows) {
    ib_overflow = true;  // the band's rows would pass the sheet's last row
    return int(il_row_cnt);
  }
  for (int i = 0; i < ii_fields_count; ++i) {
    n_dwr_field* f = invo_fields[size_t(i)];
    if (ib_variable_band_height && !ib_placed[size_t(i)]) continue;
    if (f->of_get_visible(al_row) != 1) continue;
    const Placement& at = placement(size_t(i));
    if (!at.ok) continue;
    const long band_col = at.col, band_row = at.row;
    const int merge_col = at.merge_col, merge_row = at.merge_row;
    const rt::Value val = f->of_getvalue(al_row);
    const long first_row = al_writer_row + band_row - 1;
    const long first_col = band_col - 1;
    const bool merged = (merge_col > 0 || merge_row > 0) && invo_parm->ib_enable_merge_cells;
    const long last_row = merged ? first_row + merge_row : first_row;
    const long last_col = merged ? first_col + merge_col : first_col;
    if (last_col >= il_max_cols) continue;  // the controller refuses such grids before writing
    CellWriter w{invo_cur_sheet, first_row, first_col, last_row, last_col, merged, f->of_get_format(al_row), f};
    if (const int written = std::visit(w, val.raw()); written < 0) {
      // a cell the sheet does not take stops the export: beyond its last row as at the limit
      if (written == -2) ib_overflow = true;
      else ib_refused = true;
      li_ret = -1;
      break;
    }
    if (ip_col_need && (!merged || merge_col == 0) && size_t(first_col) < ip_col_need->size()) {
      // the cells of a column mostly share their format
      const n_dwr_shown_look& look = shown_look(size_t(i), w.fmt);
      const rt::Decimal* dec = std::get_if<rt::Decimal>(&val.raw());
      if (dec && look.general && !dec->overflowed()) {
        // a decimal as it stands: its width without its text
        double& need = (*ip_col_need)[size_t(first_col)];
        need = std::max(need, of_decimal_width(*dec, points_of(w.fmt)));
      } else if (const QString shown = shown_text(val, look); !shown.isEmpty()) {
        double& need = (*ip_col_need)[size_t(first_col)];
        qsizetype lines = 1;
        need = std::max(need, of_text_width(shown, points_of(w.fmt), &lines));
        if ((!merged || merge_row == 0) && lines > 1 && band_row <= long(id_row_need.size())) {
          double& h = id_row_need[size_t(band_row - 1)];
          h = std::max(h, of_text_height(shown, points_of(w.fmt)));
        }
      }
    }
    if (ib_cancel) {
      li_ret = -1;
      break;
    }
  }
  // The progress window and its cancel button get the events now and then, not per cell.
  if (li_ret == 1 && ib_yield_enable && (il_yield_rows++ % kYieldCheckRows) == 0 &&
      (!it_yield.isValid() || it_yield.elapsed() >= kYieldEveryMs)) {
    QCoreApplication::processEvents();
    it_yield.start();
    if (ib_cancel) li_ret = -1;
  }
  if (li_ret == 1) of_set_row_height(al_writer_row);
  return int(il_row_cnt);
}

int n_dwr_band::of_set_row_height(long al_writer_row) {
  for (long i = 1; i <= il_row_cnt; ++i) {
    double height = double(invo_hgrid->of_get_col_width(i)) / id_y_coef;
    // a text of several lines gets the height its lines need
    if (size_t(i) <= id_row_need.size()) height = std::max(height, id_row_need[size_t(i - 1)]);
    if (invo_cur_sheet->of_set_row_height(al_writer_row + i - 1, height) == -2) ib_overflow = true;
  }
  return 1;
}
