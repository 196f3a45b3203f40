// gendata DB CUSTOMERS JOURNAL [SEED]: adds customers and journal rows to a copy of the
// delivered database (the file must exist: it is never created here).
#include "gendata/gendata.h"

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: gendata DB CUSTOMERS JOURNAL [SEED]\n");
    return 2;
  }
  if (!std::filesystem::exists(argv[1])) {
    std::fprintf(stderr, "gendata: %s: no such database\n", argv[1]);
    return 1;
  }
  long customers = std::atol(argv[2]), journal = std::atol(argv[3]);
  unsigned seed = argc == 5 ? unsigned(std::atol(argv[4])) : 1u;
  if (customers < 0 || journal < 0) {
    std::fprintf(stderr, "gendata: counts must not be negative\n");
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "gendata: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return 1;
  }
  std::string err;
  bool ok = gendata::fill(db, customers, journal, seed, err);
  if (!ok) std::fprintf(stderr, "gendata: %s\n", err.c_str());
  if (sqlite3_close(db) != SQLITE_OK) ok = false;
  return ok ? 0 : 1;
}
