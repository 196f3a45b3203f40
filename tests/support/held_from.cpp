/*
 * Puts a busy handler and, when a statement piece is given, a statement trace on sqlca's
 * connection. The trace calls `take` at the first statement naming the piece and, with onlyWhile,
 * `release` at the first one after that does not. The destructor drops the trace and sets sqlca's
 * busy timeout again, which replaces the handler.
 */
#include "support/held_from.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "rt/sql.h"
#include "support/other_station.h"

namespace testsupport {

HeldFrom::HeldFrom(OtherStation& other, const QString& from, bool onlyWhile)
    : HeldFrom([&other] { return other.holdAll(); }, [&other] { other.release(); }, from, onlyWhile) {}

HeldFrom::HeldFrom(std::function<bool()> take, std::function<void()> release, const QString& from, bool onlyWhile)
    : take_(std::move(take)),
      release_(std::move(release)),
      from_(from),
      onlyWhile_(onlyWhile),
      db_(rt::sqlca().handle()) {
  // Replaces whatever busy handler or timeout sqlca had until the destructor.
  sqlite3_busy_handler(db_, &HeldFrom::onBusy, this);
  if (!from_.isEmpty()) sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &HeldFrom::onStatement, this);
}

HeldFrom::~HeldFrom() {
  sqlite3_trace_v2(db_, 0, nullptr, nullptr);
  sqlite3_busy_timeout(db_, rt::sqlca().busyTimeout());
}

int HeldFrom::onBusy(void* self, int count) {
  // SQLite gives count 0 on the first call of each wait, so a wait is counted once however often
  // it retries.
  if (count == 0) ++static_cast<HeldFrom*>(self)->waits_;
  return 0;  // given up at once: the wait counts, its time does not
}

// Runs as a statement begins, before it takes any lock.
int HeldFrom::onStatement(unsigned kind, void* self, void* stmt, void*) {
  auto* h = static_cast<HeldFrom*>(self);
  // Once let go, the station never takes the database again until reset.
  if (kind != SQLITE_TRACE_STMT || h->letGo_) return 0;
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
  const bool named = sql && QString::fromUtf8(sql).contains(h->from_, Qt::CaseInsensitive);
  if (!h->took_ && named) {
    h->took_ = true;
    EXPECT_TRUE(h->take_()) << "the other station could not take the database at " << sql;
  } else if (h->took_ && h->onlyWhile_ && !named) {
    h->letGo_ = true;
    h->release_();
  }
  return 0;
}

}  // namespace testsupport
