/*
 * Specialises the byte-keyed hash so that its nodes carry a value; both accessors find the node by
 * key and then read or write that value field.
 */
#pragma once
// Byte-string keys to unsigned 32-bit values.
#include <optional>

#include "points/xls/n_cst_hash_blob.h"
#include "points/xls/n_cst_unicode_hash_long_entry.h"

class n_cst_unicode_hash_long : public n_cst_hash_blob {
 public:
  // Makes the base table build nodes with room for the value, which the static casts below depend
  // on.
  n_cst_hash_blob_entry* ue_create_entry() override { return new n_cst_unicode_hash_long_entry; }
  int of_set_value(const QByteArray& ab_key, quint32 al_value) {
    auto* e = static_cast<n_cst_unicode_hash_long_entry*>(ue_get_hash_entry(ab_key));
    if (!e) return -1;
    e->il_value = qint32(al_value);
    return 1;
  }
  std::optional<quint32> of_get_value(const QByteArray& ab_key) const {
    auto* e = static_cast<n_cst_unicode_hash_long_entry*>(of_find_hash_entry(ab_key));
    if (!e) return std::nullopt;
    return quint32(e->il_value);
  }
};
