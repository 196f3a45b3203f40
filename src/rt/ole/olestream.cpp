/*
 * Writes one named stream in the root of an open OleStorage through a libgsf child output. Open
 * needs an open storage and a nonempty name; Write and Close need an open stream. A failure on a
 * write or at close is marked on the stream and on the storage's shared state, so the storage's
 * Close then returns -1 as well.
 */
#include <gsf/gsf-output.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>

#include "rt/ole/olestorage.h"
#include "rt/ole/olestorage_p.h"
#include "rt/ole/olestream.h"

namespace rt {

struct OleStream::Impl {
  GsfOutput* out = nullptr;
  // Points into the storage's Impl so that failures can be marked there; the stream does not own
  // it.
  OleStorage::Impl* storage = nullptr;
  qint64 written = 0;
  bool failed = false;
};

OleStream::OleStream() : d(std::make_unique<Impl>()) {}

OleStream::~OleStream() {
  if (d->out) Close();
}

int OleStream::Open(OleStorage& storage, const QString& name) {
  // A stream that is already open, a closed storage or an empty name is refused without changing
  // any state.
  if (d->out || !storage.isOpen() || name.isEmpty()) return -1;
  QByteArray utf8 = name.toUtf8();
  // FALSE asks for a plain stream rather than a sub-storage.
  GsfOutput* child = gsf_outfile_new_child(storage.d->outfile, utf8.constData(), FALSE);
  if (!child) return -1;
  d->out = child;
  d->storage = storage.d.get();
  d->written = 0;
  d->failed = false;
  return 0;
}

qint64 OleStream::Write(const char* data, qint64 size) {
  if (!d->out || size < 0) return -1;
  // A zero-byte write returns 0 without calling libgsf; the check above makes the size_t cast
  // below non-negative.
  if (size == 0) return 0;
  if (!gsf_output_write(d->out, size_t(size), reinterpret_cast<const guint8*>(data))) {
    d->failed = true;
    if (d->storage) d->storage->failed = true;
    return -1;
  }
  d->written += size;
  return size;
}

int OleStream::Close() {
  // Closing a closed stream repeats its last outcome through failed.
  if (!d->out) return d->failed ? -1 : 0;
  bool ok = !d->failed;
  if (!gsf_output_is_closed(d->out) && !gsf_output_close(d->out)) ok = false;
  // An error recorded on the output fails the close even when gsf_output_close succeeded.
  if (gsf_output_error(d->out)) ok = false;
  g_object_unref(d->out);
  d->out = nullptr;
  if (!ok) {
    d->failed = true;
    if (d->storage) d->storage->failed = true;
  }
  return ok ? 0 : -1;
}

bool OleStream::isOpen() const { return d->out != nullptr; }
qint64 OleStream::size() const { return d->written; }

}  // namespace rt
