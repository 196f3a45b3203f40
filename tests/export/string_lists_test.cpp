// The export's string service: splitting, joining, tokens, key-value lists, searching,
// counting, replacing, escaping and code pages.
#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "export/string_test_util.h"
#include "points/export/n_dwr_string.h"

using namespace dwrtest;

namespace {

QStringList L(const std::vector<QString>& v) { return QStringList(v.begin(), v.end()); }

}  // namespace

// Each case starts from an empty array, so the expected list is everything the call wrote. The
// traced rules are these. A trailing delimiter adds nothing, so "a;" gives 1, but a leading one
// gives an empty first element. A source of only blanks gives 0. "X" also splits at "x", so
// matching ignores case. "\r\n" leaves a lone "\n" or "\r" inside an element. The full-width
// semicolon in the Han case is not ";". A null source or delimiter gives no count at all.
TEST(StringLists, ParseToArraySplitsAtTheDelimiterWithoutCase) {
  struct Case {
    Str source, delimiter;
    // Optional because a null source or delimiter makes the call return null instead of a number.
    std::optional<long> count;
    QStringList elements;  // the array after the call (it starts empty)
  } cases[] = {
      {S("a;b;c"), S(";"), 3, {"a", "b", "c"}},
      {S("a;;c"), S(";"), 3, {"a", "", "c"}},
      {S(";a"), S(";"), 2, {"", "a"}},
      {S("a;"), S(";"), 1, {"a"}},
      {S("a;b;"), S(";"), 2, {"a", "b"}},
      {S("abc"), S(";"), 1, {"abc"}},
      {S(" a b "), S(";"), 1, {" a b "}},
      {S("   "), S(";"), 0, {}},
      {S(""), S(";"), 0, {}},
      {S(";"), S(";"), 1, {""}},
      {S("aXbxc"), S("X"), 3, {"a", "b", "c"}},
      {S("r1\r\nr2\nr3\rr4\r\n"), S("\r\n"), 2, {"r1", "r2\nr3\rr4"}},
      {S("header\tdetail\tsummary"), S("\t"), 3, {"header", "detail", "summary"}},
      {S("甲；乙;丙"), S(";"), 2, {"甲；乙", "丙"}},
      {S("abc"), S(""), 1, {"abc"}},  // an empty delimiter is never found
      {N, S(";"), std::nullopt, {}},
      {S("a;b"), N, std::nullopt, {}},
  };
  // One instance serves every case; the array, not the object, is what starts fresh for each case.
  n_dwr_string str;
  for (const Case& c : cases) {
    // Names the failing case by its source, with "<null>" standing in the trace text for a null
    // source.
    SCOPED_TRACE(c.source.value_or("<null>").toStdString());
    // A new empty vector per case, so elements from an earlier case cannot show up in this one.
    std::vector<QString> a;
    EXPECT_EQ(str.of_parsetoarray(c.source, c.delimiter, a), c.count);
    EXPECT_EQ(L(a), c.elements);
  }
}

// The array is not cleared first: the call writes only its first count slots. Example: five
// elements and "x;y" give count 2, so "1" and "2" become "x" and "y" while "3", "4" and "5"
// remain.
TEST(StringLists, ParseToArrayKeepsElementsPastTheCount) {
  n_dwr_string str;
  std::vector<QString> a = {"1", "2", "3", "4", "5"};
  EXPECT_EQ(str.of_parsetoarray(S("x;y"), S(";"), a), 2);
  EXPECT_EQ(L(a), QStringList({"x", "y", "3", "4", "5"}));
  // nothing to split, or null: the array is left alone
  EXPECT_EQ(str.of_parsetoarray(S("  "), S(";"), a), 0);
  EXPECT_EQ(str.of_parsetoarray(N, S(";"), a), std::nullopt);
  EXPECT_EQ(L(a), QStringList({"x", "y", "3", "4", "5"}));
}

// Unlike of_parsetoarray, this call empties the array before filling it, so the five old entries
// are gone afterwards. It matches the separator by exact case: "aXbxc" at "X" gives "a" and "bxc".
// A blank-only source is one element. A null source gives 0 rather than null. A null or empty
// separator gives the whole source as a single element.
TEST(StringLists, StringToArrayEmptiesItsArrayAndKeepsCase) {
  struct Case {
    Str source, separator;
    int count;
    QStringList elements;
  } cases[] = {
      {S("a;b"), S(";"), 2, {"a", "b"}},
      {S("a;b;"), S(";"), 2, {"a", "b"}},
      {S(";a"), S(";"), 2, {"", "a"}},
      {S("a;;b"), S(";"), 3, {"a", "", "b"}},
      {S(""), S(";"), 0, {}},
      {N, S(";"), 0, {}},
      {S("  "), S(";"), 1, {"  "}},
      {S("aXbxc"), S("X"), 2, {"a", "bxc"}},
      {S("a;;b;;c"), S(";;"), 3, {"a", "b", "c"}},
      {S("a;b"), N, 1, {"a;b"}},  // no separator: one element, and the call ends
      {S("a;b"), S(""), 1, {"a;b"}},
  };
  n_dwr_string str;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.value_or("<null>").toStdString());
    // Prefilled so that the emptying is visible: any leftover "old" entry would fail the
    // comparison.
    std::vector<QString> a = {"old1", "old2", "old3", "old4", "old5"};
    EXPECT_EQ(str.of_stringtoarray(c.source, c.separator, a), c.count);
    EXPECT_EQ(L(a), c.elements);
  }
}

// of_gettoken takes the source by reference and returns the text before the first separator. It
// cuts that text and the separator off the source. When no separator is found, the whole source is
// returned and the source becomes empty.
TEST(StringLists, GetTokenTakesTheFrontOffTheSource) {
  n_dwr_string str;
  Str src = S("a;b;c");
  EXPECT_EQ(str.of_gettoken(src, S(";")), S("a"));
  EXPECT_EQ(src, S("b;c"));
  EXPECT_EQ(str.of_gettoken(src, S(";")), S("b"));
  EXPECT_EQ(src, S("c"));
  EXPECT_EQ(str.of_gettoken(src, S(";")), S("c"));
  EXPECT_EQ(src, S(""));
  // After the last token the source is an empty string, not null; Str being optional lets the test
  // tell the two apart.
  ASSERT_TRUE(src.has_value());  // empty, not null

  // A two-character separator is removed whole, so the rest starts at "b", not at ";b".
  src = S("a;;b;;c");
  EXPECT_EQ(str.of_gettoken(src, S(";;")), S("a"));
  EXPECT_EQ(src, S("b;;c"));
  // A leading separator yields an empty token and removes just that separator.
  src = S(";x");
  EXPECT_EQ(str.of_gettoken(src, S(";")), S(""));
  EXPECT_EQ(src, S("x"));
  src = S("x;");
  EXPECT_EQ(str.of_gettoken(src, S(";")), S("x"));
  EXPECT_EQ(src, S(""));
  // "x" does not match "X", so no separator is found: the whole string comes back and the source
  // is emptied.
  src = S("aXb");  // exact case
  EXPECT_EQ(str.of_gettoken(src, S("x")), S("aXb"));
  EXPECT_EQ(src, S(""));
  // null arguments: null, source unchanged
  src = S("a;b");
  // A null separator gives null and leaves the source as it was.
  EXPECT_EQ(str.of_gettoken(src, N), std::nullopt);
  EXPECT_EQ(src, S("a;b"));
  // A null source gives null and stays null.
  Str none;
  EXPECT_EQ(str.of_gettoken(none, S(";")), std::nullopt);
  EXPECT_EQ(none, std::nullopt);
}

// of_arraytostring joins elements with the delimiter, skipping empty and null ones. It returns 1
// and writes the joined text into the out argument. An empty array or a null delimiter returns -1
// and leaves the out argument untouched.
TEST(StringLists, ArrayToStringLeavesOutEmptyAndNullElements) {
  n_dwr_string str;
  struct Case {
    std::vector<Str> elements;
    Str delimiter;
    long result;
    Str joined;  // the by-reference result, which starts as "keep"
  } cases[] = {
      {{S("a"), S(""), S("b"), N}, S(";"), 1, S("a;b")},
      {{S(""), S("a")}, S(";"), 1, S("a")},
      {{S("a"), S("b"), S("c")}, S(", "), 1, S("a, b, c")},
      {{S(""), S("")}, S(";"), 1, S("")},
      {{}, S(";"), -1, S("keep")},
      {{S("a")}, N, -1, S("keep")},
  };
  for (const Case& c : cases) {
    // Reset to "keep" each time, so a -1 case is shown to leave the previous text in place.
    Str out = S("keep");
    EXPECT_EQ(str.of_arraytostring(c.elements, c.delimiter, out), c.result);
    EXPECT_EQ(out, c.joined);
  }
  // the plain-text form the display formats use
  QString joined = "keep";
  // The QString overload behaves the same: "0.00", "" and "-0.00" join to "0.00;-0.00", with the
  // empty element dropped.
  EXPECT_EQ(str.of_arraytostring(std::vector<QString>{"0.00", "", "-0.00"}, S(";"), joined), 1);
  EXPECT_EQ(joined, "0.00;-0.00");
  // An empty vector returns -1 and keeps the earlier "0.00;-0.00".
  EXPECT_EQ(str.of_arraytostring(std::vector<QString>{}, S(";"), joined), -1);
  EXPECT_EQ(joined, "0.00;-0.00");
}

// The keyword matches a whole key regardless of case, so "B" finds "b". "ab=1" is not taken for
// "b", and "a=b" is not taken for "b" either. Spaces around the value are dropped. A missing key,
// an entry without "=", or an empty keyword gives "" rather than null. Any null argument gives
// null.
TEST(StringLists, GetKeyValueFindsTheFirstEntryThatCounts) {
  struct Case {
    Str source, keyword, separator, value;
  } cases[] = {
      {S("a=1;b=2"), S("b"), S(";"), S("2")},
      {S("a=1;b=2"), S("B"), S(";"), S("2")},
      {S("a=1;b=2"), S("c"), S(";"), S("")},
      {S("a=1;b=2"), S("a"), S(";"), S("1")},
      {S("a = 1 ;b=2"), S("a"), S(";"), S("1")},
      {S("ab=1;b=2"), S("b"), S(";"), S("2")},
      {S("a=b;b=2"), S("b"), S(";"), S("2")},
      {S("a=;b=2"), S("a"), S(";"), S("")},
      {S("a"), S("a"), S(";"), S("")},
      {S("x=1;;y=2;;z=3"), S("y"), S(";;"), S("2")},
      {S("Name=张三;Tel=123"), S("name"), S(";"), S("张三")},
      {N, S("a"), S(";"), N},
      {S("a=1"), N, S(";"), N},
      {S("a=1"), S("a"), N, N},
      {S("a=1"), S(""), S(";"), S("")},
  };
  n_dwr_string str;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.value_or("<null>").toStdString() + " / " + c.keyword.value_or("<null>").toStdString());
    EXPECT_EQ(str.of_getkeyvalue(c.source, c.keyword, c.separator), c.value);
  }
}

// Returns 1 when something was replaced, -1 when nothing was, and null for any null argument.
// Matching is looser than in of_getkeyvalue: "b" also hits "ab=1", and both values become 5. The
// new value replaces everything from "=" up to the separator: "a = 1 ;b=2" becomes "a =x;b=2".
// Case is ignored ("A=1" with "a"), and every matching entry is changed ("a=1;a=2" gives
// "a=3;a=3").
TEST(StringLists, SetKeyValueReplacesEveryValueOfTheKeyword) {
  struct Case {
    Str source, keyword, value, separator;
    std::optional<int> result;
    Str after;
  } cases[] = {
      {S("a=1;b=2"), S("b"), S("9"), S(";"), 1, S("a=1;b=9")},
      {S("a=1;b=2"), S("a"), S("7"), S(";"), 1, S("a=7;b=2")},
      {S("a=1;b=2"), S("c"), S("7"), S(";"), -1, S("a=1;b=2")},
      {S("a = 1 ;b=2"), S("a"), S("x"), S(";"), 1, S("a =x;b=2")},
      {S("a=1;a=2"), S("a"), S("3"), S(";"), 1, S("a=3;a=3")},
      {S("ab=1;b=2"), S("b"), S("5"), S(";"), 1, S("ab=5;b=5")},
      {S("a=1;;b=2"), S("a"), S("7"), S(";;"), 1, S("a=7;;b=2")},
      {S("A=1"), S("a"), S("2"), S(";"), 1, S("A=2")},
      // a value that holds the keyword and "=" is written once; the call ends
      {S("b=1"), S("b"), S("b="), S(";"), 1, S("b=b=")},
      {S("a=1"), S("a"), N, S(";"), std::nullopt, S("a=1")},
      {S("a=1"), N, S("2"), S(";"), std::nullopt, S("a=1")},
      {S("a=1"), S("a"), S("2"), N, std::nullopt, S("a=1")},
  };
  n_dwr_string str;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.value_or("<null>").toStdString() + " / " + c.keyword.value_or("<null>").toStdString());
    // A copy, because the call rewrites its source argument in place and the case table is const.
    Str src = c.source;
    EXPECT_EQ(str.of_setkeyvalue(src, c.keyword, c.value, c.separator), c.result);
    EXPECT_EQ(src, c.after);
  }
  // A null source returns null and stays null.
  Str none;
  EXPECT_EQ(str.of_setkeyvalue(none, S("a"), S("1"), S(";")), std::nullopt);
  EXPECT_EQ(none, std::nullopt);
}

// Positions are 1-based, and the search runs backwards from start. In "abcabc" the two "bc" sit at
// 2 and 5. With start 4 the search finds 2; with start 5 it finds 5. A start of 0, or one past the
// length such as 100, searches from the end and gives 5. A negative start gives 0. Matching is
// case-sensitive, so "BC" gives 0. Not found gives 0. Any null argument, including start, gives
// null.
TEST(StringSearch, LastPosCountAndReplace) {
  n_dwr_string str;
  // last position
  struct LastCase {
    Str source, target;
    std::optional<long> start, result;
  } last[] = {
      {S("abcabc"), S("bc"), 4, 2},
      {S("abcabc"), S("bc"), 5, 5},
      {S("abcabc"), S("bc"), 0, 5},
      {S("abcabc"), S("bc"), 100, 5},
      {S("abcabc"), S("bc"), -1, 0},
      {S("abcabc"), S("BC"), 6, 0},
      {S(""), S("a"), 1, 0},
      {S("abc"), S("x"), 3, 0},
      {N, S("a"), 1, std::nullopt},
      {S("a"), N, 1, std::nullopt},
      {S("a"), S("a"), std::nullopt, std::nullopt},
  };
  // The start value is printed so a failing case can be told apart; -99 marks the null start.
  for (const LastCase& c : last)
    EXPECT_EQ(str.of_lastpos(c.source, c.target, c.start), c.result) << c.start.value_or(-99);
  // The two-argument form searches from the end, like a start of 0.
  EXPECT_EQ(str.of_lastpos(S("abcabc"), S("bc")), 5);
  EXPECT_EQ(str.of_lastpos(N, S("bc")), std::nullopt);

  // counting: left to right, no overlap; the short form ignores case
  EXPECT_EQ(str.of_countoccurrences(S("aaaa"), S("aa")), 2);
  EXPECT_EQ(str.of_countoccurrences(S("AbAB"), S("ab")), 2);
  EXPECT_EQ(str.of_countoccurrences(S("AbAB"), S("ab"), false), 0);
  EXPECT_EQ(str.of_countoccurrences(S("AbAB"), S("Ab"), false), 1);
  EXPECT_EQ(str.of_countoccurrences(S("ab"), S("abc")), 0);
  EXPECT_EQ(str.of_countoccurrences(S("abc"), S("")), 0);
  EXPECT_EQ(str.of_countoccurrences(N, S("a")), std::nullopt);
  EXPECT_EQ(str.of_countoccurrences(S("a"), S("a"), std::nullopt), std::nullopt);

  // replacing
  struct ReplaceCase {
    Str source, old, with;
    std::optional<bool> ignoreCase;  // nullopt in `useShort`: the short form
    // True calls the three-argument form, which ignores case; false passes ignoreCase explicitly.
    bool useShort;
    Str result;
  } repl[] = {
      {S("a-b-c"), S("-"), S("+"), {}, true, S("a+b+c")},
      {S("a-b-c"), S("-"), S(""), {}, true, S("abc")},
      {S("aXbxc"), S("x"), S("-"), {}, true, S("a-b-c")},
      {S("aXbxc"), S("x"), S("-"), false, false, S("aXb-c")},
      {S("aaa"), S("a"), S("aa"), {}, true, S("aaaaaa")},
      {S("Hello World"), S("WORLD"), S("There"), {}, true, S("Hello There")},
      {S("Hello World"), S("world"), S("There"), false, false, S("Hello World")},
      {S("abc"), S("x"), S("y"), {}, true, S("abc")},
      {S("[General];[GENERAL]"), S("[general]"), S("@"), {}, true, S("@;@")},
      {S("abc"), S(""), S("y"), {}, true, S("abc")},
      {N, S("a"), S("b"), {}, true, N},
      {S("a"), N, S("b"), {}, true, N},
      {S("a"), S("a"), N, {}, true, N},
      {S("a"), S("a"), S("b"), std::nullopt, false, N},
  };
  // "aaa" with "a" to "aa" gives six a's, so inserted text is not searched again. An empty old
  // text leaves the source as it is. Any null argument, or an explicit null flag, gives null.
  for (const ReplaceCase& c : repl) {
    SCOPED_TRACE(c.source.value_or("<null>").toStdString());
    Str got = c.useShort ? str.of_globalreplace(c.source, c.old, c.with)
                         : str.of_globalreplace(c.source, c.old, c.with, c.ignoreCase);
    EXPECT_EQ(got, c.result);
  }
}

// Both escapes prefix each tilde, single quote and double quote with a tilde. Each source tilde
// therefore becomes exactly two: "~\"'" gives "~~~\"~'", and the tildes added before quotes are
// not doubled again. Only of_text_for_text also doubles "&".
TEST(StringQuoting, EscapesForExpressionsAndTexts) {
  n_dwr_string str;
  struct Case {
    Str source, forExpression, forText;
  } cases[] = {
      {S("~\"'"), S("~~~\"~'"), S("~~~\"~'")},
      {S("&"), S("&"), S("&&")},
      {S("'"), S("~'"), S("~'")},
      {S("~"), S("~~"), S("~~")},
      {S("O'Hara & \"Co\""), S("O~'Hara & ~\"Co~\""), S("O~'Hara && ~\"Co~\"")},
      {S("plain 文本"), S("plain 文本"), S("plain 文本")},
      {S(""), S(""), S("")},
      {N, N, N},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(str.of_text_for_expression(c.source), c.forExpression);
    EXPECT_EQ(str.of_text_for_text(c.source), c.forText);
  }
}

// As traced in the table, of_win2dos moves codes 192 to 239 down by 64 (192 to 128) and 240 to 256
// down by 16 (240 to 224). of_dos2win moves 128 to 175 up by 64 (128 to 192), and several codes
// from 204 to 240 up by 16 (224 to 240). Codes at the range edges, and those such as 65, 127 and
// 1040, stay as they are.
TEST(StringQuoting, CodePageLayoutsMoveTheirRanges) {
  n_dwr_string str;
  struct Case {
    char16_t in, win2dos, dos2win;
  } cases[] = {
      {192, 128, 192}, {239, 175, 255}, {240, 224, 256}, {255, 239, 255},    {256, 240, 256}, {191, 191, 191},
      {257, 257, 257}, {128, 128, 192}, {175, 175, 239}, {176, 176, 176},    {203, 139, 203}, {204, 140, 220},
      {224, 160, 240}, {241, 225, 241}, {65, 65, 65},    {1040, 1040, 1040}, {127, 127, 127},
  };
  // char16_t has no readable printout, so the code is printed as an int to name the failing case.
  for (const Case& c : cases) {
    EXPECT_EQ(str.of_win2dos(C(c.in)), C(c.win2dos)) << int(c.in);
    EXPECT_EQ(str.of_dos2win(C(c.in)), C(c.dos2win)) << int(c.in);
  }
  // whole strings: every position converted, the length kept
  QString w = C(192) + "A" + C(240) + C(1040);
  EXPECT_EQ(str.of_win2dos(w), C(128) + "A" + C(224) + C(1040));
  // Round trip: 192, 200 and 239 become 128, 136 and 175, and of_dos2win brings them back.
  EXPECT_EQ(str.of_dos2win(str.of_win2dos(C(192) + C(200) + C(239))), C(192) + C(200) + C(239));
  // An empty string stays empty, and a null stays null.
  EXPECT_EQ(str.of_win2dos(S("")), S(""));
  EXPECT_EQ(str.of_win2dos(N), std::nullopt);
}
