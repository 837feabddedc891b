// Blanks around the texts of fixed-width fields.
#pragma once

#include <string>
#include <string_view>

namespace declarix {

// Without leading and trailing blanks.
inline std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// Without trailing blanks.
inline std::string RTrim(std::string_view s) {
  const size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(s.substr(0, n + 1));
}

}  // namespace declarix
