/*
 * Gives the Windows calls working equivalents built on Qt and the rt runtime: working folder, temp
 * path, synthesized key strokes, fixed system colours, screen DPI and placeholder device contexts.
 * keybd_event hands each stroke to an observer held in a function-local static;
 * setKeyStrokeObserver swaps it and returns the previous one.
 */
#include "platform/winapi/winapi.h"

#include <utility>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "rt/controls.h"
#include "rt/paths.h"

namespace winapi {

bool SetCurrentDirectoryA(const QString& dir) { return rt::setCurrentDirectory(dir); }

unsigned long GetTempPathA(unsigned long bufferLength, QString& buffer) {
  QString t = QDir::tempPath();
  if (t.isEmpty()) return 0;
  if (!t.endsWith('/')) t += '/';
  // A buffer that is too small is left untouched, and the call returns the length plus one. For
  // example, an 11-character path with bufferLength 10 returns 12, which exceeds bufferLength and
  // so differs from a success.
  if ((unsigned long)t.size() > bufferLength) return (unsigned long)t.size() + 1;
  buffer = t;
  return (unsigned long)t.size();
}

namespace {
KeyStrokeObserver& observer() {
  static KeyStrokeObserver o;
  return o;
}
}  // namespace

KeyStrokeObserver setKeyStrokeObserver(KeyStrokeObserver o) { return std::exchange(observer(), std::move(o)); }

void keybd_event(unsigned bvk, unsigned bscan, long dwflags, long dwextrainfo) {
  if (observer()) observer()(bvk, bscan, dwflags, dwextrainfo);
  // Only a press (bit 2 clear) of virtual key 9 posts the Tab; the observer still sees every
  // stroke first.
  if (bvk == 9 && (dwflags & 2) == 0) rt::postTab();
}

unsigned long GetSysColor(int index) {
  // The classic scheme.
  static const unsigned long table[] = {0xC8D0D4, 0x6B2408, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
                                        0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
                                        0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
                                        0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xFF9933, 0xC8D0D4};
  // Indexes outside the table give 0.
  if (index < 0 || index >= (int)(sizeof table / sizeof table[0])) return 0;
  return table[index];
}

int GetDeviceCaps(void*, int index) {
  if (index == 88 || index == 90) {
    if (auto* s = QGuiApplication::primaryScreen())
      return (int)(index == 88 ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY());
    return 96;
  }
  return 0;
}
// Any non-null value serves, since GetDeviceCaps ignores its dc argument.
void* GetDC(void*) { return reinterpret_cast<void*>(1); }
int ReleaseDC(void*, void*) { return 1; }

}  // namespace winapi
