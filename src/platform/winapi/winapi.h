#pragma once
// Stand-ins for the Windows calls the system declares.
#include <QString>
#include <functional>

namespace winapi {

// Sets the process's working folder; true on success.
bool SetCurrentDirectoryA(const QString& dir);
// Writes the temporary folder (with a trailing separator) into buffer, at most
// bufferLength characters; returns its length, 0 on failure.
unsigned long GetTempPathA(unsigned long bufferLength, QString& buffer);
// One synthesised key stroke: a Tab press (vk 9, flags 0) moves the focus to the next
// control once the running event has returned; the key-up (flags 2) does nothing further.
void keybd_event(unsigned bvk, unsigned bscan, long dwflags, long dwextrainfo);
// Something that watches the strokes sent (tests record them); none by default.
using KeyStrokeObserver = std::function<void(unsigned bvk, unsigned bscan, long dwflags, long dwextrainfo)>;
KeyStrokeObserver setKeyStrokeObserver(KeyStrokeObserver observer);

// Classic default colours of the system elements (0x00BBGGRR).
unsigned long GetSysColor(int index);
// LOGPIXELSX (88) / LOGPIXELSY (90) of the screen.
int GetDeviceCaps(void* dc, int index);
void* GetDC(void* hwnd);
int ReleaseDC(void* hwnd, void* dc);

}  // namespace winapi
