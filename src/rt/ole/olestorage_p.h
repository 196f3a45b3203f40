#pragma once
// Shared state of OleStorage and OleStream (libgsf objects); include after the gsf headers.
#include <QString>

namespace rt {

struct OleStorage::Impl {
  GsfOutput* sink = nullptr;
  GsfOutfile* outfile = nullptr;
  QString path;
  QString error;
  bool failed = false;  // a stream of this storage could not be written
};

}  // namespace rt
