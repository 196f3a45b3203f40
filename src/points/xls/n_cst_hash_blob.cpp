/*
 * Uses the same multiply-by-33 sum as the text table, over bytes read as unsigned values 0–255,
 * then applies finish_hash.
 */
#include "points/xls/n_cst_hash_blob.h"

quint32 n_cst_hash_blob::of_hash(const QByteArray& ab_key) const {
  quint32 h = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(ab_key.constData());
  for (qsizetype i = 0, n = ab_key.size(); i < n; ++i) h = h * 33u + p[i];
  return finish_hash(h);
}
