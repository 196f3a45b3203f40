/*
 * String helpers over dwr_str, an optional QString in which null stands apart from empty: most
 * methods return null for any null argument, while the private helpers work on plain QString with
 * 1-based positions. Splitting, key-value editing, searching, trimming and class tests are built
 * from pos, the space trimmers and the per-unit case mapping. That mapping keeps every length, so
 * positions found in a mapped copy hold in the original.
 */
#include "points/export/n_dwr_string.h"

namespace {

// 1-based position of t in s at or after start; 0 when absent or t is empty.
long pos(const QString& s, const QString& t, long start = 1) {
  // An empty target never matches, so the search loops built on pos always move forward.
  if (t.isEmpty()) return 0;
  if (start < 1) start = 1;
  // A start past the end finds nothing; indexOf's -1 becomes 0 through the +1.
  if (start > s.size()) return 0;
  return s.indexOf(t, qsizetype(start - 1), Qt::CaseSensitive) + 1;
}

QString ltrimSpaces(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  return s.mid(i);
}

QString rtrimSpaces(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  return s.left(n);
}

QString trimSpaces(const QString& s) { return rtrimSpaces(ltrimSpaces(s)); }

void store(std::vector<QString>& a, long index, const QString& v) {
  // Grows the vector to reach a 1-based index; entries beyond it are kept.
  if (long(a.size()) < index) a.resize(size_t(index));
  a[size_t(index - 1)] = v;
}

// Only 32 to 126 counts as printable, so every unit above 126, a Chinese character for one, is
// non-printable here.
bool isPrintable(char16_t c) { return c >= 32 && c <= 126; }
// Units 8 to 13 and the space.
bool isWhite(char16_t c) { return (c >= 8 && c <= 13) || c == 32; }
bool isAlpha(char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool isPunct(char16_t c) {
  return c == 33 || c == 34 || c == 39 || c == 44 || c == 46 || c == 58 || c == 59 || c == 63;
}
bool isFormatChar(char16_t c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}
bool isCompare(char16_t c) { return c == 60 || c == 61 || c == 62; }
bool isArith(char16_t c) { return c == 40 || c == 41 || c == 42 || c == 43 || c == 45 || c == 47 || c == 94; }

// Every character in the class; null for null, false for the empty string.
template <class Pred>
std::optional<bool> all(const dwr_str& s, Pred in) {
  if (!s) return std::nullopt;
  if (s->isEmpty()) return false;
  for (QChar c : *s)
    if (!in(c.unicode())) return false;
  return true;
}

}  // namespace

QString n_dwr_string::lowerUnits(const QString& s) {
  QString r = s;
  for (QChar& c : r) {
    // Surrogate halves and units whose mapping leaves the BMP stay unchanged, so the result has
    // exactly the source's length.
    if (c.isSurrogate()) continue;
    char32_t u = QChar::toLower(char32_t(c.unicode()));
    if (u <= 0xFFFF) c = QChar(char16_t(u));
  }
  return r;
}

QString n_dwr_string::upperUnits(const QString& s) {
  QString r = s;
  for (QChar& c : r) {
    if (c.isSurrogate()) continue;
    char32_t u = QChar::toUpper(char32_t(c.unicode()));
    if (u <= 0xFFFF) c = QChar(char16_t(u));
  }
  return r;
}

// ---- tokens, arrays and key-value lists ----

std::optional<long> n_dwr_string::of_parsetoarray(const dwr_str& as_source, const dwr_str& as_delimiter,
                                                  std::vector<QString>& as_array) const {
  // A null source or delimiter gives null with the array untouched.
  if (!as_source || !as_delimiter) return std::nullopt;
  const QString& src = *as_source;
  // A source of spaces only gives 0 with the array untouched; the array is never cleared, so
  // entries past the returned count may remain from earlier use.
  if (trimSpaces(src).isEmpty()) return 0;
  // Matching is case-insensitive through upper-cased copies whose positions match the source's;
  // pieces are cut from the source itself.
  const QString us = upperUnits(src), ud = upperUnits(*as_delimiter);
  const long d = long(as_delimiter->size());
  long p = pos(us, ud, 1);
  // Without a delimiter match, an empty delimiter included, the whole source is the single
  // element.
  if (p == 0) {
    store(as_array, 1, src);
    return 1;
  }
  long count = 0, start = 1;
  while (p > 0) {
    ++count;
    store(as_array, count, src.mid(start - 1, p - start));
    start = p + d;
    p = pos(us, ud, start);
  }
  // Empty pieces between delimiters count, but nothing after the last one does: "a\tb\t" gives 2,
  // "a\t\tb" gives 3.
  QString rest = src.mid(start - 1);
  if (!rest.isEmpty()) {
    ++count;
    store(as_array, count, rest);
  }
  return count;
}

int n_dwr_string::of_stringtoarray(const dwr_str& as_source, const dwr_str& as_separator,
                                   std::vector<QString>& as_result) const {
  // Unlike of_parsetoarray, the result is cleared first and matching is case-sensitive.
  as_result.clear();
  dwr_str copy = as_source;
  if (!copy || copy->isEmpty()) return 0;
  if (!as_separator) {  // no separator: the whole source is one token
    as_result.push_back(*copy);
    return 1;
  }
  int count = 0;
  // Each of_gettoken call shortens the copy; a trailing separator leaves it empty, so "a,b," gives
  // 2 tokens.
  while (copy && !copy->isEmpty()) {
    dwr_str token = of_gettoken(copy, as_separator);
    as_result.push_back(token.value_or(QString()));
    ++count;
  }
  return count;
}

dwr_str n_dwr_string::of_gettoken(dwr_str& as_source, const dwr_str& as_separator) const {
  if (!as_source || !as_separator) return std::nullopt;
  // An empty separator never matches, so the whole source comes back as one token.
  long p = pos(*as_source, *as_separator, 1);
  if (p == 0) {
    QString all = *as_source;
    // The source becomes empty, not null, which ends the loop in of_stringtoarray.
    as_source = QStringLiteral("");
    return all;
  }
  QString token = as_source->left(p - 1);
  // The source keeps only what follows the separator.
  as_source = as_source->mid(p - 1 + as_separator->size());
  return token;
}

long n_dwr_string::of_arraytostring(const std::vector<dwr_str>& as_source, const dwr_str& as_delimiter,
                                    dwr_str& as_ref_string) const {
  // An empty array or null delimiter returns -1 with the output as it was.
  if (!as_delimiter || as_source.empty()) return -1;
  QString out;
  for (const dwr_str& e : as_source) {
    // Null and empty elements are skipped, so no delimiters double up: "a", "", "b" with "," give
    // "a,b".
    if (!e || e->isEmpty()) continue;
    if (out.isEmpty()) out = *e;
    else out += *as_delimiter + *e;
  }
  as_ref_string = out;
  return 1;
}

long n_dwr_string::of_arraytostring(const std::vector<QString>& as_source, const dwr_str& as_delimiter,
                                    QString& as_ref_string) const {
  if (!as_delimiter || as_source.empty()) return -1;
  QString out;
  for (const QString& e : as_source) {
    if (e.isEmpty()) continue;
    if (out.isEmpty()) out = e;
    else out += *as_delimiter + e;
  }
  as_ref_string = out;
  return 1;
}

dwr_str n_dwr_string::of_getkeyvalue(const dwr_str& as_source, const dwr_str& as_keyword,
                                     const dwr_str& as_separator) const {
  if (!as_source || !as_keyword || !as_separator) return std::nullopt;
  const QString& sep = *as_separator;
  // The keyword matches case-insensitively, the separator and '=' exactly.
  const QString kw = lowerUnits(*as_keyword);
  QString value;
  QString rest = *as_source;
  while (true) {
    long k = pos(lowerUnits(rest), kw, 1);
    if (k == 0) break;
    const QString pass = rest;
    // The next search starts after this match, so a match passed over is not found again.
    rest = ltrimSpaces(rest.mid(k - 1 + as_keyword->size()));
    long e = k - long(sep.size());
    // A match counts only at the start or right after a separator: in "ab=1;b=2" with keyword "b"
    // and ";" the hit inside "ab" is passed over and "2" is found.
    if (e > 0 && pass.mid(e - 1, sep.size()) != sep) continue;
    // A match not followed by '=', spaces aside, is passed over and the search goes on.
    if (rest.startsWith(u'=')) {
      long s = pos(rest, sep, 2);
      // The value runs from after '=' to before the next separator, trimmed: "a=1;b= 2 ;c=3" with
      // "b" gives "2".
      value = trimSpaces(s > 0 ? rest.mid(1, s - 2) : rest.mid(1));
      break;
    }
  }
  // Not found gives an empty string, not null.
  return value;
}

std::optional<int> n_dwr_string::of_setkeyvalue(dwr_str& as_source, const dwr_str& as_keyword,
                                                const dwr_str& as_keyvalue, const dwr_str& as_separator) const {
  if (!as_source || !as_keyword || !as_keyvalue || !as_separator) return std::nullopt;
  QString src = *as_source;
  const QString kw = lowerUnits(*as_keyword);
  const QString& val = *as_keyvalue;
  const QString& sep = *as_separator;
  int result = -1;
  long from = 1;
  while (true) {
    // Unlike of_getkeyvalue, what precedes a match is not checked; every occurrence followed by
    // '=' gets the new value.
    long k = pos(lowerUnits(src), kw, from);
    if (k == 0) break;
    from = k + 1;
    if (ltrimSpaces(src.mid(k - 1 + as_keyword->size())).startsWith(u'=')) {
      long q = pos(src, QStringLiteral("="), k + 1);
      // The old value runs from after '=' to the next separator, or to the end when none follows:
      // "a=1;b=2" with "b", "9" and ";" becomes "a=1;b=9".
      long s = pos(src, sep, q + 1);
      if (s > 0) src = src.left(q) + val + sep + src.mid(s - 1 + sep.size());
      else src = src.left(q) + val;
      result = 1;
      // The search goes on after the new value, so a value that holds the keyword ends too.
      from = q + long(val.size()) + 1;
    }
  }
  as_source = src;
  // -1 when no occurrence changed; the source is written back either way.
  return result;
}

// ---- search, count and replace ----

std::optional<long> n_dwr_string::of_lastpos(const dwr_str& as_source, const dwr_str& as_target) const {
  if (!as_source || !as_target) return std::nullopt;
  return of_lastpos(as_source, as_target, long(as_source->size()));
}

std::optional<long> n_dwr_string::of_lastpos(const dwr_str& as_source, const dwr_str& as_target,
                                             std::optional<long> al_start) const {
  if (!as_source || !as_target || !al_start) return std::nullopt;
  const QString& s = *as_source;
  const QString& t = *as_target;
  if (s.isEmpty() || t.isEmpty()) return 0;
  // A start of 0 means the end of the source; a start beyond the end is clamped to it.
  long start = *al_start == 0 ? long(s.size()) : *al_start;
  long last = std::min(start, long(s.size()));
  // Only a match's first position must lie at or before the start; the match itself may reach past
  // it.
  for (long i = last; i >= 1; --i)
    if (QStringView(s).mid(i - 1).startsWith(t)) return i;
  return 0;
}

std::optional<long> n_dwr_string::of_countoccurrences(const dwr_str& as_source, const dwr_str& as_target) const {
  if (!as_source || !as_target) return std::nullopt;
  // The short form ignores case.
  return of_countoccurrences(as_source, as_target, true);
}

std::optional<long> n_dwr_string::of_countoccurrences(const dwr_str& as_source, const dwr_str& as_target,
                                                      std::optional<bool> ab_ignorecase) const {
  if (!as_source || !as_target || !ab_ignorecase) return std::nullopt;
  QString s = *as_source, t = *as_target;
  if (*ab_ignorecase) {
    s = lowerUnits(s);
    t = lowerUnits(t);
  }
  long count = 0;
  // Each match is skipped whole, so matches do not overlap: "aaaa" holds "aa" twice.
  for (long p = pos(s, t, 1); p > 0; p = pos(s, t, p + long(t.size()))) ++count;
  return count;
}

dwr_str n_dwr_string::of_globalreplace(const dwr_str& as_source, const dwr_str& as_old, const dwr_str& as_new) const {
  if (!as_source || !as_old || !as_new) return std::nullopt;
  return of_globalreplace(as_source, as_old, as_new, true);
}

dwr_str n_dwr_string::of_globalreplace(const dwr_str& as_source, const dwr_str& as_old, const dwr_str& as_new,
                                       std::optional<bool> ab_ignorecase) const {
  if (!as_source || !as_old || !as_new || !ab_ignorecase) return std::nullopt;
  const QString& src = *as_source;
  // An empty search text leaves the source unchanged.
  if (as_old->isEmpty()) return src;
  // Case mapping keeps every position, so the text is scanned once; what is inserted is
  // never searched again.
  const QString text = *ab_ignorecase ? lowerUnits(src) : src;
  const QString search = *ab_ignorecase ? lowerUnits(*as_old) : *as_old;
  QString out;
  long from = 1;
  for (long p = pos(text, search, from); p > 0; p = pos(text, search, from)) {
    out += src.mid(from - 1, p - from);
    out += *as_new;
    from = p + long(search.size());
  }
  out += src.mid(from - 1);
  return out;
}

// ---- trimming, padding and clean-up ----

dwr_str n_dwr_string::of_padleft(const dwr_str& as_source, std::optional<long> al_length) const {
  if (!as_source || !al_length) return std::nullopt;
  // A length at or under the source's returns it unchanged; padding is spaces.
  if (*al_length <= as_source->size()) return *as_source;
  return QString(qsizetype(*al_length - as_source->size()), u' ') + *as_source;
}

dwr_str n_dwr_string::of_padright(const dwr_str& as_source, std::optional<long> al_length) const {
  if (!as_source || !al_length) return std::nullopt;
  if (*al_length <= as_source->size()) return *as_source;
  return *as_source + QString(qsizetype(*al_length - as_source->size()), u' ');
}

dwr_str n_dwr_string::of_lefttrim(const dwr_str& as_source) const {
  if (!as_source) return std::nullopt;
  // The shorter forms remove spaces by default and never remove non-printable units.
  return of_lefttrim(as_source, true, false);
}

dwr_str n_dwr_string::of_lefttrim(const dwr_str& as_source, std::optional<bool> ab_remove_spaces) const {
  if (!as_source || !ab_remove_spaces) return std::nullopt;
  return of_lefttrim(as_source, ab_remove_spaces, false);
}

dwr_str n_dwr_string::of_lefttrim(const dwr_str& as_source, std::optional<bool> ab_remove_spaces,
                                  std::optional<bool> ab_remove_nonprint) const {
  if (!as_source || !ab_remove_spaces || !ab_remove_nonprint) return std::nullopt;
  const QString& s = *as_source;
  // With non-printable removal on, leading units outside 32 to 126 go, and spaces too only when
  // space removal is on; the first kept unit ends the scan.
  if (*ab_remove_nonprint) {
    const bool spaces = *ab_remove_spaces;
    qsizetype i = 0;
    while (i < s.size()) {
      char16_t c = s[i].unicode();
      if (isPrintable(c) && !(spaces && c == u' ')) break;
      ++i;
    }
    return s.mid(i);
  }
  if (*ab_remove_spaces) return ltrimSpaces(s);
  return s;
}

dwr_str n_dwr_string::of_righttrim(const dwr_str& as_source) const {
  if (!as_source) return std::nullopt;
  return of_righttrim(as_source, true, false);
}

dwr_str n_dwr_string::of_righttrim(const dwr_str& as_source, std::optional<bool> ab_remove_spaces) const {
  if (!as_source || !ab_remove_spaces) return std::nullopt;
  return of_righttrim(as_source, ab_remove_spaces, false);
}

dwr_str n_dwr_string::of_righttrim(const dwr_str& as_source, std::optional<bool> ab_remove_spaces,
                                   std::optional<bool> ab_remove_nonprint) const {
  if (!as_source || !ab_remove_spaces || !ab_remove_nonprint) return std::nullopt;
  const QString& s = *as_source;
  if (*ab_remove_nonprint) {
    const bool spaces = *ab_remove_spaces;
    qsizetype n = s.size();
    while (n > 0) {
      // The same scan as in of_lefttrim, run from the end.
      char16_t c = s[n - 1].unicode();
      if (isPrintable(c) && !(spaces && c == u' ')) break;
      --n;
    }
    return s.left(n);
  }
  if (*ab_remove_spaces) return rtrimSpaces(s);
  return s;
}

dwr_str n_dwr_string::of_trim(const dwr_str& as_source) const {
  if (!as_source) return std::nullopt;
  return of_trim(as_source, true, false);
}

dwr_str n_dwr_string::of_trim(const dwr_str& as_source, std::optional<bool> ab_remove_spaces) const {
  if (!as_source || !ab_remove_spaces) return std::nullopt;
  return of_trim(as_source, ab_remove_spaces, false);
}

dwr_str n_dwr_string::of_trim(const dwr_str& as_source, std::optional<bool> ab_remove_spaces,
                              std::optional<bool> ab_remove_nonprint) const {
  if (!as_source || !ab_remove_spaces || !ab_remove_nonprint) return std::nullopt;
  // Non-printable trimming works on both ends through the two one-sided trims.
  if (*ab_remove_nonprint)
    return of_righttrim(of_lefttrim(as_source, ab_remove_spaces, ab_remove_nonprint), ab_remove_spaces,
                        ab_remove_nonprint);
  if (*ab_remove_spaces) return trimSpaces(*as_source);
  return *as_source;
}

dwr_str n_dwr_string::of_removenonprint(const dwr_str& as_source) const {
  if (!as_source) return std::nullopt;
  QString out;
  out.reserve(as_source->size());
  // Every unit outside 32 to 126 is dropped, tabs and line breaks included.
  for (QChar c : *as_source)
    if (isPrintable(c.unicode())) out += c;
  return out;
}

dwr_str n_dwr_string::of_removewhitespace(const dwr_str& as_source) const {
  if (!as_source) return std::nullopt;
  QString out;
  out.reserve(as_source->size());
  // Units 8 to 13 and spaces are dropped anywhere in the text.
  for (QChar c : *as_source)
    if (!isWhite(c.unicode())) out += c;
  return out;
}

QString n_dwr_string::of_remove_last_spaces_and_empty_rows(const dwr_str& as_source) const {
  std::vector<QString> rows;
  // Rows are split on CRLF; a null source or one of spaces only gives "".
  std::optional<long> n = of_parsetoarray(as_source, QStringLiteral("\r\n"), rows);
  if (!n) return QStringLiteral("");
  long count = *n;
  bool content = false;
  // Walking back from the last row, each row loses its trailing spaces and empty rows are dropped
  // until the first row with content; empty rows above it stay: "a  \r\n\r\n  " gives "a".
  for (long i = count; i >= 1; --i) {
    QString& row = rows[size_t(i - 1)];
    row = rtrimSpaces(row);
    if (!content) {
      if (row.isEmpty()) --count;
      else content = true;
    }
  }
  QString out = QStringLiteral("");
  for (long i = 1; i <= count; ++i) {
    if (i > 1) out += QStringLiteral("\r\n");
    out += rows[size_t(i - 1)];
  }
  return out;
}

QString n_dwr_string::of_remove_last_spaces_empty_rows(const dwr_str& as_source) const {
  return of_remove_last_spaces_and_empty_rows(as_source);
}

// ---- character classes and tests ----

std::optional<bool> n_dwr_string::of_islower(const dwr_str& as_source) const {
  if (!as_source) return std::nullopt;
  // A string without letters, the empty one included, counts as lower case, unlike the class tests
  // below, which give false for empty.
  return lowerUnits(*as_source) == *as_source;
}

std::optional<bool> n_dwr_string::of_isupper(const dwr_str& as_source) const {
  if (!as_source) return std::nullopt;
  return upperUnits(*as_source) == *as_source;
}

std::optional<bool> n_dwr_string::of_iswhitespace(const dwr_str& as_source) const { return all(as_source, isWhite); }
std::optional<bool> n_dwr_string::of_isalpha(const dwr_str& as_source) const { return all(as_source, isAlpha); }
std::optional<bool> n_dwr_string::of_isalphanum(const dwr_str& as_source) const {
  return all(as_source, [](char16_t c) { return isAlpha(c) || isDigit(c); });
}

std::optional<bool> n_dwr_string::of_isspace(const dwr_str& as_source) const {
  return all(as_source, [](char16_t c) { return c == u' '; });
}

std::optional<bool> n_dwr_string::of_ispunctuation(const dwr_str& as_source) const { return all(as_source, isPunct); }
// Null and empty both count as empty.
bool n_dwr_string::of_isempty(const dwr_str& as_source) const { return !as_source || as_source->isEmpty(); }
std::optional<bool> n_dwr_string::of_isprintable(const dwr_str& as_source) const { return all(as_source, isPrintable); }
std::optional<bool> n_dwr_string::of_isformat(const dwr_str& as_source) const { return all(as_source, isFormatChar); }
std::optional<bool> n_dwr_string::of_iscomparisonoperator(const dwr_str& as_source) const {
  return all(as_source, isCompare);
}
std::optional<bool> n_dwr_string::of_isarithmeticoperator(const dwr_str& as_source) const {
  return all(as_source, isArith);
}
std::optional<bool> n_dwr_string::of_isnum(const dwr_str& as_source) const { return all(as_source, isDigit); }

dwr_str n_dwr_string::of_quote(const dwr_str& as_source) const {
  if (!as_source) return std::nullopt;
  return QStringLiteral("\"") + *as_source + QStringLiteral("\"");
}

dwr_str n_dwr_string::of_wordcap(const dwr_str& as_source) const {
  if (!as_source) return std::nullopt;
  QString s = lowerUnits(*as_source);
  bool capNext = true;
  for (QChar& c : s) {
    char16_t u = c.unicode();
    // An apostrophe keeps the next letter small, so "o'neil" gives "O'neil"; any other non-letter,
    // a non-ASCII unit included, capitalises the next ASCII letter.
    if (u == u'\'') {
      capNext = false;
    } else if (!isAlpha(u)) {
      capNext = true;
    } else if (capNext) {
      // Only ASCII letters are raised, by the distance of 32 between their cases.
      if (u >= 'a' && u <= 'z') c = QChar(char16_t(u - 32));
      capNext = false;
    }
  }
  return s;
}

// ---- quoting and code pages ----

dwr_str n_dwr_string::of_text_for_expression(const dwr_str& a_str) const {
  // Tildes are doubled first, so the tildes put before quotes are not doubled again: a"b gives
  // a~"b.
  dwr_str s = of_globalreplace(a_str, QStringLiteral("~"), QStringLiteral("~~"));
  s = of_globalreplace(s, QStringLiteral("\""), QStringLiteral("~\""));
  return of_globalreplace(s, QStringLiteral("'"), QStringLiteral("~'"));
}

dwr_str n_dwr_string::of_text_for_text(const dwr_str& a_str) const {
  // Ampersands are doubled; the tilde step again comes before the quote steps for the same reason
  // as in of_text_for_expression.
  dwr_str s = of_globalreplace(a_str, QStringLiteral("&"), QStringLiteral("&&"));
  s = of_globalreplace(s, QStringLiteral("~"), QStringLiteral("~~"));
  s = of_globalreplace(s, QStringLiteral("'"), QStringLiteral("~'"));
  return of_globalreplace(s, QStringLiteral("\""), QStringLiteral("~\""));
}

dwr_str n_dwr_string::of_win2dos(const dwr_str& str) const {
  if (!str) return std::nullopt;
  QString s = *str;
  for (QChar& c : s) {
    char16_t u = c.unicode();
    // Units 192 to 239 move down by 64; that range is tested first, so the shift of 16 applies to
    // 240 to 256.
    if (u >= 192 && u <= 239) c = QChar(char16_t(u - 64));
    else if (u >= 220 && u <= 256) c = QChar(char16_t(u - 16));
  }
  return s;
}

dwr_str n_dwr_string::of_dos2win(const dwr_str& str) const {
  if (!str) return std::nullopt;
  QString s = *str;
  for (QChar& c : s) {
    char16_t u = c.unicode();
    // Units 128 to 175 move up by 64 and 204 to 240 up by 16; all others stay.
    if (u >= 128 && u <= 175) c = QChar(char16_t(u + 64));
    else if (u >= 204 && u <= 240) c = QChar(char16_t(u + 16));
  }
  return s;
}
