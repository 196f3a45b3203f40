#pragma once
// Unique catalogue numbers in an existing database.
#include <QStringList>

// Gives every catalogue table whose numbers no index keeps unique the unique index on its
// number and commits (an index of the same name that does not keep them unique is replaced). A table whose rows already
// share a number keeps its rows and gets no index; the operator is told which numbers repeat in which catalogue.
// A read that fails, or a write another station holds up, is told and ends the check there.
// Returns the lines of that message (empty when every catalogue has its index).
QStringList check_catalogue_keys();
