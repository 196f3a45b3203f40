#pragma once
// The delivered start folder with the drawn images and the help page, as the program finds it.
#include "rt/window.h"
#include "support/start_folder.h"
#include "varnel/mainwin/main.h"

namespace desktop_test {

class Desktop : public testsupport::StartFolder {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens the main window as the administrator of the delivered file (its timer stopped).
  class main* openMain();
};

}  // namespace desktop_test
