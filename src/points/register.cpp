#include "points/register.h"

#include "points/export/f_dw2excel.h"
#include "rt/dw/datawindow.h"
#include "rt/window.h"

void points_register() {
  // The list windows hand their DataWindow control over as a rt::dw::DataWindowControl*.
  rt::registerFunction(QStringLiteral("f_dw2excel"), [](void* arg, const QString&) {
    f_dw2excel(static_cast<rt::dw::DataWindowControl*>(arg));
    return 1;
  });
}
