/*
 * Defines the shared globals with their initial values. reset_globals assigns each the same value
 * again, so a changed initializer must be changed in both places.
 */
#include "varnel/app/globals.h"

QString g_oprid, g_name, g_lev, g_passwd;
QString xt_name, g_srtx, g_hkbz;
rt::DateTime g_xtrq;
QString current_dir, ini_file, g_dbname;
QString vg_cardno = "999999";
int vg_w_flag = 0;
QString vg_open_flag, v_set;
QString g_start_date, g_end_date, g_message;
int g_valid = 0;
int g_unit = 0;
std::optional<rt::Decimal> g_limt_qiyou, g_limt_chaiyou;
bool g_xtcs_unread = false;
// 9 and 16 are the Windows virtual-key codes of Tab and Shift.
int vk_tab = 9;
int vk_shift = 16;

void reset_globals() {
  g_oprid.clear();
  g_name.clear();
  g_lev.clear();
  g_passwd.clear();
  xt_name.clear();
  g_srtx.clear();
  g_hkbz.clear();
  g_xtrq = rt::DateTime();
  current_dir.clear();
  ini_file.clear();
  g_dbname.clear();
  vg_cardno = "999999";
  vg_w_flag = 0;
  vg_open_flag.clear();
  v_set.clear();
  g_start_date.clear();
  g_end_date.clear();
  g_message.clear();
  g_valid = 0;
  g_unit = 0;
  // The fuel limits go back to none, not to zero.
  g_limt_qiyou.reset();
  g_limt_chaiyou.reset();
  g_xtcs_unread = false;
  vk_tab = 9;
  vk_shift = 16;
}
