#pragma once
// The shared string table of a BIFF8 workbook: every distinct text once, with its SST record
// (continued as needed) and the EXTSST index of where the buckets begin in the stream.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "points/xls/n_cst_unicode.h"
#include "points/xls/n_cst_unicode_hash_long.h"
#include "points/xls/n_xls_subroutines_v97.h"

struct st_extsst_item {
  quint16 ii_relative_pos = 0;
  quint32 il_absolute_pos = 0;
};

class n_cst_sst {
 public:
  n_cst_sst();
  ~n_cst_sst();

  quint32 of_add_string(const QString& as_value);
  quint32 of_add_string(QByteArrayView ab_value);
  quint32 of_add_string(const QByteArray& ab_value) { return of_add_string(QByteArrayView(ab_value)); }
  // The SST record and its CONTINUE records, to be written at stream position al_offest.
  QByteArray of_get_sst(quint32 al_offest);
  // The same records handed over one by one as each is complete.
  void of_write_sst(quint32 al_offest, const std::function<void(const QByteArray&)>& put);
  QByteArray of_get_extsst() const;

  quint32 total_in_doc() const { return il_total_in_doc; }
  quint32 total_unique() const { return il_total_unique; }
  qint32 strings_per_bucket() const { return ii_string_per_extsst; }
  const std::vector<st_extsst_item>& extsst_items() const { return i_extsst_items; }

  // The most buckets one EXTSST record holds.
  static constexpr quint32 max_extsst_buckets = (8224 - 4 - 2) / 8;

 private:
  // The distinct strings, their bytes one after the other: string n (from 1) runs from
  // il_start[n - 1] to il_start[n]. Looked up through an open-addressed table of string
  // numbers (0: free slot) with their hashes, so a probe reads a string's bytes only when
  // the hash matches, and growing reads none: a big table costs about the same per string.
  QByteArray ib_bytes;
  std::vector<quint32> il_start{0};
  struct Slot {
    quint32 n = 0;
    quint32 hash = 0;
  };
  std::vector<Slot> il_slots = std::vector<Slot>(1024);
  QByteArrayView of_string(quint32 n) const {
    return QByteArrayView(ib_bytes.constData() + il_start[n - 1], il_start[n] - il_start[n - 1]);
  }
  n_cst_unicode invo_unicode;
  std::unique_ptr<n_xls_subroutines_v97> invo_sub;
  quint32 il_total_in_doc = 0;
  quint32 il_total_unique = 0;
  quint32 il_limit = 8224;
  QByteArray ib_extsst;
  qint32 ii_string_per_extsst = 8;
  std::vector<st_extsst_item> i_extsst_items;
  qint32 ii_extsst_count = 0;
};
