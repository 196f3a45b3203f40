#pragma once
// Texts of a customer row as the customer windows show them.
#include <QString>

#include "rt/values.h"

namespace customer {

// A whole number or a decimal without a display format; "" for null.
QString numberText(const rt::Value& v);
// The date part as "yyyy-mm-dd"; "" for null or no date text.
QString dateText(const rt::Value& v);
// The validity as "yyyy-mm-dd"; "" for null and the no-date values.
QString validText(const rt::Value& v);
// The stored birth date; invalid when null, in the year 1900 or a no-date value.
rt::Date birthDate(const rt::Value& v);

}  // namespace customer
