#include "points/export/n_dwr_expr.h"

#include "rt/dw/datawindow.h"
#include "rt/dw/expr.h"

n_dwr_expr::n_dwr_expr(const rt::dw::DataWindow* adw_dw, const QString& as_text) : idw_dw(adw_dw) {
  if (!idw_dw) return;
  ie_expr = idw_dw->compile(as_text);
  ib_compiles = ie_expr != nullptr;
}

rt::Value n_dwr_expr::value(long al_row) const {
  rt::dw::EvalContext ctx;
  ctx.dw = idw_dw;
  ctx.row = al_row;
  const long phys = idw_dw->physicalRow(al_row);
  ctx.phys = phys < 0 ? ~0u : unsigned(phys);
  return ie_expr->eval(ctx);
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
  // a whole number, the usual colour, by its bits; anything else by its text
  if (const auto* n = std::get_if<long long>(&v.raw())) {
    as_key += u'n';
    for (int i = 0; i < 4; ++i) as_key += QChar(char16_t(quint64(*n) >> (16 * i)));
    return;
  }
  as_key += v.isNull() ? u'0' : u't';
  if (!v.isNull()) as_key += rt::String(v);
  as_key += QChar(0);
}
