/*
 * restoreSeams resets each test seam of rt and the platform layers to its default.
 * restoreSeamsAfterEachTest runs it once at start, then registers a googletest listener that runs
 * it again when each test ends, after the fixture's TearDown.
 */
#include "support/seams.h"

#include <QDir>
#include <gtest/gtest.h>

#include "platform/cardreader/cardreader.h"
#include "platform/ftp/ftp.h"
#include "platform/sms/sms.h"
#include "rt/dw/print.h"
#include "rt/dbcopy.h"
#include "rt/environment.h"
#include "rt/readhold.h"
#include "rt/sql.h"
#include "rt/ui.h"
#include "rt/values.h"
#include "rt/window.h"
#include "support/commit_failure.h"
#include "support/fake_printers.h"
#include "support/key_strokes.h"

namespace testsupport {

void restoreSeams() {
  rt::setUi(nullptr);
  // no test ever prints on the machine's printers
  installFakePrinters(QDir::tempPath());
  rt::dw::setCurrentPrinter(QString());
  rt::dw::setPrintToPdf(QString());
  rt::setScreenWidth(std::nullopt);
  cardreader::setReader(nullptr);
  sms::setClient(nullptr);
  ftp::setSessionFactory({});
  // Recording is started again each time, so the key-stroke log keeps being filled for the next
  // test.
  recordKeyStrokes();
  failNextCommit(0);
  rt::setClock(std::nullopt);
  rt::setModalHandler(nullptr);
  rt::setUnnamedFiles(true);
  rt::setRefusingRenames(true);
  rt::setStepHook(nullptr);
  rt::setReadLocks(true);
  rt::setLockFault(0);
  rt::testing::setHostName(QByteArray());
  rt::testing::setMachineId(QByteArray());
}

namespace {
class Restorer : public ::testing::EmptyTestEventListener {
  // Runs at the end of every test, failed ones too, so a seam a test left set never reaches the
  // next test.
  void OnTestEnd(const ::testing::TestInfo&) override { restoreSeams(); }
};
}  // namespace

void restoreSeamsAfterEachTest() {
  restoreSeams();
  ::testing::UnitTest::GetInstance()->listeners().Append(new Restorer);
}

}  // namespace testsupport
