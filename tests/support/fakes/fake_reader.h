#pragma once
// A reader for tests: records every call with its arguments and returns scripted results.
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/cardreader/cardreader.h"

namespace cardreader {

class FakeReader : public Reader {
 public:
  struct Call {
    QString op;        // entry point name
    QStringList args;  // arguments as the library received them
  };
  std::vector<Call> calls;
  // Names of the calls in order.
  QStringList ops() const;

  short initResult = 1;
  short rcardResult = 1;
  short wcardResult = 1;
  short readcardResult = 0;
  short writecardResult = 0;
  // What a read leaves in the buffer; a null text leaves the buffer as it was.
  QString cardText;
  // Every call fails as a library that cannot be loaded.
  bool unavailable = false;
  // Runs inside every call, while the library blocks.
  std::function<void(const QString& op)> during;

  short Init_com(const QString& sett) override;
  short Rcard(QString& rdata, short track) override;
  short Wcard(QString& wdata, short track) override;
  void close_com() override;
  short readcard(short port, short track, QString& data1, QString& data2, short model, short cmto) override;
  short writecard(short port, short track, QString& data1, QString& data2, short model, short cmto) override;

 private:
  void record(const QString& op, const QStringList& args);
};

}  // namespace cardreader
