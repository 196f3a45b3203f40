// Builds the delivered database from the schema folder: every *.sql file,
// in file-name order, in one transaction, into a fresh file that replaces
// the target only when everything succeeded.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace mkdb {

namespace fs = std::filesystem;

// The schema files of a folder, sorted by name.
std::vector<fs::path> schema_files(const fs::path& dir, std::string& err);

bool read_file(const fs::path& p, std::string& text, std::string& err);

namespace detail {

bool exec(sqlite3* db, const std::string& sql, std::string& err);

bool integrity_ok(sqlite3* db, std::string& err);

}  // namespace detail

// Returns true when `out` now holds the database built from `dir`. On
// failure `err` tells which file and why, and `out` is left as it was.
bool build(const fs::path& dir, const fs::path& out, std::string& err);

}  // namespace mkdb
