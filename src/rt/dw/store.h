#pragma once
// Row storage of a DataWindow: one typed vector per column, a text arena per column (a
// byte a character while the column's text is plain ASCII), and per-row status. Rows are
// addressed by a physical number that never moves; the buffers (primary, filter, delete)
// hold lists of physical numbers.
#include <QString>
#include <QAnyStringView>
#include <QLatin1StringView>
#include <QStringView>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <memory>
#include <utility>
#include <vector>

#include "rt/dw/definition.h"
#include "rt/values.h"

struct sqlite3_stmt;

namespace rt::dw {

enum class Kind : uint8_t { Int, Dec, Real, Text, Date, DateTime, Time };

// Room for a store's items: a growable array of plain values. Once it is big its pages are
// moved, never copied, when it grows, and a very big one asks for large pages, so a first
// fill of many rows is not paid in page faults and copies. New room is not cleared unless asked.
namespace room {
// The block for `bytes` bytes, keeping the first min(old, bytes) of p (which held `old`).
void* resize(void* p, size_t old, size_t bytes);
}  // namespace room

template <class T>
class Room {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  Room() = default;
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;
  Room(Room&& o) noexcept
      : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)), cap_(std::exchange(o.cap_, 0)) {}
  Room& operator=(Room&& o) noexcept {
    std::swap(p_, o.p_);
    std::swap(n_, o.n_);
    std::swap(cap_, o.cap_);
    return *this;
  }
  ~Room() { room::resize(p_, cap_ * sizeof(T), 0); }

  size_t size() const { return n_; }
  size_t capacity() const { return cap_; }
  bool empty() const { return n_ == 0; }
  T* data() { return p_; }
  const T* data() const { return p_; }
  T& operator[](size_t i) { return p_[i]; }
  const T& operator[](size_t i) const { return p_[i]; }

  void clear() { n_ = 0; }
  void reserve(size_t n) {
    if (n > cap_) setCapacity(n);
  }
  // New items are left as they are.
  void resize(size_t n) {
    if (n > cap_) grow(n);
    n_ = n;
  }
  void resize(size_t n, T v) {
    if (n > cap_) grow(n);
    std::fill(p_ + std::min(n_, n), p_ + n, v);
    n_ = n;
  }
  void push_back(T v) {
    if (n_ == cap_) grow(n_ + 1);
    p_[n_++] = v;
  }
  void append(const T* s, size_t k) {
    if (k == 0) return;
    if (n_ + k > cap_) grow(n_ + k);
    std::memcpy(p_ + n_, s, k * sizeof(T));
    n_ += k;
  }
  void shrink_to_fit() {
    if (cap_ > n_) setCapacity(n_);
  }

 private:
  void grow(size_t need) { setCapacity(std::max(need, cap_ + cap_ / 2 + 16)); }
  void setCapacity(size_t c) {
    p_ = static_cast<T*>(room::resize(p_, cap_ * sizeof(T), c * sizeof(T)));
    cap_ = c;
  }
  T* p_ = nullptr;
  size_t n_ = 0;
  size_t cap_ = 0;
};

Kind kindOf(ColType t);
constexpr int kDecScale = 4;  // decimals are held to 4 places

class Store {
 public:
  static constexpr uint16_t kLongText = 0xFFFF;
  // One column: its items in the room of their kind, a bit a row for null. Numbers take
  // 32 bits while every one read fits, 64 from the first that does not.
  struct Col {
    Kind kind = Kind::Text;
    bool wide = false;   // iv holds the numbers (always for DateTime), else i32
    Room<int32_t> i32;   // Int, Dec (mantissa at kDecScale), Date (julian day), Time (ms)
    Room<int64_t> iv;    // the same when wide; DateTime (seconds from julian day 0)
    Room<double> dv;     // Real
    Room<uint32_t> off;  // Text: offset and length in the arena
    Room<uint16_t> len;  // kLongText: the length is in longLen
    std::unordered_map<unsigned, uint32_t> longLen;
    bool ascii = true;  // Text: every item plain ASCII, a byte a unit in bytes; else arena
    Room<char> bytes;
    Room<char16_t> arena;
    Room<uint64_t> nul;  // bit r % 64 of word r / 64: 1 = null

    bool null(unsigned r) const { return (nul[r >> 6] >> (r & 63)) & 1; }
    void setNullBit(unsigned r, bool on) {
      const uint64_t m = uint64_t(1) << (r & 63);
      if (on) nul[r >> 6] |= m;
      else nul[r >> 6] &= ~m;
    }
    int64_t num(unsigned r) const { return wide ? iv[r] : int64_t(i32[r]); }
    void setNum(unsigned r, int64_t v) {
      if (!wide) {
        if (v >= INT32_MIN && v <= INT32_MAX) {
          i32[r] = int32_t(v);
          return;
        }
        widen();
      }
      iv[r] = v;
    }
    void widen();
    void widenText();  // the ASCII bytes become UTF-16 units at the same offsets
    uint32_t textLen(unsigned r) const { return len[r] != kLongText ? len[r] : longLen.at(r); }
    void setTextLen(unsigned r, uint32_t n) {
      if (n < kLongText) {
        len[r] = uint16_t(n);
      } else {
        len[r] = kLongText;
        longLen[r] = n;
      }
    }
  };

  void setup(const std::vector<Kind>& kinds);
  // Empties the store; with keepRoom the vectors keep their room for the next rows.
  void clear(bool keepRoom = false);
  // Gives back room far beyond what the rows use.
  void trim();
  void reserve(size_t rows);
  size_t rows() const { return n_; }
  int cols() const { return int(cols_.size()); }
  const Col& col(int c) const { return cols_[c]; }
  Kind kind(int c) const { return cols_[c].kind; }

  unsigned addRow();  // all items null, status New
  bool isNull(unsigned r, int c) const { return cols_[c].null(r); }
  QAnyStringView text(unsigned r, int c) const {
    const Col& k = cols_[c];
    if (k.ascii) return QLatin1StringView(k.bytes.data() + k.off[r], qsizetype(k.textLen(r)));
    return QStringView(k.arena.data() + k.off[r], qsizetype(k.textLen(r)));
  }
  Value get(unsigned r, int c) const;
  // Converts v to the column's kind; false when it cannot be.
  bool set(unsigned r, int c, const Value& v);
  // Compares two items of one column (null first, text without case).
  int compare(unsigned a, unsigned b, int c) const;
  // Reads column i of the current statement row into a new row's item.
  void readColumn(sqlite3_stmt* st, int i, unsigned r, int c);
  // Reads the statement's rows (its first ncols columns) as rows not modified, from the step
  // already made, whose result is first; with rowids given, each row's last column goes there.
  // SQLite's last step result.
  int readRows(sqlite3_stmt* st, int first, int ncols, std::vector<int64_t>* rowids);

  // Row and item status.
  Room<uint8_t> status;  // ItemStatus of the row
  Room<uint8_t> selected;
  bool itemModified(unsigned r, int c) const { return modified_.count(key(r, c)) != 0; }
  void setItemModified(unsigned r, int c, bool on);
  // The value read from the database, kept when an item is first changed.
  const Value* original(unsigned r, int c) const;
  void keepOriginal(unsigned r, int c);
  void clearItemFlags(unsigned r);
  void clearAllFlags();
  bool anyItemModified(unsigned r) const;

 private:
  static uint64_t key(unsigned r, int c) { return (uint64_t(r) << 16) | uint64_t(c); }
  void putText(Col& k, unsigned r, QStringView s);
  // Reads the item's value; false for null or a value the column cannot hold (nothing read).
  bool readItem(sqlite3_stmt* st, int i, unsigned r, int c);
  void sizeTo(size_t rows);  // every vector holds this many rows (new ones not set)
  template <class Op>
  void eachArray(Op op);
  static void setNull(Col& k, unsigned r) {
    k.setNullBit(r, true);
    switch (k.kind) {
      case Kind::Real:
        k.dv[r] = 0;
        break;
      case Kind::Text:
        k.off[r] = 0;
        k.len[r] = 0;
        break;
      default:
        k.setNum(r, 0);
    }
  }
  std::vector<Col> cols_;
  size_t n_ = 0;
  std::unordered_set<uint64_t> modified_;
  std::unordered_map<uint64_t, Value> originals_;
};

// Date-time helpers of the store.
int64_t packDateTime(const DateTime& dt);
DateTime unpackDateTime(int64_t s);
// Parses "yyyy-mm-dd[ hh:mm:ss]" quickly; falls back to rt::parseDateTime.
bool parseDbDateTime(const char* s, int n, int64_t* out);

}  // namespace rt::dw
