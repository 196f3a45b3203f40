/*
 * The same table as n_cst_hash, keyed by QByteArray, with the entry getter and the factory named
 * ue_ instead of of_. The base calls create_entry and hash_of, which forward to the virtual
 * ue_create_entry and to of_hash. ue_create_entry returns no entry here, so a derived table
 * overrides it to supply its entries. The capacity, key and delete calls pass straight through to
 * the base.
 */
#pragma once
// Hash table with byte-string keys, compared byte for byte.
#include <QByteArray>
#include <vector>

#include "points/xls/n_cst_hash_blob_entry.h"
#include "points/xls/xls_hash_table.h"

class n_cst_hash_blob : public xls_hash_table<n_cst_hash_blob_entry, QByteArray> {
 public:
  n_cst_hash_blob_entry* ue_get_hash_entry(const QByteArray& ab_key) { return get_entry(ab_key); }
  virtual n_cst_hash_blob_entry* ue_create_entry() { return nullptr; }
  bool of_key_exists(const QByteArray& ab_key) const { return find_entry(ab_key) != nullptr; }
  qint32 of_get_keys(std::vector<QByteArray>& ab_keys) const { return keys(ab_keys); }
  int of_delete_key(const QByteArray& ab_key) { return delete_key(ab_key); }
  int of_extend_hash(qint32 al_power) { return extend(al_power); }
  n_cst_hash_blob_entry* of_find_hash_entry(const QByteArray& ab_key) const { return find_entry(ab_key); }
  qint32 of_get_capacity() const { return capacity(); }
  quint32 of_hash(const QByteArray& ab_key) const;
  int of_set_capacity(qint32 al_new_capacity) { return set_capacity(al_new_capacity); }
  int of_set_max_capacity(qint32 al_new_max_capacity) { return set_max_capacity(al_new_max_capacity); }

 protected:
  n_cst_hash_blob_entry* create_entry() override { return ue_create_entry(); }
  quint32 hash_of(const QByteArray& key) const override { return of_hash(key); }
};
