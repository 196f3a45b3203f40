#pragma once
// Another station that takes the database while a window works: it holds everything from the
// first statement of sqlca whose text contains a given piece on, so the reads before that one
// run free. Every wait of sqlca for the held database is counted and given up at once, so a
// test counts the busy timeouts a window would sit through instead of sitting through them.
#include <QString>
#include <functional>

struct sqlite3;

namespace testsupport {

class HoldingStation;
class OtherStation;

class HeldFrom {
 public:
  // `from` empty: the test holds the database itself; only the waits are counted. sqlca's
  // own busy timeout is put back at the end. `onlyWhile`: the other station lets go as the
  // first statement that does not contain `from` begins (it held only those statements).
  explicit HeldFrom(OtherStation& other, const QString& from = QString(), bool onlyWhile = false);
  // The same with a station of its own process, which takes the database as `how` says.
  HeldFrom(HoldingStation& other, const char* how, const QString& from, bool onlyWhile = false);
  ~HeldFrom();
  HeldFrom(const HeldFrom&) = delete;
  HeldFrom& operator=(const HeldFrom&) = delete;

  // Waits begun for the held database since the start (or the last reset).
  int waits() const { return waits_; }
  // The other station took the database at the statement named.
  bool took() const { return took_; }
  // It let go again (onlyWhile) at a statement after them.
  bool letGo() const { return letGo_; }
  // Watches again for the statement named (after the other station let go).
  void reset() {
    waits_ = 0;
    took_ = false;
    letGo_ = false;
  }

 private:
  static int onBusy(void* self, int count);
  static int onStatement(unsigned kind, void* self, void* stmt, void* text);
  HeldFrom(std::function<bool()> take, std::function<void()> release, const QString& from, bool onlyWhile);
  std::function<bool()> take_;
  std::function<void()> release_;
  QString from_;
  bool onlyWhile_;
  sqlite3* db_;
  int waits_ = 0;
  bool took_ = false;
  bool letGo_ = false;
};

}  // namespace testsupport
