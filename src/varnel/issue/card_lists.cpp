/*
 * Lists are read through one helper, readRows. It runs a query with a cursor and fetches into a
 * single row buffer that is reused for every row. Each full row goes to a callback, which shapes
 * the row into the caller's list. Failures are noted only once the fetch loop has stopped, and are
 * shown after the cursor closes.
 */
#include "varnel/issue/card_lists.h"

#include <functional>

#include "rt/sql.h"
#include "rt/values.h"
#include "varnel/app/ui_helpers.h"

namespace issue {
namespace {

// Runs `sql` and hands each row's texts (null for a null column) to `take`; false once the read
// failed, told after the cursor has closed.
bool readRows(const QString& sql, const rt::Args& args, size_t columns,
              const std::function<void(const std::vector<std::optional<QString>>&)>& take) {
  rt::Cursor c(rt::sqlca(), sql);
  std::vector<std::optional<QString>> row(columns);
  rt::Intos into(row.begin(), row.end());
  long rc = c.Open(args);
  // The loop stops at the first nonzero code from Open or Fetch. Zero means only that a row was
  // read.
  while (rc == 0) {
    // Each column is cleared before the fetch, so a null column comes back empty instead of still
    // holding the previous row's text.
    for (std::optional<QString>& v : row) v.reset();
    rc = c.Fetch(into);
    if (rc == 0) take(row);
  }
  LaterFailures failures;  // the Open or the Fetch that ended the read
  failures.note();
  c.Close();
  return !failures.show();
}

std::optional<QStringList> readTexts(const QString& sql, const rt::Args& args, const QString& containing) {
  QStringList items;
  const bool read = readRows(sql, args, 1, [&](const std::vector<std::optional<QString>>& row) {
    // Null rows are skipped. An empty `containing` keeps every row. The filter tests the untrimmed
    // text, but the item stored is trimmed.
    if (row[0] && (containing.isEmpty() || row[0]->contains(containing))) items << rt::Trim(*row[0]);
  });
  if (!read) return std::nullopt;
  return items;
}

}  // namespace

std::optional<QStringList> cardClasses(const QString& containing) {
  return readTexts("SELECT card_class FROM card_class", {}, containing);
}

std::optional<QStringList> carClasses(const QString& cardClass) {
  return readTexts("SELECT car_class FROM car_class where card_class = ?", {cardClass}, QString());
}

std::optional<std::vector<Salesperson>> salespeople() {
  std::vector<Salesperson> people;
  const bool read = readRows("SELECT id , name FROM yuangong order by id DESC", {}, 2,
                             [&](const std::vector<std::optional<QString>>& row) {
                               // A row with a null id is dropped. A null name still gives an item:
                               // id " 7 " gives "7 ", ending in the blank.
                               if (!row[0]) return;
                               const QString id = rt::Trim(*row[0]);
                               people.push_back({id, id + " " + rt::Trim(row[1].value_or(QString()))});
                             });
  if (!read) return std::nullopt;
  return people;
}

}  // namespace issue
