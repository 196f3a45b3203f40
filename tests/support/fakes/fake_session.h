#pragma once
// An FTP server for tests: sessions record what they were asked and fail on request.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "platform/ftp/ftp.h"

namespace ftp {

struct FakeServer {
  // What a session is told, in order: "connect host|user|password", "put local -> remote",
  // "disconnect".
  QStringList log;
  std::map<QString, QByteArray> files;  // remote path -> content received
  bool refuseConnect = false;
  bool failPut = false;
  int progressSteps = 2;  // progress reports per file
  // Runs inside connect and put, while the call blocks (tests look at the windows).
  std::function<void()> during;
};

class FakeSession : public Session {
 public:
  explicit FakeSession(std::shared_ptr<FakeServer> s) : s_(std::move(s)) {}
  Result connect(const QString& host, const QString& user, const QString& password) override;
  Result put(const QString& localFile, const QString& remotePath,
             const std::function<void(long long)>& progress) override;
  void disconnect() override;

 private:
  std::shared_ptr<FakeServer> s_;
  bool in_ = false;
};

// Installs a factory whose sessions all talk to this server.
std::shared_ptr<FakeServer> installFakeServer();

}  // namespace ftp
