/*
 * Reads the local date and time, or returns the value FixClock stored instead; that stored value
 * is shared and guarded by one mutex.
 */
#include "platform/os/clock.h"

#include <ctime>
#include <mutex>

namespace declarix::os {

namespace {
std::mutex g_mu;
std::optional<LocalTime> g_fixed;
}  // namespace

LocalTime Now() {
  {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_fixed) return *g_fixed;
  }
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // std::tm counts years from 1900 and months from 0.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void FixClock(std::optional<LocalTime> at) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_fixed = at;
}

}  // namespace declarix::os
