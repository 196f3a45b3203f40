#pragma once
// The synthesised key strokes of the run, recorded for the tests that look at them.
#include <QStringList>

namespace testsupport {

// Every stroke sent since the test last cleared it, as "vk,scan,flags,extra".
QStringList& keyStrokeLog();
// Starts recording (the test program does so once).
void recordKeyStrokes();

}  // namespace testsupport
