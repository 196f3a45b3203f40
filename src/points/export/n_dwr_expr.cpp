/*
 * Compiles an expression against a DataWindow once and evaluates it for each row. The constructor
 * decides whether answers are kept: the memo is enabled only when the expression reads no more
 * than kInputs columns of its row and none of them is text or real. value() maps the view row to
 * its stored row and looks that row up in the memo before evaluating. of_answer turns the value
 * into display text, and of_append_value turns it into a key fragment.
 */
#include "points/export/n_dwr_expr.h"

#include "rt/dw/datawindow.h"
#include "rt/dw/expr.h"
#include "rt/dw/store.h"

n_dwr_expr::n_dwr_expr(const rt::dw::DataWindow* adw_dw, const QString& as_text) : idw_dw(adw_dw) {
  if (!idw_dw) return;
  ie_expr = idw_dw->compile(as_text);
  ib_compiles = ie_expr != nullptr;
  std::vector<int> cols;
  // A false rowInputs, or more columns than a key holds, leaves the memo off and every row
  // evaluated.
  if (!ib_compiles || !ie_expr->rowInputs(&cols) || cols.size() > n_dwr_row_key::kInputs) return;
  const rt::dw::Store& store = idw_dw->store();
  for (int c : cols) {
    // Only columns whose values fit the key's integers qualify; a text or real column, or an index
    // the store lacks, ends the constructor with the memo off.
    const rt::dw::Kind k = c < store.cols() ? store.kind(c) : rt::dw::Kind::Text;
    if (k == rt::dw::Kind::Text || k == rt::dw::Kind::Real) return;
  }
  im_memo.of_set_inputs(std::move(cols));
}

size_t n_dwr_row_key::hash() const {
  uint64_t h = nulls;
  // Each value is mixed in with a multiplicative step starting from the null mask, so rows
  // differing only in which inputs are null hash apart.
  for (int64_t x : v) h = (h ^ uint64_t(x)) * 0x9E3779B97F4A7C15ull;
  return size_t(h ^ (h >> 29));
}

n_dwr_row_key n_dwr_row_key::of(const rt::dw::Store& store, const std::vector<int>& cols, unsigned phys) {
  n_dwr_row_key key;
  for (size_t i = 0; i < cols.size() && i < kInputs; ++i) {
    const rt::dw::Store::Col& col = store.col(cols[i]);
    // A null input sets its bit and keeps its value at 0, so a null and a stored 0 make different
    // keys.
    if (col.null(phys)) key.nulls |= 1u << i;
    else key.v[i] = col.num(phys);
  }
  return key;
}

rt::Value n_dwr_expr::evaluated(const rt::dw::DataWindow& adw_dw, long al_row, unsigned phys) const {
  rt::dw::EvalContext ctx;
  ctx.dw = &adw_dw;
  ctx.row = al_row;
  ctx.phys = phys;
  return ie_expr->eval(ctx);
}

rt::Value n_dwr_expr::value(long al_row) const {
  const long p = idw_dw->physicalRow(al_row);
  // A view row with no stored row gets the sentinel ~0u and is always evaluated, never looked up.
  const unsigned phys = p < 0 ? ~0u : unsigned(p);
  if (!im_memo.of_on() || phys == ~0u) return evaluated(*idw_dw, al_row, phys);
  return im_memo.of_get(idw_dw->store(), phys, [&] { return evaluated(*idw_dw, al_row, phys); });
}

QString n_dwr_expr::of_answer(long al_row) const {
  if (!ib_compiles) return QStringLiteral("!");
  const rt::Value v = value(al_row);
  return v.isNull() ? QString() : rt::String(v);
}

void n_dwr_expr::of_append_value(long al_row, QString& as_key) const {
  if (!ib_compiles) {
    as_key += u'!';
    return;
  }
  const rt::Value v = value(al_row);
  // a whole number, the usual colour, by its bits; a decimal by its digits and places;
  // anything else by its text
  auto bits = [&as_key](char16_t tag, quint64 n) {
    as_key += QChar(tag);
    // Four 16-bit characters carry all 64 bits, so the fragment has a fixed length and needs no
    // separator.
    for (int i = 0; i < 4; ++i) as_key += QChar(char16_t(n >> (16 * i)));
  };
  if (const auto* n = std::get_if<long long>(&v.raw())) {
    bits(u'n', quint64(*n));
    return;
  }
  if (const auto* d = std::get_if<rt::Decimal>(&v.raw()); d && !d->overflowed()) {
    bits(u'd', quint64(d->mantissa()));
    as_key += QChar(char16_t(d->scale()));
    return;
  }
  as_key += v.isNull() ? u'0' : u't';
  if (!v.isNull()) as_key += rt::String(v);
  // '0' tells null from empty text ('t'), and the trailing NUL ends the variable-length text
  // before the next appended value.
  as_key += QChar(0);
}
