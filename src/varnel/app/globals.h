#pragma once
// The global variables every window shares. sqlca and message live in rt
// (rt::sqlca(), rt::message()).
#include <QString>
#include <optional>

#include "rt/decimal.h"
#include "rt/values.h"

// the logged-in operator
extern QString g_oprid;
extern QString g_name;
extern QString g_lev;
extern QString g_passwd;
// system parameters held in memory (xtcs)
extern QString xt_name;
extern QString g_srtx;  // one character
extern QString g_hkbz;  // one character
extern rt::DateTime g_xtrq;
// paths
extern QString current_dir;
extern QString ini_file;
extern QString g_dbname;
// swipe and write hand-over
extern QString vg_cardno;
extern int vg_w_flag;
extern QString vg_open_flag;
extern QString v_set;
// main window signals and list period
extern QString g_start_date;
extern QString g_end_date;
extern QString g_message;
extern int g_valid;
extern int g_unit;
// daily fuel-money limits of petrol and diesel cards; none when xtcs holds null
extern std::optional<rt::Decimal> g_limt_qiyou;
extern std::optional<rt::Decimal> g_limt_chaiyou;
// the last read of xtcs failed: the values above are not known to be the row's
// (varnel/app/station_row.h reads it again)
extern bool g_xtcs_unread;
extern int vk_tab;
extern int vk_shift;

// Puts every global back to its initial value (a new run; tests).
void reset_globals();
