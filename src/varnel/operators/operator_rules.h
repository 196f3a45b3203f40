#pragma once
// What the operator windows write, each in one unit of work: the start of a session, a new
// operator, an operator's details, a retirement and a password.
#include <QString>
#include <optional>

#include "rt/values.h"
#include "varnel/app/outcome.h"

namespace operators {

// The operator's first session: the level's default rights when the row has none. The
// business date is read in the same unit into `businessDate` (left as it is when there is no
// settings row).
Outcome start_session(const QString& oprid, rt::DateTime& businessDate);

enum OperatorRefusal { Exists = 1 };
// A new active operator row dated today, refused (Exists, with its box) when a row has the code
// already; a null prems is written as NULL.
Outcome add_operator(const QString& code, const QString& name, const QString& passwd, const QString& lev,
                     const std::optional<QString>& prems);
// The name, password, level and rights of an operator; failed when no row has the code.
Outcome update_operator(const QString& code, const QString& name, const QString& passwd, const QString& lev,
                        const QString& prems);
// The operator's state set to retired; failed when no row has the code.
Outcome retire_operator(const QString& code);
// The operator's password; failed when no row has the id.
Outcome change_password(const QString& id, const QString& passwd);

}  // namespace operators
