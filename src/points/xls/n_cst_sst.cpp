#include "points/xls/n_cst_sst.h"

n_cst_sst::n_cst_sst()
    : invo_hash(std::make_unique<n_cst_unicode_hash_long>()),
      invo_sub(std::make_unique<n_xls_subroutines_v97>()) {}

n_cst_sst::~n_cst_sst() = default;

quint32 n_cst_sst::of_add_string(const QString& as_value) {
  return of_add_string(invo_unicode.of_ansi2unicode(as_value));
}

quint32 n_cst_sst::of_add_string(const QByteArray& ab_value) {
  ++il_total_in_doc;
  if (auto v = invo_hash->of_get_value(ab_value)) return *v - 1;
  ++il_total_unique;
  ib_st.push_back(ab_value);
  invo_hash->of_set_value(ab_value, il_total_unique);
  return il_total_unique - 1;
}

QByteArray n_cst_sst::of_get_sst(quint32 al_offest) {
  using S = n_xls_subroutines_v5;
  i_extsst_items.clear();
  ii_extsst_count = 0;
  // Eight strings a bucket, more when the buckets would not fit one EXTSST record.
  ii_string_per_extsst = 8;
  if (il_total_unique > 8 * max_extsst_buckets)
    ii_string_per_extsst =
        qint32((il_total_unique + max_extsst_buckets - 1) / max_extsst_buckets);

  QByteArray out;
  qint64 approx = 12;
  for (const QByteArray& s : ib_st) approx += s.size() + 3;
  out.reserve(approx + approx / 8000 * 5 + 16);

  QByteArray rec;  // content of the open record
  rec.reserve(il_limit);
  bool first = true;
  quint32 rel = 12;
  quint32 abs = al_offest + 12;

  auto close_record = [&]() {
    if (first) {
      S::put_header(out, 0x00FC, quint32(rec.size()) + 8);
      S::put_V(out, il_total_in_doc);
      S::put_V(out, il_total_unique);
    } else {
      S::put_header(out, 0x003C, quint32(rec.size()));
    }
    out.append(rec);
    rec.clear();
    first = false;
  };
  auto open_continue = [&]() {
    close_record();
    rel = 4;
    abs += 4;
  };

  for (quint32 n = 1; n <= il_total_unique; ++n) {
    const QByteArray& str = ib_st[n - 1];
    const quint32 L = quint32(str.size() & ~qsizetype(1));
    const quint32 units = L / 2;
    const bool bucket = (n - 1) % quint32(ii_string_per_extsst) == 0;
    auto mark_bucket = [&]() {
      if (!bucket) return;
      ++ii_extsst_count;
      i_extsst_items.push_back({quint16(rel), abs});
    };
    auto put_head = [&]() {
      S::put_v(rec, units);
      S::put_C(rec, 0x01);
    };

    if (rel + L + 3 > il_limit && il_limit - rel < 5) {
      // Not even the entry head and one character fit: start the entry in a new record.
      open_continue();
    }
    if (rel + L + 3 <= il_limit) {
      mark_bucket();
      put_head();
      rec.append(str.constData(), L);
      rel += L + 3;
      abs += L + 3;
      continue;
    }
    // Split between characters, over as many CONTINUE records as it takes; each continuation
    // begins with the option flags again.
    quint32 split = il_limit - rel - 3;
    if (split % 2) --split;
    mark_bucket();
    put_head();
    rec.append(str.constData(), split);
    rel += split + 3;
    abs += split + 3;
    quint32 done = split;
    while (done < L) {
      open_continue();
      quint32 rest = L - done;
      quint32 room = il_limit - rel - 1;
      if (room % 2) --room;
      quint32 part = rest <= room ? rest : room;
      S::put_C(rec, 0x01);
      rec.append(str.constData() + done, part);
      rel += part + 1;
      abs += part + 1;
      done += part;
    }
  }
  if (!rec.isEmpty() || first) close_record();
  return out;
}

QByteArray n_cst_sst::of_get_extsst() const {
  using S = n_xls_subroutines_v5;
  QByteArray out;
  const quint32 count = quint32(i_extsst_items.size());
  out.reserve(6 + 8 * count);
  S::put_header(out, 0x00FF, 2 + 8 * count);
  S::put_v(out, quint32(ii_string_per_extsst));
  for (const st_extsst_item& it : i_extsst_items) {
    S::put_V(out, it.il_absolute_pos);
    S::put_v(out, it.ii_relative_pos);
    S::put_v(out, 0);
  }
  return out;
}
