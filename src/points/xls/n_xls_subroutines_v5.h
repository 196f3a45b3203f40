#pragma once
// Little-endian packing of BIFF record fields and the line breaks of cell text.
#include <QByteArray>
#include <QString>
#include <cstring>
#include <type_traits>

#include "points/xls/n_xls_message.h"

// The record field packers of every BIFF5 and BIFF8 record builder: little-endian fields
// appended in place, the same bytes as n_xls_subroutines_v5::of_pack gives.
namespace biff {
// "v": 2 bytes.
inline void put_v(QByteArray& b, quint32 v) {
  const char x[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
  b.append(x, 2);
}
// "V": 4 bytes.
inline void put_V(QByteArray& b, quint32 v) {
  const char x[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
  b.append(x, 4);
}
// "C": 1 byte.
inline void put_C(QByteArray& b, quint32 v) { b.append(char(v & 0xFF)); }
// "d": the 8 bytes of the double.
inline void put_d(QByteArray& b, double d) {
  static_assert(sizeof(double) == 8);
  quint64 u;
  std::memcpy(&u, &d, 8);
  char x[8];
  for (int i = 0; i < 8; ++i) x[i] = char((u >> (8 * i)) & 0xFF);
  b.append(x, 8);
}
// A record header: identifier and body length.
inline void put_header(QByteArray& b, quint32 id, quint32 length) {
  put_v(b, id);
  put_v(b, length);
}

// A short record of fixed fields (a cell, a row), built in place without a heap block.
class record {
 public:
  record(quint32 id, quint32 length) { v(id).v(length); }
  record& v(quint32 x) {
    put(x, 2);
    return *this;
  }
  record& V(quint32 x) {
    put(x, 4);
    return *this;
  }
  record& d(double x) {
    quint64 u;
    std::memcpy(&u, &x, 8);
    put(u, 8);
    return *this;
  }
  const char* data() const { return b_; }
  qsizetype size() const { return n_; }

 private:
  void put(quint64 x, int bytes) {
    for (int i = 0; i < bytes; ++i) b_[n_++] = char((x >> (8 * i)) & 0xFF);
  }
  char b_[32];
  int n_ = 0;
};
}  // namespace biff

class n_xls_subroutines_v5 {
 public:
  virtual ~n_xls_subroutines_v5() = default;

  // Where a refused packing letter is told.
  n_xls_message_sink is_sink;

  // Every CR LF and every remaining CR becomes one LF.
  QString of_str2xls(const QString& as_str) const;
  // "d": the 8 bytes of the double; any other letter is refused with a message to the sink.
  QByteArray of_pack(char ac_conv_type, double ad_val) const;
  // "v" 2 bytes, "V" 4 bytes, "C"/"c" 1 byte, least significant first.
  QByteArray of_pack(char ac_conv_type, quint32 al_val) const;
  template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  QByteArray of_pack(char ac_conv_type, T al_val) const {
    return of_pack(ac_conv_type, static_cast<quint32>(al_val));
  }
  // One byte per pair of hexadecimal digits ("0"-"9", "A"-"F"; anything else counts 0).
  QByteArray of_pack_hex(const QString& as_val) const;

 private:
  void tell(const QString& text) const;
};
