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

// Divides num by den truncating toward zero (the program's INT()).
// REQUIRES: den != 0.
constexpr int64_t DivTruncate(__int128 num, __int128 den) {
  return static_cast<int64_t>(num / den);
}

// An exact rate: the fraction num / den of a base (9.5 % = 95 / 1000).
// Tables write rates with the _pct literal below; formulas apply them with
// ApplyRate, so every product is rounded once, half away from zero.
struct Rate {
  int64_t num = 0;
  int64_t den = 1;

  constexpr bool is_zero() const { return num == 0; }
  // Same value, whatever the denominators.
  friend constexpr bool operator==(Rate a, Rate b) {
    return static_cast<__int128>(a.num) * b.den == static_cast<__int128>(b.num) * a.den;
  }
  // True when the rate in percent has at most two decimals, so that it can be
  // kept as a Money amount (PercentAsMoney).
  constexpr bool FitsPercentCents() const {
    return (static_cast<__int128>(num) * 10000) % den == 0;
  }
  // The rate in percent as an amount with two decimals: 11.75 % -> 11.75.
  // REQUIRES: FitsPercentCents().
  constexpr Money PercentAsMoney() const {
    return Money::FromCents(static_cast<int64_t>(static_cast<__int128>(num) * 10000 / den));
  }
};

// ROUND(base × rate, 2).
constexpr Money ApplyRate(Money base, Rate rate) { return MulRate(base, rate.num, rate.den); }

// A percentage kept as an amount with two decimals (an average rate such as
// MTIPMED 12.34) seen as a rate: 12.34 -> 1234 / 10000.
constexpr Rate PercentRate(Money percent) { return Rate{percent.cents(), 10000}; }

// ROUND(a × b / c, 2): a share of an amount in proportion b / c (the part of
// a tax that falls on some assets). REQUIRES: !c.is_zero().
constexpr Money MulDiv(Money a, Money b, Money c) {
  return Money::FromCents(
      DivRoundHalfAway(static_cast<__int128>(a.cents()) * b.cents(), c.cents()));
}

// INT(part × 10000 / whole) / 100: the percentage part / whole truncated to
// two decimals, as an amount (12.3456 % -> 12.34). The average rates
// MTIPMEDA, MTIPMEDB, MTIPMEDC are made this way. REQUIRES: !whole.is_zero().
constexpr Money TruncatedPercent(Money part, Money whole) {
  return Money::FromCents(DivTruncate(static_cast<__int128>(part.cents()) * 10000, whole.cents()));
}

// ROUND(part × 100 / whole, 2): the percentage part / whole rounded to two
// decimals, as an amount (12.345 % -> 12.35). REQUIRES: !whole.is_zero().
constexpr Money RoundedPercent(Money part, Money whole) {
  return Money::FromCents(
      DivRoundHalfAway(static_cast<__int128>(part.cents()) * 10000, whole.cents()));
}

// INT(part / whole × 10000) / 10000: the ratio part / whole truncated to four
// decimals, used to spread a tax over a smaller base. REQUIRES: !whole.is_zero().
constexpr Rate TruncatedRatio4(Money part, Money whole) {
  return Rate{DivTruncate(static_cast<__int128>(part.cents()) * 10000, whole.cents()), 10000};
}

// Literals for tables of rates and amounts, parsed exactly at compile time:
//   12'450.00_eur   an amount (at most two decimals; ' separators allowed)
//   9.5_pct         a rate in percent (any number of decimals)
namespace money_literals {

namespace detail {
struct Decimal {
  __int128 digits = 0;  // all digits as one integer
  int decimals = 0;     // how many of them follow the point
};
consteval Decimal ParseDecimal(const char* s) {
  Decimal d;
  bool point = false, any = false;
  for (; *s; ++s) {
    char c = *s;
    if (c == '\'') continue;
    if (c == '.') {
      if (point) throw "two decimal points";
      point = true;
    } else if (c >= '0' && c <= '9') {
      d.digits = d.digits * 10 + (c - '0');
      if (d.digits > static_cast<__int128>(INT64_MAX)) throw "number too large";
      if (point) ++d.decimals;
      any = true;
    } else {
      throw "not a plain decimal number";
    }
  }
  if (!any) throw "no digits";
  return d;
}
}  // namespace detail

consteval Money operator""_eur(const char* s) {
  detail::Decimal d = detail::ParseDecimal(s);
  if (d.decimals > 2) throw "an amount has at most two decimals";
  __int128 c = d.digits;
  for (int i = d.decimals; i < 2; ++i) c *= 10;
  return Money::FromCents(static_cast<int64_t>(c));
}

consteval Rate operator""_pct(const char* s) {
  detail::Decimal d = detail::ParseDecimal(s);
  int64_t den = 100;
  for (int i = 0; i < d.decimals; ++i) den *= 10;
  return Rate{static_cast<int64_t>(d.digits), den};
}

}  // namespace money_literals

}  // namespace declarix
