/*
 * Builds a database from a folder of SQL files: schema_files picks and orders the files, read_file
 * loads each one, and build runs them all in one transaction on a temporary file beside the
 * target. That file is integrity-checked, compacted and closed, and only then renamed over the
 * target. A failure at any step removes the temporary file and leaves the target untouched. Every
 * function reports failure through its return value and a message in err.
 */
#include "mkdb/mkdb.h"

namespace mkdb {

std::vector<fs::path> schema_files(const fs::path& dir, std::string& err) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    err = dir.string() + ": not a folder";
    return files;
  }
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.is_regular_file() && e.path().extension() == ".sql") files.push_back(e.path());
  }
  // An error met while listing empties the whole result, so build never runs a partial schema.
  if (ec) {
    err = dir.string() + ": " + ec.message();
    files.clear();
    return files;
  }
  // Sorting by file name alone fixes the order the scripts run in, whatever order the directory
  // lists them.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  // An empty list with err set is how build learns of failure.
  if (files.empty()) err = dir.string() + ": no .sql files";
  return files;
}

bool read_file(const fs::path& p, std::string& text, std::string& err) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    err = p.string() + ": cannot read";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return true;
}

namespace detail {

// sqlite3_exec runs every statement of sql in turn. Its own message is preferred, with the
// connection's message used when it gave none.
bool exec(sqlite3* db, const std::string& sql, std::string& err) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
  err = msg ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
  return false;
}

bool integrity_ok(sqlite3* db, std::string& err) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
    err = sqlite3_errmsg(db);
    return false;
  }
  bool ok = false;
  if (sqlite3_step(st) == SQLITE_ROW) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // Only a first row that reads exactly "ok" passes; any other first row becomes the message.
    ok = t && std::string(t) == "ok";
    if (!ok) err = std::string("integrity check: ") + (t ? t : "");
  } else {
    err = sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  return ok;
}

}  // namespace detail

bool build(const fs::path& dir, const fs::path& out, std::string& err) {
  const auto files = schema_files(dir, err);
  if (files.empty()) return false;

  std::error_code ec;
  const fs::path parent = out.has_parent_path() ? out.parent_path() : fs::path(".");
  if (!fs::is_directory(parent, ec)) {
    err = parent.string() + ": no such folder";
    return false;
  }
  // The process id keeps two builds into one folder apart. Using out's own folder keeps the final
  // rename on one file system.
  const fs::path tmp = parent / (out.filename().string() + ".new-" + std::to_string(::getpid()));
  fs::remove(tmp, ec);

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    err = tmp.string() + ": " + (db ? sqlite3_errmsg(db) : "cannot create");
    sqlite3_close(db);
    fs::remove(tmp, ec);
    return false;
  }

  // Once ok is false no later file runs, and the failing file's name prefixes its message.
  bool ok = detail::exec(db, "BEGIN", err);
  for (const auto& f : files) {
    if (!ok) break;
    std::string sql;
    if (!read_file(f, sql, err)) {
      ok = false;
      break;
    }
    std::string e;
    if (!detail::exec(db, sql, e)) {
      err = f.filename().string() + ": " + e;
      ok = false;
    }
  }
  ok = ok && detail::exec(db, "COMMIT", err);
  ok = ok && detail::integrity_ok(db, err);
  // Each step runs only if all before it succeeded. VACUUM cannot run inside a transaction, so it
  // comes after COMMIT.
  ok = ok && detail::exec(db, "VACUUM", err);
  if (sqlite3_close(db) != SQLITE_OK && ok) {
    err = tmp.string() + ": close failed";
    ok = false;
  }

  if (ok) {
    fs::rename(tmp, out, ec);
    if (ec) {
      err = out.string() + ": " + ec.message();
      ok = false;
    }
  }
  if (!ok) fs::remove(tmp, ec);
  return ok;
}

}  // namespace mkdb
