#pragma once
// The export's string service: splitting and joining, tokens, key-value lists, searching,
// counting and replacing, trimming and padding, character tests, quoting and code pages.
// It keeps no state: declare a local `n_dwr_string` and call it.
//
// Null is observable: a string is a `std::optional<QString>` (nullopt = null, which differs
// from the empty string), and so are the booleans and numbers that may be null. Arrays count
// from 1 in the operations' descriptions; here element 1 is index 0 of the vector. Positions
// and lengths count UTF-16 code units, from 1; 0 means "not found".
//
// An empty delimiter, separator, keyword or search text is never found (every operation ends).
#include <QString>
#include <optional>
#include <vector>

using dwr_str = std::optional<QString>;

class n_dwr_string {
 public:
  // ---- tokens, arrays and key-value lists ----
  // Splits at the delimiter (case ignored). Null for a null argument (array unchanged); 0 for
  // a source of spaces only (array unchanged). Elements after the count keep their values.
  std::optional<long> of_parsetoarray(const dwr_str& as_source, const dwr_str& as_delimiter,
                                      std::vector<QString>& as_array) const;
  // Splits token by token (exact case); the array is emptied first; null source gives 0.
  int of_stringtoarray(const dwr_str& as_source, const dwr_str& as_separator, std::vector<QString>& as_result) const;
  // The text before the first separator; the source keeps what follows it.
  dwr_str of_gettoken(dwr_str& as_source, const dwr_str& as_separator) const;
  // Joins the non-empty elements with the delimiter: 1, or -1 for a null delimiter or an
  // array without elements (the result is then unchanged).
  long of_arraytostring(const std::vector<dwr_str>& as_source, const dwr_str& as_delimiter,
                        dwr_str& as_ref_string) const;
  long of_arraytostring(const std::vector<QString>& as_source, const dwr_str& as_delimiter,
                        QString& as_ref_string) const;
  // The value of a keyword in a list such as a=1;b=2 ("" when absent).
  dwr_str of_getkeyvalue(const dwr_str& as_source, const dwr_str& as_keyword, const dwr_str& as_separator) const;
  // Replaces the value of every entry of the keyword: 1, -1 when there is none, null for a
  // null argument.
  std::optional<int> of_setkeyvalue(dwr_str& as_source, const dwr_str& as_keyword, const dwr_str& as_keyvalue,
                                    const dwr_str& as_separator) const;

  // ---- search, count and replace ----
  std::optional<long> of_lastpos(const dwr_str& as_source, const dwr_str& as_target) const;
  std::optional<long> of_lastpos(const dwr_str& as_source, const dwr_str& as_target,
                                 std::optional<long> al_start) const;
  // The short form ignores case.
  std::optional<long> of_countoccurrences(const dwr_str& as_source, const dwr_str& as_target) const;
  std::optional<long> of_countoccurrences(const dwr_str& as_source, const dwr_str& as_target,
                                          std::optional<bool> ab_ignorecase) const;
  // The short form ignores case; inserted text is never searched again.
  dwr_str of_globalreplace(const dwr_str& as_source, const dwr_str& as_old, const dwr_str& as_new) const;
  dwr_str of_globalreplace(const dwr_str& as_source, const dwr_str& as_old, const dwr_str& as_new,
                           std::optional<bool> ab_ignorecase) const;

  // ---- trimming, padding and clean-up ----
  dwr_str of_padleft(const dwr_str& as_source, std::optional<long> al_length) const;
  dwr_str of_padright(const dwr_str& as_source, std::optional<long> al_length) const;
  dwr_str of_lefttrim(const dwr_str& as_source) const;
  dwr_str of_lefttrim(const dwr_str& as_source, std::optional<bool> ab_remove_spaces) const;
  dwr_str of_lefttrim(const dwr_str& as_source, std::optional<bool> ab_remove_spaces,
                      std::optional<bool> ab_remove_nonprint) const;
  dwr_str of_righttrim(const dwr_str& as_source) const;
  dwr_str of_righttrim(const dwr_str& as_source, std::optional<bool> ab_remove_spaces) const;
  dwr_str of_righttrim(const dwr_str& as_source, std::optional<bool> ab_remove_spaces,
                       std::optional<bool> ab_remove_nonprint) const;
  dwr_str of_trim(const dwr_str& as_source) const;
  dwr_str of_trim(const dwr_str& as_source, std::optional<bool> ab_remove_spaces) const;
  dwr_str of_trim(const dwr_str& as_source, std::optional<bool> ab_remove_spaces,
                  std::optional<bool> ab_remove_nonprint) const;
  dwr_str of_removenonprint(const dwr_str& as_source) const;
  dwr_str of_removewhitespace(const dwr_str& as_source) const;
  // Trailing spaces of every CR LF row and the empty rows at the end go; null gives "".
  QString of_remove_last_spaces_and_empty_rows(const dwr_str& as_source) const;
  QString of_remove_last_spaces_empty_rows(const dwr_str& as_source) const;

  // ---- character classes and tests (null for null, except of_isempty) ----
  std::optional<bool> of_islower(const dwr_str& as_source) const;
  std::optional<bool> of_isupper(const dwr_str& as_source) const;
  std::optional<bool> of_iswhitespace(const dwr_str& as_source) const;
  std::optional<bool> of_isalpha(const dwr_str& as_source) const;
  std::optional<bool> of_isalphanum(const dwr_str& as_source) const;
  std::optional<bool> of_isspace(const dwr_str& as_source) const;
  std::optional<bool> of_ispunctuation(const dwr_str& as_source) const;
  bool of_isempty(const dwr_str& as_source) const;
  std::optional<bool> of_isprintable(const dwr_str& as_source) const;
  std::optional<bool> of_isformat(const dwr_str& as_source) const;
  std::optional<bool> of_iscomparisonoperator(const dwr_str& as_source) const;
  std::optional<bool> of_isarithmeticoperator(const dwr_str& as_source) const;
  std::optional<bool> of_isnum(const dwr_str& as_source) const;
  dwr_str of_quote(const dwr_str& as_source) const;
  dwr_str of_wordcap(const dwr_str& as_source) const;

  // ---- quoting and code pages ----
  // Escapes for a quoted string inside a DataWindow expression (~ " ').
  dwr_str of_text_for_expression(const dwr_str& a_str) const;
  // The same for a DataWindow text value, "&" doubled too.
  dwr_str of_text_for_text(const dwr_str& a_str) const;
  // Cyrillic letters between the code page 1251 and the code page 866 layouts.
  dwr_str of_win2dos(const dwr_str& str) const;
  dwr_str of_dos2win(const dwr_str& str) const;

  // One code unit to one code unit case mapping, shared by every operation that ignores case.
  static QString lowerUnits(const QString& s);
  static QString upperUnits(const QString& s);
};
