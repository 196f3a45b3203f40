#pragma once
// Unique catalogue numbers in an existing database.
#include <QStringList>

// Gives every catalogue table that lacks it the unique index on its number and
// commits. A table whose rows already share a number keeps its rows and gets no
// index; the operator is told which numbers repeat in which catalogue. Returns the
// lines of that message (empty when every catalogue has its index).
QStringList check_catalogue_keys();
