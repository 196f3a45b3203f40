// The delivered settings file.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <map>
#include <set>

#include "rt/profile.h"

namespace {

// The path joins the build's POINTS_SOURCE_DIR macro to the suffix by string-literal
// concatenation, so every test reads the settings file in the source tree.
const QString kIni = QStringLiteral(POINTS_SOURCE_DIR "/resources/toll.ini");

// Every key the program reads or writes, with the values it understands.
struct Key {
  const char* section;
  const char* key;
  const char* allowed;  // pattern of the whole value
};
// The vector is static, so the Key pointers stored in the map of the second test stay valid for
// the whole run.
const std::vector<Key>& layout() {
  static const std::vector<Key> keys = {
      {"CARD", "TYPE", "三晶、索利克|金诚信71X系列"},
      {"CARD", "TRACK", "[123]"},
      {"CARD", "BAUDRATE", "9600|3600|2400|1200"},
      {"CARD", "SERIAL", "COM[1-9]"},
      {"CARD", "SHOP_CODE", "\\d{7}"},
      {"CARD", "BATCH_NO", "\\d{3}"},
      {"CARD", "VAL_DATE", "\\d\\d(0[1-9]|1[0-2])"},
      {"SHOW", "LsCycle", "[1-5]"},
      {"SHOW", "Valid", "[01]"},
      {"SHOW", "Valid_Year", "\\d|1[0-2]"},
      {"SHOW", "Valid_Month", "\\d|1[0-2]"},
      {"SHOW", "AutoPoints", "[01]"},
      {"PRINT", "PRINT_FLAG", "[01]"},
      {"PRINT", "PRINTER", ".*"},
      {"BACKUP_WRING", "Checked", "1?"},
      {"BACKUP_WRING", "WringDate", "(\\d{4}-\\d\\d-\\d\\d)?"},
      {"SETUP", "FLAG", ".*"},
      {"SETUP", "CSH_FLAG", ".*"},
      {"SMS Setup", "SMS_USER", ".*"},
      {"SMS Setup", "SMS_SERVER", ".*"},
      {"SMS Setup", "SMS_PORT", "9900|9901|80"},
      {"SMS Setup", "InUse", "[01]"},
      {"SMS Setup", "MODE", "http|sock4|sock5"},
      {"SMS Setup", "IPADDR", ".*"},
      {"SMS Setup", "PORT", ".*"},
      {"SMS Setup", "UserName", ".*"},
      {"SMS Setup", "PassWord", ".*"},
      {"SMS Setup", "SERVER_LIST", "([^,]+(,[^,]+)*)?"},
      {"SMS Setup", "WEB_URL", "(https?://\\S+)?"},
      {"SMS Setup", "SERVICE_QQ", ".*"},
      {"SMS Setup", "SERVICE_TEL", ".*"},
      {"FTP Setup", "FTP ServerName", ".*"},
      {"FTP Setup", "UserName", ".*"},
      {"FTP Setup", "PassWord", ".*"},
      {"FTP Setup", "DestDir", ".*"},
  };
  return keys;
}

// Makes a case-insensitive identity: ("SMS Setup", "InUse") becomes "sms setup/inuse", so it
// matches however the file spells the section or key.
QString lowerPair(const QString& s, const QString& k) { return s.toLower() + "/" + k.toLower(); }

// An empty default means a missing key and an empty value both come back as an empty string.
QString read(const char* section, const char* key) { return rt::ProfileString(kIni, section, key, QString()); }

}  // namespace

TEST(DeliveredSettings, IsUtf8WithoutByteOrderMark) {
  QFile f(kIni);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(bytes);
  EXPECT_FALSE(text.isEmpty());
  EXPECT_FALSE(utf8.hasError());
  // Lowercase names must still find [CARD] TYPE, and the Chinese value must come back intact after
  // decoding.
  EXPECT_EQ(read("card", "type"), QStringLiteral("三晶、索利克"));
}

TEST(DeliveredSettings, HoldsOnlyKnownKeysOnceEachWithValuesTheProgramUnderstands) {
  std::map<QString, const Key*> known;
  for (const auto& k : layout()) known[lowerPair(k.section, k.key)] = &k;

  QFile f(kIni);
  // Text mode turns CRLF into "\n", so the split below leaves no stray carriage returns in keys or
  // values.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
  QString section;
  std::set<QString> seen;
  for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty()) continue;
    if (line.startsWith('[')) {
      ASSERT_TRUE(line.endsWith(']')) << line.toStdString();
      // Strips the brackets: "[SMS Setup]" becomes "SMS Setup", with its inner space kept.
      section = line.mid(1, line.size() - 2);
      continue;
    }
    const int eq = line.indexOf('=');
    // Fails on a line with no "=" (index -1) and on a line with an empty key (index 0).
    ASSERT_GT(eq, 0) << line.toStdString();
    // The value is deliberately left untrimmed so that the blank check below can see surrounding
    // spaces.
    const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1);
    const QString id = lowerPair(section, key);
    SCOPED_TRACE(id.toStdString());
    // This is an ASSERT, so the test stops at the first unknown key, and known[id] below never
    // adds an entry.
    ASSERT_TRUE(known.count(id)) << "unknown key";
    EXPECT_TRUE(seen.insert(id).second) << "repeated key";
    // Readers compare some values untrimmed: no blanks around them.
    EXPECT_EQ(value, value.trimmed());
    // The grouping makes alternatives apply to the whole value: "^(9600|3600|2400|1200)$" rejects
    // "96000", whereas "^9600|3600...$" would accept any value starting with 9600.
    const QRegularExpression allowed(QString("^(%1)$").arg(QString::fromUtf8(known[id]->allowed)));
    EXPECT_TRUE(allowed.match(value).hasMatch()) << value.toStdString();
  }
}

TEST(DeliveredSettings, CardRoadWorksOutOfTheBox) {
  // A reader family, its port and track, so that swipes yield card numbers.
  for (const char* k : {"TYPE", "TRACK", "BAUDRATE", "SERIAL"}) EXPECT_FALSE(read("CARD", k).isEmpty()) << k;
  // New stripes: ";" shop batch "00" number "=" validity shop batch check "?".
  const QString stripe = ";" + read("CARD", "SHOP_CODE") + read("CARD", "BATCH_NO") + "00" + "000123" + "=" +
                         read("CARD", "VAL_DATE") + read("CARD", "SHOP_CODE") + read("CARD", "BATCH_NO") + "45" + "?";
  // The lengths add up to 1+7+3+2+6+1+4+7+3+2+1 = 37 only when SHOP_CODE, BATCH_NO and VAL_DATE
  // have the 7, 3 and 4 digits their patterns demand.
  EXPECT_EQ(stripe.size(), 37);
}

TEST(DeliveredSettings, AdministratorCanSetTheMerchantNameAtFirstUse) {
  // The system-parameter button is usable only with FLAG "U".
  EXPECT_EQ(read("SETUP", "FLAG"), "U");
  // The destructive initialisation stays hidden until an installer enables it.
  EXPECT_NE(read("SETUP", "CSH_FLAG"), "1");
}

// The station's own SMS platform values: the keys are there for it to fill in, empty.
TEST(DeliveredSettings, SmsPlatformKeysAreThereAndEmpty) {
  for (const char* k : {"SERVER_LIST", "WEB_URL", "SERVICE_QQ", "SERVICE_TEL", "IPADDR"}) {
    // The "<missing>" default separates an absent key from an empty value, which read() cannot do.
    EXPECT_EQ(rt::ProfileString(kIni, "SMS Setup", k, "<missing>"), "") << k;
  }
}
