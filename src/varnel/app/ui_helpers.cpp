/*
 * Shared window helpers: date pickers, text-length limits read from the CHECK constraints in a
 * table's stored definition, printing of the transaction list, storing a setting, and showing
 * database failures later. column_length and limit_to_columns each read the table's definition
 * from sqlite_master once per call, then find the wanted column's limit in that text.
 * LaterFailures collects sqlca failures through note() while a read or unit holds the database,
 * and show() displays them once it has ended.
 */
#include "varnel/app/ui_helpers.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>

#include "rt/controls.h"
#include "rt/paths.h"
#include "rt/profile.h"
#include "rt/dw/datawindow.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"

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

// Month and day are zero-padded to two digits, so the third day of the third month ends in
// "-03-03".
QString picked_date_text(const QDate& d) {
  return QString::number(d.year()) + "-" + QString("%1").arg(d.month(), 2, 10, QChar('0')) + "-" +
         QString("%1").arg(d.day(), 2, 10, QChar('0'));
}

namespace {
// The table's definition as the database holds it ("" for none); nothing when the read failed.
std::optional<QString> table_definition(const QString& table) {
  rt::Transaction& t = rt::sqlca();
  QString sql;
  // When there is no connection, the table reads as having no definition, so every column gets no
  // limit and no failure is reported.
  if (!t.isConnected()) return sql;
  if (t.SelectInto("select sql from sqlite_master where type = 'table' and lower(name) = lower(?)", {table}, {sql}) < 0)
    return std::nullopt;
  return sql;
}

int length_in(const QString& definition, const QString& column) {
  // Only the first match counts. For example, a definition holding CHECK (length(name) <= 20)
  // gives 20 for the column name. The column name is escaped, so any regex characters in it match
  // literally.
  const QRegularExpression check(
      "check\\s*\\(\\s*length\\s*\\(\\s*" + QRegularExpression::escape(column) + "\\s*\\)\\s*<=\\s*(\\d+)\\s*\\)",
      QRegularExpression::CaseInsensitiveOption);
  const auto m = check.match(definition);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}
}  // namespace

std::optional<int> column_length(const QString& table, const QString& column) {
  const std::optional<QString> definition = table_definition(table);
  if (!definition) return std::nullopt;
  return length_in(*definition, column);
}

bool limit_to_columns(const QString& table, std::initializer_list<ColumnField> fields) {
  // one read for every field: a database another station holds is waited for once
  const std::optional<QString> definition = table_definition(table);
  if (!definition) {
    show_failure(Outcome::fail(rt::sqlca()));
    return false;
  }
  for (const ColumnField& f : fields) {
    const int n = length_in(*definition, QString::fromUtf8(f.column));
    // Zero means no limit was found, so the field keeps whatever limit it already had.
    if (n <= 0) continue;
    if (auto* edit = qobject_cast<rt::SingleLineEdit*>(f.field)) edit->setLimit(n);
    else if (auto* list = qobject_cast<QComboBox*>(f.field); list && list->lineEdit())
      list->lineEdit()->setMaxLength(n);
  }
  return true;
}

void print_transaction_list(rt::dw::DataWindow& dw, const QString& printer) {
  const long n_job = rt::dw::PrintOpen("交易清单打印", printer);
  if (n_job == -1) {
    rt::MessageBox("打   印   出   错", "错误：   打印交易清单出错！可能是没有安装打印机。", rt::Icon::StopSign);
    return;
  }
  if (rt::dw::PrintDataWindow(n_job, dw) == -1) {
    // The opened job is cancelled, not closed, when its contents could not be sent.
    rt::dw::PrintCancel(n_job);
    rt::MessageBox("打   印   出   错", "错误 ：   打印交易清单出错！", rt::Icon::StopSign);
  } else if (rt::dw::PrintClose(n_job) != 1) {
    rt::MessageBox("打   印   出   错", "错误 ：   打印交易清单出错！", rt::Icon::StopSign);
  } else {
    rt::MessageBox("打   印   完   成", "数据送入打印机结束！");
  }
}

bool store_setting(const QString& section, const QString& key, const QString& value,
                   const std::function<void(const QString& held)>& shown) {
  if (rt::SetProfileString(ini_file, section, key, value) == 1) return true;
  rt::MessageBox("错误", "设置没有保存：无法写入配置文件 " + rt::nativePath(ini_file) + "！", rt::Icon::StopSign);
  // The default is empty, so `shown` gets an empty text when the file holds no value for the key.
  if (shown) shown(rt::ProfileString(ini_file, section, key, ""));
  return false;
}

void LaterFailures::note() {
  if (rt::sqlca().SQLCode < 0) kept_.push_back(Outcome::fail(rt::sqlca()));
}

bool LaterFailures::show() {
  const bool any = !kept_.empty();
  for (const Outcome& o : kept_) show_failure(o);
  kept_.clear();
  return any;
}
