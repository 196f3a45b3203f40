// Byte packing, line breaks, the chunked buffer and the bit operations.
#include <gtest/gtest.h>

#include "points/xls/n_xls_data.h"
#include "points/xls/n_xls_subroutines_v97.h"
#include "points/xls/uf_bitops.h"
#include "points/export/f_dw2excel.h"
#include "support/scripted_ui.h"
#include "xls/xls_test_util.h"

using xlstest::dump;
using xlstest::hex;

TEST(Packing, LettersGiveLittleEndianFieldsOfTheirWidth) {
  // Each test points the sink at uf_show_export_message, so any message these calls raise reaches
  // the UI that a test can script.
  n_xls_subroutines_v97 sub;
  sub.is_sink = uf_show_export_message;
  struct Case {
    char letter;
    quint32 value;
    const char* bytes;
  } cases[] = {
      {'v', 2057, "09 08"},    {'v', 70000, "70 11"}, {'V', 305419896, "78 56 34 12"},
      {'V', 0, "00 00 00 00"}, {'C', 300, "2C"},      {'c', 255, "FF"},
  };
  // Integer letters keep only the low bytes of the value. 70000 is 0x11170, so 'v' writes 70 11,
  // and 300 is 0x12C, so 'C' writes 2C. 'V' writes all four bytes, lowest first.
  for (const Case& c : cases)
    EXPECT_EQ(dump(sub.of_pack(c.letter, c.value)), dump(hex(c.bytes))) << c.letter << c.value;
  // 'd' writes the eight IEEE-754 bytes of the double, lowest first, so the byte holding sign and
  // exponent, 3F, comes last.
  EXPECT_EQ(dump(sub.of_pack('d', 1.0)), dump(hex("00 00 00 00 00 00 F0 3F")));
  EXPECT_EQ(dump(sub.of_pack('d', 0.5)), dump(hex("00 00 00 00 00 00 E0 3F")));
}

TEST(Packing, UnknownLetterShowsItsMessageAndGivesTheFallback) {
  auto* ui = testsupport::installScriptedUi();
  ui->expect(QStringLiteral("错误"), QStringLiteral("参数类型错误of_pack('D',double)"));
  ui->expect(QStringLiteral("错误"), QStringLiteral("非法的参数类型of_pack('d', ulong)"));
  n_xls_subroutines_v97 sub;
  sub.is_sink = uf_show_export_message;
  // A double with an unknown letter yields eight zero bytes, but 'd' given an integer yields an
  // empty array. Each call shows one of the two scripted messages, in the order they were
  // expected.
  EXPECT_EQ(sub.of_pack('D', 1.0), QByteArray(8, '\0'));
  QByteArray empty = sub.of_pack('d', quint32(5));
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_TRUE(ui->allShown());
  testsupport::restoreQtUi();
}

TEST(Packing, LineBreaksBecomeSingleLineFeeds) {
  n_xls_subroutines_v97 sub;
  sub.is_sink = uf_show_export_message;
  struct Case {
    QString in, out;
  } cases[] = {
      {QStringLiteral("a\r\nb"), QStringLiteral("a\nb")},   {QStringLiteral("a\rb"), QStringLiteral("a\nb")},
      {QStringLiteral("a\r\r\nb"), QStringLiteral("a\nb")}, {QStringLiteral("a\r\n\r\nb"), QStringLiteral("a\n\nb")},
      {QStringLiteral("a\r\rb"), QStringLiteral("a\n\nb")}, {QStringLiteral("a\nb"), QStringLiteral("a\nb")},
  };
  // A lone \r and the pair \r\n each become one \n, and \r\r\n also collapses to a single \n,
  // while \r\r gives two.
  for (const Case& c : cases) EXPECT_EQ(sub.of_str2xls(c.in), c.out);
  // A null string stays null rather than becoming empty.
  EXPECT_TRUE(sub.of_str2xls(QString()).isNull());
}

TEST(Packing, HexDigitsPairIntoBytes) {
  n_xls_subroutines_v97 sub;
  sub.is_sink = uf_show_export_message;
  // Digits pair up from the left, and an odd last digit becomes a byte of its own, so ABC gives AB
  // 0C.
  EXPECT_EQ(sub.of_pack_hex(QStringLiteral("0A1F")), hex("0A 1F"));
  EXPECT_EQ(sub.of_pack_hex(QStringLiteral("ABC")), hex("AB 0C"));
  // Only 0-9 and A-F are read as digits here. Lowercase a, G and a space each count as zero, so
  // the space in "0A 1F" shifts the pairing to 0A, 01, 0F.
  EXPECT_EQ(sub.of_pack_hex(QStringLiteral("0a")), hex("00"));
  EXPECT_EQ(sub.of_pack_hex(QStringLiteral("1G")), hex("10"));
  EXPECT_EQ(sub.of_pack_hex(QStringLiteral("0A 1F")), hex("0A 01 0F"));
  EXPECT_TRUE(sub.of_pack_hex(QString()).isNull());
  // 250 digits give 125 bytes, so input of this length is not cut short.
  EXPECT_EQ(sub.of_pack_hex(QString(250, QChar('7'))).size(), 125);
}

TEST(Packing, BitOperations) {
  EXPECT_EQ(uf_bitshl(5, 2), 20u);
  EXPECT_EQ(uf_bitshl(3, 31), 0x80000000u);
  // A negative shift count gives zero rather than shifting the other way.
  EXPECT_EQ(uf_bitshl(9, -1), 0u);
  EXPECT_EQ(uf_bitshr(20, 2), 5u);
  EXPECT_EQ(uf_bitshr(0x80000000u, 31), 1u);
  EXPECT_EQ(uf_bitand(12, 10), 8u);
  EXPECT_EQ(uf_bitor(12, 10), 14u);
  EXPECT_EQ(uf_bitxor(12, 10), 6u);
  EXPECT_EQ(uf_bitand(0x80000001u, 0x80000000u), 0x80000000u);
  EXPECT_EQ(uf_bitxor(65536, 0), 0u);
  EXPECT_EQ(uf_bitxor(65535, 0), 65535u);
  EXPECT_EQ(uf_bitshl(32767, 15), 0x3FFF8000u);
}
