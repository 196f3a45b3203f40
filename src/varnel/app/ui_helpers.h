#pragma once
// Control helpers the windows share: the list header sort and the date pickers.
#include <QString>

class QCalendarWidget;
class QDate;
namespace rt::dw {
class DataWindow;
}

// Sorts a list by the column whose header ("<column>_t") was clicked, ascending first and
// then turn about; the clicked header gets ▲ or ▼, the other text headers lose theirs.
void f_dwsort(rt::dw::DataWindow& fdw_dw, const QString& fdwo_dwo);

// A date picker: shown, enabled and on top when hidden; else hidden and disabled.
void toggle_calendar(QCalendarWidget* mc);
// A picked date as "yyyy-mm-dd".
QString picked_date_text(const QDate& d);
