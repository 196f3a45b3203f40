// A retrieve narrowed by the filter. The filter's conditions that SQLite can answer the
// same way (text columns against text literals) go into the SELECT as bound parameters,
// so only rows that may pass are read; the filter still decides over every row read. The
// rows left in the database all fail the filter: they are read into the filter buffer
// only when something asks for that buffer or filters again.
#include <sqlite3.h>

#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "rt/dw/buffers.h"
#include "rt/dw/expr.h"
#include "rt/dw/store.h"

namespace rt::dw {

namespace {

// "SELECT <columns> FROM <table> [WHERE <where>] [ORDER BY <orderBy>]".
struct SimpleSelect {
  QStringList columns;
  QString table, where, orderBy;
};

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

bool identifier(const QString& s) {
  if (s.isEmpty() || s[0].isDigit()) return false;
  for (QChar c : s)
    if (!wordChar(c)) return false;
  return true;
}

// Splits a SELECT of that shape; false for any other (joins, groups, compound selects,
// comments, parameters other than plain "?", several statements).
bool parseSimple(const QString& sql, SimpleSelect* out) {
  struct Mark {
    QString word;
    int at, end;
  };
  std::vector<Mark> marks;
  std::vector<int> commas;
  int depth = 0;
  const int n = int(sql.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = sql[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const QChar close = c == '[' ? QChar(']') : c;
      int j = i + 1;
      while (j < n && sql[j] != close) ++j;
      if (j >= n) return false;
      i = j;
      continue;
    }
    if (c == ';' || c == ':' || c == '@' || c == '$') return false;
    if (c == '?' && i + 1 < n && sql[i + 1].isDigit()) return false;
    if ((c == '-' && i + 1 < n && sql[i + 1] == '-') || (c == '/' && i + 1 < n && sql[i + 1] == '*')) return false;
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && c == ',') commas.push_back(i);
    else if (depth == 0 && wordChar(c) && (i == 0 || !wordChar(sql[i - 1]))) {
      int j = i;
      while (j < n && wordChar(sql[j])) ++j;
      const QString w = sql.mid(i, j - i).toUpper();
      static const QStringList keywords = {"SELECT",   "FROM",  "WHERE",     "GROUP",  "HAVING", "ORDER",
                                           "LIMIT",    "UNION", "INTERSECT", "EXCEPT", "JOIN",   "WINDOW",
                                           "DISTINCT", "ALL",   "VALUES",    "WITH",   "BY",     "OFFSET"};
      if (keywords.contains(w)) marks.push_back({w, i, j});
      i = j - 1;
    }
  }
  if (depth != 0 || marks.size() < 2 || marks[0].word != "SELECT" || marks[0].at != 0 || marks[1].word != "FROM")
    return false;
  size_t k = 2;
  const Mark* where = nullptr;
  const Mark* order = nullptr;
  if (k < marks.size() && marks[k].word == "WHERE") where = &marks[k++];
  if (k + 1 < marks.size() && marks[k].word == "ORDER" && marks[k + 1].word == "BY") {
    order = &marks[k + 1];
    k += 2;
  }
  if (k != marks.size()) return false;
  const int from = marks[1].at, fromEnd = marks[1].end;
  const int tableEnd = where ? where->at : (order ? marks[k - 2].at : n);
  out->table = sql.mid(fromEnd, tableEnd - fromEnd).trimmed();
  if (!identifier(out->table)) return false;
  int start = marks[0].end;
  out->columns.clear();
  for (int c : commas) {
    if (c > from) {
      if (c < tableEnd) return false;  // a join written with commas
      continue;
    }
    out->columns << sql.mid(start, c - start).trimmed();
    start = c + 1;
  }
  out->columns << sql.mid(start, from - start).trimmed();
  out->where = where ? sql.mid(where->end, (order ? marks[k - 2].at : n) - where->end).trimmed() : QString();
  out->orderBy = order ? sql.mid(order->end).trimmed() : QString();
  if (out->orderBy.contains('?')) return false;  // the narrowing's parameters come before it
  return true;
}

// The column a select-list item names ("col" or "table.col"); "" for anything else.
QString columnOf(const QString& item, const QString& table) {
  const int dot = item.indexOf('.');
  if (dot < 0) return identifier(item) ? item : QString();
  const QString owner = item.left(dot), col = item.mid(dot + 1);
  if (owner.compare(table, Qt::CaseInsensitive) != 0 || !identifier(col)) return QString();
  return col;
}

// Whether a declared type gives the column text affinity.
bool textAffinity(const char* declared) {
  const QString t = QString::fromUtf8(declared ? declared : "").toUpper();
  if (t.contains("INT")) return false;
  return t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT");
}

// Whether the plain SELECT reads its table in rowid order. Known once per connection and
// SELECT: only an index that covers every column it reads would change that.
bool rowidOrder(sqlite3* db, const QString& select) {
  static std::map<std::pair<sqlite3*, QString>, bool> known;
  auto it = known.find({db, select});
  if (it != known.end()) return it->second;
  if (known.size() > 256) known.clear();
  bool& answer = known[{db, select}];
  sqlite3_stmt* st = nullptr;
  const QByteArray u = ("EXPLAIN QUERY PLAN " + select).toUtf8();
  if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK || !st) {
    if (st) sqlite3_finalize(st);
    known.erase({db, select});  // asked again next time
    return false;
  }
  int rows = 0;
  bool scan = false;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    const QString detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    scan = detail.startsWith("SCAN ") ? !detail.contains("INDEX")
                                      : detail.startsWith("SEARCH ") && detail.contains("INTEGER PRIMARY KEY");
  }
  sqlite3_finalize(st);
  answer = rows == 1 && scan;
  return answer;
}

}  // namespace

bool DataWindow::narrowedSelect(const Args& args, QString* sql, Args* bound, QString* wholeSql) const {
  if (!filterExpr_ || !trans_ || !trans_->isConnected()) return false;
  // the shape of a SELECT is worked out once
  static std::map<QString, std::optional<SimpleSelect>> shapes;
  auto known = shapes.find(sqlSelect_);
  if (known == shapes.end()) {
    if (shapes.size() > 256) shapes.clear();
    SimpleSelect parsed;
    known = shapes.emplace(sqlSelect_, parseSimple(sqlSelect_, &parsed) ? std::optional(parsed) : std::nullopt).first;
  }
  if (!known->second || known->second->columns.size() < columnCount()) return false;
  const SimpleSelect& s = *known->second;
  sqlite3* db = trans_->handle();
  const QByteArray table = s.table.toUtf8();
  // a table with rowids (not a view)
  if (sqlite3_table_column_metadata(db, nullptr, table.constData(), "rowid", nullptr, nullptr, nullptr, nullptr,
                                    nullptr) != SQLITE_OK)
    return false;
  auto textColumn = [&](int c) -> QString {
    if (c < 0 || c >= columnCount() || store_->kind(c) != Kind::Text) return QString();
    const QString item = s.columns[c];
    const QString name = columnOf(item, s.table);
    if (name.isEmpty()) return QString();
    const char* declared = nullptr;
    if (sqlite3_table_column_metadata(db, nullptr, table.constData(), name.toUtf8().constData(), &declared, nullptr,
                                      nullptr, nullptr, nullptr) != SQLITE_OK ||
        !textAffinity(declared))
      return QString();
    return item;
  };
  Args cond;
  const QString where = filterExpr_->narrowingSql(textColumn, cond);
  if (where.isEmpty()) return false;
  if (s.orderBy.isEmpty() && !rowidOrder(db, sqlSelect_)) return false;
  const QString rowid = s.table + ".rowid";
  const QString head = "SELECT " + s.columns.join(", ") + ", " + rowid + " FROM " + s.table;
  const QString order = " ORDER BY " + (s.orderBy.isEmpty() ? rowid : s.orderBy);
  *sql = head + " WHERE " + (s.where.isEmpty() ? where : "(" + s.where + ") AND " + where) + order;
  *wholeSql = head + (s.where.isEmpty() ? QString() : " WHERE " + s.where) + order;
  *bound = args;
  bound->insert(bound->end(), cond.begin(), cond.end());
  return true;
}

void DataWindow::completeFilterBuffer() {
  if (!narrowed_) return;
  narrowed_ = false;
  if (!trans_ || !trans_->isConnected()) return;
  // the caller's SQLCode stays as it was
  const long code = trans_->SQLCode, dbcode = trans_->SQLDBCode;
  const QString text = trans_->SQLErrText;
  const long long nrows = trans_->SQLNRows;
  sqlite3_stmt* st = trans_->prepare(wholeSelect_);
  if (st && trans_->startRun(st, wholeSelect_, retrieveArgs_)) {
    std::unordered_map<int64_t, unsigned> loaded;
    loaded.reserve(rowids_.size());
    for (size_t r = 0; r < rowids_.size(); ++r) loaded.emplace(rowids_[r], unsigned(r));
    const size_t before = store_->rows();
    std::vector<uint8_t> inFilter(before, 0), placed(before, 0);
    for (unsigned r : filtered_) inFilter[r] = 1;
    std::vector<unsigned> out;
    const int total = sqlite3_column_count(st);
    const int ncols = std::min(total - 1, columnCount());
    while (sqlite3_step(st) == SQLITE_ROW) {
      auto it = loaded.find(sqlite3_column_int64(st, total - 1));
      if (it != loaded.end()) {
        if (inFilter[it->second] && !placed[it->second]) {
          out.push_back(it->second);
          placed[it->second] = 1;
        }
        continue;
      }
      unsigned r = store_->addRow();
      for (int i = 0; i < ncols; ++i) store_->readColumn(st, i, r, i);
      store_->status[r] = uint8_t(ItemStatus::NotModified);
      out.push_back(r);
    }
    // rows read before that the database no longer gives keep their place at the end
    for (unsigned r : filtered_)
      if (!placed[r]) out.push_back(r);
    filtered_ = std::move(out);
    ++gen_;
  }
  if (st) sqlite3_finalize(st);
  rowids_.clear();
  trans_->SQLCode = code;
  trans_->SQLDBCode = dbcode;
  trans_->SQLErrText = text;
  trans_->SQLNRows = nrows;
}

}  // namespace rt::dw
