/*
 * Keeps the program's clock, which can be fixed so that Now, Pause and PauseUntil work on a held
 * time instead of the real one. It reads dates and times from text: first the stored forms, then a
 * general pattern, then the compact yyyymmdd form. It converts and compares Values, whose
 * alternatives are read with std::get_if or std::visit. It provides string functions that count
 * positions from 1, and it writes dates and numbers through format strings. Dates and numbers are
 * matched letter run by letter run, and number formats split into positive;negative;zero sections.
 */
#include "rt/values.h"

#include <utility>
#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace rt {

// ---- clock ----
namespace {
// When set, Now() returns this time instead of the real one, and Pause and PauseUntil move it
// forward instead of waiting.
std::optional<DateTime> g_fixed;
}
DateTime Now() {
  DateTime n = g_fixed ? *g_fixed : QDateTime::currentDateTime();
  // Milliseconds are dropped, so two calls within the same second compare equal.
  n.setTime(QTime(n.time().hour(), n.time().minute(), n.time().second()));
  return n;
}
Date Today() { return Now().date(); }
// Returns the clock held before; passing nullopt goes back to the real clock.
std::optional<DateTime> setClock(std::optional<DateTime> fixed) { return std::exchange(g_fixed, fixed); }

namespace {
// A nested event loop keeps timers and repaints running, and the single-shot timer quits it after
// ms.
void realPause(qint64 ms) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
  loop.exec();
}
}  // namespace

void Pause(int milliseconds) {
  if (milliseconds <= 0) return;
  // With a fixed clock no time passes: Pause(1500) at 10:00:00 makes Now() read 10:00:01, and
  // pending events are handled once.
  if (g_fixed) {
    *g_fixed = g_fixed->addMSecs(milliseconds);
    QCoreApplication::processEvents();
    return;
  }
  realPause(milliseconds);
}

// An invalid or already reached moment returns at once. On the real clock the wait repeats until
// Now() has reached the moment, each wait being at least 1 ms.
void PauseUntil(const DateTime& moment) {
  if (!moment.isValid() || Now() >= moment) return;
  if (g_fixed) {
    *g_fixed = moment;
    QCoreApplication::processEvents();
    return;
  }
  while (Now() < moment) realPause(std::max<qint64>(1, QDateTime::currentDateTime().msecsTo(moment)));
}

// ---- dates ----
namespace {
// The stored forms "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss" (months, days and hours of one or
// two digits) read without the general pattern; false for any other text. Without `out` only
// a date alone is taken, given in `date`.
bool parseStoredForm(const QString& text, DateTime* out, QDate* dateOnly = nullptr) {
  // p walks the text once; each step below must consume exactly its part, or the whole text is
  // refused.
  const QChar* p = text.constData();
  const QChar* end = p + text.size();
  // Reads at most maxDigits digits and succeeds only if at least minDigits were read and no
  // further digit follows, so "2024-011-05" is refused at the month.
  auto number = [&](int minDigits, int maxDigits, int* v) {
    int n = 0;
    *v = 0;
    while (p != end && n < maxDigits && p->unicode() >= '0' && p->unicode() <= '9') {
      *v = *v * 10 + (p->unicode() - '0');
      ++p, ++n;
    }
    return n >= minDigits && (p == end || p->unicode() < '0' || p->unicode() > '9');
  };
  auto take = [&](char c) {
    if (p == end || p->unicode() != c) return false;
    ++p;
    return true;
  };
  // The time parts start at zero, so a date alone gives midnight.
  int y, mo, d, h = 0, mi = 0, sec = 0;
  if (!number(4, 4, &y) || !take('-') || !number(1, 2, &mo) || !take('-') || !number(1, 2, &d)) return false;
  // Anything left after the day means a time part must follow.
  const bool timed = p != end;
  // Date-only mode refuses any trailing text; the QDate may still be invalid (2024-02-30), which
  // the caller checks.
  if (!out) {
    if (timed) return false;
    *dateOnly = QDate(y, mo, d);
    return true;
  }
  // The time must be one space then h:m:s with all three parts. "2024-01-05 9:30" is refused here
  // and left to the general pattern.
  if (timed && (!take(' ') || !number(1, 2, &h) || !take(':') || !number(1, 2, &mi) || !take(':') ||
                !number(1, 2, &sec) || p != end))
    return false;
  // Returning true with an invalid DateTime ends the parse: "2024-02-30" is not tried again by the
  // general pattern.
  const QDate date(y, mo, d);
  const QTime time(h, mi, sec);
  *out = date.isValid() && time.isValid() ? QDateTime(date, time) : DateTime();
  return true;
}
}  // namespace

DateTime parseDateTime(const QString& text) {
  // A stored form that matched is final, even when its value is invalid.
  if (DateTime dt; parseStoredForm(text, &dt)) return dt;
  // Accepts the separators - . / and 年 月 with an optional 日, and an optional time after spaces or
  // T with optional seconds; a fraction of a second is matched and dropped. "2024年1月5日 9:30" gives
  // 2024-01-05 09:30:00.
  static const QRegularExpression re(
      R"(^\s*(\d{4})\s*[-./年]\s*(\d{1,2})\s*[-./月]\s*(\d{1,2})\s*日?(?:[\sT]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d+)?)?)?\s*$)");
  // Eight digits alone, e.g. "20240105".
  static const QRegularExpression compact(R"(^\s*(\d{4})(\d{2})(\d{2})\s*$)");
  auto m = re.match(text);
  if (!m.hasMatch()) m = compact.match(text);
  if (!m.hasMatch()) return {};
  QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!d.isValid()) return {};
  QTime t(0, 0, 0);
  // The compact pattern has only three groups, so a time group is read only when it exists and
  // matched.
  if (m.lastCapturedIndex() >= 4 && !m.captured(4).isEmpty()) {
    // Missing seconds count as 0; an hour of 25 gives an invalid QTime and so a null result.
    t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!t.isValid()) return {};
  }
  return QDateTime(d, t);
}

Date parseDate(const QString& text) {
  // A date alone is read by the stored-form parser; text with a time goes through parseDateTime
  // and keeps only the date.
  if (QDate d; parseStoredForm(text, nullptr, &d)) return d.isValid() ? d : Date();
  return parseDateTime(text).date();
}

// "9:5" gives 09:05:00. Other text is read as a date-time and its time is kept, so a date alone
// gives 00:00:00.
Time parseTime(const QString& text) {
  static const QRegularExpression re(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)");
  auto m = re.match(text);
  if (!m.hasMatch()) {
    DateTime dt = parseDateTime(text);
    return dt.isValid() ? dt.time() : Time();
  }
  return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
}

QString dbText(const DateTime& dt) { return dt.isValid() ? dt.toString("yyyy-MM-dd HH:mm:ss") : QString(); }
// A date is stored with a midnight time, in the same shape as a date-time.
QString dbText(const Date& d) { return d.isValid() ? d.toString("yyyy-MM-dd") + " 00:00:00" : QString(); }
// Besides an invalid date, 1899-12-31 and 1900-01-01 also count as no date.
bool isNoDate(const Date& d) { return !d.isValid() || d == QDate(1899, 12, 31) || d == QDate(1900, 1, 1); }

// ---- Value ----
QString Value::toString() const {
  // Null gives an empty string, and a double is written with 15 significant digits, so 0.1+0.2
  // shows as 0.3.
  return std::visit(
      [](const auto& x) -> QString {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Null>) return QString();
        else if constexpr (std::is_same_v<T, long long>) return QString::number(x);
        else if constexpr (std::is_same_v<T, Decimal>) return x.toString();
        else if constexpr (std::is_same_v<T, double>) return QString::number(x, 'g', 15);
        else if constexpr (std::is_same_v<T, QString>) return x;
        else if constexpr (std::is_same_v<T, Date>) return x.toString("yyyy-MM-dd");
        else if constexpr (std::is_same_v<T, Time>) return x.toString("HH:mm:ss");
        else return x.toString("yyyy-MM-dd HH:mm:ss");
      },
      v_);
}
// A double is cut toward zero by the cast; text goes through Long, so text that does not parse
// gives 0, as do the date kinds.
long long Value::toLong() const {
  if (auto p = std::get_if<long long>(&v_)) return *p;
  if (auto p = std::get_if<Decimal>(&v_)) return p->toLongLong();
  if (auto p = std::get_if<double>(&v_)) return (long long)*p;
  if (auto p = std::get_if<QString>(&v_)) return Long(*p);
  return 0;
}
Decimal Value::toDecimal() const {
  if (auto p = std::get_if<long long>(&v_)) return Decimal(*p);
  if (auto p = std::get_if<Decimal>(&v_)) return *p;
  // A double becomes a Decimal through Decimal::fromDouble; text that does not parse gives the
  // default Decimal.
  if (auto p = std::get_if<double>(&v_)) return Decimal::fromDouble(*p);
  if (auto p = std::get_if<QString>(&v_)) return Dec(*p);
  return Decimal();
}
double Value::toDouble() const {
  if (auto p = std::get_if<long long>(&v_)) return (double)*p;
  if (auto p = std::get_if<Decimal>(&v_)) return p->toDouble();
  if (auto p = std::get_if<double>(&v_)) return *p;
  if (auto p = std::get_if<QString>(&v_)) return Real(*p);
  return 0;
}
// A DateTime loses its time; text is parsed with parseDate; the other kinds give an invalid date.
Date Value::toDate() const {
  if (auto p = std::get_if<Date>(&v_)) return *p;
  if (auto p = std::get_if<DateTime>(&v_)) return p->date();
  if (auto p = std::get_if<QString>(&v_)) return parseDate(*p);
  return {};
}
DateTime Value::toDateTime() const {
  if (auto p = std::get_if<DateTime>(&v_)) return *p;
  // A Date becomes midnight of that day.
  if (auto p = std::get_if<Date>(&v_)) return QDateTime(*p, QTime(0, 0));
  if (auto p = std::get_if<QString>(&v_)) return parseDateTime(*p);
  return {};
}
Time Value::toTime() const {
  if (auto p = std::get_if<Time>(&v_)) return *p;
  if (auto p = std::get_if<DateTime>(&v_)) return p->time();
  if (auto p = std::get_if<QString>(&v_)) return parseTime(*p);
  return {};
}

// Null sorts before every other value and two nulls are equal. Two numbers compare as doubles if
// either is a double, otherwise exactly as Decimals. Two Times compare as times, other date-like
// pairs as DateTimes, and anything else as text ignoring case.
int Value::compare(const Value& a, const Value& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
  if (a.isNumber() && b.isNumber()) {
    if (std::holds_alternative<double>(a.v_) || std::holds_alternative<double>(b.v_)) {
      double x = a.toDouble(), y = b.toDouble();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    Decimal x = a.toDecimal(), y = b.toDecimal();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.isDateLike() && b.isDateLike()) {
    if (std::holds_alternative<Time>(a.v_) && std::holds_alternative<Time>(b.v_)) {
      Time x = a.toTime(), y = b.toTime();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    DateTime x = a.toDateTime(), y = b.toDateTime();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

// Equality follows compare, so "abc" equals "ABC".
bool operator==(const Value& a, const Value& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  return Value::compare(a, b) == 0;
}

// ---- conversion and string functions ----
bool IsNumber(const QString& s) { return Decimal::parse(s).has_value(); }
// The text must both parse and pass fitsAmount.
bool IsAmount(const QString& s) {
  auto d = Decimal::parse(s);
  return d && fitsAmount(*d);
}
// Empty text is false; only the ASCII digits 0 to 9 pass, with no sign or point.
bool IsDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < '0' || c > '9') return false;
  return true;
}
bool IsDate(const QString& s) { return parseDate(s).isValid(); }
bool IsTime(const QString& s) { return parseTime(s).isValid(); }
// Text that does not parse gives 0.
long long Long(const QString& s) {
  auto d = Decimal::parse(s);
  return d ? d->toLongLong() : 0;
}
// Narrowed from long long by a plain cast.
int Integer(const QString& s) { return (int)Long(s); }
Decimal Dec(const QString& s) {
  auto d = Decimal::parse(s);
  return d ? *d : Decimal();
}
double Real(const QString& s) {
  auto d = Decimal::parse(s);
  return d ? d->toDouble() : 0.0;
}
Date DateOf(const QString& s) { return parseDate(s); }

// Only spaces are removed, not tabs or other whitespace.
QString LeftTrim(const QString& s) {
  int i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.mid(i);
}
QString RightTrim(const QString& s) {
  int n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.left(n);
}
QString Trim(const QString& s) { return LeftTrim(RightTrim(s)); }
// A count at or below zero gives empty text; a count beyond the length gives the whole text.
QString Left(const QString& s, long long n) {
  return n <= 0 ? QString() : s.left((int)std::min<long long>(n, s.size()));
}
QString Right(const QString& s, long long n) {
  return n <= 0 ? QString() : s.right((int)std::min<long long>(n, s.size()));
}
// start counts from 1 and a negative length means the rest, so Mid("abcdef", 2, 3) is "bcd"; a
// start outside the text or a zero length gives empty text.
QString Mid(const QString& s, long long start, long long length) {
  if (start < 1 || start > s.size() || length == 0) return QString();
  if (length < 0) return s.mid((int)start - 1);
  return s.mid((int)start - 1, (int)std::min<long long>(length, s.size()));
}
// The result counts from 1, and 0 means not found (indexOf's -1 plus 1). Pos("abcabc", "c", 4)
// searches from index 3 and returns 6.
long long Pos(const QString& s, const QString& find, long long start) {
  if (start < 1 || start > s.size() + 1 || find.isEmpty()) return 0;
  return s.indexOf(find, (int)start - 1) + 1;
}
long long Len(const QString& s) { return s.size(); }
QString Upper(const QString& s) { return s.toUpper(); }
QString Lower(const QString& s) { return s.toLower(); }
// Counts above kMaxText give empty text rather than a long string.
QString Space(long long n) { return n <= 0 || n > kMaxText ? QString() : QString((int)n, ' '); }
// The pattern is repeated and then cut, so Fill("ab", 5) is "ababa".
QString Fill(const QString& chars, long long n) {
  if (n <= 0 || n > kMaxText || chars.isEmpty()) return QString();
  QString r;
  while (r.size() < n) r += chars;
  return r.left((int)n);
}
// A start past the end appends the new text; otherwise n characters from the 1-based start are
// replaced.
QString Replace(const QString& s, long long start, long long n, const QString& with) {
  if (start < 1) return s;
  QString r = s;
  if (start > r.size()) return r + with;
  return r.replace((int)start - 1, (int)n, with);
}
// Positive when b is later than a.
long long DaysAfter(const Date& a, const Date& b) { return a.daysTo(b); }
Date RelativeDate(const Date& d, long long days) { return d.addDays(days); }
long long SecondsAfter(const Time& a, const Time& b) { return a.secsTo(b); }
// Qt numbers Monday 1 to Sunday 7; this maps Sunday to 1, Monday to 2 and so on to Saturday 7.
int DayNumber(const Date& d) { return d.dayOfWeek() % 7 + 1; }

// ---- formats ----
QString formatDateTime(const DateTime& dt, const QString& fmtIn) {
  // An invalid date-time gives empty text.
  if (!dt.isValid()) return QString();
  QString fmt = fmtIn;
  QString low = fmt.toLower();
  // An empty format or [general] writes the full date and time.
  if (low.isEmpty() || low == "[general]") low = fmt = "yyyy-mm-dd hh:mm:ss";
  if (low == "[shortdate]" || low == "[date]") fmt = "yyyy-mm-dd";
  if (low == "[time]") fmt = "hh:mm:ss";
  // the named parts inside a longer format ("[shortdate] [time]")
  fmt.replace("[shortdate]", "yyyy-mm-dd", Qt::CaseInsensitive)
      .replace("[date]", "yyyy-mm-dd", Qt::CaseInsensitive)
      .replace("[time]", "hh:mm:ss", Qt::CaseInsensitive);
  QString out;
  bool lastWasHour = false;
  int i = 0;
  // Counts how many times the letter at i repeats, ignoring case.
  auto run = [&](QChar c) {
    int n = 0;
    while (i + n < fmt.size() && fmt[i + n].toLower() == c) ++n;
    return n;
  };
  while (i < fmt.size()) {
    QChar c = fmt[i].toLower();
    // Quoted text is copied without its quotes; an unclosed quote takes the rest of the format.
    if (fmt[i] == '"' || fmt[i] == '\'') {
      QChar q = fmt[i];
      int j = fmt.indexOf(q, i + 1);
      if (j < 0) j = fmt.size();
      out += fmt.mid(i + 1, j - i - 1);
      i = j + 1;
      continue;
    }
    // A backslash copies the next character as it is.
    if (fmt[i] == '\\' && i + 1 < fmt.size()) {
      out += fmt[i + 1];
      i += 2;
      continue;
    }
    int n = run(c);
    // Four or more y give the four-digit year; fewer give the last two digits, so "yyy" writes 24
    // for 2024.
    if (c == 'y' && n > 0) {
      out += n >= 4 ? QString::number(dt.date().year()).rightJustified(4, '0')
                    : QString::number(dt.date().year() % 100).rightJustified(2, '0');
    } else if (c == 'm') {
      // minutes right after an hour or right before seconds
      bool minutes = lastWasHour;
      // In "hh:mm" and "mm:ss" the m run means minutes, because lastWasHour is set or the next
      // letter after the non-letters is s; in "yyyy-mm-dd" it means the month. Month names are in
      // English: mmm gives Jan.
      if (!minutes) {
        int k = i + n;
        while (k < fmt.size() && !fmt[k].isLetter()) ++k;
        if (k < fmt.size() && fmt[k].toLower() == 's') minutes = true;
      }
      if (minutes)
        out +=
            n >= 2 ? QString::number(dt.time().minute()).rightJustified(2, '0') : QString::number(dt.time().minute());
      else if (n >= 4) out += QLocale(QLocale::English).monthName(dt.date().month());
      else if (n == 3) out += QLocale(QLocale::English).monthName(dt.date().month(), QLocale::ShortFormat);
      else
        out += n == 2 ? QString::number(dt.date().month()).rightJustified(2, '0') : QString::number(dt.date().month());
    } else if (c == 'd') {
      // dddd and ddd give English day names; d and dd give the day of the month.
      if (n >= 4) out += QLocale(QLocale::English).dayName(dt.date().dayOfWeek());
      else if (n == 3) out += QLocale(QLocale::English).dayName(dt.date().dayOfWeek(), QLocale::ShortFormat);
      else out += n == 2 ? QString::number(dt.date().day()).rightJustified(2, '0') : QString::number(dt.date().day());
    } else if (c == 'h') {
      out += n >= 2 ? QString::number(dt.time().hour()).rightJustified(2, '0') : QString::number(dt.time().hour());
    } else if (c == 's') {
      out += n >= 2 ? QString::number(dt.time().second()).rightJustified(2, '0') : QString::number(dt.time().second());
    } else if (c == 'f') {
      // Milliseconds are padded to three digits and then cut to the run's length, so 45 ms with
      // "ff" gives "04".
      out += QString::number(dt.time().msec()).rightJustified(3, '0').left(n);
    } else {
      // Any other character is copied one at a time.
      out += fmt[i];
      n = 1;
    }
    // Only letters update the flag, so the ':' in "hh:mm" keeps the hour as the last run.
    if (c.isLetter()) lastWasHour = (c == 'h');
    i += n;
  }
  return out;
}

namespace {
// A section is a literal prefix, one run of the pattern characters 0 # , . and a literal suffix.
QString formatSection(Decimal d, const QString& fmt) {
  // literal parts before and after the digit pattern
  QString pre, post, pat;
  int i = 0;
  bool percent = false;
  auto isPat = [](QChar c) { return c == '0' || c == '#' || c == ',' || c == '.'; };
  // Copies literal text up to the next pattern character, handling quotes and backslashes, and
  // notes any % seen.
  auto literal = [&](QString& dst) {
    while (i < fmt.size() && !isPat(fmt[i])) {
      if (fmt[i] == '"' || fmt[i] == '\'') {
        int j = fmt.indexOf(fmt[i], i + 1);
        if (j < 0) j = fmt.size();
        dst += fmt.mid(i + 1, j - i - 1);
        i = j + 1;
      } else if (fmt[i] == '\\' && i + 1 < fmt.size()) {
        dst += fmt[i + 1];
        i += 2;
      } else {
        if (fmt[i] == '%') percent = true;
        dst += fmt[i++];
      }
    }
  };
  literal(pre);
  while (i < fmt.size() && isPat(fmt[i])) pat += fmt[i++];
  literal(post);
  // A section with no digit pattern writes its literals alone, ignoring the value.
  if (pat.isEmpty()) return pre + post;  // a section of literals alone
  // A % anywhere in the literals shows the value times 100.
  if (percent) d = d * Decimal(100);
  if (d.overflowed()) return d.toString();
  int dot = pat.indexOf('.');
  QString intPat = dot < 0 ? pat : pat.left(dot);
  QString fracPat = dot < 0 ? QString() : pat.mid(dot + 1);
  // For "0.0#", minFrac is 1 and maxFrac is 2: one decimal is always shown and a second only if it
  // is not zero.
  int minFrac = fracPat.count('0'), maxFrac = fracPat.count('0') + fracPat.count('#');
  bool group = intPat.contains(',');
  int minInt = intPat.count('0');
  bool neg = d < Decimal(0);
  Decimal a = neg ? -d : d;
  // Suppose 1234.5 with "¥#,##0.00" and that toString(2) gives "1234.50". Then ip is "1234" and fp
  // is "50". Grouping makes "1,234", and the result is "¥1,234.50".
  QString s = a.toString(maxFrac);
  QString ip = s, fp;
  int p = s.indexOf('.');
  if (p >= 0) {
    ip = s.left(p);
    fp = s.mid(p + 1);
  }
  while (fp.size() > minFrac && fp.endsWith('0')) fp.chop(1);
  // With no 0 in the integer pattern, a zero integer part is left out, so "#.##" shows 0.5 as
  // ".5".
  if (ip == "0" && minInt == 0) ip.clear();
  while (ip.size() < minInt) ip.prepend('0');
  if (group) {
    // Commas are put in every three digits from the right: 1234567 becomes 1,234,567.
    for (int k = ip.size() - 3; k > 0; k -= 3) ip.insert(k, ',');
  }
  QString body = ip + (fp.isEmpty() ? QString() : "." + fp);
  // A pattern that leaves nothing shown still writes 0.
  if (body.isEmpty()) body = "0";
  bool allZero = true;
  for (QChar c : body)
    if (c.isDigit() && c != '0') allZero = false;
  // The minus sign goes before the prefix ("-¥1.00"), and it is dropped when every digit shown is
  // zero.
  return (neg && !allZero ? "-" : "") + pre + body + post;
}
}  // namespace

QString formatNumber(const Decimal& d, const QString& formatIn) {
  QString format = formatIn.trimmed();
  QString low = format.toLower();
  // An empty format, [general] or an overflowed value is written plainly.
  if (format.isEmpty() || low == "[general]" || d.overflowed()) return d.toString();
  if (low == "[currency]") format = "¥#,##0.00";
  // Sections are positive;negative;zero. With a single section, a negative value keeps its minus
  // sign through formatSection.
  QStringList sections = format.split(';');
  if (d < Decimal(0) && sections.size() >= 2) {
    // negative section shows the absolute value
    return formatSection(-d, sections[1]);
  }
  // The zero section applies only when a third section exists.
  if (d.isZero() && sections.size() >= 3) return formatSection(d, sections[2]);
  return formatSection(d, sections[0]);
}

QString String(const Decimal& d, const QString& format) { return formatNumber(d, format); }
QString String(long long n, const QString& format) { return formatNumber(Decimal(n), format); }
QString String(int n, const QString& format) { return formatNumber(Decimal(n), format); }
QString String(const Date& d, const QString& format) {
  return formatDateTime(QDateTime(d, QTime(0, 0)), format.isEmpty() ? "yyyy-mm-dd" : format);
}
QString String(const DateTime& d, const QString& format) { return formatDateTime(d, format); }
QString String(const Time& t, const QString& format) {
  // A time is placed on 2000-01-01, so any date letters in the format show that date.
  return formatDateTime(QDateTime(QDate(2000, 1, 1), t), format.isEmpty() ? "hh:mm:ss" : format);
}
QString String(const QString& s, const QString& format) {
  if (format.isEmpty() || format.compare("[general]", Qt::CaseInsensitive) == 0) return s;
  // Each @ takes the next character of the text, or a space once the text runs out; any text left
  // over is dropped, so "ab" with "(@@@)" gives "(ab )".
  if (format.contains('@')) {
    QString out;
    int k = 0;
    for (QChar c : format) {
      if (c == '@') out += k < s.size() ? s[k++] : QChar(' ');
      else out += c;
    }
    return out;
  }
  return s;
}
QString String(const Value& v, const QString& format) {
  return std::visit(
      [&](const auto& x) -> QString {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Null>) return QString();
        else if constexpr (std::is_same_v<T, double>)
          return format.isEmpty() ? QString::number(x, 'g', 15) : formatNumber(Decimal::fromDouble(x), format);
        else return String(x, format);
      },
      v.raw());
}

}  // namespace rt
