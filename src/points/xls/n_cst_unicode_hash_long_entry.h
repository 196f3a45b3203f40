/*
 * A byte-keyed hash node carrying a signed 32-bit value.
 */
#pragma once
#include "points/xls/n_cst_hash_blob_entry.h"

class n_cst_unicode_hash_long_entry : public n_cst_hash_blob_entry {
 public:
  qint32 il_value = 0;
};
