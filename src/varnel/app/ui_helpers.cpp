#include "varnel/app/ui_helpers.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <sqlite3.h>

#include "rt/controls.h"
#include "rt/sql.h"

#include "rt/dw/datawindow.h"
#include "rt/values.h"

void f_dwsort(rt::dw::DataWindow& fdw_dw, const QString& fdwo_dwo) {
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
  const long long p = rt::Pos(fdwo_dwo, "_t");
  if (p == 0) return;
  const QString ls_col = rt::Left(fdwo_dwo, p - 1);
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
  const long long count = rt::Long(fdw_dw.Describe("DataWindow.Column.Count"));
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

void toggle_calendar(QCalendarWidget* mc) {
  if (mc->isHidden()) {
    mc->show();
    mc->setEnabled(true);
    mc->raise();
  } else {
    mc->hide();
    mc->setEnabled(false);
  }
}

QString picked_date_text(const QDate& d) {
  return QString::number(d.year()) + "-" + QString("%1").arg(d.month(), 2, 10, QChar('0')) + "-" +
         QString("%1").arg(d.day(), 2, 10, QChar('0'));
}

int column_length(const QString& table, const QString& column) {
  sqlite3* db = rt::sqlca().handle();
  if (!db) return 0;
  // the table's own definition, read outside any transaction
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "select sql from sqlite_master where type = 'table' and lower(name) = lower(?)", -1, &st,
                         nullptr) != SQLITE_OK)
    return 0;
  const QByteArray name = table.toUtf8();
  sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
  QString sql;
  if (sqlite3_step(st) == SQLITE_ROW) sql = QString::fromUtf8((const char*)sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  const QRegularExpression check("check\\s*\\(\\s*length\\s*\\(\\s*" + QRegularExpression::escape(column) +
                                     "\\s*\\)\\s*<=\\s*(\\d+)\\s*\\)",
                                 QRegularExpression::CaseInsensitiveOption);
  const auto m = check.match(sql);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void limit_to_column(rt::SingleLineEdit* edit, const QString& table, const QString& column) {
  if (int n = column_length(table, column)) edit->setLimit(n);
}

void limit_to_column(QComboBox* list, const QString& table, const QString& column) {
  int n = column_length(table, column);
  if (n && list->lineEdit()) list->lineEdit()->setMaxLength(n);
}
