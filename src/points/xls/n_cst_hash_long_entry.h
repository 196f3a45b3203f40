/*
 * A text-keyed hash node that also carries a signed 32-bit value.
 */
#pragma once
#include "points/xls/n_cst_hash_entry.h"

class n_cst_hash_long_entry : public n_cst_hash_entry {
 public:
  qint32 il_value = 0;
};
