/*
 * Holds a DataWindow's rows column by column in typed arrays whose room comes from `room::resize`,
 * which uses malloc for small blocks and its own page mappings from 256 KiB on. `setup` fixes each
 * column's kind. `readRows` then grows every array through `sizeTo` a run of rows at a time, and
 * `readColumn` and `readItem` write each SQLite item straight into its column's slot. `set` does
 * the same for program values, and `get` and `compare` read items back. A number column stays
 * 32-bit until the first value outside int32 widens it for good. A text column stays a byte a
 * character until the first non-ASCII string moves it to UTF-16. Changed items and their first
 * values are tracked in a set and a map keyed by row and column.
 */
#include "rt/dw/store.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <sqlite3.h>
#include <sys/mman.h>

#include "rt/dw/buffers.h"

namespace rt::dw {

namespace room {
namespace {
// Blocks from this size on are mappings of their own, so that growing moves their pages.
constexpr size_t kBig = size_t(256) << 10;
// Mapped blocks are sized in whole pages of this size.
constexpr size_t kPage = size_t(4) << 10;
// Large pages only where a block is many of them: a large page is resident as a whole, and
// a column of a few thousand rows would hold mostly room it never uses.
constexpr size_t kLargePages = size_t(8) << 20;
// Rounds up to a whole page, e.g. 300000 bytes become 74 pages, 303104 bytes.
size_t mapped(size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }
void advise(void* p, size_t bytes) {
  if (bytes >= kLargePages) ::madvise(p, bytes, MADV_HUGEPAGE);  // a hint: fewer faults
}
void* map(size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  advise(p, bytes);
  return p;
}
}  // namespace

// Whether p is a mapping is judged from `old` alone, so callers must pass the byte count the block
// was made with; Room passes cap_ * sizeof(T). A null p counts as a small block whatever `old` is.
void* resize(void* p, size_t old, size_t bytes) {
  const bool wasBig = p && old >= kBig;
  const bool big = bytes >= kBig;
  // A size of zero frees the block by the kind it was and returns null; Room's destructor relies
  // on this.
  if (bytes == 0) {
    if (wasBig) ::munmap(p, mapped(old));
    else std::free(p);
    return nullptr;
  }
  if (wasBig && big) {
    // Same page count: the mapping already has the room, e.g. 300000 to 303000 bytes both need 74
    // pages.
    if (mapped(old) == mapped(bytes)) return p;
    void* q = ::mremap(p, mapped(old), mapped(bytes), MREMAP_MAYMOVE);  // moves pages, copies nothing
    if (q == MAP_FAILED) throw std::bad_alloc();
    advise(q, mapped(bytes));
    return q;
  }
  if (!wasBig && !big) {
    void* q = std::realloc(p, bytes);
    if (!q) throw std::bad_alloc();
    return q;
  }
  // The size crosses kBig one way or the other: a block of the new kind, the kept prefix copied,
  // the old block freed by its own kind.
  void* q = big ? map(mapped(bytes)) : std::malloc(bytes);
  if (!q) throw std::bad_alloc();
  if (p) std::memcpy(q, p, std::min(old, bytes));
  if (wasBig) ::munmap(p, mapped(old));
  else std::free(p);
  return q;
}
}  // namespace room

// Long and Int share one kind, as do DateTime and Timestamp; any value outside the switch falls
// back to Text.
Kind kindOf(ColType t) {
  switch (t) {
    case ColType::Char:
      return Kind::Text;
    case ColType::Long:
    case ColType::Int:
      return Kind::Int;
    case ColType::Number:
      return Kind::Real;
    case ColType::Decimal:
      return Kind::Dec;
    case ColType::Date:
      return Kind::Date;
    case ColType::DateTime:
    case ColType::Timestamp:
      return Kind::DateTime;
    case ColType::Time:
      return Kind::Time;
  }
  return Kind::Text;
}

namespace {
constexpr int64_t kDayS = 86400;
// No overflow check; n of zero or less gives 1, and kDecScale gives 10000.
int64_t pow10(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}
// Well-formed UTF-8 into UTF-16 (never more units than bytes); -1 for anything else.
size_t decodeUtf8(const unsigned char* s, int n, char16_t* out) {
  size_t len = 0;
  int j = 0;
  auto cont = [&](int i) { return i < n && (s[i] & 0xC0) == 0x80; };
  while (j < n) {
    // The word test needs eight bytes left; a word with any high bit set falls through and is
    // decoded byte by byte from j.
    if (j + 8 <= n) {  // eight plain ASCII bytes at once
      uint64_t w;
      std::memcpy(&w, s + j, 8);
      if ((w & 0x8080808080808080ULL) == 0) {
        for (int q = 0; q < 8; ++q) out[len + size_t(q)] = char16_t(s[j + q]);
        len += 8;
        j += 8;
        continue;
      }
    }
    const unsigned b = s[j];
    if (b < 0x80) {
      out[len++] = char16_t(b);
      ++j;
    } else if ((b & 0xE0) == 0xC0 && cont(j + 1)) {
      const unsigned cp = ((b & 0x1F) << 6) | (s[j + 1] & 0x3F);
      // Overlong forms are refused, e.g. C0 80 decodes to 0, which is below 0x80.
      if (cp < 0x80) return size_t(-1);
      out[len++] = char16_t(cp);
      j += 2;
    } else if ((b & 0xF0) == 0xE0 && cont(j + 1) && cont(j + 2)) {
      const unsigned cp = ((b & 0x0F) << 12) | ((s[j + 1] & 0x3F) << 6) | (s[j + 2] & 0x3F);
      // Overlong three-byte forms and encoded surrogates are refused.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return size_t(-1);
      out[len++] = char16_t(cp);
      j += 3;
    } else if ((b & 0xF8) == 0xF0 && cont(j + 1) && cont(j + 2) && cont(j + 3)) {
      unsigned cp = ((b & 0x07) << 18) | ((s[j + 1] & 0x3F) << 12) | ((s[j + 2] & 0x3F) << 6) | (s[j + 3] & 0x3F);
      if (cp < 0x10000 || cp > 0x10FFFF) return size_t(-1);
      // Four bytes become a surrogate pair, e.g. U+1F600 gives 0xF600 here, then D83D and DE00, so
      // the output never has more units than input bytes.
      cp -= 0x10000;
      out[len++] = char16_t(0xD800 + (cp >> 10));
      out[len++] = char16_t(0xDC00 + (cp & 0x3FF));
      j += 4;
    } else {
      return size_t(-1);
    }
  }
  return len;
}

bool isAscii(const char* s, int n) {
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    uint64_t w;
    std::memcpy(&w, s + j, 8);
    if (w & 0x8080808080808080ULL) return false;
  }
  for (; j < n; ++j)
    if (static_cast<unsigned char>(s[j]) >= 0x80) return false;
  return true;
}

// Any non-digit gives -1, which every caller treats as a failed parse.
int digits(const char* s, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}
}  // namespace

// Whole seconds counted from the start of julian day 0; milliseconds are dropped. For example, day
// 2451545 at 12:00:00 gives 2451545 * 86400 + 43200.
int64_t packDateTime(const DateTime& dt) {
  return dt.date().toJulianDay() * kDayS + dt.time().msecsSinceStartOfDay() / 1000;
}
DateTime unpackDateTime(int64_t s) {
  // Floor division keeps sec in 0..86399 for negative s, e.g. -1 gives day -1 and second 86399.
  int64_t day = s >= 0 ? s / kDayS : -((-s + kDayS - 1) / kDayS);
  int64_t sec = s - day * kDayS;
  return DateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(sec * 1000)));
}

bool parseDbDateTime(const char* s, int n, int64_t* out) {
  // fast path: "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss"
  if ((n == 10 || n == 19) && s[4] == '-' && s[7] == '-') {
    int y = digits(s, 4), m = digits(s + 5, 2), d = digits(s + 8, 2);
    int hh = 0, mi = 0, ss = 0;
    // Month and day are only checked here for being positive; QDate::isValid below refuses month
    // 13 or February 30.
    bool ok = y >= 0 && m >= 1 && d >= 1;
    if (ok && n == 19) {
      ok = s[10] == ' ' && s[13] == ':' && s[16] == ':';
      hh = digits(s + 11, 2), mi = digits(s + 14, 2), ss = digits(s + 17, 2);
      // A non-digit field gives -1 and fails the range checks.
      ok = ok && hh >= 0 && hh < 24 && mi >= 0 && mi < 60 && ss >= 0 && ss < 60;
    }
    if (ok) {
      QDate date(y, m, d);
      if (date.isValid()) {
        *out = date.toJulianDay() * kDayS + hh * 3600 + mi * 60 + ss;
        return true;
      }
    }
  }
  // Any other shape, or a fast-path value that failed, goes through parseDateTime on a UTF-8 copy.
  DateTime dt = parseDateTime(QString::fromUtf8(s, n));
  if (!dt.isValid()) return false;
  *out = packDateTime(dt);
  return true;
}

// iv takes i32's capacity so rows already sized for do not regrow. Once wide is set, eachArray
// sizes iv and no longer i32.
void Store::Col::widen() {
  iv.clear();
  iv.reserve(i32.capacity());
  iv.resize(i32.size());
  for (size_t r = 0; r < i32.size(); ++r) iv[r] = i32[r];
  i32 = Room<int32_t>();
  wide = true;
}

// While ascii is set the arena stays empty, so at is zero and every off[r] indexes the same
// character in the arena.
void Store::Col::widenText() {
  const size_t at = arena.size();
  arena.resize(at + bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) arena[at + i] = char16_t(static_cast<unsigned char>(bytes[i]));
  bytes.clear();
  ascii = false;
}

// DateTime columns start wide: seconds since julian day 0 pass int32 at once, e.g. 2451545 * 86400
// is about 2.1e11.
void Store::setup(const std::vector<Kind>& kinds) {
  cols_.clear();
  cols_.resize(kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    cols_[i].kind = kinds[i];
    cols_[i].wide = kinds[i] == Kind::DateTime;
  }
  clear();
}

void Store::clear(bool keepRoom) {
  for (auto& k : cols_) {
    k.i32.clear();
    k.iv.clear();
    k.dv.clear();
    k.off.clear();
    k.len.clear();
    k.bytes.clear();
    k.arena.clear();
    k.ascii = true;
    k.nul.clear();
    k.longLen.clear();
    // With keepRoom a widened column stays wide, so its iv room is the one reused.
    if (!keepRoom) k.wide = k.kind == Kind::DateTime;  // narrow again until a big number comes
  }
  status.clear();
  selected.clear();
  modified_.clear();
  originals_.clear();
  n_ = 0;
  if (!keepRoom) trim();
}

void Store::trim() {
  auto fit = [](auto& v) {
    // Shrinks only when capacity exceeds twice the size plus 4096 items, e.g. 1000 items in room
    // for 7000 shrink, in room for 6000 do not.
    if (v.capacity() > 2 * v.size() + 4096) v.shrink_to_fit();
  };
  for (auto& k : cols_) {
    fit(k.i32);
    fit(k.iv);
    fit(k.dv);
    fit(k.off);
    fit(k.len);
    fit(k.bytes);
    fit(k.arena);
    fit(k.nul);
  }
  fit(status);
  fit(selected);
}

void Store::reserve(size_t rows) {
  // The null bits need a word per 64 rows, e.g. 1000 rows reserve 16 words.
  eachArray([rows](auto& v, size_t perRow) { v.reserve(perRow ? rows : (rows + 63) / 64); });
}

unsigned Store::addRow() {
  const unsigned r = unsigned(n_);
  // The arrays must hold the new row before setNull writes its slots.
  sizeTo(n_ + 1);
  for (auto& k : cols_) setNull(k, r);
  status[r] = uint8_t(ItemStatus::New);
  selected[r] = 0;
  return unsigned(n_++);
}

void Store::sizeTo(size_t rows) {
  eachArray([rows](auto& v, size_t perRow) { v.resize(perRow ? rows : (rows + 63) / 64); });
}

// Every array of the store: `op(array, 1)` for those holding an item a row, `op(array, 0)`
// for the null bits (a word per 64 rows).
template <class Op>
void Store::eachArray(Op op) {
  // Only the array the kind and width select is sized, so a widened column's i32 is left empty.
  // The text arena and bytes are not per row.
  for (auto& k : cols_) {
    op(k.nul, 0);
    switch (k.kind) {
      case Kind::Real:
        op(k.dv, 1);
        break;
      case Kind::Text:
        op(k.off, 1);
        op(k.len, 1);
        break;
      default:
        k.wide ? op(k.iv, 1) : op(k.i32, 1);
    }
  }
  op(status, 1);
  op(selected, 1);
}

int Store::readRows(sqlite3_stmt* st, int first, int ncols, std::vector<int64_t>* rowids) {
  // the vectors grow a run of rows at a time, not item by item; every item of a new row is
  // written once (new room is not cleared first: that would touch it twice)
  const int rowidCol = sqlite3_column_count(st) - 1;
  // room is the row count the arrays are sized to, ahead of n_. It grows by max(1024, n_ / 2),
  // e.g. from 4096 rows to 6144.
  size_t room = n_;
  int rc = first;
  for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
    if (n_ == room) {
      room = n_ + std::max<size_t>(1024, n_ / 2);
      sizeTo(room);
    }
    const unsigned r = unsigned(n_++);
    for (int i = 0; i < ncols; ++i) readColumn(st, i, r, i);
    // Store columns past the statement's first ncols start null.
    for (int c = ncols; c < cols(); ++c) setNull(cols_[c], r);
    status[r] = uint8_t(ItemStatus::NotModified);
    selected[r] = 0;
    if (rowids) rowids->push_back(sqlite3_column_int64(st, rowidCol));
  }
  // Sizes drop back to the rows read; the capacity stays for later rows.
  sizeTo(n_);
  return rc;
}

void Store::putText(Col& k, unsigned r, QStringView s) {
  // The first non-ASCII string moves the whole column to the arena. Each set appends its
  // characters, and off[r] points at the new copy.
  if (k.ascii) {
    bool plain = true;
    for (QChar ch : s) plain = plain && ch.unicode() < 0x80;
    if (plain) {
      const size_t at = k.bytes.size();
      k.bytes.resize(at + size_t(s.size()));
      for (qsizetype i = 0; i < s.size(); ++i) k.bytes[at + size_t(i)] = char(s[i].unicode());
      k.off[r] = uint32_t(at);
      k.setTextLen(r, uint32_t(s.size()));
      return;
    }
    k.widenText();
  }
  k.off[r] = uint32_t(k.arena.size());
  k.setTextLen(r, uint32_t(s.size()));
  k.arena.append(s.utf16(), size_t(s.size()));
}

Value Store::get(unsigned r, int c) const {
  // A row or column out of range reads as null.
  if (c < 0 || c >= cols() || r >= n_) return Value();
  const Col& k = cols_[c];
  if (k.null(r)) return Value();
  switch (k.kind) {
    case Kind::Int:
      // Decimals are mantissas at 4 places, e.g. 12345 reads as 1.2345.
      return Value((long long)k.num(r));
    case Kind::Dec:
      return Value(Decimal::fromMantissa(k.num(r), kDecScale));
    case Kind::Real:
      return Value(k.dv[r]);
    case Kind::Text:
      return Value(text(r, c).toString());
    case Kind::Date:
      return Value(QDate::fromJulianDay(k.num(r)));
    case Kind::DateTime:
      return Value(unpackDateTime(k.num(r)));
    case Kind::Time:
      return Value(QTime::fromMSecsSinceStartOfDay(int(k.num(r))));
  }
  return Value();
}

bool Store::set(unsigned r, int c, const Value& v) {
  if (c < 0 || c >= cols() || r >= n_) return false;
  Col& k = cols_[c];
  if (v.isNull()) {
    k.setNullBit(r, true);
    // A null text item has length 0, so text() gives an empty view.
    if (k.kind == Kind::Text) k.len[r] = 0;
    return true;
  }
  switch (k.kind) {
    case Kind::Int: {
      if (v.isNumber()) {
        if (v.toDecimal().overflowed()) return false;
        k.setNum(r, v.toDecimal().round(0).toLongLong());
      } else {
        // Text is parsed as a decimal; text that does not parse refuses the value and leaves the
        // item as it was.
        auto d = Decimal::parse(v.toString());
        if (!d) return false;
        k.setNum(r, d->round(0).toLongLong());
      }
      break;
    }
    case Kind::Dec: {
      std::optional<Decimal> d;
      if (v.isNumber()) d = v.toDecimal();
      else d = Decimal::parse(v.toString());
      if (!d || d->overflowed()) return false;
      // The mantissa is scaled up to exactly 4 places, e.g. 1.5 (mantissa 15, scale 1) becomes 15
      // * 1000 = 15000; an overflowing product refuses the value.
      Decimal x = d->round(kDecScale);
      int64_t m = 0;
      if (x.scale() > kDecScale || __builtin_mul_overflow(int64_t(x.mantissa()), pow10(kDecScale - x.scale()), &m))
        return false;
      k.setNum(r, m);
      break;
    }
    case Kind::Real: {
      if (v.isNumber()) {
        k.dv[r] = v.toDouble();
      } else {
        auto d = Decimal::parse(v.toString());
        if (!d) return false;
        k.dv[r] = d->toDouble();
      }
      break;
    }
    case Kind::Text:
      putText(k, r, v.toString());
      break;
    case Kind::Date: {
      Date d = v.toDate();
      if (!d.isValid()) d = parseDate(v.toString());
      if (!d.isValid()) return false;
      k.setNum(r, d.toJulianDay());
      break;
    }
    case Kind::DateTime: {
      DateTime d = v.toDateTime();
      if (!d.isValid()) d = parseDateTime(v.toString());
      if (!d.isValid()) return false;
      k.setNum(r, packDateTime(d));
      break;
    }
    case Kind::Time: {
      Time t = v.toTime();
      if (!t.isValid()) t = parseTime(v.toString());
      if (!t.isValid()) return false;
      k.setNum(r, t.msecsSinceStartOfDay());
      break;
    }
  }
  // Every refused case returns before this, so the item and its null bit keep their earlier state.
  k.setNullBit(r, false);
  return true;
}

int Store::compare(unsigned a, unsigned b, int c) const {
  const Col& k = cols_[c];
  bool na = k.null(a), nb = k.null(b);
  // Nulls sort before every value; two nulls are equal.
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  switch (k.kind) {
    case Kind::Real:
      return k.dv[a] < k.dv[b] ? -1 : (k.dv[a] > k.dv[b] ? 1 : 0);
    case Kind::Text:
      // Both views index the same bytes or arena, chosen by the column's ascii flag, and compare
      // without case.
      if (k.ascii) {
        const char* p = k.bytes.data();
        return QLatin1StringView(p + k.off[a], qsizetype(k.textLen(a)))
            .compare(QLatin1StringView(p + k.off[b], qsizetype(k.textLen(b))), Qt::CaseInsensitive);
      } else {
        const char16_t* p = k.arena.data();
        return QStringView(p + k.off[a], qsizetype(k.textLen(a)))
            .compare(QStringView(p + k.off[b], qsizetype(k.textLen(b))), Qt::CaseInsensitive);
      }
    default: {
      // Dec mantissas share one scale and dates are julian days, so comparing the 64-bit numbers
      // orders the values.
      const int64_t x = k.num(a), y = k.num(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
  }
}

void Store::readColumn(sqlite3_stmt* st, int i, unsigned r, int c) {
  Col& k = cols_[c];
  // A refused or null item is zeroed by setNull, so the new row has no stale slot.
  if (readItem(st, i, r, c)) k.setNullBit(r, false);
  else setNull(k, r);
}

bool Store::readItem(sqlite3_stmt* st, int i, unsigned r, int c) {
  Col& k = cols_[c];
  // the program reads its database from one thread: the item is read through its value
  // without taking the connection's lock for each call
  sqlite3_value* v = sqlite3_column_value(st, i);
  int t = sqlite3_value_type(v);
  if (t == SQLITE_NULL) return false;
  switch (k.kind) {
    case Kind::Int:
      if (t == SQLITE_INTEGER) k.setNum(r, sqlite3_value_int64(v));
      else if (t == SQLITE_FLOAT) {
        double d = sqlite3_value_double(v);
        // The bound keeps llround within int64; NaN fails the comparison and reads as null.
        if (!(std::fabs(d) < 9.2e18)) return false;
        k.setNum(r, std::llround(d));
      } else if (!set(r, c, Value(QString::fromUtf8((const char*)sqlite3_value_text(v))))) return false;
      break;
    case Kind::Dec:
      if (t == SQLITE_INTEGER) {
        int64_t m = 0;
        if (__builtin_mul_overflow(int64_t(sqlite3_value_int64(v)), pow10(kDecScale), &m)) return false;  // too big
        k.setNum(r, m);
      } else if (t == SQLITE_FLOAT) {
        // For example, 1.23456 becomes 12345.6 and is rounded to 12346.
        double m = sqlite3_value_double(v) * double(pow10(kDecScale));
        if (!(std::fabs(m) < 9.2e18)) return false;  // too big or not a number: null
        k.setNum(r, std::llround(m));
      } else if (!set(r, c, Value(QString::fromUtf8((const char*)sqlite3_value_text(v))))) return false;
      break;
    case Kind::Real:
      if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) k.dv[r] = sqlite3_value_double(v);
      else if (!set(r, c, Value(QString::fromUtf8((const char*)sqlite3_value_text(v))))) return false;
      break;
    case Kind::Text: {
      const char* s = (const char*)sqlite3_value_text(v);
      // Asked after sqlite3_value_text, so the count is of the UTF-8 text just returned.
      int n = sqlite3_value_bytes(v);
      if (k.ascii) {
        if (isAscii(s, n)) {
          const size_t at = k.bytes.size();
          k.bytes.append(s, size_t(n));
          k.off[r] = uint32_t(at);
          k.setTextLen(r, uint32_t(n));
          return true;
        }
        k.widenText();
      }
      const size_t at = k.arena.size();
      // n units are set aside, then cut back to the decoded length below.
      k.arena.resize(at + size_t(n));  // UTF-16 never needs more units than UTF-8 bytes
      char16_t* out = k.arena.data() + at;
      size_t len = decodeUtf8(reinterpret_cast<const unsigned char*>(s), n, out);
      if (len == size_t(-1)) {  // not well-formed: the decoder's replacement characters
        // The item is decoded again from the start of its room, this time with the decoder's
        // replacement characters.
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QChar* end = dec.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView(s, n));
        len = size_t(reinterpret_cast<char16_t*>(end) - out);
      }
      k.arena.resize(at + len);
      k.off[r] = uint32_t(at);
      k.setTextLen(r, uint32_t(len));
      break;
    }
    case Kind::Date:
    case Kind::DateTime: {
      int64_t s = 0;
      // Dates are read only from text; any other type makes the item null.
      if (t == SQLITE_TEXT) {
        if (!parseDbDateTime((const char*)sqlite3_value_text(v), sqlite3_value_bytes(v), &s)) return false;
      } else {
        return false;  // no date
      }
      // A Date keeps the julian day, e.g. "2000-01-01 12:00:00" gives (2451545 * 86400 + 43200) /
      // 86400 = 2451545.
      k.setNum(r, k.kind == Kind::Date ? s / kDayS : s);
      break;
    }
    case Kind::Time: {
      // Any type goes through its text form; a time that does not parse reads as null.
      Time tm = parseTime(QString::fromUtf8((const char*)sqlite3_value_text(v)));
      if (!tm.isValid()) return false;
      k.setNum(r, tm.msecsSinceStartOfDay());
      break;
    }
  }
  return true;
}

void Store::setItemModified(unsigned r, int c, bool on) {
  // key puts the row above the low 16 bits and the column in them, e.g. row 3, column 2 gives
  // 196610.
  if (on) modified_.insert(key(r, c));
  else modified_.erase(key(r, c));
}

const Value* Store::original(unsigned r, int c) const {
  auto it = originals_.find(key(r, c));
  return it == originals_.end() ? nullptr : &it->second;
}

void Store::keepOriginal(unsigned r, int c) {
  uint64_t k = key(r, c);
  // Only the first change keeps a value, so later edits never replace the one read from the
  // database.
  if (!originals_.count(k)) originals_.emplace(k, get(r, c));
}

// Drops the row's changed marks and kept values, one key per column.
void Store::clearItemFlags(unsigned r) {
  for (int c = 0; c < cols(); ++c) {
    modified_.erase(key(r, c));
    originals_.erase(key(r, c));
  }
}

void Store::clearAllFlags() {
  modified_.clear();
  originals_.clear();
}

// Looks up the row's key for each column; false when the store has no columns.
bool Store::anyItemModified(unsigned r) const {
  for (int c = 0; c < cols(); ++c)
    if (modified_.count(key(r, c))) return true;
  return false;
}

}  // namespace rt::dw
