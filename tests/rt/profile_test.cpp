/*
 * Exercises the INI profile routines on files in temporary folders: ProfileString and ProfileInt
 * read a key or give the default, and SetProfileString writes and returns 1, or -1 when it writes
 * nothing. The helpers read a whole file as UTF-8 and write raw bytes, so tests can seed any
 * layout or encoding and compare the exact text. A refused or failed write must leave the file as
 * it was.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "rt/profile.h"
#include "support/disk_full.h"

namespace {
// Open failures are not checked, so a missing file reads as an empty string.
QString read(const QString& p) {
  QFile f(p);
  f.open(QIODevice::ReadOnly);
  return QString::fromUtf8(f.readAll());
}
void write(const QString& p, const QByteArray& bytes) {
  QFile f(p);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
}
}  // namespace

TEST(Profile, MissingFileReadsDefaultAndFirstWriteCreatesIt) {
  QTemporaryDir d;
  QString p = d.path() + "/toll.ini";
  EXPECT_EQ(rt::ProfileString(p, "SHOW", "LsCycle", ""), "");
  EXPECT_EQ(rt::SetProfileString(p, "SHOW", "LsCycle", "4"), 1);
  // Other spellings of the section and key find the value written under upper-case names.
  EXPECT_EQ(rt::ProfileString(p, "show", "lscycle", ""), "4");
  EXPECT_TRUE(read(p).contains("[SHOW]"));
}

TEST(Profile, CaseBlanksAndOneLineEdits) {
  QTemporaryDir d;
  QString p = d.path() + "/toll.ini";
  // A comment, a blank line, lower-case section names and CRLF endings, all of which an edit must
  // keep.
  write(p, "; comment\r\n[sms setup]\r\nPORT=8080\r\n\r\n[FTP Setup]\r\nFTP ServerName=1.2.3.4\r\nUserName=u\r\n");
  EXPECT_EQ(rt::ProfileString(p, "SMS Setup", "Port", ""), "8080");
  EXPECT_EQ(rt::ProfileString(p, "FTP Setup", "FTP ServerName", ""), "1.2.3.4");
  write(d.path() + "/blank.ini", "[CARD]\r\nSHOP_CODE= 1000001 \r\n");
  EXPECT_EQ(rt::ProfileString(d.path() + "/blank.ini", "card", "shop_code", ""), " 1000001 ");  // verbatim
  EXPECT_EQ(rt::SetProfileString(p, "SMS Setup", "Port", "9090"), 1);
  QString after = read(p);
  // only the one line changed, the rest as it was
  EXPECT_EQ(after,
            "; comment\r\n[sms setup]\r\nPORT=9090\r\n\r\n[FTP Setup]\r\nFTP ServerName=1.2.3.4\r\nUserName=u\r\n");
  // A key missing from an existing section is added, and the section is found though spelled in
  // lower case.
  EXPECT_EQ(rt::SetProfileString(p, "ftp setup", "PassWord", "p w"), 1);
  EXPECT_EQ(rt::ProfileString(p, "FTP Setup", "PassWord", ""), "p w");
  EXPECT_EQ(rt::ProfileString(p, "SMS Setup", "UserName", "none"), "none");  // key of another section
}

TEST(Profile, ChineseValuesRoundTrip) {
  QTemporaryDir d;
  QString p = d.path() + "/toll.ini";
  EXPECT_EQ(rt::SetProfileString(p, "CARD", "TYPE", "三晶、索利克"), 1);
  EXPECT_EQ(rt::ProfileString(p, "CARD", "TYPE", ""), "三晶、索利克");
  // a file written in GBK elsewhere reads too
  QString q = d.path() + "/gbk.ini";
  write(q, QByteArray("[CARD]\r\nTYPE=") + QByteArray::fromHex("c8fdbea7") + "\r\n");  // 三晶
  EXPECT_EQ(rt::ProfileString(q, "CARD", "TYPE", ""), "三晶");
  // Text that is not a number gives the default, here 7.
  EXPECT_EQ(rt::ProfileInt(p, "CARD", "TYPE", 7), 7);
}

TEST(Profile, UnwritableFileReportsFailure) {
  QTemporaryDir d;
  EXPECT_EQ(rt::SetProfileString(d.path() + "/no/such/folder/toll.ini", "A", "b", "c"), -1);
}

// The file opens, but the disk takes no more bytes: the write fails and the file keeps what it had.
TEST(Profile, FullDiskFailsAndKeepsTheFileWhole) {
  QTemporaryDir d;
  const QString p = d.path() + "/toll.ini";
  write(p, "[PRINT]\r\nPRINTER=Old\r\n[SHOW]\r\nLsCycle=5\r\n");
  const QString before = read(p);
  {
    // The block ends the DiskFull object before the retry below, so the same write then goes
    // through.
    testsupport::DiskFull full;
    EXPECT_EQ(rt::SetProfileString(p, "PRINT", "PRINTER", "New"), -1);
  }
  EXPECT_EQ(read(p), before);
  EXPECT_EQ(rt::SetProfileString(p, "PRINT", "PRINTER", "New"), 1);
  EXPECT_EQ(rt::ProfileString(p, "PRINT", "PRINTER", ""), "New");
}

TEST(Profile, NothingThatWouldChangeTheFileStructureIsWritten) {
  QTemporaryDir d;
  QString p = d.path() + "/toll.ini";
  write(p, "[FTP Setup]\r\nFTP ServerName=ftp.host\r\n[CARD]\r\nSHOP_CODE=1000001\r\n");
  const QString before = read(p);
  // If written, each case would add a line, split a key from its value or end a section header
  // early.
  const struct {
    const char* what;
    QString section, key, value;
  } cases[] = {
      {"CR LF in a value", "FTP Setup", "FTP ServerName",
       "ftp.host\r\nUserName=intruder\r\n[CARD]\r\nSHOP_CODE=9999999"},
      {"LF in a value", "FTP Setup", "FTP ServerName", "a\nb"},
      {"CR in a value", "FTP Setup", "FTP ServerName", "a\rb"},
      {"NUL in a value", "FTP Setup", "FTP ServerName", QString("a") + QChar(0) + "b"},
      {"line break in a key", "FTP Setup", "User\nName", "x"},
      {"= in a key", "FTP Setup", "User=Name", "x"},
      {"line break in a section", "FTP\r\nSetup", "UserName", "x"},
      {"] in a section", "FTP]Setup", "UserName", "x"},
  };
  // The file is compared after every case, so one refused write cannot hide a change made by
  // another.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rt::SetProfileString(p, c.section, c.key, c.value), -1);
    EXPECT_EQ(read(p), before);
  }
  EXPECT_EQ(rt::ProfileString(p, "CARD", "SHOP_CODE", ""), "1000001");
  // Characters that mean something elsewhere in the file, and Chinese text, are allowed inside a
  // value.
  EXPECT_TRUE(rt::isProfileValue("ftp.host 上海 = ; [x]"));
  EXPECT_EQ(rt::SetProfileString(p, "FTP Setup", "FTP ServerName", "ftp.other"), 1);
  EXPECT_EQ(rt::ProfileString(p, "FTP Setup", "FTP ServerName", ""), "ftp.other");
}
