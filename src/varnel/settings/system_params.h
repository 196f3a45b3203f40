#pragma once
// The system's own row (xtcs) and its initialisation: each write in one unit of work.
#include <QString>

#include "varnel/app/outcome.h"

namespace rt::dw {
class DataWindow;
}

namespace settings {

// The values of the system row the program keeps at hand after a save.
struct Params {
  QString name, jdbz;
  std::optional<long long> hkbz;
};

// Saves the edited system row of `dw` and reads back the values the program keeps at hand
// into `saved` (only when posted).
Outcome save_params(rt::dw::DataWindow& dw, Params& saved);

// The day's backup is taken: the day state "f" (backup due) becomes "0". Refused (NotDue, the
// backup's failure box) when the state was not "f": nothing changes. Failed when the write failed.
enum BackupRefusal { NotDue = 1 };
Outcome mark_backed_up();
// After an upload of the day's backup: marks it taken when it is due (g_srtx "f") and tells
// the outcome under `title`; a mark another station kept from being made says that the copy
// is on the server and the day is not marked.
void mark_uploaded_backup(const QString& title);

// The steps of the initialisation, as Outcome::why of its failure.
enum InitStep { DropJournal = 1, MakeJournal, EmptyCards };

// Empties the journal (made anew) and the card file, all or nothing.
Outcome initialise();

}  // namespace settings
