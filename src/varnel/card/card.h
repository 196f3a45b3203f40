#pragma once
// The card road: the 37-character stripe, the reader access through the two reader
// families, and the texts of card states, journal results and transaction codes.
//
// Stripe: ";" shop code (7) batch (3) "00" card number (6) "=" validity YYMM (4)
//         shop code and batch again (10) check value (2) "?".
#include <QString>
#include <optional>

// ---- the stripe ----

// Added to x*x (x = characters 3-6 of the card number) to make the check value.
// Cards made with another value are refused; never change it once cards are out.
constexpr int card_mac_addend = 86531;

// The two-digit check value of characters 3-6 of a card number.
QString card_mac(const QString& four);
// The stripe of a 6-character card number from [CARD] SHOP_CODE, BATCH_NO, VAL_DATE;
// "FFFFFF" after an error box when no stripe can be built.
QString creat_cardno(const QString& in_cardno);
// Whether a text has the stripe's exact shape: the sentinels ";" "=" "?", the fixed "00"
// and digits in every field.
bool is_stripe(const QString& text);
// Validates a text read from a card: 0 valid, -1 another shop or a failed check,
// -9 not a stripe (see is_stripe; blanks after it are allowed); every refusal shows its
// box. The card number is positions 14-19.
short check_card(const QString& in_cardno);
// A typed card number without its sentinels, padded with "0" in front to 6 characters.
QString chg_cardno(const QString& in_sletext);

// ---- the reader ----

// The two reader families, as [CARD] TYPE names them.
inline const QString reader_family1 = QStringLiteral("三晶、索利克");
inline const QString reader_family2 = QStringLiteral("金诚信71X系列");

// The first family's settings string "1,9600,N,8,1", or "error" when SERIAL is not COM1-COM9.
QString get_port();
// Reads one swipe through the family of [CARD] TYPE; 40 "1" when nothing was read.
// Expects v_set to hold the settings string. Throws cardreader::Unavailable when the
// reader library cannot be loaded.
QString read_card();
// [CARD] TRACK as a number, and the second family's port number from [CARD] SERIAL.
short card_track();
short card_port();

// The reader libraries as the application declares them; arguments pass unchanged.
short init_com(const QString& sett);
short rcard(QString& rdata, short track);
short wcard(QString& wdata, short track);
void close_com();
short readcard(short port, short track, QString& data1, QString& data2, short model, short cmto);
short writecard(short port, short track, QString& data1, QString& data2, short model, short cmto);

// ---- texts ----

QString get_cardbz(const QString& vf_card_bz);         // card state of sell_user.bz
QString chg_bz(std::optional<long long> in_bz);        // result of lsz.bz
QString chg_tcode(std::optional<long long> in_tcode);  // transaction code of lsz.tsncode
