// The clock seam: the working date and time of the program. Everything that
// stamps a file (table headers, reports) or takes today's date asks here,
// so a test can fix the day.
#pragma once

#include <optional>

namespace declarix::os {

struct LocalTime {
  int year = 0, month = 0, day = 0;  // month and day from 1
  int hour = 0, minute = 0, second = 0;
};

// The local date and time now (or the fixed one).
LocalTime Now();

// Test-only: fixes what Now() returns; nullopt returns to the system clock.
void FixClock(std::optional<LocalTime> at);

}  // namespace declarix::os
