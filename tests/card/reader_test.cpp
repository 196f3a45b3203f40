/*
 * Checks how the card code turns the [CARD] settings into a port string and a port number, and how
 * read_card drives the fake reader for each reader family, using the fixture's fake reader and
 * scripted boxes. It also exercises SimulatedReader, which keeps the card in card.txt of the start
 * folder, so a write followed by a read gives back the same stripe.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "card_fixture.h"
#include "rt/values.h"
#include "varnel/card/card.h"

using cardtest::CardFolder;

namespace {
class Reader : public CardFolder {};
// The 40-character buffer of '1' handed to the reader; read_card returns it unchanged whenever
// nothing is read.
const QString forty1 = QString(40, '1');
}  // namespace

// get_port accepts only "COM" plus a single digit, exactly as written: "COM10", lower case or a
// leading blank give "error". card_port still yields 10, 3 and 3 for those names and 0 for an
// empty one. An empty baud rate just leaves its field empty, as in "3,,N,8,1".
TEST_F(Reader, SettingsStringAndPortNumber) {
  const struct {
    const char* serial;
    const char* baud;
    const char* port;
    short portNo;
  } cases[] = {
      {"COM1", "9600", "1,9600,N,8,1", 1}, {"COM3", "9600", "3,9600,N,8,1", 3},
      {"COM9", "1200", "9,1200,N,8,1", 9}, {"COM3", "", "3,,N,8,1", 3},
      {"COM10", "9600", "error", 10},      {"com3", "9600", "error", 3},
      {" COM3", "9600", "error", 3},       {"", "9600", "error", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    setCard("SERIAL", c.serial);
    setCard("BAUDRATE", c.baud);
    EXPECT_EQ(get_port(), c.port);
    EXPECT_EQ(card_port(), c.portNo);
  }
}

TEST_F(Reader, NoFamilyReadsNothing) {
  // An empty TYPE or a family the code does not know returns the buffer with no reader call and no
  // box.
  for (const char* type : {"", "其他"}) {
    setCard("TYPE", type);
    EXPECT_EQ(read_card(), forty1);
  }
  EXPECT_TRUE(fake->calls.empty());
  EXPECT_TRUE(ui->shown.empty());
}

TEST_F(Reader, FirstFamilyOpensReadsAndCloses) {
  // Init_com receives this settings string, "1,9600,N,8,1" for the start folder's settings.
  v_set = get_port();
  fake->cardText = "stripe";
  fake->rcardResult = 7;  // not looked at
  EXPECT_EQ(read_card(), "stripe");
  ASSERT_EQ(fake->ops(), QStringList({"Init_com", "Rcard", "close_com"}));
  EXPECT_EQ(fake->calls[0].args, QStringList({"1,9600,N,8,1"}));
  EXPECT_EQ(fake->calls[1].args, QStringList({forty1, "2"}));  // 40 "1" and track 2
  EXPECT_TRUE(ui->shown.empty());
}

TEST_F(Reader, FirstFamilyOpenFailureShowsTheCodeAndStillCloses) {
  // Each of 0, 2 and -3 from Init_com counts as a failure: one information box quotes the code,
  // Rcard is skipped, and close_com still runs.
  for (short code : {0, 2, -3}) {
    SCOPED_TRACE(code);
    fake->calls.clear();
    ui->shown.clear();
    fake->initResult = code;
    fake->cardText = "never read";
    ui->expect("错误!", "错误返回值:" + QString::number(code));
    EXPECT_EQ(read_card(), forty1);
    EXPECT_EQ(fake->ops(), QStringList({"Init_com", "close_com"}));
    ASSERT_EQ(ui->shown.size(), 1u);
    EXPECT_EQ(ui->shown[0].icon, rt::Icon::Information);
  }
}

TEST_F(Reader, SecondFamilyReadsOnceWithItsFixedArguments) {
  setCard("TYPE", reader_family2);
  setCard("SERIAL", "COM10");
  setCard("TRACK", "3");
  fake->cardText = "stripe";
  fake->readcardResult = 9;  // not looked at
  EXPECT_EQ(read_card(), "stripe");
  ASSERT_EQ(fake->ops(), QStringList({"readcard"}));
  // The second family takes the port as a number, so COM10 works here. It then takes the track,
  // the buffer, 200 blanks, 1 and 5000.
  EXPECT_EQ(fake->calls[0].args, QStringList({"10", "3", forty1, QString(200, ' '), "1", "5000"}));
  EXPECT_TRUE(ui->shown.empty());
}

TEST_F(Reader, AMissingLibraryIsARunTimeError) {
  fake->unavailable = true;
  for (const QString& type : {reader_family1, reader_family2}) {
    setCard("TYPE", type);
    EXPECT_THROW(read_card(), cardreader::Unavailable);
  }
}

TEST_F(Reader, SimulatedCardIsTheStripeFileInTheStartFolder) {
  cardreader::SimulatedReader sim;
  QString buf = forty1;
  // no card: the buffer stays
  EXPECT_EQ(sim.Init_com("1,9600,N,8,1"), 1);
  EXPECT_EQ(sim.Rcard(buf, 2), cardreader::SimulatedReader::kNoCard);
  EXPECT_EQ(buf, forty1);
  QString stripe = creat_cardno("000123");
  EXPECT_EQ(sim.Wcard(stripe, 2), 1);
  EXPECT_TRUE(QFile::exists(path("card.txt")));
  EXPECT_EQ(sim.Rcard(buf, 2), 1);
  EXPECT_EQ(buf, stripe);
  sim.close_com();
  EXPECT_EQ(sim.Rcard(buf, 2), cardreader::SimulatedReader::kNoCard);  // port closed
  EXPECT_EQ(sim.Init_com("error"), cardreader::SimulatedReader::kBadSettings);
  // second family: 0 = written
  QString other = creat_cardno("000456"), data2(200, ' '), got = forty1;
  // The second family's calls return 0 on success, unlike the first family's 1, and port 0 is
  // refused as bad settings.
  EXPECT_EQ(sim.writecard(1, 2, other, data2, 1, 5000), 0);
  EXPECT_EQ(sim.readcard(1, 2, got, data2, 1, 5000), 0);
  EXPECT_EQ(got, other);
  EXPECT_EQ(sim.writecard(0, 2, other, data2, 1, 5000), cardreader::SimulatedReader::kBadSettings);
  // a card text longer than the buffer fills the buffer only
  QFile f(path("card.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(60, '7') + "\r\n");
  f.close();
  got = forty1;
  EXPECT_EQ(sim.readcard(1, 2, got, data2, 1, 5000), 0);
  EXPECT_EQ(got, QString(40, '7'));
}
