/*
 * Checks the 37-character stripe that creat_cardno builds from SHOP_CODE, BATCH_NO, VAL_DATE and a
 * six-digit number, and which stripes check_card accepts. A good stripe gives 0, any shape error
 * gives -9 with a stop-sign box, and a wrong check value or another shop gives -1 with an
 * information box. Layout, counted from 1: ';' at 1, shop 2-8, batch 9-11, "00" 12-13, number
 * 14-19, '=' at 20, validity 21-24, shop and batch again 25-34, check value 35-36, '?' at 37. It
 * also covers the number normalising of chg_cardno and the code-to-text helpers.
 */
#include <gtest/gtest.h>

#include "card_fixture.h"
#include "rt/values.h"
#include "varnel/card/card.h"

using cardtest::CardFolder;

namespace {
class Stripe : public CardFolder {};
}  // namespace

TEST_F(Stripe, BuiltStripesAreAccepted) {
  // delivered settings: shop 1000001, batch 001, validity 3012
  for (const char* no : {"000000", "000001", "000123", "123456", "509999", "999999"}) {
    SCOPED_TRACE(no);
    const QString s = creat_cardno(no);
    ASSERT_EQ(s.size(), 37);
    EXPECT_TRUE(s.startsWith(";1000001001") && s.endsWith("?"));
    // rt::Mid counts from 1, so these slices follow the layout. Positions 14-19 alone give the
    // number back.
    EXPECT_EQ(rt::Mid(s, 12, 8), "00" + QString(no));
    EXPECT_EQ(rt::Mid(s, 20, 5), "=3012");
    EXPECT_EQ(rt::Mid(s, 25, 10), "1000001001");
    EXPECT_EQ(check_card(s), 0);
    EXPECT_EQ(check_card(s + "  "), 0);  // blanks after what the reader gave
    EXPECT_EQ(rt::Trim(rt::Mid(s, 14, 6)), no);
  }
  EXPECT_TRUE(ui->shown.empty());
}

TEST_F(Stripe, CardsAlreadyIssuedKeepTheirStripe) {
  // the check addend is fixed for good: a stripe made today must read the same tomorrow
  EXPECT_EQ(creat_cardno("000123"), ";100000100100000123=3012100000100160?");
  EXPECT_EQ(check_card(";100000100100000123=3012100000100160?"), 0);
}

TEST_F(Stripe, CheckValueHasTwoDigitsForEveryNumber) {
  // Every zero-padded string from "0000" to "9999" must give exactly two digits. That keeps the
  // check value in positions 35-36 and the stripe at 37 characters.
  for (int x = 0; x <= 9999; ++x) {
    const QString mac = card_mac(QString("%1").arg(x, 4, 10, QLatin1Char('0')));
    ASSERT_EQ(mac.size(), 2) << x;
    ASSERT_TRUE(mac[0].isDigit() && mac[1].isDigit()) << x;
  }
}

TEST_F(Stripe, RefusalsShowTheirBoxAndResult) {
  const QString good = creat_cardno("004711");
  // Rebuilds good with the check value another addend would give: the last two digits of 4711
  // squared (22193521) plus that addend.
  auto withMac = [&](int addend) {
    // the same card made by a system with another check addend
    const int v = 4711 * 4711 + addend;
    return good.left(34) + rt::Right(QString::number(v), 2) + "?";
  };
  QString otherAddend = withMac(card_mac_addend + 1);
  // If the +1 stripe still equals good, +3 is used so that the case really differs.
  if (otherAddend == good) otherAddend = withMac(card_mac_addend + 3);
  QString badRepeat = good;
  // Flipping one digit of the repeated batch, while the leading batch stays, makes the two halves
  // disagree; the check value is untouched.
  badRepeat[33] = badRepeat[33] == '1' ? '2' : '1';  // position 34: the repeated batch
  QString badRepeatAndMac = badRepeat;
  // This also changes the second check digit, and the result is still -1 with the check box, not a
  // shape error.
  badRepeatAndMac[35] = badRepeatAndMac[35] == '0' ? '1' : '0';
  QString badMac = good;
  badMac[35] = badMac[35] == '0' ? '1' : '0';
  // A full-width question mark in place of '?' is a shape error.
  QString fullWidthEnd = good.left(36) + QStringLiteral("？");
  // the good stripe with the text from position `pos` (1-based) replaced
  auto shaped = [&](QString t, int pos, const QString& with) { return t.replace(pos - 1, with.size(), with); };
  QString expired = good;
  // Index 20 counted from 0 is position 21, so the validity becomes "1001".
  expired.replace(20, 4, "1001");

  struct Case {
    const char* what;
    QString text;
    short rc;
    const char* title;
    const char* box;
    rt::Icon icon;
  };
  const Case cases[] = {
      {"nothing read", QString(40, '1'), -9, "错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign},
      {"empty", "", -9, "错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign},
      {"full-width end", fullWidthEnd, -9, "错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign},
      {"too short", good.left(30), -9, "错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign},
      // blanks in front: the fields are taken from the text as read, never shifted
      {"blanks in front, with end sentinel", "  " + good + " ", -9, "错误!", "划卡、划卡器错误或卡号有误!",
       rt::Icon::StopSign},
      {"blank in front, without end sentinel", " " + good.left(36), -9, "错误!", "划卡、划卡器错误或卡号有误!",
       rt::Icon::StopSign},
      // the stripe's exact shape: sentinels, the fixed 00 and digits in every field
      {"no end sentinel", good.left(36), -9, "错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign},
      {"no end sentinel, a blank after", good.left(36) + " ", -9, "错误!", "划卡、划卡器错误或卡号有误!",
       rt::Icon::StopSign},
      {"letters in the card number", shaped(good, 15, "AB"), -9, "错误!", "划卡、划卡器错误或卡号有误!",
       rt::Icon::StopSign},
      {"blank in the card number", shaped(good, 17, " "), -9, "错误!", "划卡、划卡器错误或卡号有误!",
       rt::Icon::StopSign},
      {"another start sentinel", shaped(good, 1, "%"), -9, "错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign},
      {"another separator", shaped(good, 20, "D"), -9, "错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign},
      {"another end sentinel", shaped(good, 37, "!"), -9, "错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign},
      {"no fixed 00", shaped(good, 12, "12"), -9, "错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign},
      {"letter in the validity", shaped(good, 22, "X"), -9, "错误!", "划卡、划卡器错误或卡号有误!", rt::Icon::StopSign},
      {"letter in the check value", shaped(good, 36, "x"), -9, "错误!", "划卡、划卡器错误或卡号有误!",
       rt::Icon::StopSign},
      {"full-width digit", shaped(good, 16, QStringLiteral("４")), -9, "错误!", "划卡、划卡器错误或卡号有误!",
       rt::Icon::StopSign},
      {"repeated fields", badRepeat, -1, "错误！", "卡校验错！", rt::Icon::Information},
      {"repeated fields before the check value", badRepeatAndMac, -1, "错误！", "卡校验错！", rt::Icon::Information},
      {"check value", badMac, -1, "错误！", "卡校验错！", rt::Icon::Information},
      {"another addend", otherAddend, -1, "错误！", "卡校验错！", rt::Icon::Information},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared each round so the single-box assertion counts only this case's box.
    ui->shown.clear();
    ui->expect(c.title, c.box);
    EXPECT_EQ(check_card(c.text), c.rc);
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].icon, c.icon);
  }
  ui->shown.clear();
  EXPECT_EQ(check_card(expired), 0);  // validity is never tested
  EXPECT_TRUE(ui->shown.empty());
}

TEST_F(Stripe, AnotherShopCodeRefusesEveryEarlierCard) {
  const QString s = creat_cardno("000123");
  setCard("SHOP_CODE", "1000002");
  ui->expect("错误！", "非本公司卡，不得使用！");
  EXPECT_EQ(check_card(s), -1);
  // a blank stored after the code: stripes are built with the trimmed code but the check
  // compares with the stored value, so every card is refused
  setCard("SHOP_CODE", "1000001 ");
  const QString t = creat_cardno("000123");
  EXPECT_EQ(t, s);
  ui->expect("错误！", "非本公司卡，不得使用！");
  EXPECT_EQ(check_card(t), -1);
  // The shop refusal uses the information icon, the same as the check error.
  EXPECT_EQ(ui->shown.back().icon, rt::Icon::Information);
}

TEST_F(Stripe, NoStripeFromBadSettingsOrNumbers) {
  struct Case {
    const char* what;
    const char* key;
    QString value;
    QString cardno;
  };
  const Case cases[] = {
      {"empty shop code", "SHOP_CODE", "", "000123"},
      {"no validity", "VAL_DATE", "", "000123"},
      {"card number of 5", nullptr, "", "00123"},
      {"card number of 7", nullptr, "", "0000123"},
      // the total is 37 but the fields are shifted: such a card would never be accepted
      {"shop code of 8 with a card number of 4", "SHOP_CODE", "10000011", "0123"},
      {"batch of 2 with a validity of 6", "BATCH_NO", "01", "000123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three keys are reset every round, because one case changes a key and the file keeps it.
    setCard("SHOP_CODE", "1000001");
    setCard("BATCH_NO", "001");
    // Only the "validity of 6" case needs a six-character validity. With a two-digit batch the
    // total is still 1+7+2+2+6+1+6+7+2+2+1 = 37. Likewise an 8-digit shop with a 4-digit number
    // gives 1+8+3+2+4+1+4+8+3+2+1 = 37, so only the field lengths can refuse these.
    setCard("VAL_DATE", QString(c.what).contains("validity of 6") ? "301201" : "3012");
    if (c.key) setCard(c.key, c.value);
    ui->shown.clear();
    ui->expect("错误!", "生成磁条信息时出错!请仔细检查系统配置文件");
    // "FFFFFF" is the refusal value, and it comes with exactly one stop-sign box.
    EXPECT_EQ(creat_cardno(c.cardno), "FFFFFF");
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].icon, rt::Icon::StopSign);
  }
}

// New settings, with no reload, show up in the very next stripe: ";" + "7654321" + "777" + "00" +
// "123456" + "=" + "2706".
TEST_F(Stripe, SettingsAreReadAtEveryCall) {
  setCard("SHOP_CODE", "7654321");
  setCard("BATCH_NO", "777");
  setCard("VAL_DATE", "2706");
  const QString s = creat_cardno("123456");
  EXPECT_EQ(s.left(24), ";765432177700123456=2706");
  EXPECT_EQ(check_card(s), 0);
}

TEST_F(Stripe, NoStripeThatNoSwipeWouldAccept) {
  // letters or blanks in a setting or the number give a stripe refused at every swipe
  const struct {
    const char* key;
    const char* value;
    const char* cardno;
  } cases[] = {{"SHOP_CODE", "ABCDEFG", "123456"},
               {"BATCH_NO", "0 1", "123456"},
               {"VAL_DATE", "30AB", "123456"},
               {nullptr, nullptr, "12A456"},
               {nullptr, nullptr, "12 456"}};
  // Each case starts from the delivered settings and then spoils one setting or uses a number with
  // a letter or a blank.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cardno);
    setCard("SHOP_CODE", "1000001");
    setCard("BATCH_NO", "001");
    setCard("VAL_DATE", "3012");
    if (c.key) setCard(c.key, c.value);
    ui->expect("错误!", "生成磁条信息时出错!请仔细检查系统配置文件");
    EXPECT_EQ(creat_cardno(c.cardno), "FFFFFF");
  }
}

// chg_cardno trims blanks and strips a leading ';' with a trailing '?' only as a pair, half- or
// full-width in any mix. It then left-pads with '0' to six, so "" gives "000000" and a
// seven-character number stays as it is. A lone ';' or '?' stays in and counts toward the six.
TEST(CardNumber, TypedNumbersAreNormalised) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"123", "000123"},       {";123?", "000123"}, {"；123？", "000123"}, {";123？", "000123"},
      {"；123?", "000123"},    {";123", "00;123"},  {"123?", "00123?"},    {"1234567", "1234567"},
      {"  123456 ", "123456"}, {"", "000000"},      {"abc", "000abc"},     {";1234567?", "1234567"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chg_cardno(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
  }
}

TEST(CardTexts, CodesAndFallBacks) {
  const struct {
    const char* in;
    const char* out;
  } states[] = {{"0", "正常"},     {"1", "冻结"},     {"2", "挂失"},    {"3", "销户"},
                {"4", "卡状态错"}, {"9", "卡状态错"}, {"a", "卡状态错"}};
  // get_cardbz maps "0" to "3" to their own texts, and everything else ("4", "9", a letter or a
  // null string) to one fallback text.
  for (const auto& c : states) EXPECT_EQ(get_cardbz(c.in), QString::fromUtf8(c.out)) << c.in;
  EXPECT_EQ(get_cardbz(QString()), "卡状态错");

  EXPECT_EQ(chg_bz(0), "成功");
  EXPECT_EQ(chg_bz(1), "失败");
  // chg_bz takes an optional. Only 0 and 1 have their own texts; 2, -1 and an empty optional share
  // one.
  for (long long v : {2LL, -1LL}) EXPECT_EQ(chg_bz(v), "不确定交易") << v;
  EXPECT_EQ(chg_bz(std::nullopt), "不确定交易");

  const char* codes[] = {"其他交易", "使用积分", "添加积分", "使用积分冲正", "添加积分冲正",
                         "销户",     "开户",     "其他交易", "其他交易",     "其他交易"};
  // chg_tcode gives its own texts for 1 to 6. The codes 0, 7 to 9, -1 and an empty optional share
  // the fallback text.
  for (int i = 0; i <= 9; ++i) EXPECT_EQ(chg_tcode(i), QString::fromUtf8(codes[i])) << i;
  EXPECT_EQ(chg_tcode(-1), "其他交易");
  EXPECT_EQ(chg_tcode(std::nullopt), "其他交易");
}
