/*
 * Multiplies by 33 and adds each UTF-16 unit, then applies finish_hash.
 */
#include "points/xls/n_cst_hash.h"

quint32 n_cst_hash::of_hash(const QString& as_key) const {
  quint32 h = 0;
  for (QChar c : as_key) h = h * 33u + c.unicode();
  return finish_hash(h);
}
