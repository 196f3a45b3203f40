#include "rt/dw/header_sort.h"

#include "rt/dw/buffers.h"
#include "rt/values.h"

namespace rt::dw {

void f_dwsort(DataWindow& fdw_dw, const QString& fdwo_dwo) {
  const QString up = QStringLiteral("▲"), down = QStringLiteral("▼");
  auto unmark = [&](QString s) {
    if (s.endsWith(up) || s.endsWith(down)) s.chop(1);
    return s;
  };
  // header texts go back as quoted literals: a quote in a header cannot break the Modify
  auto quoted = [](QString s) { return "'" + s.replace("~", "~~").replace("'", "~'") + "'"; };
  // A header of several lines is answered in double quotes; its own text is inside them.
  auto textOf = [&](const QString& object) {
    QString s = fdw_dw.Describe(object + ".text");
    if (s.size() >= 2 && s.startsWith('"') && s.endsWith('"') && (s.contains('\n') || s.contains('\r')))
      s = s.mid(1, s.size() - 2).replace("~\"", "\"");
    return s;
  };
  const long long p = Pos(fdwo_dwo, "_t");
  if (p == 0) return;
  const QString ls_col = Left(fdwo_dwo, p - 1);
  const QString tag = fdw_dw.Describe(fdwo_dwo + ".Tag");
  QString ls_format;
  if (tag == ls_col + "A") {
    ls_format = ls_col + " A";
    fdw_dw.Modify(fdwo_dwo + ".Tag=" + quoted(ls_col + "D"));
  } else if (tag == ls_col + "D") {
    ls_format = ls_col + " D";
    fdw_dw.Modify(fdwo_dwo + ".Tag=" + quoted(ls_col + "A"));
  } else {
    ls_format = ls_col + " A";
    fdw_dw.Modify(fdwo_dwo + ".Tag=" + quoted(ls_col + "D"));
  }
  const long long count = Long(fdw_dw.Describe("DataWindow.Column.Count"));
  for (long long i = 1; i <= count; ++i) {
    const QString name = fdw_dw.Describe("#" + QString::number(i) + ".Name");
    const QString header = name + "_t";
    if (fdw_dw.Describe(header + ".type") != "text") continue;  // no header of its own
    fdw_dw.Modify(header + ".text=" + quoted(unmark(textOf(header))));
  }
  const QString text = unmark(textOf(fdwo_dwo));
  fdw_dw.Modify(fdwo_dwo + ".text=" + quoted(text + (ls_format.endsWith("A") ? up : down)));
  fdw_dw.SetSort(ls_format);
  fdw_dw.Sort();
}

}  // namespace rt::dw
