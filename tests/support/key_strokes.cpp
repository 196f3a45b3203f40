/*
 * Keeps one process-wide log of synthesised key strokes, filled by the observer that
 * recordKeyStrokes hands to the winapi layer.
 */
#include "support/key_strokes.h"

#include "platform/winapi/winapi.h"

namespace testsupport {

QStringList& keyStrokeLog() {
  static QStringList log;
  return log;
}

void recordKeyStrokes() {
  winapi::setKeyStrokeObserver([](unsigned bvk, unsigned bscan, long dwflags, long dwextrainfo) {
    keyStrokeLog() << QString("%1,%2,%3,%4").arg(bvk).arg(bscan).arg(dwflags).arg(dwextrainfo);
  });
}

}  // namespace testsupport
