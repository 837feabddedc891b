// Date: a calendar day as a Julian Day Number (0 = empty date).
//
// Tables keep dates as "YYYYMMDD" (blank when empty), settings files as the
// Julian Day Number, screens as "dd-mm-yy" (two-digit years 20-99 are 19xx,
// 00-19 are 20xx) or "dd-mm-yyyy". Item amounts keep dates as a number of
// days after 01-01-2018.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace declarix {

class Date {
 public:
  constexpr Date() = default;
  // REQUIRES: a valid day (see IsValidYmd).
  static Date FromYmd(int y, int m, int d);
  static constexpr Date FromJulian(int32_t jdn) { return Date(jdn); }
  static bool IsValidYmd(int y, int m, int d);

  bool empty() const { return jdn_ == 0; }
  int32_t julian() const { return jdn_; }
  void ToYmd(int* y, int* m, int* d) const;  // REQUIRES: !empty()

  // "20181231", or 8 blanks when empty.
  std::string ToDbf() const;
  // Parses "20181231" or 8 blanks (empty). False on anything else.
  static bool FromDbf(std::string_view text, Date* out);
  // "31-12-18" (century false) or "31-12-2018"; blanks in the same shape when empty.
  std::string ToDmy(bool century = false) const;
  // Parses "31-12-18", "31-12-2018"; "  -  -  " is the empty date. False on
  // anything that is not a real day (31-02-2018, 00-01-18, letters).
  static bool FromDmy(std::string_view text, Date* out);

  // Days after 01-01-2018 (01-01-2018 is 0), as item amounts keep them.
  int32_t DaysAfter2018() const;
  static Date FromDaysAfter2018(int32_t days);

  constexpr auto operator<=>(const Date&) const = default;
  constexpr int32_t operator-(Date o) const { return jdn_ - o.jdn_; }
  constexpr Date operator+(int32_t days) const { return Date(jdn_ + days); }

 private:
  constexpr explicit Date(int32_t j) : jdn_(j) {}
  int32_t jdn_ = 0;
};

}  // namespace declarix
