// Numeric index keys: the number as fixed-width decimal text with leading
// zeros; a negative number has every digit d replaced by the byte 0x2C - d
// ('0' -> ',', '1' -> '+', ..., '9' -> '#'), the point kept. Byte order of
// the keys is then numeric order: every encoded digit sorts below '0', and a
// larger magnitude gives lower bytes.
#include <string>
#include <string_view>

#include "platform/ntx/ntx.h"

namespace declarix::table {

namespace {

constexpr char kDecimalPoint = '.';
constexpr char kOverflowMark = '*';      // a DBF numeric field too narrow for its value
constexpr unsigned char kNegativeBase = 0x2C;  // encoded digit = 0x2C - digit

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Adds one unit in the last place to a string of digits; false on carry out.
bool Increment(std::string* digits) {
  for (size_t i = digits->size(); i-- > 0;) {
    if ((*digits)[i] != '9') {
      ++(*digits)[i];
      return true;
    }
    (*digits)[i] = '0';
  }
  return false;
}

}  // namespace

std::string NtxNumericKey(std::string_view field_text, int width, int decimals) {
  if (width <= 0) return std::string();
  // A point needs a place: at most width - 1 decimals.
  if (decimals < 0) decimals = 0;
  if (decimals > width - 1) decimals = width - 1;
  const size_t frac_width = static_cast<size_t>(decimals);
  const size_t int_width = static_cast<size_t>(width) - (decimals > 0 ? frac_width + 1 : 0);

  std::string_view t = Trim(field_text);
  bool negative = false;
  bool overflow = !t.empty() && t.find_first_not_of(kOverflowMark) == std::string_view::npos;
  std::string int_digits, frac_digits;
  if (!overflow) {
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
      negative = t.front() == '-';
      t = Trim(t.substr(1));
    }
    size_t i = 0;
    while (i < t.size() && IsDigit(t[i])) int_digits += t[i++];
    if (i < t.size() && t[i] == kDecimalPoint) {
      ++i;
      while (i < t.size() && IsDigit(t[i])) frac_digits += t[i++];
    }
    if (i != t.size()) {
      // Not a number: counts as zero.
      int_digits.clear();
      frac_digits.clear();
      negative = false;
    }
  }

  // Round to `decimals` places, half away from zero (on the magnitude).
  std::string digits = int_digits;  // integer and kept decimals, side by side
  bool round_up = frac_digits.size() > frac_width && frac_digits[frac_width] >= '5';
  frac_digits.resize(frac_width, '0');
  digits += frac_digits;
  if (round_up && !Increment(&digits)) digits.insert(digits.begin(), '1');
  int_digits = digits.substr(0, digits.size() - frac_width);
  frac_digits = digits.substr(digits.size() - frac_width);
  size_t lead = int_digits.find_first_not_of('0');
  int_digits = lead == std::string::npos ? std::string() : int_digits.substr(lead);
  if (int_digits.size() > int_width) overflow = true;
  if (overflow) {
    int_digits.assign(int_width, '9');
    frac_digits.assign(frac_width, '9');
  }
  if (!overflow && int_digits.empty() && frac_digits.find_first_not_of('0') == std::string::npos) {
    negative = false;  // -0 is 0
  }

  std::string key(int_width - int_digits.size(), '0');
  key += int_digits;
  if (decimals > 0) {
    key += kDecimalPoint;
    key += frac_digits;
  }
  if (negative) {
    for (char& c : key) {
      if (IsDigit(c)) c = static_cast<char>(kNegativeBase - (c - '0'));
    }
  }
  return key;
}

}  // namespace declarix::table
