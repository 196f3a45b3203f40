/*
 * Cuts the text at each separator and writes the pieces into as_array from index 1 on, growing the
 * vector when needed.
 */
#include "varnel/settings/split.h"

int split(const std::optional<QString>& as_string, const std::optional<QString>& as_separator,
          std::vector<QString>& as_array) {
  if (!as_string || !as_separator) return 0;
  const QString& sep = *as_separator;
  // an empty separator matches nowhere: the whole text is one piece
  if (sep.isEmpty()) {
    if (as_array.size() < 2) as_array.resize(2);
    as_array[1] = *as_string;
    return 1;
  }
  // The appended separator closes the last piece. For example, "a,,b" with "," gives "a", "", "b"
  // and returns 3, and an empty text gives one empty piece.
  const QString work = *as_string + sep;
  qsizetype start = 0;
  size_t index = 1;
  qsizetype p = work.indexOf(sep, start);
  while (p >= 0) {
    if (as_array.size() <= index) as_array.resize(index + 1);
    as_array[index] = work.mid(start, p - start);
    start = p + sep.size();
    ++index;
    p = work.indexOf(sep, start);
  }
  return int(index - 1);
}
