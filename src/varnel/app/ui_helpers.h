#pragma once
// Control helpers the windows share: the date pickers and the column lengths.
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "varnel/app/outcome.h"

class QCalendarWidget;
class QComboBox;
class QDate;
class QWidget;
namespace rt {
class SingleLineEdit;
}
namespace rt::dw {
class DataWindow;
}

// A date picker: shown, enabled and on top when hidden; else hidden and disabled.
void toggle_calendar(QCalendarWidget* mc);
// A picked date as "yyyy-mm-dd".
QString picked_date_text(const QDate& d);

// The length a text column of the database holds (its CHECK(length(col) <= n)), 0 when the
// column has no such limit; nothing when the table's definition could not be read (sqlca
// tells why).
std::optional<int> column_length(const QString& table, const QString& column);

// A field (a single-line edit or an editable drop-down list) and the column its text goes to.
struct ColumnField {
  QWidget* field;
  const char* column;
};
// Typing and pasting into each field stop at the length of its column of `table`, all read
// from one read of the table's definition. A read that fails is told (show_failure) and limits
// nothing: false then.
bool limit_to_columns(const QString& table, std::initializer_list<ColumnField> fields);

// Prints the list as the job "交易清单打印" on `printer` (none named: the run's printer) and
// tells the operator how it went; "printed" only once the job was handed to the printer system.
void print_transaction_list(rt::dw::DataWindow& dw, const QString& printer = QString());

// Stores one setting of the settings file. When the file cannot be written the operator is told
// under "错误", with the file's name, and `shown` gets the value the file holds, for the switch to
// show it again; false then.
bool store_setting(const QString& section, const QString& key, const QString& value,
                   const std::function<void(const QString& held)>& shown);

// Failures of the statements run while a cursor or a unit is open, shown once it has ended (no
// box while a read or a transaction holds the database).
class LaterFailures {
 public:
  // Keeps the failure of sqlca's last statement, when it failed.
  void note();
  // Shows each kept failure (show_failure) and forgets them; whether there was one.
  bool show();

 private:
  std::vector<Outcome> kept_;
};
