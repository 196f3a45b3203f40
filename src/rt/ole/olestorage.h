#pragma once
// A compound document (OLE structured storage) that we write: a fresh file with streams in its
// root, each written from start to end. Every failure is returned, none is swallowed.
#include <QString>
#include <memory>

namespace rt {

class OleStream;

class OleStorage {
 public:
  OleStorage();
  ~OleStorage();
  OleStorage(const OleStorage&) = delete;
  OleStorage& operator=(const OleStorage&) = delete;

  // Creates a new compound document at path; a file already there is replaced when the
  // document is closed. 0 when open, negative when the file cannot be created.
  int Open(const QString& path);
  // Writes the directory and commits the file. 0 when the file on disk holds everything written,
  // -1 otherwise (also when a stream write failed before). Closing a closed storage gives 0.
  int Close();
  bool isOpen() const;
  QString path() const;
  QString errorText() const;

 private:
  friend class OleStream;
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace rt
