// The default session over libcurl: plain FTP, passive mode, bounded waits.
#include <QFile>
#include <QStringList>
#include <QUrl>
#include <curl/curl.h>

#include "platform/ftp/ftp.h"

namespace ftp {

namespace {

// Splits on '/', drops empty segments and percent-encodes each one, so "/a//b c/" becomes
// "a/b%20c" with no leading slash.
QByteArray encodePath(const QString& path) {
  QByteArray out;
  const QStringList parts = path.split('/', Qt::SkipEmptyParts);
  for (int i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += QUrl::toPercentEncoding(parts[i]);
  }
  return out;
}

// Returning CURL_READFUNC_ABORT stops the upload on a read error. A 0 at end of file tells libcurl
// the data is complete.
size_t readFile(char* buffer, size_t size, size_t count, void* file) {
  qint64 n = static_cast<QFile*>(file)->read(buffer, qint64(size * count));
  return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

struct Progress {
  const std::function<void(long long)>* report;
  // The byte count last reported; -1 lets a first report of 0 bytes through.
  long long last = -1;
};

int onProgress(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
  auto* pr = static_cast<Progress*>(p);
  // libcurl calls this often with an unchanged count, so the caller hears only about new counts.
  // Returning 0 lets the transfer go on.
  if (pr->report && *pr->report && ulnow != pr->last) {
    pr->last = ulnow;
    (*pr->report)(ulnow);
  }
  return 0;
}

// Consumes any body the server sends, so nothing goes to libcurl's default output.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

class CurlSession : public Session {
 public:
  ~CurlSession() override { disconnect(); }

  Result connect(const QString& host, const QString& user, const QString& password) override {
    // A second connect drops the previous handle first.
    disconnect();
    QString base = host.trimmed();
    if (base.isEmpty()) return {false, "no server"};
    if (!base.contains("://")) base = "ftp://" + base;
    while (base.endsWith('/')) base.chop(1);
    // Host and credentials are kept so put can apply them again after its reset.
    base_ = base.toUtf8();
    user_ = user.toUtf8();
    pass_ = password.toUtf8();
    h_ = curl_easy_init();
    if (!h_) return {false, "curl unavailable"};
    common();
    QByteArray url = base_ + "/";
    curl_easy_setopt(h_, CURLOPT_URL, url.constData());
    // A request on the root directory with no body logs in and checks the server without fetching
    // data. On failure the handle is freed, so put then answers "not connected".
    curl_easy_setopt(h_, CURLOPT_NOBODY, 1L);
    CURLcode rc = curl_easy_perform(h_);
    if (rc != CURLE_OK) {
      Result r{false, QString::fromUtf8(curl_easy_strerror(rc))};
      disconnect();
      return r;
    }
    return {};
  }

  Result put(const QString& localFile, const QString& remotePath,
             const std::function<void(long long)>& progress) override {
    if (!h_) return {false, "not connected"};
    QFile f(localFile);
    if (!f.open(QIODevice::ReadOnly)) return {false, "cannot open " + localFile};
    // The reset clears the options left from connect, such as NOBODY, while keeping the same
    // handle. common() then applies the shared ones again.
    curl_easy_reset(h_);
    common();
    QByteArray url = base_ + "/" + encodePath(remotePath);
    // pr points at the caller's progress function and lives on this stack until curl_easy_perform
    // returns.
    Progress pr{&progress};
    curl_easy_setopt(h_, CURLOPT_URL, url.constData());
    curl_easy_setopt(h_, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h_, CURLOPT_READFUNCTION, readFile);
    curl_easy_setopt(h_, CURLOPT_READDATA, &f);
    curl_easy_setopt(h_, CURLOPT_INFILESIZE_LARGE, curl_off_t(f.size()));
    // Creates missing remote directories on the way to the file, trying again when a create fails.
    curl_easy_setopt(h_, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    // The transfer-info callback runs only with NOPROGRESS turned off.
    curl_easy_setopt(h_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h_, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h_, CURLOPT_XFERINFODATA, &pr);
    CURLcode rc = curl_easy_perform(h_);
    if (rc != CURLE_OK) return {false, QString::fromUtf8(curl_easy_strerror(rc))};
    return {};
  }

  void disconnect() override {
    if (h_) curl_easy_cleanup(h_);
    h_ = nullptr;
  }

 private:
  void common() {
    curl_easy_setopt(h_, CURLOPT_USERNAME, user_.constData());
    curl_easy_setopt(h_, CURLOPT_PASSWORD, pass_.constData());
    // Gives up after 20 s without a connection, or when fewer than 1 byte/s moves for 60 s.
    curl_easy_setopt(h_, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(h_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h_, CURLOPT_LOW_SPEED_TIME, 60L);
    // NOSIGNAL keeps libcurl from using signals for these timeouts.
    curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h_, CURLOPT_WRITEFUNCTION, discard);
#if LIBCURL_VERSION_NUM >= 0x075500
    // Limits the handle to FTP and FTPS, with the string option on libcurl versions that have it
    // and the bit mask otherwise.
    curl_easy_setopt(h_, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
#else
    curl_easy_setopt(h_, CURLOPT_PROTOCOLS, long(CURLPROTO_FTP | CURLPROTO_FTPS));
#endif
  }

  CURL* h_ = nullptr;
  QByteArray base_, user_, pass_;
};

}  // namespace

std::unique_ptr<Session> curlSession() { return std::make_unique<CurlSession>(); }

}  // namespace ftp
