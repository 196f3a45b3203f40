#pragma once
// A COMMIT that fails as the engine would (a full disk, an I/O error), through the runtime's
// commit hook. The hook goes with the other seams after each test (support/seams).
namespace testsupport {

// The next COMMIT of written work fails with this SQLite result code (SQLITE_FULL,
// SQLITE_IOERR ...); 0 lets it succeed again. Only one COMMIT fails.
void failNextCommit(int dbcode);

}  // namespace testsupport
