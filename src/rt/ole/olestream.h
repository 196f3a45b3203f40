#pragma once
// One stream of an OleStorage, written sequentially from its start.
#include <QByteArray>
#include <QString>
#include <memory>

namespace rt {

class OleStorage;

class OleStream {
 public:
  OleStream();
  ~OleStream();
  OleStream(const OleStream&) = delete;
  OleStream& operator=(const OleStream&) = delete;

  // Creates the stream name in the root of an open storage. 0 when open, negative otherwise.
  int Open(OleStorage& storage, const QString& name);
  // Appends the bytes at the end of the stream. The number of bytes written, or -1.
  qint64 Write(const char* data, qint64 size);
  qint64 Write(const QByteArray& data) { return Write(data.constData(), data.size()); }
  // 0 when the stream is complete, -1 when it or an earlier write failed.
  int Close();
  bool isOpen() const;
  qint64 size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace rt
