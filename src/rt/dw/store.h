#pragma once
// Row storage of a DataWindow: one typed vector per column, a shared text arena per
// column, and per-row status. Rows are addressed by a physical number that never moves;
// the buffers (primary, filter, delete) hold lists of physical numbers.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <memory>
#include <utility>
#include <vector>

#include "rt/dw/datawindow.h"

struct sqlite3_stmt;

namespace rt::dw {

enum class Kind : uint8_t { Int, Dec, Real, Text, Date, DateTime, Time };

// An allocator whose vectors grow without clearing the new room (text is decoded into it).
template <class T>
struct UninitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitAllocator<U>;
  };
  UninitAllocator() = default;
  template <class U>
  UninitAllocator(const UninitAllocator<U>&) {}
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    if constexpr (sizeof...(A) == 0) ::new (static_cast<void*>(p)) U;
    else ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};
Kind kindOf(ColType t);
constexpr int kDecScale = 4;  // decimals are held to 4 places

class Store {
 public:
  struct Col {
    Kind kind = Kind::Text;
    std::vector<int64_t> iv;     // Int, Dec (mantissa at kDecScale), Date (julian day),
                                 // DateTime (seconds from julian day 0), Time (ms)
    std::vector<double> dv;      // Real
    std::vector<uint32_t> off;   // Text: offset and length in the arena
    std::vector<uint32_t> len;
    std::vector<char16_t, UninitAllocator<char16_t>> arena;
    std::vector<uint8_t> nul;    // 1 = null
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
  bool isNull(unsigned r, int c) const { return cols_[c].nul[r] != 0; }
  QStringView text(unsigned r, int c) const {
    const Col& k = cols_[c];
    return QStringView(k.arena.data() + k.off[r], qsizetype(k.len[r]));
  }
  Value get(unsigned r, int c) const;
  // Converts v to the column's kind; false when it cannot be.
  bool set(unsigned r, int c, const Value& v);
  // Compares two items of one column (null first, text without case).
  int compare(unsigned a, unsigned b, int c) const;
  // Reads column i of the current statement row into a new row's item.
  void readColumn(sqlite3_stmt* st, int i, unsigned r, int c);
  // Reads the statement's remaining rows (its first ncols columns) as rows not modified;
  // with rowids given, each row's last column goes there. SQLite's last step result.
  int readRows(sqlite3_stmt* st, int ncols, std::vector<int64_t>* rowids);

  // Row and item status.
  std::vector<uint8_t> status;    // ItemStatus of the row
  std::vector<uint8_t> selected;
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
  void sizeTo(size_t rows);  // every vector holds this many rows (new ones null, not modified)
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
