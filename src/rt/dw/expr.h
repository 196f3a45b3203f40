#pragma once
// The DataWindow expression language: parsed once into a tree, evaluated per row.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "rt/dw/buffers.h"

namespace rt::dw {

namespace detail {
struct Node;
}

// What an expression is evaluated against.
struct EvalContext {
  const DataWindow* dw = nullptr;
  long row = 0;                       // row in the primary buffer (1-based); 0 for none
  unsigned phys = ~0u;                // its physical row
  const QString* editText = nullptr;  // gettext()
  long page = 0, pageCount = 0;       // 0: worked out from the row
  int depth = 0;                      // nesting of computed fields
};

class Expr {
 public:
  // Parses text; null with a message on error. Column names are resolved against def.
  static std::shared_ptr<const Expr> parse(const QString& text, const Definition& def, QString* error);
  Value eval(EvalContext& ctx) const;
  bool evalBool(EvalContext& ctx) const;
  const QString& text() const { return text_; }
  int plainColumn() const;  // 0-based column when the expression is a bare column, else -1
  // True when the value in a row follows from the values of that row's columns alone (no
  // other rows, page, clock or edit text; code tables and drop-down lists as they stand);
  // cols then gets those columns (0-based, sorted).
  bool rowInputs(std::vector<int>* cols) const;
  // A condition for SQLite that every row for which this expression is true meets; it may
  // let more rows through. textColumn gives the SQL text of a text column (0-based) whose
  // stored text SQLite compares as the list does, or "" for any other column. Literals go
  // into args as bound parameters. "" when nothing can be said.
  QString narrowingSql(const std::function<QString(int)>& textColumn, Args& args) const;
  // The type of the result as a column type text ("char(255)", "long", "number", "date",
  // "datetime", "time"), worked out from the expression alone; "" when it cannot be told.
  QString coltype(const Definition& def) const;
  ~Expr();

 private:
  Expr() = default;
  QString text_;
  std::unique_ptr<detail::Node> root_;
};

// Escapes typed text for use inside a quoted literal of a filter: "O'Brien" -> "O~'Brien".
QString quoteLiteral(const QString& typed);

// Truth of a value in a filter: true, non-zero, or the text "true"/"yes".
bool truthy(const Value& v);

}  // namespace rt::dw
