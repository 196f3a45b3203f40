#pragma once
// The check every rule's refusal takes: refused for the given reason, with the box the
// operator is shown.
#include <QString>
#include <optional>

#include "rt/ui.h"
#include "varnel/app/outcome.h"

namespace testsupport {

// Expects `o` refused for `why` with a box titled `title` saying `text`, and with `icon` when
// one is given. A fatal failure when `o` was not refused at all (wrap it in
// ASSERT_NO_FATAL_FAILURE to stop there).
void expectRefused(const Outcome& o, int why, const QString& title, const QString& text,
                   std::optional<rt::Icon> icon = std::nullopt);

}  // namespace testsupport
