/*
 * Checks a refused Outcome; the ASSERT on its kind returns at once, so the notice is compared only
 * for a refusal.
 */
#include "support/refusal.h"

#include <gtest/gtest.h>

namespace testsupport {

void expectRefused(const Outcome& o, int why, const QString& title, const QString& text, std::optional<rt::Icon> icon) {
  ASSERT_EQ(o.kind, Outcome::Refused);
  EXPECT_EQ(o.why, why);
  EXPECT_EQ(o.notice.title, title);
  EXPECT_EQ(o.notice.text, text);
  if (icon) {
    EXPECT_EQ(o.notice.icon, *icon);
  }
}

}  // namespace testsupport
