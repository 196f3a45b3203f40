/*
 * Buffers record bytes in fixed-size pieces. of_append fills the last piece and, when it is full,
 * opens a new one through of_add_item. Before opening a piece, of_add_item hands the full pieces
 * to spill once more than il_pieces_in_memory are held. of_write sends the spilled bytes, then the
 * pieces still in memory, through n_xls_output::current(), and it empties the buffer whatever the
 * outcome. The static helpers cut an over-long record into CONTINUE parts and predict the
 * resulting size.
 */
#include "points/xls/n_xls_data.h"

#include <utility>

#include "rt/ole/olestream.h"

n_xls_data::~n_xls_data() { release(); }

// Closing the temporary file also removes it; after that, spilling is allowed again.
void n_xls_data::release() {
  if (ifile_spill) std::fclose(ifile_spill);
  ifile_spill = nullptr;
  il_spilled = 0;
  ib_spill_off = false;
}

void n_xls_data::spill() {
  if (ib_spill_off) return;
  if (!ifile_spill) ifile_spill = std::tmpfile();
  const size_t full = ib_arr.size() - 1;  // the last piece is still being filled
  bool ok = ifile_spill != nullptr;
  for (size_t i = 0; ok && i < full; ++i)
    ok = std::fwrite(ib_arr[i].constData(), 1, size_t(ib_arr[i].size()), ifile_spill) == size_t(ib_arr[i].size());
  ok = ok && std::fflush(ifile_spill) == 0;
  if (!ok) {
    // what did not reach the file stays in memory, and so does everything after it
    ib_spill_off = true;
    if (ifile_spill) std::fseek(ifile_spill, long(il_spilled), SEEK_SET);
    return;
  }
  // Each moved piece is counted as full, which matches of_write reading the file back in pieces of
  // ii_max_current_size bytes.
  il_spilled += qint64(full) * ii_max_current_size;
  ib_arr.erase(ib_arr.begin(), ib_arr.begin() + qsizetype(full));
}

int n_xls_data::of_add_item() {
  // Spilling starts at 17 pieces: the first 16, that is 16 × 4048 = 64768 bytes, go to the file.
  if (ib_arr.size() > il_pieces_in_memory) spill();
  ++il_count;
  ii_current_size = 0;
  ib_arr.emplace_back();
  ib_arr.back().reserve(ii_max_current_size);
  return 1;
}

int n_xls_data::of_append(QByteArray& ab_data) {
  // Example: 3000 bytes with 1000 free in the last piece go in as 1000 and then 2000, so ab_data
  // keeps its last 2000 bytes.
  const qint64 last = of_append(ab_data.constData(), ab_data.size());
  // After an append that spans pieces the caller's blob holds the part placed last.
  if (last < ab_data.size()) ab_data = ab_data.right(last);
  return 1;
}

qint64 n_xls_data::of_append(const char* ab_data, qint64 al_size) {
  // A zero or negative size adds nothing and is returned unchanged.
  if (al_size <= 0) return al_size;
  il_total += al_size;
  qint64 offset = 0;
  qint64 last = 0;
  while (al_size > 0) {
    // ii_current_size starts at the maximum while there are no pieces, so the first append opens
    // the first piece.
    if (ii_current_size == ii_max_current_size) of_add_item();
    const qint64 room = ii_max_current_size - ii_current_size;
    last = al_size <= room ? al_size : room;
    ib_arr.back().append(ab_data + offset, last);
    ii_current_size = quint16(ii_current_size + last);
    offset += last;
    al_size -= last;
  }
  return last;
}

namespace {
n_xls_output* installed_output = nullptr;
}

qint64 n_xls_output::write(rt::OleStream& stream, const QByteArray& bytes) { return stream.Write(bytes); }

n_xls_output& n_xls_output::current() {
  static n_xls_output direct;
  return installed_output ? *installed_output : direct;
}

// The pointer is only stored; nothing here deletes it.
n_xls_output* n_xls_output::install(n_xls_output* output) { return std::exchange(installed_output, output); }

int n_xls_data::of_write(rt::OleStream& ai_stream) {
  int ret = 1;
  n_xls_output& out = n_xls_output::current();
  if (il_spilled > 0) {
    // the pieces from the temporary file first, as they were
    QByteArray piece(ii_max_current_size, Qt::Uninitialized);
    bool ok = std::fseek(ifile_spill, 0, SEEK_SET) == 0;
    for (qint64 done = 0; ok && done < il_spilled; done += piece.size())
      ok = std::fread(piece.data(), 1, size_t(piece.size()), ifile_spill) == size_t(piece.size()) &&
           out.write(ai_stream, piece) == piece.size();
    // A failure here also skips the in-memory pieces, because the loop below stops unless ret is
    // 1.
    if (!ok) ret = -1;
  }
  for (const QByteArray& piece : ib_arr) {
    if (ret != 1) break;
    if (out.write(ai_stream, piece) != piece.size()) {
      ret = -1;
      break;
    }
  }
  // Written buffers start empty again.
  release();
  ib_arr.clear();
  ib_arr.shrink_to_fit();
  il_count = 0;
  // Marking the piece as full makes the next append open a new piece.
  ii_current_size = ii_max_current_size;
  il_total = 0;
  return ret;
}

QByteArray n_xls_data::of_add_continue(const QByteArray& ab_data, quint16 limit) {
  if (ab_data.size() <= limit) return ab_data;
  QByteArray out;
  const qsizetype n = ab_data.size();
  out.reserve(n + (n / limit + 1) * 4);
  out.append(ab_data.constData(), limit);
  const quint32 first = quint32(limit) - 4;
  out[2] = char(first & 0xFF);
  out[3] = char((first >> 8) & 0xFF);
  qsizetype pos = limit;
  while (pos < n) {
    qsizetype part = n - pos > limit ? limit : n - pos;
    const char h[4] = {0x3C, 0x00, char(part & 0xFF), char((part >> 8) & 0xFF)};
    out.append(h, 4);
    out.append(ab_data.constData() + pos, part);
    pos += part;
  }
  return out;
}

// Example: 10000 bytes with limit 8228 leave 1772 bytes over, which need one CONTINUE, so 10004
// bytes; that is what of_add_continue produces.
quint32 n_xls_data::of_framed_size(quint32 length, quint16 limit) {
  if (length <= limit) return length;
  quint32 rest = length - limit;
  quint32 continues = (rest + limit - 1) / limit;
  return length + 4 * continues;
}
