#pragma once
// Keeping the birthday work table current without a full refill after every change.

// Brings shengri_tmp up to date for bt_day days ahead: a full refill (ins_shengritmp) when
// what decides who is listed can have changed since the last one (a customer added or
// removed, a birthday, card number or card state changed, a new day, another period, the
// table made again, another connection's writes); otherwise only the listed values of
// the customers changed since (balances, names, ...) are copied again, and commits.
// Returns true when it refilled in full.
bool refresh_shengritmp(int bt_day);

// The table was dropped and made again, or is not known to this run: the next refresh refills it
// in full, and until then it is no list of today.
void forget_shengritmp();

// Whether shengri_tmp holds a refill this run made today on this connection, its days counted to
// today (since it was last forgotten).
bool shengritmp_made_today();
