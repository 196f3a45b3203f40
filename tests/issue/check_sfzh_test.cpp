#include <gtest/gtest.h>

#include "varnel/issue/check_sfzh.h"

namespace {
const QString kLength = QStringLiteral("身份证不是18位或者15位!");
const QString kDate18 = QStringLiteral("18位身份证号出生日期非法!");
const QString kCheck = QStringLiteral("身份证校验码错误!");
const QString kDate15 = QStringLiteral("15位身份证号出生日期非法!");
}  // namespace

TEST(CheckSfzh, VerdictsInTheOrderLengthDateCheckCharacter) {
  struct Case {
    const char* number;
    QString expected;
  } cases[] = {
      {"11010519491231002X", "1"},
      {"11010519491231002x", "1"},      // lower-case x stands for X
      {"  11010519491231002X  ", "1"},  // blanks around are ignored
      {"440307199602291233", "1"},      // 29 February of a leap year
      {"110105200002290013", "1"},      // 2000 is a leap year
      {"1101051949123100A3", "1"},      // a letter outside the date counts as 0
      {"110105194912310021", kCheck},   // wrong check character
      {"440307199602291234", kCheck},
      {"110105190002290011", kDate18},  // 29 February 1900
      {"110105194913310021", kDate18},  // month 13
      {"110105194904310021", kDate18},  // 31 April
      {"1101051949 2310021", kDate18},  // a blank inside a date position
      {"11010519491A310021", kDate18},
      {"110105000001010011", kDate18},  // year 0000
      {"110105491231002", "1"},
      {"110105000229002", kDate15},  // 1900 is no leap year
      {"110105960229002", "1"},
      {"110105491331002", kDate15},
      {"1101054912310AB", "1"},  // positions 13-15 are never looked at
      {"", kLength},
      {"   ", kLength},
      {"1101051949123100", kLength},     // 16
      {"11010519491231002", kLength},    // 17
      {"11010519491231002X1", kLength},  // 19
      {"11010549123100", kLength},       // 14
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(check_sfzh(QString::fromUtf8(c.number)), c.expected);
  }
}

TEST(CheckSfzh, EveryWrongCheckCharacterIsRefusedWithTheCheckMessage) {
  const QString base = "11010519491231002";
  for (QChar c : QString("0123456789X")) {
    const QString verdict = check_sfzh(base + c);
    EXPECT_EQ(verdict, c == 'X' ? QString("1") : kCheck) << c.toLatin1();
  }
}
