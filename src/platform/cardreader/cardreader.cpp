/*
 * Keeps one process-wide card reader, created on first use as a SimulatedReader, which a test can
 * swap with setReader. The simulated card is the first line of card.txt. Both library families
 * lead to the same private readCard and writeCard. The first family works only after Init_com has
 * accepted its settings and reports success as 1. The second family checks only the port number
 * and reports success as 0.
 */
#include "platform/cardreader/cardreader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "rt/paths.h"

namespace cardreader {

namespace {
// A function-local static, so the slot exists from its first use and is shared by reader() and
// setReader().
std::unique_ptr<Reader>& current() {
  static std::unique_ptr<Reader> r;
  return r;
}
}  // namespace

Reader& reader() {
  auto& r = current();
  // A slot emptied by setReader(nullptr) is refilled here, on the next call, with a fresh
  // simulated reader and a closed port.
  if (!r) r = std::make_unique<SimulatedReader>();
  return *r;
}

std::unique_ptr<Reader> setReader(std::unique_ptr<Reader> next) {
  // The previous reader moves out to the caller. A reference taken earlier from reader() stays
  // usable only while the caller keeps that returned pointer.
  auto prev = std::move(current());
  current() = std::move(next);
  return prev;
}

// ---- the simulated reader ----

QString SimulatedReader::cardFile() const {
  // The folder is resolved on every call, so a change of working folder between calls moves the
  // card.
  QString dir = folder_.isEmpty() ? rt::currentDirectory() : folder_;
  return QDir(QDir::fromNativeSeparators(dir)).filePath("card.txt");
}

bool SimulatedReader::readCard(QString& into, int room) const {
  QFile f(cardFile());
  if (!f.open(QIODevice::ReadOnly)) return false;
  // Only the first line is used, within the 1024 given to readLine. Latin-1 maps each byte to one
  // character; any trailing CR and LF are then chopped, so "1234\r\n" reads as "1234".
  QString text = QString::fromLatin1(f.readLine(1024));
  while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
  // the library fills the room it was given and no more
  into = text.left(room);
  return true;
}

bool SimulatedReader::writeCard(const QString& text) const {
  // toLatin1 turns characters outside Latin-1 into '?'. The newline keeps the file a single line
  // that readCard strips again.
  return rt::replaceFileContent(cardFile(), text.toLatin1() + "\n");
}

short SimulatedReader::Init_com(const QString& sett) {
  // Accepts a one-digit port 1 to 9, any digit run for the speed, and only N,8,1: "1,9600,N,8,1"
  // opens, "10,9600,N,8,1" does not. A refused string also marks the port closed.
  static const QRegularExpression form("^[1-9],[0-9]+,N,8,1$");
  open_ = form.match(sett).hasMatch();
  return open_ ? 1 : kBadSettings;
}

short SimulatedReader::Rcard(QString& rdata, short /*track*/) {
  if (!open_) return kNoCard;
  // The room is rdata's current length, so the caller must size rdata beforehand. For example, 40
  // spaces allow 40 characters, and an empty rdata reads as empty yet still returns 1.
  return readCard(rdata, (int)rdata.size()) ? 1 : kNoCard;
}

short SimulatedReader::Wcard(QString& wdata, short /*track*/) {
  if (!open_) return kNoCard;
  return writeCard(wdata) ? 1 : kWriteFailed;
}

void SimulatedReader::close_com() { open_ = false; }

short SimulatedReader::readcard(short port, short /*track*/, QString& data1, QString& /*data2*/, short /*model*/,
                                short /*cmto*/) {
  // This family needs no Init_com. It refuses only port numbers below 1, and uses the same
  // sized-buffer rule for data1 as Rcard.
  if (port < 1) return kBadSettings;
  return readCard(data1, (int)data1.size()) ? 0 : kNoCard;
}

short SimulatedReader::writecard(short port, short /*track*/, QString& data1, QString& /*data2*/, short /*model*/,
                                 short /*cmto*/) {
  if (port < 1) return kBadSettings;
  return writeCard(data1) ? 0 : kWriteFailed;
}

}  // namespace cardreader
