// Fills a database of this system with N customers and M journal rows: realistic
// card numbers, names, dates, transaction codes, amounts and operators.
// Shared by the gendata program and the benchmarks.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <string>

namespace gendata {

bool exec(sqlite3* db, const char* sql, std::string& err);

void bindText(sqlite3_stmt* st, int i, const std::string& s);

// "yyyy-mm-dd hh:mm:ss" of a day number counted from 2015-01-01 and a second of the day.
std::string stamp(int day, int second);

std::string money(long cents);

// Adds `customers` rows to sell_user and `journal` rows to lsz (journal dates spread over
// the ten years from 2015, in time order). Returns false with a message on error.
bool fill(sqlite3* db, long customers, long journal, unsigned seed, std::string& err);

}  // namespace gendata
