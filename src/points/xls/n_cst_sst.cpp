#include "points/xls/n_cst_sst.h"

#include <QHashFunctions>

n_cst_sst::n_cst_sst() : invo_sub(std::make_unique<n_xls_subroutines_v97>()) {}

n_cst_sst::~n_cst_sst() = default;

quint32 n_cst_sst::of_add_string(const QString& as_value) {
  return of_add_string(invo_unicode.of_ansi2unicode(as_value));
}

quint32 n_cst_sst::of_add_string(QByteArrayView ab_value) {
  ++il_total_in_doc;
  const size_t mask = il_slots.size() - 1;
  const quint32 hash = quint32(qHashBits(ab_value.constData(), size_t(ab_value.size())));
  size_t i = hash & mask;
  for (; il_slots[i].n != 0; i = (i + 1) & mask)
    if (il_slots[i].hash == hash && of_string(il_slots[i].n) == ab_value) return il_slots[i].n - 1;
  ++il_total_unique;
  ib_bytes.append(ab_value);
  il_start.push_back(quint32(ib_bytes.size()));
  il_slots[i] = {il_total_unique, hash};
  if (size_t(il_total_unique) * 2 > il_slots.size()) {
    // Half full: twice the slots, every string placed again by its kept hash.
    std::vector<Slot> grown(il_slots.size() * 2);
    const size_t m = grown.size() - 1;
    for (const Slot& slot : il_slots) {
      if (slot.n == 0) continue;
      size_t k = slot.hash & m;
      while (grown[k].n != 0) k = (k + 1) & m;
      grown[k] = slot;
    }
    il_slots.swap(grown);
  }
  return il_total_unique - 1;
}

QByteArray n_cst_sst::of_get_sst(quint32 al_offest) {
  QByteArray out;
  out.reserve(ib_bytes.size() + 3 * qint64(il_total_unique) + (ib_bytes.size() / 8000 + 1) * 5 + 16);
  of_write_sst(al_offest, [&out](const QByteArray& record) { out.append(record); });
  return out;
}

void n_cst_sst::of_write_sst(quint32 al_offest, const std::function<void(const QByteArray&)>& put) {
  i_extsst_items.clear();
  ii_extsst_count = 0;
  // Eight strings a bucket, more when the buckets would not fit one EXTSST record.
  ii_string_per_extsst = 8;
  if (il_total_unique > 8 * max_extsst_buckets)
    ii_string_per_extsst = qint32((il_total_unique + max_extsst_buckets - 1) / max_extsst_buckets);

  QByteArray out;  // the open record, header and content
  out.reserve(il_limit + 12);
  QByteArray rec;  // content of the open record
  rec.reserve(il_limit);
  bool first = true;
  quint32 rel = 12;
  quint32 abs = al_offest + 12;

  auto close_record = [&]() {
    out.clear();
    if (first) {
      biff::put_header(out, 0x00FC, quint32(rec.size()) + 8);
      biff::put_V(out, il_total_in_doc);
      biff::put_V(out, il_total_unique);
    } else {
      biff::put_header(out, 0x003C, quint32(rec.size()));
    }
    out.append(rec);
    put(out);
    rec.clear();
    first = false;
  };
  auto open_continue = [&]() {
    close_record();
    rel = 4;
    abs += 4;
  };

  for (quint32 n = 1; n <= il_total_unique; ++n) {
    const QByteArrayView str = of_string(n);
    const quint32 L = quint32(str.size() & ~qsizetype(1));
    const quint32 units = L / 2;
    const bool bucket = (n - 1) % quint32(ii_string_per_extsst) == 0;
    auto mark_bucket = [&]() {
      if (!bucket) return;
      ++ii_extsst_count;
      i_extsst_items.push_back({quint16(rel), abs});
    };
    auto put_head = [&]() {
      biff::put_v(rec, units);
      biff::put_C(rec, 0x01);
    };

    // How much of the rest from byte `done` goes into `room` bytes: whole characters, and never
    // the first half of a surrogate pair without its second.
    auto piece = [&](quint32 done, quint32 room) {
      room &= ~1u;
      quint32 n = L - done < room ? L - done : room;
      if (n < L - done && n >= 2) {
        const quint32 unit = quint8(str[done + n - 2]) | quint32(quint8(str[done + n - 1])) << 8;
        if (unit >= 0xD800 && unit <= 0xDBFF) n -= 2;
      }
      return n;
    };

    if (rel + L + 3 > il_limit && (il_limit - rel < 5 || piece(0, il_limit - rel - 3) == 0)) {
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
    const quint32 split = piece(0, il_limit - rel - 3);
    mark_bucket();
    put_head();
    rec.append(str.constData(), split);
    rel += split + 3;
    abs += split + 3;
    quint32 done = split;
    while (done < L) {
      open_continue();
      const quint32 part = piece(done, il_limit - rel - 1);
      biff::put_C(rec, 0x01);
      rec.append(str.constData() + done, part);
      rel += part + 1;
      abs += part + 1;
      done += part;
    }
  }
  if (!rec.isEmpty() || first) close_record();
}

QByteArray n_cst_sst::of_get_extsst() const {
  QByteArray out;
  const quint32 count = quint32(i_extsst_items.size());
  out.reserve(6 + 8 * count);
  biff::put_header(out, 0x00FF, 2 + 8 * count);
  biff::put_v(out, quint32(ii_string_per_extsst));
  for (const st_extsst_item& it : i_extsst_items) {
    biff::put_V(out, it.il_absolute_pos);
    biff::put_v(out, it.ii_relative_pos);
    biff::put_v(out, 0);
  }
  return out;
}
