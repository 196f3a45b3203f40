/*
 * Reads one DataWindow object's properties through Describe and turns them into a cell value,
 * edges, visibility and a spreadsheet cell format for each band row. of_register stores the
 * DataWindow, the workbook writer and the colour table, and of_init must come next: it reads type,
 * column size, text, row count and display type, then builds the base format in of_setformat,
 * whose of_descr_* calls also record which properties carry expressions. Per row, of_getvalue
 * reads the data row by column number or by name. of_get_format returns the base format unless
 * some property is an expression; otherwise it evaluates the compiled expressions and shares one
 * writer format among rows that answer alike. Describe answers and compiled expressions are kept
 * in mutable members, so const methods still fill those caches.
 */
#include "points/export/n_dwr_field.h"

#include <algorithm>
#include <cstdlib>

#include "points/export/n_dwr_colors.h"
#include "points/export/n_dwr_string.h"
#include "points/xls/n_xls_format.h"
#include "points/xls/n_xls_workbook.h"
#include "rt/dw/buffers.h"

namespace {

// A Describe answer counts as set only when it is neither "!", "?" nor empty; a null QString from
// an unbound field also fails here.
bool answered(const QString& v) { return v != "!" && v != "?" && !v.isEmpty(); }

// "yes" in any case, or exactly "1".
bool yesTest(const QString& v) { return v.toLower() == "yes" || v == "1"; }

// A number text as a font size or weight: the sign dropped, kept within 16 bits.
int wholeNumber(const QString& v) {
  // The sign is dropped before the cap, so "-12" gives 12 and "99999" gives 32767; the result
  // always fits the qint16 cast in of_setformat.
  long long n = std::llabs(rt::Long(v));
  return int(std::min<long long>(n, 32767));
}

// Only a numeric weight of exactly 700 is bold: "700" and "-700" are bold, "800" and "bold" are
// not.
bool boldTest(const QString& v) { return rt::IsNumber(v) && wholeNumber(v) == 700; }

// Codes 1, 2 and 3 name the other alignments; every other text, including "0", "-1" and an empty
// answer, gives left.
QString alignWord(const QString& v) {
  if (v == "1") return QStringLiteral("right");
  if (v == "2") return QStringLiteral("center");
  if (v == "3") return QStringLiteral("justify");
  return QStringLiteral("left");
}

// A colour answer as the 32-bit colour value; none for a text that is no number (a failed
// evaluation must not turn into black).
std::optional<qint32> colorValue(const QString& v) {
  if (!rt::IsNumber(v)) return std::nullopt;
  // Only the low 32 bits are kept and then read as signed: "16777215" stays 16777215, while
  // "4294967295" becomes -1, which of_set_color then rejects.
  return qint32(quint32(quint64(rt::Long(v)) & 0xFFFFFFFFu));
}

}  // namespace

// ---- binding, kind, type ----

int n_dwr_field::of_register(rt::dw::DataWindow* adw_dw, n_xls_workbook* anvo_writer, n_dwr_colors* anvo_colors) {
  // None of the three pointers is owned, and each may be null: describe, of_setformat and the
  // colour methods test theirs before use.
  idw_dw = adw_dw;
  invo_writer = anvo_writer;
  invo_colors = anvo_colors;
  return 1;
}

// With no DataWindow bound every property reads as null, so of_check_property returns -1 and each
// of_descr_* falls back to its default.
QString n_dwr_field::describe(const QString& request) const { return idw_dw ? idw_dw->Describe(request) : QString(); }

// A cached text leaves *first untouched, so callers know the compiled expression must answer; only
// the call that compiles sets *first.
const n_dwr_expr& n_dwr_field::compiled(const QString& expr, long dw_row, QString* first) const {
  auto it = im_eval_expr.find(expr);
  if (it != im_eval_expr.end()) return **it;
  // The request's quoted text ends at the first plain double quote; "~x" stands for x
  // (t, r, n: tab, carriage return, line feed).
  QString text;
  // A "~" escapes the next character, so "~"" does not end the text. Example: a~tb"c gives a, a
  // tab, b; the text stops at the plain quote.
  for (qsizetype i = 0; i < expr.size() && expr[i] != u'"'; ++i) {
    if (expr[i] == u'~' && i + 1 < expr.size()) {
      const QChar e = expr[++i];
      text += e == u't' ? QChar(u'\t') : e == u'r' ? QChar(u'\r') : e == u'n' ? QChar(u'\n') : e;
    } else {
      text += expr[i];
    }
  }
  // One request tells whether it compiles; the text decides that for every row.
  *first = describe("evaluate(\"" + expr + "\", " + QString::number(dw_row) + ")");
  auto e = std::make_shared<const n_dwr_expr>(*first == QLatin1String("!") ? nullptr : idw_dw, text);
  // Entries are only added here, so the reference returned, also kept in ie_row_exprs, stays valid
  // while the field lives.
  return **im_eval_expr.insert(expr, e);
}

QString n_dwr_field::evaluate(const QString& expr, long dw_row) const {
  if (!idw_dw) return QString();
  QString first;
  const n_dwr_expr& e = compiled(expr, dw_row, &first);
  // On the compiling call the Describe answer for that row is returned as is; later rows are
  // answered by the compiled expression.
  if (!first.isNull()) return first;
  return e.of_answer(dw_row);
}

bool n_dwr_field::dataRow(long al_row, long& row) const {
  // Band row 3 in the second row of a detail (ii_row_in_detail 2) reads data row 4. Only the upper
  // bound is tested, against the count taken in of_init.
  row = al_row + ii_row_in_detail - 1;
  return row <= il_dw_row_count;
}

QString n_dwr_field::of_get_item_coltype() {
  // For "decimal(10,2)" the size is 10 and the type "decimal", giving "n"; for "char(40)" the size
  // is 40 and "s". Without ")" the rest after "(" is read as the size.
  QString t = rt::Trim(describe(is_dwo_name + ".coltype").toLower());
  const qsizetype p = t.indexOf(u'(');
  if (p >= 0) {
    qsizetype q = t.indexOf(u',', p);
    if (q < 0) q = t.indexOf(u')', p);
    ii_colsize = rt::Integer(q < 0 ? t.mid(p + 1) : t.mid(p + 1, q - p - 1));
    t = rt::Trim(t.left(p));
  }
  if (t == "char") return QStringLiteral("s");
  if (t == "decimal" || t == "int" || t == "long" || t == "number") return QStringLiteral("n");
  if (t == "date") return QStringLiteral("d");
  if (t == "datetime" || t == "timestamp") return QStringLiteral("dt");
  if (t == "time") return QStringLiteral("t");
  // A "-" type makes of_getvalue answer null and gets no type-specific general format.
  return QStringLiteral("-");
}

// The probes run in a fixed order and the first set one wins; a radio-button column with a
// non-zero column count is shown as plain data, and a code table counts only when its flag reads
// "yes".
int n_dwr_field::of_get_column_display_type() const {
  if (ii_dwo_type != kColumn) return 1;
  if (answered(describe(is_dwo_name + ".CheckBox.On"))) return 2;
  if (answered(describe(is_dwo_name + ".DDDW.Name"))) return 3;
  if (answered(describe(is_dwo_name + ".DDLB.Required"))) return 4;
  const QString radio = describe(is_dwo_name + ".RadioButtons.Columns");
  if (answered(radio) && radio != "0") return 1;
  if (describe(is_dwo_name + ".Edit.CodeTable").toLower() == "yes") return 5;
  return 1;
}

// ---- initialisation ----

int n_dwr_field::of_init(const QString& as_dwo_name, int ai_dwo_type) {
  is_dwo_name = as_dwo_name;
  ii_dwo_type = ai_dwo_type;
  // Both branches run before of_setformat because that step reads is_coltype for wrapping and the
  // general format, and of_change_format reads ii_colsize.
  if (ai_dwo_type == kColumn || ai_dwo_type == kCompute) {
    is_coltype = of_get_item_coltype();
  } else if (ai_dwo_type == kText) {
    is_coltype = QStringLiteral("s");
    is_text = of_unquote(describe(as_dwo_name + ".text"));
  }
  // The count is fixed here: rows added after of_init are treated by dataRow as beyond the end.
  il_dw_row_count = idw_dw ? idw_dw->RowCount() : 0;
  ii_column_display_type = of_get_column_display_type();
  return of_setformat();
}

// ---- value ----

rt::Value n_dwr_field::of_getvalue(long al_row) const {
  long r = 0;
  if (!idw_dw || !dataRow(al_row, r)) return rt::Value();
  if (ii_dwo_type == kText) return rt::Value(is_text);
  if (ii_dwo_type != kColumn && ii_dwo_type != kCompute) return rt::Value();
  // Display types 2 to 5 write what LookUpDisplay shows for the row, not the stored value; on the
  // first such call the Describe answer for that row is returned.
  if (ii_column_display_type != 1) {
    if (!ie_lookup_display) {
      QString first;
      const QString expr = "LookUpDisplay(" + is_dwo_name + ")";
      compiled(expr, r, &first);
      ie_lookup_display = im_eval_expr.value(expr);
      if (!first.isNull()) return rt::Value(first);
    }
    return rt::Value(ie_lookup_display->of_answer(r));
  }
  // ii_column_id is resolved lazily: 0 means not yet asked, and an id of 0 or less, as for a
  // computed field, becomes -1 so later rows use the name-based getters.
  if (ii_column_id == 0) {
    const int id = int(rt::Integer(describe(is_dwo_name + ".id")));
    ii_column_id = id > 0 ? id : -1;
  }
  // a column by its number; a computed field by its name
  const int id = ii_column_id;
  // A text column keeps a null or string value as it is and turns any other stored value into its
  // text; a computed text is read through evaluate of its name.
  if (is_coltype == QLatin1String("s")) {
    if (id > 0) {
      rt::Value v = idw_dw->GetItem(r, id);
      if (v.isNull() || std::holds_alternative<QString>(v.raw())) return v;
      return rt::Value(rt::String(v));
    }
    return rt::Value(evaluate(is_dwo_name, r));
  }
  if (is_coltype == QLatin1String("n"))
    return rt::Value(id > 0 ? idw_dw->GetItemDecimal(r, id) : idw_dw->GetItemDecimal(r, is_dwo_name));
  if (is_coltype == QLatin1String("d"))
    return rt::Value(id > 0 ? idw_dw->GetItemDate(r, id) : idw_dw->GetItemDate(r, is_dwo_name));
  if (is_coltype == QLatin1String("dt"))
    return rt::Value(id > 0 ? idw_dw->GetItemDateTime(r, id) : idw_dw->GetItemDateTime(r, is_dwo_name));
  if (is_coltype == QLatin1String("t"))
    return rt::Value(id > 0 ? idw_dw->GetItemTime(r, id) : idw_dw->GetItemTime(r, is_dwo_name));
  return rt::Value();
}

long n_dwr_field::of_describe_expr(const QString& as_expr, long al_row) const {
  QString v;
  // Tab-free answers come from the cache; expression answers are asked and evaluated anew for
  // every row.
  if (auto known = im_static_describe.constFind(as_expr); known != im_static_describe.cend()) {
    v = *known;
  } else {
    v = describe(as_expr);
    // Only an answer without a tab is cached, and geometry relies on that to tell a fixed property
    // from a per-row one.
    if (!v.contains(u'\t')) im_static_describe.insert(as_expr, v);
  }
  const qsizetype tab = v.indexOf(u'\t');
  // An empty answer gives -1 rather than 0.
  if (tab < 0) return v.isEmpty() ? -1 : long(rt::Long(v));
  // default<TAB>expression in quotes: the last character is the closing quote
  const QString e = v.mid(tab + 1, std::max<qsizetype>(0, v.size() - tab - 2));
  v = evaluate(e, al_row);
  return v.isEmpty() ? -1 : long(rt::Long(v));
}

QString n_dwr_field::of_unquote(const QString& as_str) {
  if (as_str.isNull()) return QString();
  QString s = as_str;
  // Outer quotes are dropped only when the text spans lines; a one-line quoted text keeps them.
  if (s.startsWith(u'"') && s.endsWith(u'"') && (s.contains(u'\r') || s.contains(u'\n'))) s = s.mid(1, s.size() - 2);
  // The search restarts at the start after each replacement, so "~~"" collapses step by step to
  // one quote.
  for (qsizetype p = s.indexOf(QStringLiteral("~\"")); p >= 0; p = s.indexOf(QStringLiteral("~\"")))
    s.replace(p, 2, QStringLiteral("\""));
  return s;
}

// ---- property reading ----

int n_dwr_field::of_check_property(const QString& as_property_name, bool& ab_is_expression, QString& as_expression,
                                   QString& as_value) const {
  QString v = describe(is_dwo_name + "." + as_property_name);
  // A missing property returns -1 and leaves all three outputs untouched.
  if (!answered(v)) return -1;
  const qsizetype tab = v.indexOf(u'\t');
  // For "255<TAB>if(x,255,0)" the value is 255 and the expression if(x,255,0); the flag becomes
  // true only for a non-blank expression, and stays as it was when there is no tab.
  if (tab >= 0) {
    QString e = v.mid(tab + 1);
    if (e.endsWith(u'"')) e.chop(1);
    as_expression = e;
    ab_is_expression = !rt::Trim(e).isEmpty();
    v = v.left(tab);
    if (v.startsWith(u'"')) v.remove(0, 1);
  }
  as_value = v;
  return 1;
}

// ---- format set-up and per-row format ----

int n_dwr_field::of_setformat() {
  invo_format = invo_writer ? invo_writer->of_addformat() : nullptr;
  if (!invo_format) return -1;
  n_xls_format& f = *invo_format;

  QString t = of_descr_numformat();
  // An empty format becomes [General], which of_change_format turns into the type's general
  // pattern.
  if (t.isEmpty()) t = QStringLiteral("[General]");
  t = of_change_format(t, is_coltype);
  f.of_set_num_format(t);
  f.of_set_font(of_descr_font_face());
  f.of_set_size(int(qint16(of_descr_font_height())));
  f.of_set_italic(of_descr_font_italic());
  f.of_set_underline(of_descr_font_underline());
  f.of_set_bold(of_descr_font_weight());
  f.of_set_align(of_descr_alignment());
  f.of_set_align(QStringLiteral("top"));
  if (is_coltype == "s") f.of_set_text_wrap(true);
  int c = of_descr_color();
  // Colour indexes of 0 or less, including the -1 for "not set", leave the writer's default.
  if (c > 0) f.of_set_color(long(c));
  c = of_descr_bg_color();
  if (c > 0) f.of_set_bg_color(long(c));
  const QString b = describe(is_dwo_name + ".Border");
  // The object's own numeric border above 0 gives a border; otherwise a DataWindow Processing
  // value of 1 gives one to every field.
  if (rt::IsNumber(b) && rt::Integer(b) > 0) f.of_set_border(1);
  else if (rt::Integer(describe(QStringLiteral("Datawindow.Processing"))) == 1) f.of_set_border(1);

  // This must follow every of_descr_* call above, since those calls set the expression flags it
  // combines.
  ib_custom_format = ib_color_expr || ib_bg_color_expr || ib_alignment_expr || ib_font_face_expr ||
                     ib_font_height_expr || ib_font_italic_expr || ib_font_underline_expr || ib_font_weight_expr ||
                     ib_format_expr;
  return 1;
}

n_xls_format* n_dwr_field::of_get_format(long al_row) {
  // With no expression property every row shares the base format; a row beyond the count does too.
  if (!ib_custom_format) return invo_format;
  long r = 0;
  if (!dataRow(al_row, r)) return invo_format;
  if (im_format_memo.of_on()) {
    // The memo keys by the DataWindow's store and physical row, and only rows with a physical
    // index of 0 or more use it.
    if (const long p = idw_dw->physicalRow(r); p >= 0)
      return im_format_memo.of_get(idw_dw->store(), unsigned(p), [&] { return answered_format(al_row, r); });
  }
  n_xls_format* made = answered_format(al_row, r);
  // The flag is set before the scan, so the memo setup is tried only once, right after the first
  // row has compiled the expressions.
  if (!ib_format_memo_set) {
    // once every expression is compiled: those reading only a few number columns of the
    // row let the format be kept by those columns' values
    ib_format_memo_set = true;
    std::vector<int> cols;
    for (const n_dwr_expr* e : ie_row_exprs) {
      if (!e) continue;
      // An expression reading no row columns ends the setup at once, leaving the memo without
      // inputs.
      if (e->of_row_inputs().empty()) return made;
      for (int c : e->of_row_inputs())
        if (std::find(cols.begin(), cols.end(), c) == cols.end()) cols.push_back(c);
    }
    im_format_memo.of_set_inputs(std::move(cols));
  }
  return made;
}

n_xls_format* n_dwr_field::answered_format(long al_row, long r) {
  // The expressions' answers decide the row's format: rows answering alike share it.
  QString& answers = is_answers;
  answers.resize(0);  // keeps its room for the next row
  const std::pair<bool, const QString*> exprs[] = {{ib_bg_color_expr, &is_bg_color_expr},
                                                   {ib_color_expr, &is_color_expr},
                                                   {ib_format_expr, &is_format_expr},
                                                   {ib_font_face_expr, &is_font_face_expr},
                                                   {ib_font_underline_expr, &is_font_underline_expr},
                                                   {ib_font_italic_expr, &is_font_italic_expr},
                                                   {ib_font_weight_expr, &is_font_weight_expr},
                                                   {ib_alignment_expr, &is_alignment_expr},
                                                   {ib_font_height_expr, &is_font_height_expr}};
  // The array order matches row_format's order and the indexes of ie_row_exprs, so each slot
  // always holds the same property.
  for (size_t i = 0; i < std::size(exprs); ++i) {
    if (!exprs[i].first) continue;
    if (const n_dwr_expr* e = ie_row_exprs[i]) {
      e->of_append_value(r, answers);
      continue;
    }
    // the first row's answer comes from the request itself
    QString first;
    // On the compiling row the answer comes from the request: an "f" marker, the answer and a NUL,
    // so "ab"+"c" and "a"+"bc" give different keys.
    ie_row_exprs[i] = &compiled(*exprs[i].second, r, &first);
    answers += u'f';
    answers += first;
    answers += QChar(0);
  }
  // Consecutive rows with equal answers skip the hash lookup.
  if (invo_last_answer_format && answers == is_last_answers) return invo_last_answer_format;
  n_xls_format* made = im_answer_formats.value(answers);
  if (!made) {
    made = row_format(al_row);
    // A fallback to the base format is not stored, so a later row with the same answers tries
    // again to get its own format.
    if (made != invo_format) im_answer_formats.insert(answers, made);
  }
  is_last_answers = answers;
  invo_last_answer_format = made;
  return made;
}

n_xls_format* n_dwr_field::row_format(long al_row) {
  // The scratch format is made once and reset from the base on every call, so no earlier row's
  // settings leak into this one.
  if (!invo_row_scratch && invo_writer) invo_row_scratch = invo_writer->of_addformat();
  n_xls_format* f = invo_row_scratch;
  if (!f) return invo_format;  // no new format: the row keeps the base format
  f->of_copy(invo_format);
  if (ib_bg_color_expr) of_eval_bg_color(f, al_row);
  if (ib_color_expr) of_eval_color(f, al_row);
  if (ib_format_expr) of_eval_numformat(f, al_row);
  if (ib_font_face_expr) of_eval_font_face(f, al_row);
  if (ib_font_underline_expr) of_eval_font_underline(f, al_row);
  if (ib_font_italic_expr) of_eval_font_italic(f, al_row);
  if (ib_font_weight_expr) of_eval_font_weight(f, al_row);
  if (ib_alignment_expr) of_eval_alignment(f, al_row);
  if (ib_font_height_expr) of_eval_font_height(f, al_row);
  // Different answers that end in the same settings share one writer format through this key.
  const QString key = f->of_get_format_key();
  if (n_xls_format* known = im_row_formats.value(key)) return known;
  n_xls_format* made = invo_writer->of_addformat();
  if (!made) return invo_format;
  made->of_copy(f);
  im_row_formats.insert(key, made);
  return made;
}

n_xls_format* n_dwr_field::of_get_number_format(n_xls_format* anvo_format, int ai_places) {
  if (!anvo_format || !invo_writer) return anvo_format;
  // Places are kept within 0 to 30: 2 gives "0.00", 0 gives "General", 40 acts as 30.
  ai_places = std::clamp(ai_places, 0, 30);
  // a column's cells mostly ask for the same twin as the cell before
  if (auto [format, places, twin] = it_last_number; format == anvo_format && places == ai_places) return twin;
  // Only text formats ("@") get a twin; any other format already shows numbers and is returned
  // unchanged.
  if (anvo_format->is_num_format != QLatin1String("@")) return anvo_format;
  const QPair<n_xls_format*, int> key(anvo_format, ai_places);
  if (n_xls_format* known = im_number_formats.value(key)) {
    it_last_number = {anvo_format, ai_places, known};
    return known;
  }
  n_xls_format* made = invo_writer->of_addformat();
  if (!made) return anvo_format;
  made->of_copy(anvo_format);
  made->of_set_num_format(ai_places == 0 ? QStringLiteral("General") : "0." + QString(ai_places, u'0'));
  im_number_formats.insert(key, made);
  it_last_number = {anvo_format, ai_places, made};
  return made;
}

// ---- colours ----

int n_dwr_field::of_descr_color() {
  QString v;
  if (of_check_property(QStringLiteral("Color"), ib_color_expr, is_color_expr, v) != 1) return -1;
  if (v.isEmpty() || !invo_colors) return -1;
  const std::optional<qint32> c = colorValue(v);
  if (!c) return -1;
  return invo_colors->of_get_custom_color_index(invo_colors->of_get_color(*c));
}

int n_dwr_field::of_descr_bg_color() {
  const QString mode = describe(is_dwo_name + ".Background.Mode");
  // A Mode of "1", or no answer at all, gives no background colour and leaves the background
  // expression flag unset, so rows get no per-row background either.
  if (mode.isNull() || mode == "1") return -1;
  QString v;
  if (of_check_property(QStringLiteral("Background.Color"), ib_bg_color_expr, is_bg_color_expr, v) != 1) return -1;
  if (v.isEmpty() || !invo_colors) return -1;
  const std::optional<qint32> c = colorValue(v);
  if (!c) return -1;
  return invo_colors->of_get_custom_color_index(invo_colors->of_get_color(*c));
}

int n_dwr_field::of_eval_color(n_xls_format* anvo_format, long al_row) {
  long r = 0;
  if (!anvo_format || !invo_colors || !dataRow(al_row, r)) return -1;
  const QString a = evaluate(is_color_expr, r);
  if (a.isEmpty()) return -1;
  const std::optional<qint32> c = colorValue(a);
  if (!c) return -1;
  const qint16 index = invo_colors->of_get_custom_color_index(invo_colors->of_get_color(*c));
  // An index below 1 leaves the colour copied from the base format.
  if (index < 1) return -1;
  anvo_format->of_set_color(long(index));
  return 1;
}

int n_dwr_field::of_eval_bg_color(n_xls_format* anvo_format, long al_row) {
  long r = 0;
  if (!anvo_format || !invo_colors || !dataRow(al_row, r)) return -1;
  const QString a = evaluate(is_bg_color_expr, r);
  if (a.isEmpty()) return -1;
  const std::optional<qint32> c = colorValue(a);
  if (!c) return -1;
  const qint16 index = invo_colors->of_get_custom_color_index(invo_colors->of_get_color(*c));
  if (index < 1) return -1;
  anvo_format->of_set_bg_color(long(index));
  return 1;
}

int n_dwr_field::of_set_color(n_xls_format* a_format, long al_row) {
  long r = 0;
  // Unlike of_eval_color this returns 1 in every case, passes the raw value to the index lookup
  // without of_get_color, and rejects negative values.
  if (!a_format || !invo_colors || !dataRow(al_row, r)) return 1;
  const std::optional<qint32> c = colorValue(evaluate(is_color_expr, r));
  if (!c || *c < 0) return 1;
  const qint16 index = invo_colors->of_get_custom_color_index(*c);
  if (index >= 1) a_format->of_set_color(long(index));
  return 1;
}

int n_dwr_field::of_set_bg_color(n_xls_format* a_format, long al_row) {
  long r = 0;
  if (!a_format || !invo_colors || !dataRow(al_row, r)) return 1;
  const std::optional<qint32> c = colorValue(evaluate(is_bg_color_expr, r));
  if (!c || *c < 0) return 1;
  const qint16 index = invo_colors->of_get_custom_color_index(*c);
  if (index >= 1) a_format->of_set_bg_color(long(index));
  return 1;
}

// ---- fonts and alignment ----

QString n_dwr_field::of_descr_font_face() {
  QString v;
  if (of_check_property(QStringLiteral("Font.Face"), ib_font_face_expr, is_font_face_expr, v) != 1)
    return QStringLiteral("Arial");
  return v;
}

long n_dwr_field::of_descr_font_height() {
  QString v;
  // A missing or non-numeric height gives 10.
  if (of_check_property(QStringLiteral("Font.Height"), ib_font_height_expr, is_font_height_expr, v) != 1) return 10;
  return rt::IsNumber(v) ? wholeNumber(v) : 10;
}

bool n_dwr_field::of_descr_font_italic() {
  QString v;
  if (of_check_property(QStringLiteral("Font.Italic"), ib_font_italic_expr, is_font_italic_expr, v) != 1) return false;
  return yesTest(v);
}

int n_dwr_field::of_descr_font_underline() {
  QString v;
  if (of_check_property(QStringLiteral("font.underline"), ib_font_underline_expr, is_font_underline_expr, v) != 1)
    return 0;
  return yesTest(v) ? 1 : 0;
}

bool n_dwr_field::of_descr_font_weight() {
  QString v;
  if (of_check_property(QStringLiteral("font.weight"), ib_font_weight_expr, is_font_weight_expr, v) != 1) return false;
  return boldTest(v);
}

QString n_dwr_field::of_descr_alignment() {
  QString v;
  if (of_check_property(QStringLiteral("alignment"), ib_alignment_expr, is_alignment_expr, v) != 1)
    return alignWord(QStringLiteral("-1"));
  return alignWord(v);
}

int n_dwr_field::of_eval_font_face(n_xls_format* anvo_format, long al_row) const {
  long r = 0;
  if (!anvo_format || !dataRow(al_row, r)) return -1;
  const QString a = rt::Trim(evaluate(is_font_face_expr, r));
  // A blank answer keeps the face copied from the base format.
  if (a.isEmpty()) return -1;
  anvo_format->of_set_font(a);
  return 1;
}

int n_dwr_field::of_eval_font_height(n_xls_format* anvo_format, long al_row) const {
  long r = 0;
  if (!anvo_format || !dataRow(al_row, r)) return -1;
  const QString a = evaluate(is_font_height_expr, r);
  // A non-numeric answer keeps the base size.
  if (!rt::IsNumber(a)) return -1;
  anvo_format->of_set_size(wholeNumber(a));
  return 1;
}

int n_dwr_field::of_eval_font_italic(n_xls_format* anvo_format, long al_row) const {
  long r = 0;
  if (!anvo_format || !dataRow(al_row, r)) return -1;
  // Italic, underline and bold are always overwritten: an answer that is not yes or 1, such as
  // "!", turns the style off for that row.
  anvo_format->of_set_italic(yesTest(evaluate(is_font_italic_expr, r)));
  return 1;
}

int n_dwr_field::of_eval_font_underline(n_xls_format* anvo_format, long al_row) const {
  long r = 0;
  if (!anvo_format || !dataRow(al_row, r)) return -1;
  anvo_format->of_set_underline(yesTest(evaluate(is_font_underline_expr, r)) ? 1 : 0);
  return 1;
}

int n_dwr_field::of_eval_font_weight(n_xls_format* anvo_format, long al_row) const {
  long r = 0;
  if (!anvo_format || !dataRow(al_row, r)) return -1;
  anvo_format->of_set_bold(boldTest(evaluate(is_font_weight_expr, r)));
  return 1;
}

int n_dwr_field::of_eval_alignment(n_xls_format* anvo_format, long al_row) const {
  long r = 0;
  if (!anvo_format || !dataRow(al_row, r)) return -1;
  anvo_format->of_set_align(alignWord(rt::Trim(evaluate(is_alignment_expr, r))));
  return 1;
}

// ---- display formats ----

QString n_dwr_field::of_descr_numformat() {
  QString v;
  if (of_check_property(QStringLiteral("Format"), ib_format_expr, is_format_expr, v) != 1) return QStringLiteral("");
  return v;
}

QString n_dwr_field::of_change_format(QString& as_format, const QString& as_type) const {
  QString s = as_format;
  // Any "@" in the format replaces it whole by [general], so "@" for text and number columns.
  if (s.contains(u'@')) s = QStringLiteral("[general]");

  // keywords without regard to case; positions are the same in the lower-case copy
  auto replaceAll = [&s](const QString& keyword, const QString& with) {
    // Searching the lower-case copy makes keywords match in any case; the search restarts after
    // each replacement, and no replacement text holds a keyword, so the loop ends.
    for (qsizetype p = n_dwr_string::lowerUnits(s).indexOf(keyword); p >= 0;
         p = n_dwr_string::lowerUnits(s).indexOf(keyword))
      s.replace(p, keyword.size(), with);
  };
  QString general = QStringLiteral("@");
  // Example: "[General]" on a date column becomes "yyyy-mm-dd", on a time column "hh:mm".
  if (is_coltype == "d") general = QStringLiteral("yyyy-mm-dd");
  else if (is_coltype == "dt") general = QStringLiteral("yyyy-mm-dd hh:mm:ss");
  else if (is_coltype == "t") general = QStringLiteral("hh:mm");
  replaceAll(QStringLiteral("[general]"), general);
  replaceAll(QStringLiteral("[currency]"), QStringLiteral("$#,##0.00"));
  replaceAll(QStringLiteral("[shortdate]"), QStringLiteral("yyyy-mm-dd"));
  replaceAll(QStringLiteral("[date]"), QStringLiteral("yyyy-mm-dd"));
  replaceAll(QStringLiteral("[time]"), QStringLiteral("hh:mm"));

  if (s.contains(u';')) {
    n_dwr_string str;
    std::vector<QString> sections;
    long n = str.of_parsetoarray(s, QStringLiteral(";"), sections).value_or(0);
    // Number formats keep at most three sections; in each, single quotes become double quotes and
    // "@" becomes General, so "@;@" becomes "General;General".
    if (as_type == "n" && n > 3) n = 3;
    std::vector<QString> converted;
    for (long i = 0; i < n; ++i) {
      dwr_str sec = str.of_globalreplace(sections[size_t(i)], QStringLiteral("'"), QStringLiteral("\""));
      sec = str.of_globalreplace(sec, QStringLiteral("@"), QStringLiteral("General"));
      // A section whose replacement yields no value becomes empty.
      converted.push_back(sec.value_or(QString()));
    }
    QString joined;
    if (str.of_arraytostring(converted, QStringLiteral(";"), joined) == 1) s = joined;
  }
  // A column size above 255 clears the format entirely, whatever its type.
  if (ii_colsize > 255) s = QStringLiteral("");
  // The result is also written back, which is all of_eval_numformat uses.
  as_format = s;
  return s;
}

int n_dwr_field::of_eval_numformat(n_xls_format* anvo_format, long al_row) const {
  long r = 0;
  if (!anvo_format || !dataRow(al_row, r)) return -1;
  QString a = rt::Trim(evaluate(is_format_expr, r));
  // A blank answer falls back to the type's general format, as in of_setformat.
  if (a.isEmpty()) a = QStringLiteral("[General]");
  of_change_format(a, is_coltype);
  anvo_format->of_set_num_format(a);
  return 1;
}

// ---- geometry and visibility ----

long n_dwr_field::geometry(int which, long r) const {
  static const char* const names[] = {".x", ".width", ".y", ".height", ".visible"};
  // which picks x, width, y, height or visible (0 to 4); once cached, that value answers every
  // row.
  std::optional<long>& known = il_static_geometry[size_t(which)];
  if (known) return *known;
  const QString request = is_dwo_name + QLatin1String(names[which]);
  const long v = of_describe_expr(request, r);
  // a property that is no expression gives the same for every row
  if (im_static_describe.contains(request)) known = v;
  return v;
}

bool n_dwr_field::of_static_rows() const {
  // Row 1 is probed only to fill the cache; x and width are not checked here.
  for (int which : {2, 3, 4}) {
    geometry(which, 1);
    if (!il_static_geometry[size_t(which)]) return false;
  }
  return true;
}

long n_dwr_field::of_get_x1() const { return geometry(0, 1); }

// The right edge is x plus width, both read for row 1.
long n_dwr_field::of_get_x2() const { return geometry(0, 1) + geometry(1, 1); }

long n_dwr_field::of_get_y1() const { return geometry(2, 1); }

long n_dwr_field::of_get_y2() const { return geometry(2, 1) + geometry(3, 1); }

long n_dwr_field::of_get_y1(long al_row) const {
  long r = 0;
  // A row beyond the count gives 0 for both edges.
  if (!dataRow(al_row, r)) return 0;
  return geometry(2, r);
}

long n_dwr_field::of_get_y2(long al_row) const {
  long r = 0;
  if (!dataRow(al_row, r)) return 0;
  return geometry(2, r) + geometry(3, r);
}

int n_dwr_field::of_get_visible(long al_row) const {
  long r = 0;
  if (!dataRow(al_row, r)) return 0;
  // Only the low 16 bits are read as signed: "1" gives 1, an empty answer's -1 stays -1, 65537
  // gives 1.
  return int(qint16(quint16(quint64(geometry(4, r)) & 0xFFFFu)));
}
