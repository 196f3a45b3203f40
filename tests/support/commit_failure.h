#pragma once
// A COMMIT that fails as the engine would (a full disk, an I/O error), through the runtime's
// commit hook: the StartFolder fixture installs the hook before each test and takes it away
// after; a test of its own holds a CommitFailures for as long as it needs one.
namespace testsupport {

// The next COMMIT of written work fails with this SQLite result code (SQLITE_FULL,
// SQLITE_IOERR ...); 0 lets it succeed again. Only one COMMIT fails.
void failNextCommit(int dbcode);

// The hook installed while the object lives (the one before put back after), nothing armed.
class CommitFailures {
 public:
  CommitFailures();
  ~CommitFailures();
  CommitFailures(const CommitFailures&) = delete;
  CommitFailures& operator=(const CommitFailures&) = delete;

 private:
  int (*previous_)();
};

}  // namespace testsupport
