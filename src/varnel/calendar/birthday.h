#pragma once
// Birthdays of the current year and the birthday work table shengri_tmp.
#include <QString>
#include <functional>

#include "rt/values.h"
#include "varnel/app/outcome.h"

// A birth date counts as absent when it is a "no date" or lies in 1899.
bool birth_date_absent(const rt::Date& shengri);

// The birth date's month and day in `year`; 29 February becomes 28 February in a
// common year.
rt::Date birthday_in_year(const rt::Date& shengri, int year);

// The date listed in the birthday work table: this year's date of the birth date. Only
// the solar 29 February moves to the 28th; a lunar 2-29 (month and day are lunar
// numbers) keeps its birth date when `year` has no 29 February.
rt::Date listed_birthday(const rt::Date& shengri, bool lunar, int year);

// The solar date in `year` of a birthday kept as lunar month and day (ordinary month):
// the occurrence in lunar year year-1 when it falls in `year`, else that of lunar
// year `year`. Invalid when neither can be converted.
rt::Date lunar_birthday_in_year(int month, int day, int year);

// A stored date (text in the stored form or any accepted form, or a date value);
// invalid when there is none.
rt::Date stored_date(const rt::Value& v);

// Stores this year's birthday (changshengri) of every customer with a birth date, in one unit;
// `step` is called after each customer. A customer that cannot be read or written keeps its
// date and the others are still stored: failed with the first such failure, or with the
// commit's when that failed (then nothing is stored).
Outcome renew_birthdays(int year, const std::function<void()>& step);

// Empties and refills shengri_tmp with the customers whose birthday comes within
// bt_day days, as one unit of work (undone when a statement fails).
Outcome fill_shengritmp(int bt_day);
// The refill, its failure shown once the work is undone (none when another station held the
// database: the list keeps what it held); false when it failed.
bool ins_shengritmp(int bt_day);

// The birthday status line of the main window.
// The empty text when the counts could not be read.
QString birthdaycount(int bt_day);
