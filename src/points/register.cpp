/*
 * Binds the f_dw2excel name to an export of the given DataWindow.
 */
#include "points/register.h"

#include "points/export/f_dw2excel.h"
#include "rt/functions.h"

void points_register() {
  rt::registerFunction(rt::fn::f_dw2excel, [](rt::dw::DataWindow* dw, const QString&) {
    f_dw2excel(dw);
    return 1;
  });
}
