// mkdb [SCHEMA_DIR] OUT: builds the delivered database file OUT.
#include "mkdb/mkdb.h"

#include <cstdio>

#ifndef POINTS_SCHEMA_DIR
// Used when only OUT is given; a build may define its own folder instead.
#define POINTS_SCHEMA_DIR "resources/schema"
#endif

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: mkdb [SCHEMA_DIR] OUT\n");
    return 2;
  }
  // With three arguments the first names the schema folder; the last argument is always OUT.
  const std::filesystem::path dir = argc == 3 ? argv[1] : POINTS_SCHEMA_DIR;
  const std::filesystem::path out = argv[argc - 1];
  std::string err;
  if (!mkdb::build(dir, out, err)) {
    std::fprintf(stderr, "mkdb: %s\n", err.c_str());
    return 1;
  }
  return 0;
}
