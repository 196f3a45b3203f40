#pragma once
// The result files of a send, "succsms.txt" and "failsms.txt" in the working folder:
// deleted and created anew when a send starts, one line per write (the success list
// and the failure list of one request), in the system's ANSI code page with CR LF.
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>

class sms_results {
 public:
  sms_results();
  ~sms_results();
  // Writes one line to each file, the success file first.
  void write(const QString& succ_buf, const QString& fail_buf);
  // Closes both files (again: nothing). False when a file could not be deleted,
  // created, written or closed; error() tells which and why.
  bool close();
  QString error() const { return errors_.join("\n"); }

 private:
  void open(QFile& f, const QString& name);
  void line(QFile& f, const QString& text);
  void finish(QFile& f);
  QFile succ_, fail_;
  QStringList errors_;
  bool closed_ = false;
};

// The by-reference values handed to the platform, prepared at full size before each call.
struct sms_buffers {
  static constexpr int kSize = 1024;
  QString succ_buf, fail_buf, aerrortext;
  std::int32_t succ_buf_size = kSize, fail_buf_size = kSize;
  void reset_lists();
  void reset_error();
};

// One recipient item "mobile|name|sex", trimmed and split at its first and last "|".
struct sms_recipient {
  QString shouji, name, xb;
  static sms_recipient split(const QString& item);
  // The salutation put in front of the text: the name and a title by sex.
  QString salutation() const;
};
