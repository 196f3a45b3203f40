#pragma once
// Text keys to signed 32-bit values.
#include <optional>

#include "points/xls/n_cst_hash.h"
#include "points/xls/n_cst_hash_long_entry.h"

class n_cst_hash_long : public n_cst_hash {
 public:
  n_cst_hash_entry* of_create_entry() override { return new n_cst_hash_long_entry; }
  // The value of the key; no value when the key is missing.
  std::optional<qint32> of_get_value(const QString& as_key) const {
    auto* e = static_cast<n_cst_hash_long_entry*>(of_find_hash_entry(as_key));
    if (!e) return std::nullopt;
    return e->il_value;
  }
  int of_set_value(const QString& as_key, qint32 al_value) {
    auto* e = static_cast<n_cst_hash_long_entry*>(of_get_hash_entry(as_key));
    if (!e) return -1;
    e->il_value = al_value;
    return 1;
  }
};
