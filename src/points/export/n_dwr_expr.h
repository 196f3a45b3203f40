#pragma once
// An expression of the exported list, compiled once and then evaluated row after row; it
// answers as Describe("evaluate('<expr>', row)") does, without reading a request each time.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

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
  rt::Value evaluated(const rt::dw::DataWindow& adw_dw, long al_row, unsigned phys) const;
  const rt::dw::DataWindow* idw_dw = nullptr;
  std::shared_ptr<const rt::dw::Expr> ie_expr;
  bool ib_compiles = false;

  // An expression that reads only a few number columns of its row answers alike for rows
  // alike in those columns: its answers are kept by the columns' values, unless the first
  // rows show that rows are seldom alike.
  static constexpr size_t kMemoInputs = 4;
  static constexpr size_t kMemoSlots = 1024;  // direct-mapped: a clash only evaluates again
  static constexpr long kMemoTrial = 512;
  struct MemoKey {
    std::array<int64_t, kMemoInputs> v{};
    uint32_t nulls = 0;
    bool operator==(const MemoKey&) const = default;
  };
  struct MemoHash {
    size_t operator()(const MemoKey& k) const;
  };
  std::vector<int> ii_memo_cols;  // empty: no memo
  mutable bool ib_memo = false;
  mutable long il_memo_tries = 0, il_memo_hits = 0;
  struct MemoSlot {
    MemoKey key;
    bool used = false;
    rt::Value value;
  };
  mutable std::vector<MemoSlot> im_memo;
};
