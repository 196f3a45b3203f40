#pragma once
// FTP for the network backup: a transfer session (libcurl by default, a fake in tests)
// and the two client controls the backup windows drive.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace ftp {

struct Result {
  bool ok = true;
  QString error;
};

// One session with a server: log in, send files, leave.
class Session {
 public:
  virtual ~Session() = default;
  virtual Result connect(const QString& host, const QString& user, const QString& password) = 0;
  // Sends a local file under a remote path ('/' separated); progress gets the bytes sent so far.
  virtual Result put(const QString& localFile, const QString& remotePath,
                     const std::function<void(long long)>& progress) = 0;
  virtual void disconnect() = 0;
};

// A new session from the installed factory (libcurl when none is installed).
std::unique_ptr<Session> newSession();
using SessionFactory = std::function<std::unique_ptr<Session>()>;
// Installs a factory (tests); an empty one puts libcurl back. Returns the one installed before.
SessionFactory setSessionFactory(SessionFactory f);
std::unique_ptr<Session> curlSession();

// The upload control of the network backup: text properties, blocking methods without
// arguments; a failing call raises `externalexception` before it returns.
class TransferControl {
 public:
  TransferControl();
  ~TransferControl();
  QString remoteaddress, username, password, remotefile, localfile;
  void connect();
  void putfile();
  void disconnect();
  bool isConnected() const { return connected_; }

  std::function<void(const QString& description)> externalexception;
  // Declared by the control; a listing is never asked for here.
  std::function<void(const QString& name, long attributes, long long length)> nextdirectoryentry;

 private:
  void raise(const QString& what);
  std::unique_ptr<Session> session_;
  bool connected_ = false;
};

// The earlier FTP client control: host and logon properties, putfile with its two arguments,
// `connected` raised inside `connect`, `progress` raised while a file is sent.
class ClientControl {
 public:
  ClientControl();
  ~ClientControl();
  QString host, logonname, logonpassword;
  void connect();
  void putfile(const QString& localFile, const QString& remoteName);
  bool isConnected() const { return connected_; }

  std::function<void(std::optional<bool> fconnected)> connected;
  std::function<void(long long bytestransfered)> progress;
  std::function<void(const QString& description)> externalexception;
  // Declared by the control and not raised here.
  std::function<void(const QString&)> asyncerror, debug, diritem;
  std::function<void()> done;

 private:
  std::unique_ptr<Session> session_;
  bool connected_ = false;
};

}  // namespace ftp
