/*
 * Holds, for each unit kind, how many DataWindow units make one worksheet unit, and switches
 * between kinds. The constructor adjusts the pixel kind to the screen's resolution.
 * of_set_cur_units copies one kind's pair into the current coefficients, and the conversion
 * methods compare that pair with kind 0. The conversions read the current pair, so
 * of_set_cur_units has to run before them.
 */
#include "points/export/n_dwr_sub.h"

#include "platform/winapi/winapi.h"

namespace {
constexpr int kLogPixelsX = 88;
constexpr int kLogPixelsY = 90;
}  // namespace

n_dwr_sub::n_dwr_sub() {
  // A character width of the worksheet is 7 pixels at 96 dpi; a point is 1/72 inch.
  void* dc = getdc(nullptr);
  const int dpiX = getdevicecaps(dc, kLogPixelsX);
  const int dpiY = getdevicecaps(dc, kLogPixelsY);
  releasedc(nullptr, dc);
  // The pixel kind follows the screen: at 120 dpi a column is 7*120/96 = 8.75 pixels and a row
  // point 120/72 ≈ 1.67. A failed query returns 0, which keeps the 96 dpi defaults.
  if (dpiX > 0) id_x_coef_1 = 7.0 * dpiX / 96.0;
  if (dpiY > 0) id_y_coef_1 = dpiY / 72.0;
}

void* n_dwr_sub::getdc(void* hwnd) { return winapi::GetDC(hwnd); }
int n_dwr_sub::getdevicecaps(void* hdc, int nindex) { return winapi::GetDeviceCaps(hdc, nindex); }
int n_dwr_sub::releasedc(void* hwnd, void* hdc) { return winapi::ReleaseDC(hwnd, hdc); }

QString n_dwr_sub::of_gettemppath() const {
  const unsigned long size = 200;
  QString path(int(size), QLatin1Char(' '));
  const unsigned long len = winapi::GetTempPathA(size, path);
  if (len > 0 && len <= size) return path.left(int(len));  // a longer path did not fit
  return QString();
}

double n_dwr_sub::of_get_coef_x(std::optional<int> a_units) const {
  // A null or unknown kind falls back to kind 0.
  switch (a_units.value_or(0)) {
    case 1:
      return id_x_coef_1;
    case 2:
      return id_x_coef_2;
    case 3:
      return id_x_coef_3;
    default:
      return id_x_coef_0;
  }
}

double n_dwr_sub::of_get_coef_y(std::optional<int> a_units) const {
  switch (a_units.value_or(0)) {
    case 1:
      return id_y_coef_1;
    case 2:
      return id_y_coef_2;
    case 3:
      return id_y_coef_3;
    default:
      return id_y_coef_0;
  }
}

void n_dwr_sub::of_set_cur_units(std::optional<int> ai_units) {
  id_cur_x_coef = of_get_coef_x(ai_units);
  id_cur_y_coef = of_get_coef_y(ai_units);
}

double n_dwr_sub::of_get_conv_x() const { return of_get_cur_coef_x() / of_get_coef_x(0); }

double n_dwr_sub::of_get_conv_y() const { return id_cur_y_coef > 0 ? of_get_coef_y(0) / id_cur_y_coef : 1.0; }
