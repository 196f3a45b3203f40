// The program: creates the application object and runs until no window is left.
#include <QApplication>
#include <QStringList>

#include "points/register.h"
#include "rt/controls.h"
#include "rt/ui.h"
#include "rt/window.h"
#include "varnel/app/varnel.h"

int main(int argc, char** argv) {
  rt::useChineseDates();
  QApplication qapp(argc, argv);
  qapp.setQuitOnLastWindowClosed(false);
  rt::setUpDesktop();
  rt::ui().lookUpViewers({"pdf", "xls"});  // the printouts' and the exports' programs
  rt::installKeyTracker();
  points_register();

  QStringList args = qapp.arguments();
  args.removeFirst();
  varnel app;
  app.create();
  if (app.open(args.join(' '))) rt::runUntilNoWindow();
  app.destroy();
  return 0;
}
