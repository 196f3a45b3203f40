/*
 * Sessions made by the installed factory share one FakeServer through a shared_ptr: each call
 * appends to its log, connect and put run `during`, and put stores the local file's bytes under
 * the remote path. A session must connect before its puts are accepted.
 */
#include "support/fakes/fake_session.h"

#include <QFile>

namespace ftp {

Result FakeSession::connect(const QString& host, const QString& user, const QString& password) {
  s_->log << "connect " + host + "|" + user + "|" + password;
  if (s_->during) s_->during();
  // The attempt is logged before it is refused, and an empty host is refused even when
  // refuseConnect is false.
  if (s_->refuseConnect || host.isEmpty()) return {false, "connection refused"};
  in_ = true;
  return {};
}

Result FakeSession::put(const QString& localFile, const QString& remotePath,
                        const std::function<void(long long)>& progress) {
  s_->log << "put " + localFile + " -> " + remotePath;
  if (s_->during) s_->during();
  if (!in_) return {false, "not connected"};
  QFile f(localFile);
  if (!f.open(QIODevice::ReadOnly)) return {false, "cannot open " + localFile};
  QByteArray data = f.readAll();
  if (s_->failPut) return {false, "transfer failed"};
  // With 2 steps a 10-byte file reports 5 then 10; a step count of 0 or less gives one report of
  // the full size.
  int steps = s_->progressSteps > 0 ? s_->progressSteps : 1;
  for (int i = 1; i <= steps; ++i)
    if (progress) progress((long long)data.size() * i / steps);
  // A second put to the same remote path replaces what the first stored.
  s_->files[remotePath] = data;
  return {};
}

void FakeSession::disconnect() {
  // Only a connected session logs its disconnect, so a repeated call adds nothing.
  if (in_) s_->log << "disconnect";
  in_ = false;
}

std::shared_ptr<FakeServer> installFakeServer() {
  auto s = std::make_shared<FakeServer>();
  setSessionFactory([s] { return std::make_unique<FakeSession>(s); });
  return s;
}

}  // namespace ftp
