#pragma once
// Every seam the tests install (the dialogs and boxes, the printers, the card reader, the SMS
// platform, the FTP sessions, the key strokes, the COMMIT hook, the clock, the modal windows)
// is put back in one place after each test, whoever installed it.
namespace testsupport {

// Puts every seam back as the test program starts with it.
void restoreSeams();
// Has restoreSeams run after each test of the program (once, from main).
void restoreSeamsAfterEachTest();

}  // namespace testsupport
