#pragma once
// An expression of the exported list, compiled once and then evaluated row after row; it
// answers as Describe("evaluate('<expr>', row)") does, without reading a request each time.
#include <QString>
#include <memory>

#include "rt/values.h"

namespace rt::dw {
class DataWindow;
class Expr;
}  // namespace rt::dw

class n_dwr_expr {
 public:
  n_dwr_expr() = default;
  // The expression's text as the evaluate request would read it (escapes already resolved).
  n_dwr_expr(const rt::dw::DataWindow* adw_dw, const QString& as_text);
  // "!" when the expression does not compile; "" for a null value; else the value as text.
  QString of_answer(long al_row) const;
  // Appends the value in that row to a key, telling apart what the answers tell apart.
  void of_append_value(long al_row, QString& as_key) const;
  bool of_compiles() const { return ib_compiles; }

 private:
  rt::Value value(long al_row) const;
  const rt::dw::DataWindow* idw_dw = nullptr;
  std::shared_ptr<const rt::dw::Expr> ie_expr;
  bool ib_compiles = false;
};
