/*
 * Writes the results of an SMS send to succsms.txt and failsms.txt in the current directory. Any
 * old copies are removed first, and each write() call adds one CRLF-ended line to each file,
 * encoded in the ANSI code page. Errors from creating, writing and closing the files are collected
 * in errors_, and close() reports whether there were any. sms_buffers resets fixed-size text
 * buffers, and sms_recipient splits a "phone|name|sex" item and forms the salutation.
 */
#include "varnel/sms/sms_results.h"

#include <QDir>
#include <QFileInfo>
#include <vector>

#include "platform/winapi/codepage.h"
#include "rt/paths.h"
#include "rt/values.h"

namespace {
QByteArray ansi(const QString& s) {
  if (s.isEmpty()) return QByteArray();
  auto* w = reinterpret_cast<const char16_t*>(s.utf16());
  // The first call measures the converted length and the second converts. If the conversion fails,
  // the text is written as UTF-8 instead.
  int n = winapi::WideCharToMultiByte(winapi::CP_ACP, 0, w, (int)s.size(), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return s.toUtf8();
  QByteArray out(n, '\0');
  winapi::WideCharToMultiByte(winapi::CP_ACP, 0, w, (int)s.size(), out.data(), n, nullptr, nullptr);
  return out;
}
}  // namespace

sms_results::sms_results() {
  open(succ_, "succsms.txt");
  open(fail_, "failsms.txt");
}

sms_results::~sms_results() { close(); }

void sms_results::open(QFile& f, const QString& name) {
  const QString path = QDir(rt::currentDirectory()).filePath(name);
  f.setFileName(path);
  // A file that cannot be removed stays closed, so line() skips it and the error is recorded only
  // here.
  if (QFileInfo::exists(path) && !QFile::remove(path)) {
    errors_ << name + ": " + f.errorString();
    return;
  }
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) errors_ << name + ": " + f.errorString();
}

void sms_results::line(QFile& f, const QString& text) {
  if (!f.isOpen()) return;  // not created: reported once already
  QByteArray out = ansi(text) + "\r\n";
  // A short write closes the file, so the remaining lines for it are skipped and the error is
  // recorded only once.
  if (f.write(out) != out.size()) {
    errors_ << QFileInfo(f.fileName()).fileName() + ": " + f.errorString();
    f.close();
  }
}

void sms_results::write(const QString& succ_buf, const QString& fail_buf) {
  line(succ_, succ_buf);
  line(fail_, fail_buf);
}

void sms_results::finish(QFile& f) {
  if (!f.isOpen()) return;
  bool ok = f.flush();
  f.close();
  // A failed flush, or an error reported by close, is recorded against the file's bare name.
  if (!ok || f.error() != QFileDevice::NoError) errors_ << QFileInfo(f.fileName()).fileName() + ": " + f.errorString();
}

// closed_ makes a repeated call, including the one from the destructor, return the result without
// finishing the files again.
bool sms_results::close() {
  if (!closed_) {
    closed_ = true;
    finish(succ_);
    finish(fail_);
  }
  return errors_.isEmpty();
}

void sms_buffers::reset_lists() {
  // Both lists are reset to text of length kSize, and their recorded sizes are set to match.
  succ_buf = rt::Space(kSize);
  fail_buf = rt::Space(kSize);
  succ_buf_size = fail_buf_size = kSize;
}

void sms_buffers::reset_error() { aerrortext = rt::Space(kSize); }

sms_recipient sms_recipient::split(const QString& item) {
  const QString t = rt::Trim(item);
  sms_recipient r;
  // With one bar, j equals k. For example, "138|女" gives shouji "138", an empty name and xb "女",
  // while "138|Li|女" also gives name "Li".
  const qsizetype j = t.indexOf('|'), k = t.lastIndexOf('|');
  if (j < 0) {
    r.shouji = t;
    return r;
  }
  r.shouji = t.left(j);
  if (k > j) r.name = t.mid(j + 1, k - j - 1);
  r.xb = t.mid(k + 1);
  return r;
}

QString sms_recipient::salutation() const {
  // Any other xb, including an empty one, gives the name followed only by a colon.
  if (xb == QString::fromUtf8("男")) return name + QString::fromUtf8("先生:");
  if (xb == QString::fromUtf8("女")) return name + QString::fromUtf8("女士:");
  return name + ":";
}
