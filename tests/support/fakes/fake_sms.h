#pragma once
// An SMS client for tests: records every call with its arguments and returns scripted results.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "platform/sms/sms.h"

namespace sms {

class FakeClient : public Client {
 public:
  struct Call {
    QString op;        // entry point name
    QStringList args;  // arguments as the library received them (by-reference ones on entry)
  };
  std::vector<Call> calls;
  QStringList ops() const;
  // The calls named op, in order.
  std::vector<Call> callsOf(const QString& op) const;

  std::int32_t initResult = 0;
  std::int32_t queryResult = 0;
  std::int32_t balance = 0;
  // Results of successive content checks and sends; 0 once a list is used up.
  std::deque<std::int32_t> checkResults, sendResults;
  // What a refused check leaves in the error text.
  QString errorText;
  // What a send leaves in the buffers; by default "ok<n>" and "bad<n>" for the n-th send.
  std::function<QString(int n)> successText, failureText;

  std::int32_t SkInit(const QString& ahost, const QString& auser, const QString& apass, std::int32_t aproxymode,
                      const QString& aproxyhost, std::int32_t aproxyport, const QString& aproxyuser,
                      const QString& aproxypass) override;
  std::int32_t SkQueryAccu(std::int32_t& afreepointsr) override;
  std::int32_t SkCheckContent(const QString& amsg, QString& aerrortext) override;
  std::int32_t SkMultiSend(std::int32_t acontenttype, const QString& atime, const QString& aexno,
                           const QString& amobilelist, const QString& amsg, QString& asuccesslist,
                           QString& afailurelist, std::int32_t& asuccbufsize, std::int32_t& afailbufsize) override;
  std::int32_t SkLogout() override;

 private:
  int sends_ = 0;
};

}  // namespace sms
