#pragma once
// Units of the exported DataWindow against the worksheet's: DataWindow units per character
// width (columns) and per point (rows) for each unit kind, the current kind, and the
// temporary folder.
//   kind 0: layout units, 1: pixels, 2: thousandths of an inch, 3: thousandths of a centimetre
#include <QString>
#include <optional>

class n_dwr_sub {
 public:
  n_dwr_sub();

  double id_x_coef_0 = 32.0;
  double id_x_coef_1 = 7.0;
  double id_x_coef_2 = 7000.0 / 96.0;
  double id_x_coef_3 = 7000.0 * 2.54 / 96.0;
  double id_cur_x_coef = 0.0;
  double id_y_coef_0 = 5.1;
  double id_y_coef_1 = 96.0 / 72.0;
  double id_y_coef_2 = 1000.0 / 72.0;
  double id_y_coef_3 = 2540.0 / 72.0;
  double id_cur_y_coef = 0.0;

  // The device calls the service declares (screen resolution for the pixel kind).
  static void* getdc(void* hwnd);
  static int getdevicecaps(void* hdc, int nindex);
  static int releasedc(void* hwnd, void* hdc);

  QString of_gettemppath() const;
  double of_get_coef_x(std::optional<int> a_units) const;
  void of_set_cur_units(std::optional<int> ai_units);
  double of_get_cur_coef_x() const { return id_cur_x_coef; }
  double of_get_coef_y(std::optional<int> a_units) const;
  double of_get_cur_coef_y() const { return id_cur_y_coef; }
  // Current horizontal coefficient against kind 0 (1.0 for a DataWindow in layout units).
  double of_get_conv_x() const;
  // Kind 0's vertical coefficient against the current one.
  double of_get_conv_y() const;
};
