// The export's string service: padding, trimming, clean-up, character tests, quoting and
// word capitals.
#include <gtest/gtest.h>

#include <functional>

#include "export/string_test_util.h"
#include "points/export/n_dwr_string.h"

using namespace dwrtest;

namespace {
// A Han character, above 126, so the trims and removals that drop everything above 126 take it
// out.
const QString kHan = QString::fromUtf8("中");
// The row break that the row clean-up cases are built from.
const QString kCrLf = "\r\n";
}  // namespace

// Pads with spaces to the given length and never cuts. A length at or below the source length, or
// a negative one, returns the source unchanged. Length is counted in characters, so "中" padded to
// 2 gets one space. A null source or length gives null.
TEST(StringText, PadsWithSpacesUpToTheLength) {
  n_dwr_string str;
  struct Case {
    Str source;
    std::optional<long> length;
    Str left, right;
  } cases[] = {
      {S("abc"), 5, S("  abc"), S("abc  ")},
      {S("abc"), 3, S("abc"), S("abc")},
      {S("abc"), 2, S("abc"), S("abc")},
      {S("abc"), 0, S("abc"), S("abc")},
      {S("abc"), -1, S("abc"), S("abc")},
      {S("abcdef"), 3, S("abcdef"), S("abcdef")},
      {S(""), 2, S("  "), S("  ")},
      {kHan, 2, " " + kHan, kHan + " "},
      {N, 3, N, N},
      {S("a"), std::nullopt, N, N},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(str.of_padleft(c.source, c.length), c.left);
    EXPECT_EQ(str.of_padright(c.source, c.length), c.right);
  }
}

// The one-argument forms remove only spaces, so "\t" and "\r\n" stay. The two-argument forms
// remove spaces when the flag is true and nothing when it is false. The three-argument forms add a
// non-printing class: tab, CR, LF and codes above 126. Example: "\r\n中 a" with non-printing only
// loses "\r\n中" on the left and stops at the space, giving " a".
TEST(StringText, TrimsByTheChosenClasses) {
  n_dwr_string str;
  using B = std::optional<bool>;
  struct Case {
    Str source;
    // Chooses which overload a case calls; the flags are ignored when args is 1.
    int args;  // 1, 2 or 3 arguments
    B spaces, nonprint;
    Str left, right, both;
  } cases[] = {
      // one argument: spaces only
      {S("  a b  \r\n"), 1, {}, {}, S("a b  \r\n"), S("  a b  \r\n"), S("a b  \r\n")},
      {S("\t a "), 1, {}, {}, S("\t a "), S("\t a"), S("\t a")},
      {S("   "), 1, {}, {}, S(""), S(""), S("")},
      {S(""), 1, {}, {}, S(""), S(""), S("")},
      // two arguments
      {S("  a  "), 2, true, {}, S("a  "), S("  a"), S("a")},
      {S("  a  "), 2, false, {}, S("  a  "), S("  a  "), S("  a  ")},
      // both flags: tabs, CR, LF, spaces and everything above 126 go from the ends
      {"\t\r\n a" + kHan + " b " + kHan + "\r\n", 3, true, true, "a" + kHan + " b " + kHan + "\r\n",
       "\t\r\n a" + kHan + " b", "a" + kHan + " b"},
      {kHan + kHan, 3, true, true, S(""), S(""), S("")},
      // non-printing only: a space stops the trim
      {S(" a \r\n"), 3, false, true, S(" a \r\n"), S(" a "), S(" a ")},
      {"\r\n" + kHan + " a", 3, false, true, S(" a"), "\r\n" + kHan + " a", S(" a")},
      // spaces only, by flags
      {S("  a  "), 3, true, false, S("a  "), S("  a"), S("a")},
      {S("  a  "), 3, false, false, S("  a  "), S("  a  "), S("  a  ")},
      {S(""), 3, true, true, S(""), S(""), S("")},
      // nulls
      {N, 1, {}, {}, N, N, N},
      {S("a"), 2, std::nullopt, {}, N, N, N},
      {S("a"), 3, true, std::nullopt, N, N, N},
      {S("a"), 3, std::nullopt, true, N, N, N},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.value_or("<null>").toStdString() + " args " + std::to_string(c.args));
    if (c.args == 1) {
      EXPECT_EQ(str.of_lefttrim(c.source), c.left);
      EXPECT_EQ(str.of_righttrim(c.source), c.right);
      EXPECT_EQ(str.of_trim(c.source), c.both);
    } else if (c.args == 2) {
      EXPECT_EQ(str.of_lefttrim(c.source, c.spaces), c.left);
      EXPECT_EQ(str.of_righttrim(c.source, c.spaces), c.right);
      EXPECT_EQ(str.of_trim(c.source, c.spaces), c.both);
    } else {
      EXPECT_EQ(str.of_lefttrim(c.source, c.spaces, c.nonprint), c.left);
      EXPECT_EQ(str.of_righttrim(c.source, c.spaces, c.nonprint), c.right);
      EXPECT_EQ(str.of_trim(c.source, c.spaces, c.nonprint), c.both);
    }
  }
}

// of_removenonprint drops tab, CR, LF, 127, 160 and the Han character from every position but
// keeps spaces, giving "abc d". of_removewhitespace drops codes 8 to 13 and the space, but keeps
// 160 and 12288.
TEST(StringText, RemovesClassesEverywhere) {
  n_dwr_string str;
  const QString mixed = "a" + kHan + "\tb\r\nc" + C(127) + " d" + C(160);
  EXPECT_EQ(str.of_removenonprint(mixed), S("abc d"));
  const QString white = C(8) + "a\tb\nc" + C(11) + "d" + C(12) + "e\rf g" + C(160) + C(12288);
  EXPECT_EQ(str.of_removewhitespace(white), "abcdefg" + C(160) + C(12288));
  EXPECT_EQ(str.of_removenonprint(S("")), S(""));
  EXPECT_EQ(str.of_removewhitespace(S("")), S(""));
  EXPECT_EQ(str.of_removenonprint(N), std::nullopt);
  EXPECT_EQ(str.of_removewhitespace(N), std::nullopt);
}

// Spaces at the end of each CRLF row are removed, and so are empty rows at the end. A leading row
// break, an empty row in the middle, and leading spaces all stay. A lone "\n" is not a row break,
// so "a  \n" is unchanged and only the final "  " of "a  \n  " goes. A null source gives "". Both
// method names are checked against the same result.
TEST(StringText, RowCleanUpDropsTrailingSpacesAndEmptyRows) {
  n_dwr_string str;
  struct Case {
    Str source;
    QString result;
  } cases[] = {
      {"a  " + kCrLf + "b " + kCrLf + "  " + kCrLf + kCrLf, "a" + kCrLf + "b"},
      {kCrLf + "a", kCrLf + "a"},
      {"  a" + kCrLf + kCrLf + "b", "  a" + kCrLf + kCrLf + "b"},
      {S("a  \n"), "a  \n"},
      {S("a  \n  "), "a  \n"},
      {S("text   "), "text"},
      {S(""), ""},
      {S("    "), ""},
      {kCrLf, ""},
      {N, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.value_or("<null>").toStdString());
    EXPECT_EQ(str.of_remove_last_spaces_and_empty_rows(c.source), c.result);
    EXPECT_EQ(str.of_remove_last_spaces_empty_rows(c.source), c.result);
  }
}

TEST(StringText, CharacterClassTests) {
  n_dwr_string str;
  using Test = std::function<std::optional<bool>(const Str&)>;
  struct Case {
    const char* name;
    Test test;
    std::vector<Str> yes, no;
  } cases[] = {
      {"isnum",
       [&](const Str& s) { return str.of_isnum(s); },
       {S("0123456789"), S("7")},
       {S("-1"), S("1.5"), S(" 1"), S("1 "), QString::fromUtf8("１２"), S("")}},
      {"isalpha",
       [&](const Str& s) { return str.of_isalpha(s); },
       {S("abcXYZ")},
       {S("ab cd"), QString::fromUtf8("é"), kHan, S("a1"), S("")}},
      {"isalphanum", [&](const Str& s) { return str.of_isalphanum(s); }, {S("A1b2")}, {S("A_1"), S("")}},
      {"iswhitespace",
       [&](const Str& s) { return str.of_iswhitespace(s); },
       {S("\t\r\n "), C(8), C(11) + C(12)},
       {C(160), C(12288), S(" a"), S("")}},
      {"isspace", [&](const Str& s) { return str.of_isspace(s); }, {S("   "), S(" ")}, {S("\t"), S(" \n"), S("")}},
      {"ispunctuation",
       [&](const Str& s) { return str.of_ispunctuation(s); },
       {S("?!"), S("\""), S("'.,:;")},
       {S("-"), S("()"), S(", "), S("")}},
      {"isprintable",
       [&](const Str& s) { return str.of_isprintable(s); },
       {S(" "), S("~"), S("a ~")},
       {S("a\tb"), kHan, C(127), S("")}},
      {"isformat",
       [&](const Str& s) { return str.of_isformat(s); },
       {S("#$%"), S("\\"), S("{}~[]`")},
       {S(" "), S("a#"), S("1"), QString::fromUtf8("。"), S("")}},
      {"iscomparisonoperator",
       [&](const Str& s) { return str.of_iscomparisonoperator(s); },
       {S("<>"), S(">="), S("=<"), S("==")},
       {S("!="), S("= "), S("")}},
      {"isarithmeticoperator",
       [&](const Str& s) { return str.of_isarithmeticoperator(s); },
       {S("(+)"), S("^"), S("*/-")},
       {S("%"), S("="), S("a"), S("")}},
      {"islower", [&](const Str& s) { return str.of_islower(s); }, {S("abc1"), S("123"), S("")}, {S("aBc")}},
      {"isupper", [&](const Str& s) { return str.of_isupper(s); }, {S("ABC"), S("123"), S("")}, {S("Abc")}},
  };
  // Each predicate is true for its yes strings, false for its no strings, and null for a null
  // argument. An empty string is false for every predicate except of_islower and of_isupper. Those
  // pass digits and "" because they only fail on a letter of the other case. The cases show that
  // digits, letters and whitespace are ASCII-only: full-width digits, "é", 160 and 12288 all fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Str& s : c.yes) EXPECT_EQ(c.test(s), true) << s->toStdString();
    for (const Str& s : c.no) EXPECT_EQ(c.test(s), false) << s->toStdString();
    EXPECT_EQ(c.test(N), std::nullopt);
  }
  // of_isempty returns a plain bool: true for null and "", false for a single space.
  EXPECT_TRUE(str.of_isempty(N));
  EXPECT_TRUE(str.of_isempty(S("")));
  EXPECT_FALSE(str.of_isempty(S(" ")));
}

// of_quote wraps the source in double quotes without escaping any inside it.
TEST(StringText, QuoteAndWordCapitals) {
  n_dwr_string str;
  EXPECT_EQ(str.of_quote(S("abc")), S("\"abc\""));
  EXPECT_EQ(str.of_quote(S("")), S("\"\""));
  EXPECT_EQ(str.of_quote(S("a\"b")), S("\"a\"b\""));
  EXPECT_EQ(str.of_quote(N), std::nullopt);

  // of_wordcap capitalises a letter that follows a non-letter and lowercases the rest. Traced
  // through the cases: "-", a digit, a blank or "中" start a new word ("3rd" gives "3Rd", "中abc"
  // gives "中Abc"). An apostrophe after a letter does not ("o'neil's" gives "O'neil's"). "É" is
  // lowered to "é" and not counted as a letter, so the "C" after it is capitalised.
  struct Case {
    Str in, out;
  } cases[] = {
      {S("MAIN STREET"), S("Main Street")},
      {S("hello-world"), S("Hello-World")},
      {S("o'neil's pub"), S("O'neil's Pub")},
      {S("3rd avenue"), S("3Rd Avenue")},
      {S("'quoted' word"), S("'quoted' Word")},
      {kHan + "abc", kHan + "Abc"},
      {QString::fromUtf8("ÉCOLE école"), QString::fromUtf8("éCole éCole")},
      {S("line\r\nnext"), S("Line\r\nNext")},
      {S(""), S("")},
      {N, N},
  };
  for (const Case& c : cases) EXPECT_EQ(str.of_wordcap(c.in), c.out) << c.in.value_or("<null>").toStdString();
}
