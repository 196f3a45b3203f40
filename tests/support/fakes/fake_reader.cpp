/*
 * Each entry point records its name and arguments through record, then returns the result set for
 * it; reads copy cardText into the caller's buffer.
 */
#include "support/fakes/fake_reader.h"

namespace cardreader {

QStringList FakeReader::ops() const {
  QStringList out;
  for (const Call& c : calls) out << c.op;
  return out;
}

void FakeReader::record(const QString& op, const QStringList& args) {
  // readcard and writecard are charged to one library name and the others to another; the name
  // only goes into the Unavailable exception, which is thrown before the call is recorded or
  // `during` runs.
  const QString library = op == "readcard" || op == "writecard" ? "ghc715.dll" : "ICcard_dll.dll";
  if (unavailable) throw Unavailable(library);
  calls.push_back({op, args});
  if (during) during(op);
}

short FakeReader::Init_com(const QString& sett) {
  record("Init_com", {sett});
  return initResult;
}

short FakeReader::Rcard(QString& rdata, short track) {
  // The buffer is recorded on entry, so the log shows what the caller passed, not what the read
  // leaves.
  record("Rcard", {rdata, QString::number(track)});
  // Null and empty differ: an empty but non-null cardText clears the buffer, a null one leaves it
  // as it was.
  if (!cardText.isNull()) rdata = cardText;
  return rcardResult;
}

short FakeReader::Wcard(QString& wdata, short track) {
  record("Wcard", {wdata, QString::number(track)});
  return wcardResult;
}

void FakeReader::close_com() { record("close_com", {}); }

short FakeReader::readcard(short port, short track, QString& data1, QString& data2, short model, short cmto) {
  record("readcard",
         {QString::number(port), QString::number(track), data1, data2, QString::number(model), QString::number(cmto)});
  if (!cardText.isNull()) data1 = cardText;
  return readcardResult;
}

short FakeReader::writecard(short port, short track, QString& data1, QString& data2, short model, short cmto) {
  record("writecard",
         {QString::number(port), QString::number(track), data1, data2, QString::number(model), QString::number(cmto)});
  return writecardResult;
}

}  // namespace cardreader
