// Building the delivered database from the schema folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "mkdb/mkdb.h"
#include "db_helpers.h"

namespace fs = std::filesystem;

namespace {

// Binary mode writes bytes such as a byte-order mark unchanged; the temporary stream closes and
// flushes at the end of the statement.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// schema and the output file points sit side by side in one temporary folder, which is removed
// after each test.
class Mkdb : public ::testing::Test {
 protected:
  QTemporaryDir tmp;
  fs::path root = tmp.path().toStdString();
  fs::path schema = root / "schema";
  fs::path out = root / "points";
  void SetUp() override { fs::create_directory(schema); }

  // Files in the output folder besides the output itself.
  std::vector<std::string> leftovers() {
    // Any other entry, such as a temporary or journal file left by a build, counts as a leftover.
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(root))
      if (e.path() != schema && e.path() != out) v.push_back(e.path().filename().string());
    return v;
  }
};

}  // namespace

TEST_F(Mkdb, BuildsTheSchemaFolder) {
  std::string err;
  // Builds the real schema folder from the source tree.
  ASSERT_TRUE(mkdb::build(fs::path(POINTS_SOURCE_DIR) / "resources" / "schema", out, err)) << err;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(out.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(dbtest::scalar(db, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(dbtest::scalar(db, "SELECT count(*) FROM oper WHERE id = '9999'"), "1");
  sqlite3_close(db);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(Mkdb, RunsSqlFilesInNameOrderAndIgnoresOthers) {
  write(schema / "20_rows.sql", "INSERT INTO t VALUES ('b');");
  // Written second but named 10_, so it runs first; its leading byte-order mark must be tolerated.
  write(schema / "10_table.sql",
        "\xEF\xBB\xBF-- with a byte-order mark\nCREATE TABLE t (v TEXT);\nINSERT INTO t VALUES ('a');");
  write(schema / "notes.txt", "not sql at all");
  std::string err;
  ASSERT_TRUE(mkdb::build(schema, out, err)) << err;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(out.c_str(), &db), SQLITE_OK);
  // "a,b" shows that 10_table ran before 20_rows and that notes.txt was never run.
  EXPECT_EQ(dbtest::scalar(db, "SELECT group_concat(v) FROM t"), "a,b");
  sqlite3_close(db);
}

// Each failing build must report the failing file, or that there are no .sql files, and leave the
// existing output byte for byte with no leftovers.
TEST_F(Mkdb, FailureNamesTheFileAndKeepsTheOldDatabase) {
  write(out, "the database built before");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string inError;
  };
  const std::vector<Case> cases = {
      {"bad statement",
       {{"10_a.sql", "CREATE TABLE t (v TEXT);"}, {"20_b.sql", "INSERT INTO nowhere VALUES (1);"}},
       "20_b.sql"},
      {"seed breaks a rule",
       {{"10_a.sql", "CREATE TABLE t (v TEXT CHECK(length(v) <= 2)); INSERT INTO t VALUES ('abc');"}},
       "10_a.sql"},
      {"no sql files", {{"readme.txt", "x"}}, "no .sql files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The schema folder is emptied between cases so no file of an earlier case is run.
    fs::remove_all(schema);
    fs::create_directory(schema);
    for (const auto& [name, text] : c.files) write(schema / name, text);
    std::string err;
    EXPECT_FALSE(mkdb::build(schema, out, err));
    EXPECT_NE(err.find(c.inError), std::string::npos) << err;
    EXPECT_EQ(slurp(out), "the database built before");
    EXPECT_TRUE(leftovers().empty());
  }
}

TEST_F(Mkdb, RefusesMissingFolders) {
  write(schema / "10_a.sql", "CREATE TABLE t (v TEXT);");
  std::string err;
  // A missing schema folder fails without creating the output.
  EXPECT_FALSE(mkdb::build(root / "nope", out, err));
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(mkdb::build(schema, root / "nope" / "points", err));
  // A missing output folder fails with an error naming the path.
  EXPECT_NE(err.find("nope"), std::string::npos);
}
