/*
 * Exposes the shared hash table under of_ names for QString keys. The base reaches this class only
 * through create_entry and hash_of, which forward to of_create_entry and of_hash. Because
 * of_create_entry is virtual, a derived table overrides it rather than create_entry. Here it gives
 * no entry, so a table that needs entries made for it must supply them through that override. The
 * capacity and key calls pass straight through to the base.
 */
#pragma once
// Hash table with text keys (case-sensitive), chained, growing by doubling.
#include <QString>
#include <vector>

#include "points/xls/n_cst_hash_entry.h"
#include "points/xls/xls_hash_table.h"

class n_cst_hash : public xls_hash_table<n_cst_hash_entry, QString> {
 public:
  virtual n_cst_hash_entry* of_create_entry() { return nullptr; }
  int of_delete_key(const QString& as_key) { return delete_key(as_key); }
  int of_extend_hash(qint32 al_power) { return extend(al_power); }
  n_cst_hash_entry* of_find_hash_entry(const QString& as_key) const { return find_entry(as_key); }
  qint32 of_get_capacity() const { return capacity(); }
  n_cst_hash_entry* of_get_hash_entry(const QString& as_key) { return get_entry(as_key); }
  qint32 of_get_keys(std::vector<QString>& as_keys) const { return keys(as_keys); }
  quint32 of_hash(const QString& as_key) const;
  bool of_key_exists(const QString& as_key) const { return find_entry(as_key) != nullptr; }
  int of_set_max_capacity(qint32 al_new_max_capacity) { return set_max_capacity(al_new_max_capacity); }
  int of_set_capacity(qint32 al_new_capacity) { return set_capacity(al_new_capacity); }

 protected:
  n_cst_hash_entry* create_entry() override { return of_create_entry(); }
  quint32 hash_of(const QString& key) const override { return of_hash(key); }
};
