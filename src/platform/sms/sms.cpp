/*
 * Holds the process-wide SMS client, created on first use as a SimulatedPlatform and replaceable
 * with setClient. The simulated platform keeps its login state and balance in memory. SkInit must
 * succeed before the other calls work, and SkLogout or a failed SkInit ends the login. SkMultiSend
 * sorts the numbers, appends the good ones to the record file and charges one point per number. It
 * then fits both lists into the caller's buffer sizes.
 */
#include "platform/sms/sms.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "rt/paths.h"

namespace sms {

namespace {
std::unique_ptr<Client>& current() {
  static std::unique_ptr<Client> c;
  return c;
}

// The list text that fits a buffer of `size` characters with its terminating zero:
// whole numbers only, separated by commas.
QString fitList(const QStringList& numbers, std::int32_t size) {
  QString out;
  for (const QString& n : numbers) {
    QString next = out.isEmpty() ? n : out + "," + n;
    // One character is kept for the terminator. With size 25 and 11-digit numbers, one number (11)
    // and then two (23) fit, but three (35) do not. Filling stops at the first number that does
    // not fit, so later numbers are dropped even if shorter. A size of 0 or 1 gives an empty list.
    if (next.size() > size - 1) break;
    out = next;
  }
  return out;
}
}  // namespace

Client& client() {
  auto& c = current();
  if (!c) c = std::make_unique<SimulatedPlatform>();
  return *c;
}

std::unique_ptr<Client> setClient(std::unique_ptr<Client> next) {
  auto prev = std::move(current());
  current() = std::move(next);
  return prev;
}

QString SimulatedPlatform::recordFile() const {
  QString dir = folder_.isEmpty() ? rt::currentDirectory() : folder_;
  return QDir(QDir::fromNativeSeparators(dir)).filePath("smssent.txt");
}

std::int32_t SimulatedPlatform::SkInit(const QString& ahost, const QString& auser, const QString& apass,
                                       std::int32_t aproxymode, const QString& aproxyhost, std::int32_t aproxyport,
                                       const QString&, const QString&) {
  // Cleared first, so any refusal below leaves the client logged out.
  loggedIn_ = false;
  // a server needs a name and a port; a proxy needs an address and a port
  static const QRegularExpression hostForm("^[^:\\s]+:([0-9]{1,5})$");
  auto m = hostForm.match(ahost);
  // The pattern allows up to five digits, and the range check then refuses 0 and anything above
  // 65535, such as "host:70000".
  if (!m.hasMatch() || m.captured(1).toInt() < 1 || m.captured(1).toInt() > 65535) return kNetwork;
  // The proxy is checked only when a proxy mode is set.
  if (aproxymode != 0 && (aproxyhost.trimmed().isEmpty() || aproxyport < 1 || aproxyport > 65535)) return kNetwork;
  // The account name is trimmed but the password is not, so a password of spaces is accepted.
  if (auser.trimmed().isEmpty() || apass.isEmpty()) return kBadLogin;
  loggedIn_ = true;
  return 0;
}

std::int32_t SimulatedPlatform::SkQueryAccu(std::int32_t& afreepointsr) {
  if (!loggedIn_) return kNotLoggedIn;
  afreepointsr = balance_;
  return 0;
}

std::int32_t SimulatedPlatform::SkCheckContent(const QString& amsg, QString& aerrortext) {
  // The code differs from SkMultiSend's: 10009 here, 9 there.
  if (!loggedIn_) return kNoLogin;
  // Length is counted in QString units, not bytes.
  if (amsg.size() > kMaxLength) {
    aerrortext = QString::fromUtf8("短信内容过长！");
    return kTooLong;
  }
  return 0;
}

bool SimulatedPlatform::record(const QStringList& numbers, const QString& atime, const QString& amsg) const {
  QFile f(recordFile());
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
  QByteArray out;
  QString text = amsg;
  // Escaping CR and LF keeps each record on one line: stamp, number, send time and text, separated
  // by tabs.
  text.replace("\r", "\\r").replace("\n", "\\n");
  for (const QString& n : numbers) out += (stamp + "\t" + n + "\t" + atime + "\t" + text + "\n").toUtf8();
  bool ok = f.write(out) == out.size();
  f.close();
  // Both the write and the close are checked, so a failure while flushing also fails the record.
  return ok && f.error() == QFileDevice::NoError;
}

std::int32_t SimulatedPlatform::SkMultiSend(std::int32_t, const QString& atime, const QString&,
                                            const QString& amobilelist, const QString& amsg, QString& asuccesslist,
                                            QString& afailurelist, std::int32_t& asuccbufsize,
                                            std::int32_t& afailbufsize) {
  if (!loggedIn_) return kNotLoggedIn;
  static const QRegularExpression timeForm("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$");
  // An empty time is accepted. A string of the right shape naming an impossible day or time still
  // fails QDateTime's check.
  if (!atime.isEmpty() &&
      (!timeForm.match(atime).hasMatch() || !QDateTime::fromString(atime, "yyyy-MM-dd hh:mm:ss").isValid()))
    return kBadTime;
  if (amsg.size() > kMaxLength) return kTooLong;
  static const QRegularExpression mobile("^1[0-9]{10}$");
  QStringList good, bad;
  int count = 0;
  // Only CR LF separates numbers, and blank lines are neither counted nor listed.
  for (QString line : amobilelist.split("\r\n")) {
    line = line.trimmed();
    if (line.isEmpty()) continue;
    ++count;
    (mobile.match(line).hasMatch() ? good : bad) << line;
  }
  // The count includes malformed numbers, so 1001 lines of any kind are refused before the balance
  // is checked.
  if (count == 0 || count > kMaxNumbers) return kTooMany;
  if (good.size() > balance_) return kNoBalance;
  // The record is written before charging, so a failed record costs no points. With no good
  // numbers, nothing is written.
  if (!good.isEmpty() && !record(good, atime, amsg)) return kUnknown;
  balance_ -= good.size();
  // Buffer sizes are only read. The lists are cut to fit them, not the sizes changed.
  asuccesslist = fitList(good, asuccbufsize);
  afailurelist = fitList(bad, afailbufsize);
  return 0;
}

std::int32_t SimulatedPlatform::SkLogout() {
  loggedIn_ = false;
  return 0;
}

}  // namespace sms
