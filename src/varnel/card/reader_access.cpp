/*
 * Forwards reader calls to cardreader::reader() and reads the reader settings from [CARD] in
 * ini_file. read_card chooses its path by TYPE: for reader_family1 it opens the port with the
 * global v_set, which get_port must have set first, reads one track and closes the port; for
 * reader_family2 it reads in one call.
 */
#include "platform/cardreader/cardreader.h"
#include "rt/profile.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "varnel/app/globals.h"
#include "varnel/card/card.h"

namespace {
QString cardSetting(const char* key) { return rt::ProfileString(ini_file, "CARD", key, ""); }
}  // namespace

short init_com(const QString& sett) { return cardreader::reader().Init_com(sett); }
short rcard(QString& rdata, short track) { return cardreader::reader().Rcard(rdata, track); }
short wcard(QString& wdata, short track) { return cardreader::reader().Wcard(wdata, track); }
void close_com() { cardreader::reader().close_com(); }
short readcard(short port, short track, QString& data1, QString& data2, short model, short cmto) {
  return cardreader::reader().readcard(port, track, data1, data2, model, cmto);
}
short writecard(short port, short track, QString& data1, QString& data2, short model, short cmto) {
  return cardreader::reader().writecard(port, track, data1, data2, model, cmto);
}

short card_track() { return (short)rt::Integer(cardSetting("TRACK")); }
// SERIAL is read from its fourth character on, so "COM3" gives port 3.
short card_port() { return (short)rt::Integer(rt::Mid(rt::Trim(cardSetting("SERIAL")), 4)); }

QString get_port() {
  const QString serial = cardSetting("SERIAL");
  cardSetting("TRACK");
  const QString baud = cardSetting("BAUDRATE");
  for (int i = 1; i <= 9; ++i) {
    // Only COM1 to COM9, exactly as stored, give a setting such as "3,9600,N,8,1"; COM10 gives
    // "error".
    if (serial == "COM" + QString::number(i)) return QString::number(i) + "," + baud + ",N,8,1";
  }
  return "error";
}

QString read_card() {
  QString s2 = rt::Space(200);
  QString rd_data = rt::Fill("1", 40);
  const short track = card_track();
  const QString type = cardSetting("TYPE");
  const short port = card_port();
  if (type == reader_family1) {
    const short rc = init_com(v_set);
    if (rc != 1) {
      rt::MessageBox("错误!", "错误返回值:" + QString::number(rc));
    } else {
      try {
        rcard(rd_data, track);
      } catch (...) {
        close_com();
        throw;
      }
    }
    close_com();
  } else if (type == reader_family2) {
    readcard(port, track, rd_data, s2, 1, 5000);
  }
  // If no read fills it, this is 40 characters of "1", which check_card refuses as no stripe.
  return rd_data;
}
