// The built-in functions of the expression language, one row each: name, arguments, the
// type of the result and the evaluation. A new function is a new row.
#include <QHash>
#include <climits>
#include <cmath>

#include "rt/dw/expr_p.h"

namespace rt::dw::detail {

namespace {

using Call = const Node&;
using Ctx = EvalContext&;

// ---- type rules ----
template <RType T>
RType is(const Node&, const ArgTypes&) {
  // Gives the same type whatever the arguments; the k constants below are its instances.
  return T;
}
// The result has the type of the first argument; bitmap uses it because it returns that argument.
RType asFirst(const Node&, const ArgTypes& arg) { return arg(0); }
// Long stays long; any other argument type, Unknown included, gives Number.
RType longOrNumber(const Node&, const ArgTypes& arg) { return arg(0) == RType::Long ? RType::Long : RType::Number; }
// Used by mod, max and min: when numericType cannot join the two argument types, the first known
// of them is taken.
RType numericPair(const Node&, const ArgTypes& arg) {
  RType t = numericType(arg(0), arg(1));
  return t == RType::Unknown ? firstKnown({arg(0), arg(1)}) : t;
}
// The condition, argument 0, plays no part; the then branch decides when known, else the else
// branch.
RType ifType(const Node&, const ArgTypes& arg) { return firstKnown({arg(1), arg(2)}); }
// case: the subject, (values, result) pairs, the else result
RType caseType(const Node& n, const ArgTypes& arg) {
  // Even indexes from 2 are the results of the (values, result) pairs; with kids x, values, r1,
  // values, r2, else, only 2 and 4 are visited and the else at 5 is left to the last line.
  for (size_t i = 2; i < n.kids.size(); i += 2)
    if (RType t = arg(i); t != RType::Unknown) return t;
  return n.hasElse ? arg(n.kids.size() - 1) : RType::Unknown;
}
constexpr auto kText = is<RType::Text>;
constexpr auto kLong = is<RType::Long>;
constexpr auto kNumber = is<RType::Number>;
constexpr auto kDate = is<RType::Date>;
constexpr auto kDateTime = is<RType::DateTime>;
constexpr auto kTime = is<RType::Time>;

// ---- evaluation helpers ----
Value arg(Call n, Ctx c, size_t i) { return evalArg(n, c, i); }
// Optional arguments are known only by the count of children.
bool hasArg(Call n, size_t i) { return n.kids.size() > i; }

// A value already holding a date kind is converted; anything else is read from its text.
Date dateOf(const Value& a) { return a.isDateLike() ? a.toDate() : parseDate(a.toString()); }
Time timeOf(const Value& a) { return a.isDateLike() ? a.toTime() : parseTime(a.toString()); }

// A text function of one argument: null stays null.
template <QString (*F)(const QString&)>
Value textFn(Call n, Ctx c) {
  Value a = arg(n, c, 0);
  return a.isNull() ? a : Value(F(a.toString()));
}

// A part of a date (year, month, day) or of a time; null when unreadable.
template <int (*Part)(const Date&)>
Value datePart(Call n, Ctx c) {
  // An unreadable date gives null rather than a part of an invalid date; the part is widened to
  // long long.
  Date d = dateOf(arg(n, c, 0));
  return d.isValid() ? Value((long long)Part(d)) : Value();
}
template <int (*Part)(const Time&)>
Value timePart(Call n, Ctx c) {
  Time t = timeOf(arg(n, c, 0));
  return t.isValid() ? Value((long long)Part(t)) : Value();
}
int yearOf(const Date& d) { return d.year(); }
int monthOf(const Date& d) { return d.month(); }
int dayOf(const Date& d) { return d.day(); }
int hourOf(const Time& t) { return t.hour(); }
int minuteOf(const Time& t) { return t.minute(); }
int secondOf(const Time& t) { return t.second(); }

Value caseOf(Call n, Ctx c) {
  // kids: the subject, then (values, result) pairs, then the else result when given
  Value x = arg(n, c, 0);
  // pairsEnd leaves out the else result, and i + 1 < pairsEnd makes sure each value list has its
  // result: kids x, values, r, else give pairsEnd 3 and one pass at i = 1.
  size_t pairsEnd = n.kids.size() - (n.hasElse ? 1 : 0);
  for (size_t i = 1; i + 1 < pairsEnd; i += 2) {
    // Values are evaluated one at a time and the first match ends the search, so later values are
    // never evaluated; a null subject or value never matches, so a null subject goes to the else
    // or gives null.
    for (auto& v : n.kids[i]->kids) {
      Value w = eval(*v, c);
      if (!x.isNull() && !w.isNull() && cmpValues(x, w) == 0) return eval(*n.kids[i + 1], c);
    }
  }
  return n.hasElse ? eval(*n.kids.back(), c) : Value();
}

// Two long long arguments use integer %, which truncates toward zero: mod(-7, 2) is -1; any other
// mix, decimals included, goes through fmod on doubles, whose result also takes the sign of the
// dividend. A zero divisor gives null either way.
Value modOf(Call n, Ctx c) {
  Value a = arg(n, c, 0), b = arg(n, c, 1);
  if (a.isNull() || b.isNull()) return Value();
  if (std::holds_alternative<long long>(a.raw()) && std::holds_alternative<long long>(b.raw())) {
    if (b.toLong() == 0) return Value();
    if (b.toLong() == -1) return Value(0);  // also for the most negative value, whose quotient overflows
    return Value(a.toLong() % b.toLong());
  }
  double q = b.toDouble();
  if (q == 0) return Value();
  return Value(std::fmod(a.toDouble(), q));
}

Value absOf(Call n, Ctx c) {
  Value a = arg(n, c, 0);
  if (a.isNull()) return a;
  // LLONG_MIN has no positive long long, so its absolute value comes back as the double
  // 9223372036854775808.
  if (std::holds_alternative<long long>(a.raw()))
    return a.toLong() == LLONG_MIN ? Value(-double(LLONG_MIN)) : Value(std::llabs(a.toLong()));
  if (std::holds_alternative<double>(a.raw())) return Value(std::fabs(a.toDouble()));
  // Any kind other than long long and double goes through Decimal.
  Decimal d = a.toDecimal();
  return Value(d < Decimal(0) ? -d : d);
}

template <bool Round>
Value placesOf(Call n, Ctx c) {
  // A null value or null place count gives null; the place count is narrowed to int.
  Value a = arg(n, c, 0), p = arg(n, c, 1);
  if (a.isNull() || p.isNull()) return Value();
  Decimal d = a.toDecimal();
  int places = int(p.toLong());
  return Value(Round ? d.round(places) : d.truncate(places));
}

// int (down) and ceiling (up): exact for every decimal; a whole number beyond 64 bits
// stays a double.
template <bool Up>
Value wholeOf(Call n, Ctx c) {
  Value a = arg(n, c, 0);
  if (a.isNull()) return a;
  if (std::holds_alternative<long long>(a.raw())) return a;
  if (std::holds_alternative<Decimal>(a.raw())) {
    // truncate(0) drops the fraction toward zero, so only a step away from zero is added: -2.5
    // gives -3 for int and -2 for ceiling, 2.5 gives 2 and 3.
    const Decimal d = std::get<Decimal>(a.raw()), w = d.truncate(0);
    if (w == d) return Value(w.toLongLong());
    return Value(w.toLongLong() + (Up ? (d > Decimal(0) ? 1 : 0) : (d < Decimal(0) ? -1 : 0)));
  }
  const double v = Up ? std::ceil(a.toDouble()) : std::floor(a.toDouble());
  // NaN has no whole value and gives null.
  if (std::isnan(v)) return Value();
  // 2^63 is exact as a double, so this check keeps the cast in range; infinities and values below
  // -2^63 or at or above 2^63 stay doubles.
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return Value(v);
  return Value((long long)v);
}

Value rgbOf(Call n, Ctx c) {
  Value r = arg(n, c, 0), g = arg(n, c, 1), b = arg(n, c, 2);
  // Any null component gives null; each component is narrowed to int before rgb.
  if (r.isNull() || g.isNull() || b.isNull()) return Value();
  return Value((long long)rgb(int(r.toLong()), int(g.toLong()), int(b.toLong())));
}

Value realOf(Call n, Ctx c) {
  Value a = arg(n, c, 0);
  if (a.isNull()) return a;
  if (a.isNumber()) return Value(a.toDouble());
  // Text that IsNumber rejects gives 0.0, not null; only a null argument gives null.
  if (!IsNumber(a.toString())) return Value(0.0);
  return Value(Real(a.toString()));
}

Value longOf(Call n, Ctx c) {
  Value a = arg(n, c, 0);
  if (a.isNull()) return a;
  // A number loses its fraction through Decimal before becoming a long long; text is read by Long.
  if (a.isNumber()) return Value(a.toDecimal().truncate(0).toLongLong());
  return Value(Long(a.toString()));
}

Value decOf(Call n, Ctx c) {
  Value a = arg(n, c, 0);
  if (a.isNull()) return a;
  return Value(a.isNumber() ? a.toDecimal() : Dec(a.toString()));
}

Value stringOf(Call n, Ctx c) {
  Value a = arg(n, c, 0);
  if (a.isNull()) return a;
  // A second argument is passed to String as text.
  return Value(hasArg(n, 1) ? String(a, arg(n, c, 1).toString()) : String(a));
}

template <bool FromLeft>
Value sideOf(Call n, Ctx c) {
  Value a = arg(n, c, 0), k = arg(n, c, 1);
  if (a.isNull() || k.isNull()) return Value();
  return Value(FromLeft ? Left(a.toString(), k.toLong()) : Right(a.toString(), k.toLong()));
}

Value midOf(Call n, Ctx c) {
  Value a = arg(n, c, 0), s = arg(n, c, 1);
  if (a.isNull() || s.isNull()) return Value();
  // Without a third argument -1 is passed to Mid as the length.
  long long len = hasArg(n, 2) ? arg(n, c, 2).toLong() : -1;
  return Value(Mid(a.toString(), s.toLong(), len));
}

Value posOf(Call n, Ctx c) {
  Value a = arg(n, c, 0), f = arg(n, c, 1);
  if (a.isNull() || f.isNull()) return Value();
  // The search starts at position 1 unless a third argument is given.
  return Value(Pos(a.toString(), f.toString(), hasArg(n, 2) ? arg(n, c, 2).toLong() : 1));
}

// date(y, m, d) and time(h, m, s) from their parts, or one value read as a date or time.
template <class T, T (*Read)(const Value&)>
Value partsOrRead(Call n, Ctx c) {
  // Three arguments build the value from its parts with no null check; with one or two arguments
  // only the first is read, and a null first argument stays null.
  if (hasArg(n, 2)) return Value(T(int(arg(n, c, 0).toLong()), int(arg(n, c, 1).toLong()), int(arg(n, c, 2).toLong())));
  Value a = arg(n, c, 0);
  return a.isNull() ? a : Value(Read(a));
}

Value dateTimeFn(Call n, Ctx c) {
  Value a = arg(n, c, 0);
  if (a.isNull()) return a;
  // With two arguments the first gives the date and the second the time; with one, a date-kind
  // value is converted and any other is read from its text.
  if (hasArg(n, 1)) return Value(DateTime(a.toDate(), arg(n, c, 1).toTime()));
  return Value(a.isDateLike() ? a.toDateTime() : parseDateTime(a.toString()));
}

// null, unreadable, or one of the "no date" values
Value isNoDateOf(Call n, Ctx c) {
  Value a = arg(n, c, 0);
  // A null argument counts as no date.
  if (a.isNull()) return Value(true);
  return Value(isNoDate(dateOf(a)));
}

Value daysAfterOf(Call n, Ctx c) {
  Date x = dateOf(arg(n, c, 0)), y = dateOf(arg(n, c, 1));
  // Either date unreadable gives null.
  if (!x.isValid() || !y.isValid()) return Value();
  return Value(DaysAfter(x, y));
}

Value relativeDateOf(Call n, Ctx c) {
  Date x = dateOf(arg(n, c, 0));
  if (!x.isValid()) return Value();
  return Value(RelativeDate(x, arg(n, c, 1).toLong()));
}

// max and min of two values
template <bool Max>
Value pickOf(Call n, Ctx c) {
  Value a = arg(n, c, 0), b = arg(n, c, 1);
  if (a.isNull() || b.isNull()) return Value();
  // max picks a when a is not below b, min only when a is below b, so on a tie max returns a and
  // min returns b.
  return Max == (cmpValues(a, b) >= 0) ? a : b;
}

// clang-format off
const Builtin kBuiltins[] = {
    {"if", 3, 3, ifType, [](Call n, Ctx c) { return truthy(arg(n, c, 0)) ? arg(n, c, 1) : arg(n, c, 2); }},
    {"case", 1, INT_MAX, caseType, caseOf},  // its own syntax: case(x when a then r ... else t)
    {"mod", 2, 2, numericPair, modOf},
    {"abs", 1, 1, longOrNumber, absOf},
    {"round", 2, 2, kNumber, placesOf<true>},
    {"truncate", 2, 2, kNumber, placesOf<false>},
    {"int", 1, 1, kLong, wholeOf<false>},
    {"ceiling", 1, 1, kLong, wholeOf<true>},
    {"getrow", 0, 0, kLong, [](Call, Ctx c) { return Value((long long)c.row); }},
    {"currentrow", 0, 0, kLong, [](Call, Ctx c) { return Value((long long)(c.dw ? c.dw->GetRow() : 0)); }},
    {"rgb", 3, 3, kLong, rgbOf},
    {"page", 0, 0, kLong, [](Call, Ctx c) {
       // page uses the context's page when positive, else the DataWindow's page for the row, and 1
       // without a DataWindow.
       return Value((long long)(c.page > 0 ? c.page : c.dw ? c.dw->pageOfRow(c.row) : 1)); }},
    {"pagecount", 0, 0, kLong, [](Call, Ctx c) {
       // pagecount follows the same order: context, DataWindow, then 1.
       return Value((long long)(c.pageCount > 0 ? c.pageCount : c.dw ? c.dw->pageCount() : 1)); }},
    {"rowheight", 0, 0, kLong, [](Call, Ctx c) { return Value((long long)(c.dw ? c.dw->rowHeight(c.row) : 0)); }},
    {"lookupdisplay", 1, 1, kText, [](Call n, Ctx c) {
       // The argument is not evaluated: its node's column index is passed 1-based together with
       // the row, and null comes back without a DataWindow.
       return c.dw ? Value(c.dw->LookUpDisplay(n.kids[0]->col + 1, c.row)) : Value(); }, true},
    {"real", 1, 1, kNumber, realOf},
    {"double", 1, 1, kNumber, realOf},
    {"number", 1, 1, kNumber, realOf},
    {"integer", 1, 1, kLong, longOf},
    {"long", 1, 1, kLong, longOf},
    {"dec", 1, 1, kNumber, decOf},
    {"string", 1, 2, kText, stringOf},
    {"len", 1, 1, kLong, [](Call n, Ctx c) { Value a = arg(n, c, 0); return a.isNull() ? a : Value(Len(a.toString())); }},
    {"left", 2, 2, kText, sideOf<true>},
    {"right", 2, 2, kText, sideOf<false>},
    {"mid", 2, 3, kText, midOf},
    {"pos", 2, 3, kLong, posOf},
    {"trim", 1, 1, kText, textFn<Trim>},
    {"lefttrim", 1, 1, kText, textFn<LeftTrim>},
    {"righttrim", 1, 1, kText, textFn<RightTrim>},
    {"upper", 1, 1, kText, textFn<Upper>},
    {"lower", 1, 1, kText, textFn<Lower>},
    {"isnull", 1, 1, kLong, [](Call n, Ctx c) { return Value(arg(n, c, 0).isNull()); }},
    {"isnumber", 1, 1, kLong, [](Call n, Ctx c) {
       // Null is never a number; text counts when IsNumber accepts it.
       Value a = arg(n, c, 0); return Value(!a.isNull() && (a.isNumber() || IsNumber(a.toString()))); }},
    {"isdate", 1, 1, kLong, [](Call n, Ctx c) {
       Value a = arg(n, c, 0); return Value(!a.isNull() && (a.isDateLike() || IsDate(a.toString()))); }},
    {"isnodate", 1, 1, kLong, isNoDateOf},
    {"date", 1, 3, kDate, (partsOrRead<Date, dateOf>)},
    {"datetime", 1, 2, kDateTime, dateTimeFn},
    {"time", 1, 3, kTime, (partsOrRead<Time, timeOf>)},
    {"today", 0, 0, kDate, [](Call, Ctx) { return Value(Today()); }},
    {"now", 0, 0, kTime, [](Call, Ctx) { return Value(Now().time()); }},
    {"year", 1, 1, kLong, datePart<yearOf>},
    {"month", 1, 1, kLong, datePart<monthOf>},
    {"day", 1, 1, kLong, datePart<dayOf>},
    {"hour", 1, 1, kLong, timePart<hourOf>},
    {"minute", 1, 1, kLong, timePart<minuteOf>},
    {"second", 1, 1, kLong, timePart<secondOf>},
    {"daysafter", 2, 2, kLong, daysAfterOf},
    {"relativedate", 2, 2, kDate, relativeDateOf},
    {"gettext", 0, 0, kText, [](Call, Ctx c) {
       // Edit text in the context comes first, then the DataWindow's GetText, and an empty text,
       // not null, when neither is there.
       return c.editText ? Value(*c.editText) : (c.dw ? Value(c.dw->GetText()) : Value(QString())); }},
    {"fill", 2, 2, kText, [](Call n, Ctx c) { return Value(Fill(arg(n, c, 0).toString(), arg(n, c, 1).toLong())); }},
    {"space", 1, 1, kText, [](Call n, Ctx c) { return Value(Space(arg(n, c, 0).toLong())); }},
    {"char", 1, 1, kText, [](Call n, Ctx c) { return Value(QString(QChar(char16_t(arg(n, c, 0).toLong())))); }},
    {"asc", 1, 1, kLong, [](Call n, Ctx c) {
       // Only the first UTF-16 unit is read; empty text gives 0.
       QString s = arg(n, c, 0).toString(); return s.isEmpty() ? Value(0) : Value((long long)s[0].unicode()); }},
    {"max", 2, 2, numericPair, pickOf<true>},
    {"min", 2, 2, numericPair, pickOf<false>},
    {"rowcount", 0, 0, kLong, [](Call, Ctx c) { return Value((long long)rowCountOf(c)); }},
    {"bitmap", 1, 1, asFirst, [](Call n, Ctx c) { return arg(n, c, 0); }},
    {"describe", 1, 1, kText, [](Call n, Ctx c) { return c.dw ? Value(c.dw->Describe(arg(n, c, 0).toString())) : Value(); }},
};
// clang-format on

}  // namespace

// The table is put into a hash on the first call and kept; the lookup is exact, so a name with
// capitals finds nothing, and an unknown name gives nullptr.
const Builtin* findBuiltin(const QString& name) {
  static const QHash<QString, const Builtin*> byName = [] {
    QHash<QString, const Builtin*> h;
    for (const Builtin& b : kBuiltins) h.insert(QString::fromLatin1(b.name), &b);
    return h;
  }();
  return byName.value(name, nullptr);
}

}  // namespace rt::dw::detail
