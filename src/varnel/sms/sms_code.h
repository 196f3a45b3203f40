#pragma once
// Operator texts of the SMS platform's result codes.
#include <QString>
#include <cstdint>

// Codes above 10000 are network failures; the others come from the table sms_code.
QString sms_code(std::int32_t in_code);
