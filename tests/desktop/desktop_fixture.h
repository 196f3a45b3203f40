#pragma once
// The delivered start folder with the drawn images and the help page, as the program finds it.
#include <functional>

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
  // Opens the window (for card 000123, swiped), runs `f` on it while it is open and shown with
  // its timer stopped, then closes every window. A response window opened meanwhile closes at
  // once; `opened` hears of it.
  void with(const QString& name, const char* parm, const std::function<void(rt::Window*)>& f,
            const std::function<void(rt::Window*)>& opened = {});
};

}  // namespace desktop_test
