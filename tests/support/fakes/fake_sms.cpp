/*
 * FakeClient records every call with its arguments, by-reference ones as they arrived, then fills
 * the out-parameters and returns results taken from plain fields or from the queues. The file's
 * helpers pop queued results and turn blank buffers into a readable count.
 */
#include "support/fakes/fake_sms.h"

namespace sms {

namespace {
// Takes results in order; once the queue is empty every further call gets 0.
std::int32_t next(std::deque<std::int32_t>& results) {
  if (results.empty()) return 0;
  std::int32_t r = results.front();
  results.pop_front();
  return r;
}
// A by-reference buffer as the library receives it: "<n blanks>" when it is all blanks.
QString describe(const QString& buf) {
  // A buffer of three spaces reads "<3 blanks>"; an empty buffer stays "", so it is not confused
  // with a blank one.
  if (!buf.isEmpty() && buf.count(' ') == buf.size()) return QString("<%1 blanks>").arg(buf.size());
  return buf;
}
}  // namespace

QStringList FakeClient::ops() const {
  QStringList out;
  for (const Call& c : calls) out << c.op;
  return out;
}

std::vector<FakeClient::Call> FakeClient::callsOf(const QString& op) const {
  std::vector<Call> out;
  for (const Call& c : calls)
    if (c.op == op) out.push_back(c);
  return out;
}

std::int32_t FakeClient::SkInit(const QString& ahost, const QString& auser, const QString& apass,
                                std::int32_t aproxymode, const QString& aproxyhost, std::int32_t aproxyport,
                                const QString& aproxyuser, const QString& aproxypass) {
  calls.push_back({"SkInit",
                   {ahost, auser, apass, QString::number(aproxymode), aproxyhost, QString::number(aproxyport),
                    aproxyuser, aproxypass}});
  return initResult;
}

std::int32_t FakeClient::SkQueryAccu(std::int32_t& afreepointsr) {
  // The recorded value is the one the caller passed in, before the balance overwrites it.
  calls.push_back({"SkQueryAccu", {QString::number(afreepointsr)}});
  // The balance is written only when the query returns 0; other results leave the caller's
  // variable as it was.
  if (queryResult == 0) afreepointsr = balance;
  return queryResult;
}

std::int32_t FakeClient::SkCheckContent(const QString& amsg, QString& aerrortext) {
  calls.push_back({"SkCheckContent", {amsg, describe(aerrortext)}});
  std::int32_t r = next(checkResults);
  // The error text is written only for a non-zero check result.
  if (r != 0) aerrortext = errorText;
  return r;
}

std::int32_t FakeClient::SkMultiSend(std::int32_t acontenttype, const QString& atime, const QString& aexno,
                                     const QString& amobilelist, const QString& amsg, QString& asuccesslist,
                                     QString& afailurelist, std::int32_t& asuccbufsize, std::int32_t& afailbufsize) {
  calls.push_back({"SkMultiSend",
                   {QString::number(acontenttype), atime, aexno, amobilelist, amsg, describe(asuccesslist),
                    describe(afailurelist), QString::number(asuccbufsize), QString::number(afailbufsize)}});
  // Counts sends from 1, so the first send passes n = 1 to successText and failureText.
  ++sends_;
  // By default the third send leaves "ok3" and "bad3".
  asuccesslist = successText ? successText(sends_) : QString("ok%1").arg(sends_);
  afailurelist = failureText ? failureText(sends_) : QString("bad%1").arg(sends_);
  // the library may shrink the sizes it was given
  asuccbufsize = afailbufsize = 0;
  // The buffers and sizes are filled before the result is chosen, so a send that returns non-zero
  // still changes them.
  return next(sendResults);
}

std::int32_t FakeClient::SkLogout() {
  // Logout always returns 0 and takes nothing from the queues.
  calls.push_back({"SkLogout", {}});
  return 0;
}

}  // namespace sms
