#pragma once
// A list sorted by the header clicked.
#include <QString>

namespace rt::dw {

class DataWindow;

// Sorts a list by the column whose header ("<column>_t") was clicked, ascending first and
// then turn about; the clicked header gets ▲ or ▼, the other text headers lose theirs.
void f_dwsort(DataWindow& fdw_dw, const QString& fdwo_dwo);

}  // namespace rt::dw
