#pragma once
// The SMS platform's client library: login, balance, content check and sending.
// Texts cross as the library's zero-terminated strings; whole numbers are 32-bit.
// Every function returns 0 on success; codes above 10000 are network failures.
//
// The default backend is a simulated platform that talks to no host: it keeps the
// login in memory and appends every accepted message to "smssent.txt" in the
// working folder (the start folder).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace sms {

class Client {
 public:
  virtual ~Client() = default;
  // ahost is "server:port"; aproxymode 0 without proxy, 2 with one.
  virtual std::int32_t SkInit(const QString& ahost, const QString& auser, const QString& apass, std::int32_t aproxymode,
                              const QString& aproxyhost, std::int32_t aproxyport, const QString& aproxyuser,
                              const QString& aproxypass) = 0;
  // The account's balance in points.
  virtual std::int32_t SkQueryAccu(std::int32_t& afreepointsr) = 0;
  // 0 text accepted; above 10000 not logged in or network failure; other: refused,
  // with the reason in aerrortext.
  virtual std::int32_t SkCheckContent(const QString& amsg, QString& aerrortext) = 0;
  // amobilelist: numbers separated by CR LF. The success and failure lists come back in
  // the two buffers, at most the size given with each.
  virtual std::int32_t SkMultiSend(std::int32_t acontenttype, const QString& atime, const QString& aexno,
                                   const QString& amobilelist, const QString& amsg, QString& asuccesslist,
                                   QString& afailurelist, std::int32_t& asuccbufsize, std::int32_t& afailbufsize) = 0;
  virtual std::int32_t SkLogout() = 0;
};

// The client in use (the simulated platform unless another was installed).
Client& client();
// Installs another client (tests); returns the previous one. Null puts the simulated one back.
std::unique_ptr<Client> setClient(std::unique_ptr<Client> next);

// A local stand-in for the platform.
class SimulatedPlatform : public Client {
 public:
  // Result codes of the simulated platform (the delivered sms_code table names them).
  static constexpr std::int32_t kUnknown = -1;     // the record of sent messages failed
  static constexpr std::int32_t kBadLogin = 1;     // empty account name or password
  static constexpr std::int32_t kNoBalance = 3;    // balance below the numbers to send
  static constexpr std::int32_t kTooLong = 5;      // text over kMaxLength characters
  static constexpr std::int32_t kTooMany = 7;      // no number, or more than kMaxNumbers
  static constexpr std::int32_t kBadTime = 8;      // time not "yyyy-mm-dd hh:mm:ss"
  static constexpr std::int32_t kNotLoggedIn = 9;  // send without a login
  static constexpr std::int32_t kNetwork = 10001;  // host without ":port", or bad port
  static constexpr std::int32_t kNoLogin = 10009;  // content check without a login
  static constexpr int kMaxLength = 500;
  static constexpr int kMaxNumbers = 1000;

  // The record file; empty folder means the working folder at the time of the call.
  explicit SimulatedPlatform(const QString& folder = QString(), std::int32_t balance = 1000)
      : folder_(folder), balance_(balance) {}
  QString recordFile() const;
  bool loggedIn() const { return loggedIn_; }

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
  bool record(const QStringList& numbers, const QString& atime, const QString& amsg) const;
  QString folder_;
  std::int32_t balance_;
  bool loggedIn_ = false;
};

}  // namespace sms
