// libgsf first: its glib headers must not meet Qt's keyword macros.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "rt/ole/olestorage.h"
#include "rt/ole/olestorage_p.h"

#include <QFile>

namespace rt {

OleStorage::OleStorage() : d(std::make_unique<Impl>()) {}

OleStorage::~OleStorage() {
  if (d->outfile || d->sink) {
    // Never committed: release without claiming success.
    Close();
  }
}

int OleStorage::Open(const QString& path) {
  if (isOpen()) {
    d->error = QStringLiteral("storage already open");
    return -1;
  }
  // libgsf is initialised before any of its objects are made, on every Open.
  gsf_init();
  GError* err = nullptr;
  QByteArray native = QFile::encodeName(path);
  // An empty path makes no sink and takes the same error return as a failed create; a GError, when
  // there is one, gives the text and is freed.
  GsfOutput* sink = path.isEmpty() ? nullptr : gsf_output_stdio_new(native.constData(), &err);
  if (!sink) {
    d->error = err ? QString::fromUtf8(err->message) : QStringLiteral("cannot create file");
    if (err) g_error_free(err);
    return -1;
  }
  // If the compound-document writer over the sink cannot be made, the sink is closed and released
  // here, since nothing else holds it.
  GsfOutfile* outfile = gsf_outfile_msole_new(sink);
  if (!outfile) {
    gsf_output_close(sink);
    g_object_unref(sink);
    d->error = QStringLiteral("cannot create compound document");
    return -1;
  }
  // State is stored only once both objects exist; failed and the error text are reset so that a
  // failure from an earlier document does not carry over.
  d->sink = sink;
  d->outfile = outfile;
  d->path = path;
  d->failed = false;
  d->error.clear();
  return 0;
}

int OleStorage::Close() {
  // With nothing open, the result comes from failed, which a failed stream or an earlier failed
  // close leaves set.
  if (!d->outfile && !d->sink) return d->failed ? -1 : 0;
  // A stream write that already failed makes the result -1, but everything is still closed and
  // released.
  bool ok = !d->failed;
  // The outfile is closed before the sink because closing it writes the directory into the sink.
  if (d->outfile) {
    GsfOutput* out = GSF_OUTPUT(d->outfile);
    if (!gsf_output_is_closed(out) && !gsf_output_close(out)) ok = false;
    // An error recorded on the output counts as a failure even when the close returned true; its
    // message becomes the error text.
    if (const GError* e = gsf_output_error(out)) {
      ok = false;
      d->error = QString::fromUtf8(e->message);
    }
    g_object_unref(d->outfile);
    d->outfile = nullptr;
  }
  if (d->sink) {
    if (!gsf_output_is_closed(d->sink) && !gsf_output_close(d->sink)) ok = false;
    if (const GError* e = gsf_output_error(d->sink)) {
      ok = false;
      d->error = QString::fromUtf8(e->message);
    }
    g_object_unref(d->sink);
    d->sink = nullptr;
  }
  // A failure that left no message gets a generic text, so errorText is not empty after a -1.
  if (!ok) {
    d->failed = true;
    if (d->error.isEmpty()) d->error = QStringLiteral("cannot write file");
  }
  return ok ? 0 : -1;
}

// Open is judged by the outfile alone.
bool OleStorage::isOpen() const { return d->outfile != nullptr; }
QString OleStorage::path() const { return d->path; }
QString OleStorage::errorText() const { return d->error; }

}  // namespace rt
