// Money: an exact amount in integer cents.
//
// Every amount of the program has two decimals. Rates applied to a base are
// rounded per product, half away from zero (MulRate); averages are
// percentages truncated to two decimals. No binary floating point is used on
// the money path: DBF numeric text is parsed straight to cents.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace declarix {

class Money {
 public:
  constexpr Money() = default;
  static constexpr Money FromCents(int64_t cents) { return Money(cents); }
  static constexpr Money Units(int64_t units) { return Money(units * 100); }

  constexpr int64_t cents() const { return cents_; }
  constexpr bool is_zero() const { return cents_ == 0; }

  constexpr Money operator+(Money o) const { return Money(cents_ + o.cents_); }
  constexpr Money operator-(Money o) const { return Money(cents_ - o.cents_); }
  constexpr Money operator-() const { return Money(-cents_); }
  constexpr Money& operator+=(Money o) { cents_ += o.cents_; return *this; }
  constexpr Money& operator-=(Money o) { cents_ -= o.cents_; return *this; }
  constexpr auto operator<=>(const Money&) const = default;

  // Decimal text with two decimals and a '-' sign when negative: "-1234.50".
  std::string ToString() const;
  // Parses "1234.5", "  -12.00", "", "7" (blank = 0). Returns false on any
  // other text (letters, two points, more than two decimals unless zero).
  static bool Parse(std::string_view text, Money* out);

 private:
  constexpr explicit Money(int64_t c) : cents_(c) {}
  int64_t cents_ = 0;
};

// Divides num by den rounding half away from zero. REQUIRES: den != 0.
constexpr int64_t DivRoundHalfAway(__int128 num, __int128 den) {
  if (den < 0) { num = -num; den = -den; }
  __int128 q = num / den;
  __int128 r = num % den;
  if (r < 0) r = -r;
  if (2 * r >= den) q += (num < 0 ? -1 : 1);
  return static_cast<int64_t>(q);
}

// base × rate, where rate is given as an exact fraction rate_num / rate_den
// (19.5 % = 195 / 1000), rounded half away from zero to the cent.
constexpr Money MulRate(Money base, int64_t rate_num, int64_t rate_den) {
  return Money::FromCents(
      DivRoundHalfAway(static_cast<__int128>(base.cents()) * rate_num, rate_den));
}

}  // namespace declarix
