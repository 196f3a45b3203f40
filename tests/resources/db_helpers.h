// Small helpers over the SQLite C API for the delivered-database tests.
#pragma once

#include <sqlite3.h>

#include <QTemporaryDir>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dbtest {

// A private copy of the delivered database, removed with the object.
class DbCopy {
 public:
  explicit DbCopy(const std::string& source = POINTS_DELIVERED_DB) {
    path_ = (std::filesystem::path(dir_.path().toStdString()) / "points").string();
    std::filesystem::copy_file(source, path_);
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~DbCopy() { sqlite3_close(db_); }
  DbCopy(const DbCopy&) = delete;
  DbCopy& operator=(const DbCopy&) = delete;

  sqlite3* db() const { return db_; }
  const std::string& path() const { return path_; }

 private:
  QTemporaryDir dir_;
  std::string path_;
  sqlite3* db_ = nullptr;
};

// Runs a statement; returns the SQLite error text, empty on success.
inline std::string exec(sqlite3* db, const std::string& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return {};
  std::string e = msg ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
  return e.empty() ? std::string("error") : e;
}

// Every row of a query, each column as text (nullopt for NULL).
using Row = std::vector<std::optional<std::string>>;
inline std::vector<Row> rows(sqlite3* db, const std::string& sql) {
  std::vector<Row> out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    Row r;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      if (sqlite3_column_type(st, i) == SQLITE_NULL) r.push_back(std::nullopt);
      else r.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
    }
    out.push_back(r);
  }
  sqlite3_finalize(st);
  return out;
}

inline std::string scalar(sqlite3* db, const std::string& sql) {
  auto r = rows(db, sql);
  if (r.empty() || r[0].empty() || !r[0][0]) return "<null>";
  return *r[0][0];
}

// Column names of a table in order.
inline std::vector<std::string> columns(sqlite3* db, const std::string& table) {
  std::vector<std::string> out;
  for (const auto& r : rows(db, "PRAGMA table_info(\"" + table + "\")")) out.push_back(*r[1]);
  return out;
}

}  // namespace dbtest
