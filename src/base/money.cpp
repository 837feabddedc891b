#include "base/money.h"

#include <cstdlib>

namespace declarix {

std::string Money::ToString() const {
  int64_t c = cents_;
  bool neg = c < 0;
  uint64_t a = neg ? static_cast<uint64_t>(-(c + 1)) + 1 : static_cast<uint64_t>(c);
  std::string s = std::to_string(a / 100);
  unsigned frac = static_cast<unsigned>(a % 100);
  s += '.';
  s += static_cast<char>('0' + frac / 10);
  s += static_cast<char>('0' + frac % 10);
  return neg ? "-" + s : s;
}

bool Money::Parse(std::string_view text, Money* out) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  if (i == n) { *out = Money(); return true; }
  bool neg = false;
  if (text[i] == '-' || text[i] == '+') { neg = text[i] == '-'; ++i; }
  int64_t whole = 0, frac = 0;
  int frac_digits = 0;
  bool point = false, digits = false;
  for (; i < n; ++i) {
    char ch = text[i];
    if (ch == '.') {
      if (point) return false;
      point = true;
    } else if (ch >= '0' && ch <= '9') {
      digits = true;
      if (!point) {
        if (whole > (INT64_MAX / 100 - 9) / 10) return false;
        whole = whole * 10 + (ch - '0');
      } else if (frac_digits < 2) {
        frac = frac * 10 + (ch - '0');
        ++frac_digits;
      } else if (ch != '0') {
        return false;
      }
    } else {
      return false;
    }
  }
  if (!digits) return false;
  if (frac_digits == 1) frac *= 10;
  int64_t c = whole * 100 + frac;
  *out = Money(neg ? -c : c);
  return true;
}

}  // namespace declarix
