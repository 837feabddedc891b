// Field text <-> values. Numbers are exact: an N field with d decimals holds
// an int64 count of units of 10^-d ("      -50.00" in N 12,2 is -5000).
// No binary floating point anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace declarix::table {

// Formats `units` (of 10^-decimals) right-aligned in `width` characters, '-'
// before the first digit, a point and exactly `decimals` digits when
// decimals > 0, a leading "0" before the point for |value| < 1.
// InvalidArgument when the text does not fit (never the '*' overflow fill).
Status FormatNumber(int64_t units, int width, int decimals, std::string* out);

// Parses N field text (blanks around, optional sign, digits, optional point
// and digits) into units of 10^-decimals; all blanks is 0. More decimals
// than `decimals` are rounded half away from zero. Corruption for anything
// else (the '*' overflow fill included) and for values beyond 18 digits.
Status ParseNumber(std::string_view text, int decimals, int64_t* units);

// Converts units of 10^-from to units of 10^-to, rounding half away from
// zero when to < from. InvalidArgument on overflow.
Status Rescale(int64_t units, int from, int to, int64_t* out);

// True for 8 digits forming a calendar date YYYYMMDD (years 0001-9999).
bool IsDateText(std::string_view text);

// Integer power of ten, 0 <= n <= 18.
int64_t Pow10(int n);

}  // namespace declarix::table
