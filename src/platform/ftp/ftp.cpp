/*
 * Chooses the session source and drives sessions for the two backup controls. newSession uses the
 * factory installed with setSessionFactory, or libcurl when none is. Each control owns at most one
 * session and replaces it on every connect. Failures reach the caller only through its callbacks.
 */
#include "platform/ftp/ftp.h"

namespace ftp {

namespace {
SessionFactory& factory() {
  static SessionFactory f;
  return f;
}
}  // namespace

std::unique_ptr<Session> newSession() {
  if (factory()) return factory()();
  return curlSession();
}

// std::exchange hands back the factory that was installed, which may be empty.
SessionFactory setSessionFactory(SessionFactory f) { return std::exchange(factory(), std::move(f)); }

// ---- the upload control ----
TransferControl::TransferControl() = default;
TransferControl::~TransferControl() { disconnect(); }

void TransferControl::raise(const QString& what) {
  if (externalexception) externalexception(what);
}

void TransferControl::connect() {
  if (session_) session_->disconnect();
  session_ = newSession();
  // Marked disconnected before the attempt, so a failed connect leaves no session and putfile
  // refuses.
  connected_ = false;
  Result r = session_->connect(remoteaddress, username, password);
  if (!r.ok) {
    session_.reset();
    raise(r.error);
    return;
  }
  connected_ = true;
}

void TransferControl::putfile() {
  if (!connected_ || !session_) {
    raise("not connected");
    return;
  }
  // Sent without progress reports.
  Result r = session_->put(localfile, remotefile, {});
  if (!r.ok) raise(r.error);
}

void TransferControl::disconnect() {
  if (session_) session_->disconnect();
  session_.reset();
  connected_ = false;
}

// ---- the earlier client control ----
ClientControl::ClientControl() = default;
ClientControl::~ClientControl() {
  if (session_) session_->disconnect();
}

void ClientControl::connect() {
  if (session_) session_->disconnect();
  session_ = newSession();
  Result r = session_->connect(host, logonname, logonpassword);
  connected_ = r.ok;
  if (!r.ok) session_.reset();
  // Called with the outcome whether or not the login worked.
  if (connected) connected(connected_);
}

void ClientControl::putfile(const QString& localFile, const QString& remoteName) {
  if (!connected_ || !session_) {
    if (externalexception) externalexception("not connected");
    return;
  }
  // progress is read at each report, so a handler set after the call starts is still used.
  Result r = session_->put(localFile, remoteName, [this](long long n) {
    if (progress) progress(n);
  });
  if (!r.ok && externalexception) externalexception(r.error);
}

}  // namespace ftp
