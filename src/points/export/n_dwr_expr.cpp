#include "points/export/n_dwr_expr.h"

#include "rt/dw/datawindow.h"
#include "rt/dw/expr.h"

n_dwr_expr::n_dwr_expr(const rt::dw::DataWindow* adw_dw, const QString& as_text) : idw_dw(adw_dw) {
  if (!idw_dw) return;
  ie_expr = idw_dw->compile(as_text);
  ib_compiles = ie_expr != nullptr;
}

QString n_dwr_expr::of_answer(long al_row) const {
  if (!ib_compiles) return QStringLiteral("!");
  rt::dw::EvalContext ctx;
  ctx.dw = idw_dw;
  ctx.row = al_row;
  const long phys = idw_dw->physicalRow(al_row);
  ctx.phys = phys < 0 ? ~0u : unsigned(phys);
  const rt::Value v = ie_expr->eval(ctx);
  return v.isNull() ? QString() : rt::String(v);
}
