#pragma once
// Record bytes collected in pieces of at most 4048 bytes until they go into the file's stream.
// Beyond 64 KB the full pieces wait in an unnamed temporary file, so a big sheet does not
// stay in memory; where no such file can be written they stay in memory.
#include <QByteArray>
#include <cstdio>
#include <vector>

namespace rt {
class OleStream;
}

// Where the record bytes go on their way into the file's stream. The stream itself unless
// another output is installed (tests install one that fails, as a full disk does).
class n_xls_output {
 public:
  virtual ~n_xls_output() = default;
  // The number of bytes written, or -1.
  virtual qint64 write(rt::OleStream& stream, const QByteArray& bytes);
  static n_xls_output& current();
  // nullptr: the stream itself again. Returns the one installed before.
  static n_xls_output* install(n_xls_output* output);
};

class n_xls_data {
 public:
  n_xls_data() = default;
  ~n_xls_data();
  n_xls_data(const n_xls_data&) = delete;
  n_xls_data& operator=(const n_xls_data&) = delete;

  int of_add_item();
  // Appends the bytes; when they span pieces, ab_data keeps only the part placed last.
  int of_append(QByteArray& ab_data);
  // Appends the bytes; the number of them placed in the last piece.
  qint64 of_append(const char* ab_data, qint64 al_size);
  // Writes every piece into the stream, in order, and releases them. 1, or -1 when the stream
  // refused a piece (the rest is not written).
  int of_write(rt::OleStream& ai_stream);
  qint64 of_get_size() const { return il_total; }

  // A record longer than limit bytes (header included) cut at fixed byte counts into a first
  // part whose length field reads limit - 4 and CONTINUE records of up to limit bytes each.
  static QByteArray of_add_continue(const QByteArray& ab_data, quint16 limit);
  // The bytes a record of the given length takes once cut by of_add_continue.
  static quint32 of_framed_size(quint32 length, quint16 limit);

 private:
  // Moves the full pieces to the temporary file once they pass the memory share.
  void spill();
  void release();
  static constexpr size_t il_pieces_in_memory = 16;
  std::FILE* ifile_spill = nullptr;
  qint64 il_spilled = 0;  // bytes in the temporary file, whole pieces
  bool ib_spill_off = false;
  quint16 ii_max_current_size = 4048;
  std::vector<QByteArray> ib_arr;
  quint32 il_count = 0;
  quint16 ii_current_size = 4048;
  qint64 il_total = 0;
};
