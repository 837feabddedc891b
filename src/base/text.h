// Blanks around the texts of fixed-width fields, and the comparison of
// short codes.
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

// `s` begins with `prefix`. Byte by byte: the section codes compared for
// every item of every section of a return are one or two characters, where
// a library comparison costs more than the bytes.
inline bool StartsWithCode(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (s[i] != prefix[i]) return false;
  return true;
}

// `a` and `b` are the same code (see StartsWithCode).
inline bool SameCode(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithCode(a, b);
}

}  // namespace declarix
