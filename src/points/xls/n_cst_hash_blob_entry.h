#pragma once
// One node of a chain of the blob-keyed hash table.
#include <QByteArray>

class n_cst_hash_blob_entry {
 public:
  virtual ~n_cst_hash_blob_entry() = default;
  QByteArray ib_key;
  n_cst_hash_blob_entry* invo_next = nullptr;
  quint32 il_hash = 0;

  const QByteArray& key() const { return ib_key; }
  void set_key(const QByteArray& k) { ib_key = k; }
};
