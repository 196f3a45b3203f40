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
class Store;
}  // namespace rt::dw

// The values of a few number columns in one stored row.
struct n_dwr_row_key {
  static constexpr size_t kInputs = 4;
  std::array<int64_t, kInputs> v{};
  uint32_t nulls = 0;
  bool operator==(const n_dwr_row_key&) const = default;
  size_t hash() const;
  static n_dwr_row_key of(const rt::dw::Store& store, const std::vector<int>& cols, unsigned phys);
};

// Answers kept by the values of the few number columns they read: rows alike in those columns
// answer alike. A direct-mapped table (a clash only works the answer out again); the first
// rows decide whether rows are alike often enough for the keeping to pay.
template <class T>
class n_dwr_row_memo {
 public:
  // The columns the answers read (number columns); none, or more than a key holds: none kept.
  void of_set_inputs(std::vector<int> cols) {
    ii_cols = std::move(cols);
    ib_on = !ii_cols.empty() && ii_cols.size() <= n_dwr_row_key::kInputs;
  }
  const std::vector<int>& of_inputs() const { return ii_cols; }
  bool of_on() const { return ib_on; }
  // The answer for the stored row phys: the kept one, or make()'s.
  template <class Make>
  T of_get(const rt::dw::Store& store, unsigned phys, Make make) {
    const n_dwr_row_key key = n_dwr_row_key::of(store, ii_cols, phys);
    ++il_tries;
    if (it_slots.empty()) it_slots.resize(kSlots);
    Slot& slot = it_slots[key.hash() % kSlots];
    if (slot.used && slot.key == key) {
      ++il_hits;
      return slot.value;
    }
    T v = make();
    if (il_tries == kTrial && il_hits < kTrial / 2) {
      ib_on = false;  // looking up costs more than it saves
      it_slots = {};
    } else {
      slot = {key, true, v};
    }
    return v;
  }

 private:
  static constexpr size_t kSlots = 1024;
  static constexpr long kTrial = 512;
  struct Slot {
    n_dwr_row_key key;
    bool used = false;
    T value{};
  };
  std::vector<int> ii_cols;
  bool ib_on = false;
  long il_tries = 0, il_hits = 0;
  std::vector<Slot> it_slots;
};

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
  // The number columns its answers depend on alone; none when it reads anything else.
  const std::vector<int>& of_row_inputs() const { return im_memo.of_inputs(); }

 private:
  rt::Value value(long al_row) const;
  rt::Value evaluated(const rt::dw::DataWindow& adw_dw, long al_row, unsigned phys) const;
  const rt::dw::DataWindow* idw_dw = nullptr;
  std::shared_ptr<const rt::dw::Expr> ie_expr;
  bool ib_compiles = false;

  // An expression that reads only a few number columns of its row answers alike for rows
  // alike in those columns: its answers are kept by the columns' values.
  mutable n_dwr_row_memo<rt::Value> im_memo;
};
