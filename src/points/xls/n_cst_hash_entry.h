#pragma once
// One node of a chain of the text-keyed hash table.
#include <QString>

class n_cst_hash_entry {
 public:
  virtual ~n_cst_hash_entry() = default;
  n_cst_hash_entry* invo_next = nullptr;
  QString is_key;
  quint32 il_hash = 0;

  const QString& key() const { return is_key; }
  void set_key(const QString& k) { is_key = k; }
};
