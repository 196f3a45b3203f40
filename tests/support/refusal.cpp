#include "support/refusal.h"

#include <gtest/gtest.h>

namespace testsupport {

void expectRefused(const Outcome& o, int why, const QString& title, const QString& text, std::optional<rt::Icon> icon) {
  ASSERT_EQ(o.kind, Outcome::Refused);
  EXPECT_EQ(o.why, why);
  EXPECT_EQ(o.title, title);
  EXPECT_EQ(o.text, text);
  if (icon) {
    EXPECT_EQ(o.icon, *icon);
  }
}

}  // namespace testsupport
