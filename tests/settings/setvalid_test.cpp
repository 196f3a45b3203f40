// Default card validity: the two lists write their keys at once; confirming tells the
// issuing window.
#include <gtest/gtest.h>

#include "settings/settings_fixture.h"
#include "varnel/settings/w_setvalid.h"

using settings_test::SettingsFolder;

namespace {
class Validity : public SettingsFolder {
 protected:
  // A user's choice of the entry with this text.
  static void choose(rt::DropDownList* l, const QString& text) {
    // findText is 0-based and gives -1 when no entry matches.
    int i = l->findText(text);
    ASSERT_GE(i, 0);
    l->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, so the signal is raised here to run the window's
    // write-on-choice code.
    emit l->activated(i);
  }
};
}  // namespace

TEST_F(Validity, MissingKeysShowZeroAndWriteNothing) {
  // The two cases cover a key that is absent and a key that is present but empty.
  for (const char* stored : {"<none>", ""}) {
    SCOPED_TRACE(stored);
    // The settings file is removed so that the previous iteration leaves no keys behind.
    QFile::remove(path("toll.ini"));
    if (QString(stored).isEmpty()) {
      setKey("SHOW", "Valid_Year", "");
      setKey("SHOW", "Valid_Month", "");
    }
    drive<w_setvalid>("w_setvalid", [](w_setvalid* w) {
      EXPECT_EQ(w->ddlb_1->text(), "0");
      EXPECT_EQ(w->ddlb_2->text(), "0");
      EXPECT_EQ(w->ddlb_1->count(), 13);
      // The lists hold "0" through "12" as 13 entries, and the 1-based Text(13) is "12".
      EXPECT_EQ(w->ddlb_2->Text(13), "12");
    });
    EXPECT_EQ(key("SHOW", "Valid_Year"), QString(stored));
    EXPECT_EQ(key("SHOW", "Valid_Month"), QString(stored));
  }
}

TEST_F(Validity, EachChoiceIsWrittenAtOnceAndConfirmSetsTheFlag) {
  g_valid = 0;
  drive<w_setvalid>("w_setvalid", [&](w_setvalid* w) {
    choose(w->ddlb_1, "2");
    EXPECT_EQ(key("SHOW", "Valid_Year"), "2");
    EXPECT_EQ(key("SHOW", "Valid_Month"), "0");
    choose(w->ddlb_2, "6");
    EXPECT_EQ(key("SHOW", "Valid_Month"), "6");
    // Choices write keys only; the flag is set by p_2 alone.
    EXPECT_EQ(g_valid, 0);
    w->p_2->click();
    EXPECT_TRUE(w->isClosing());
  });
  EXPECT_EQ(g_valid, 1);
  EXPECT_EQ(rt::message().StringParm, "setvalid_ok");
  // shown again as stored
  drive<w_setvalid>("w_setvalid", [](w_setvalid* w) {
    EXPECT_EQ(w->ddlb_1->text(), "2");
    EXPECT_EQ(w->ddlb_2->text(), "6");
  });
}

TEST_F(Validity, ConfirmWithoutChoiceAndCloseBox) {
  setKey("SHOW", "Valid_Year", "1");
  drive<w_setvalid>("w_setvalid", [](w_setvalid* w) { w->p_2->click(); });
  EXPECT_EQ(g_valid, 1);
  EXPECT_EQ(rt::message().StringParm, "setvalid_ok");
  EXPECT_EQ(key("SHOW", "Valid_Year"), "1");
  g_valid = 0;
  // Both are reset so the close box can be checked for leaving them untouched.
  rt::message().StringParm.clear();
  drive<w_setvalid>("w_setvalid", [](w_setvalid* w) { w->close(); });
  EXPECT_EQ(g_valid, 0);
  EXPECT_EQ(rt::message().StringParm, "");
}

TEST_F(Validity, HandEditedValueIsShownAndKeptUntilAChoice) {
  setKey("SHOW", "Valid_Year", "15");
  drive<w_setvalid>("w_setvalid", [&](w_setvalid* w) {
    // "15" is not an entry, so nothing is current and the stored text shows as the placeholder.
    EXPECT_EQ(w->ddlb_1->currentIndex(), -1);
    EXPECT_EQ(w->ddlb_1->placeholderText(), "15");
    choose(w->ddlb_2, "0");
    // Choosing the month does not rewrite the year, so the hand-edited value survives until the
    // year itself is chosen.
    EXPECT_EQ(key("SHOW", "Valid_Year"), "15");
    choose(w->ddlb_1, "0");
  });
  EXPECT_EQ(key("SHOW", "Valid_Year"), "0");
  EXPECT_EQ(key("SHOW", "Valid_Month"), "0");
}

TEST_F(Validity, AWriteThatFailsIsReported) {
  breakSettingsFile();
  ui->expect("错误", "保存发卡有效期设置失败!");
  drive<w_setvalid>("w_setvalid", [&](w_setvalid* w) { choose(w->ddlb_1, "3"); });
  // The failure box uses the stop icon.
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::StopSign);
}
