// What every command of the command line shares: its exit statuses (a
// public interface) and the numbers of its arguments.
#pragma once

#include <string_view>

namespace declarix {

inline constexpr int kExitOk = 0;       // done
inline constexpr int kExitError = 1;    // a failure (files, locks, data)
inline constexpr int kExitUsage = 2;    // the call's words are off
inline constexpr int kExitRefused = 3;  // refused, or no such family or declarant

// A whole number of at most `digits` digits (nothing else) within [low,
// high].
inline bool ParseNumber(std::string_view text, size_t digits, int low, int high, int* out) {
  if (text.empty() || text.size() > digits) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return false;
  *out = n;
  return true;
}

}  // namespace declarix
