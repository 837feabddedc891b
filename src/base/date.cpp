#include "base/date.h"

#include <cstdio>

namespace declarix {

namespace {

// Proleptic Gregorian <-> Julian Day Number (Fliegel & Van Flandern).
int32_t ToJdn(int y, int m, int d) {
  int a = (14 - m) / 12;
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

bool Digits(std::string_view s, int* v) {
  if (s.empty()) return false;
  int r = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    r = r * 10 + (c - '0');
  }
  *v = r;
  return true;
}

bool AllBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '-' && c != '/') return false;
  return true;
}

}  // namespace

bool Date::IsValidYmd(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int md = kDays[m - 1];
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) md = 29;
  return d <= md;
}

Date Date::FromYmd(int y, int m, int d) { return Date(ToJdn(y, m, d)); }

void Date::ToYmd(int* y, int* m, int* d) const {
  int32_t a = jdn_ + 32044;
  int32_t b = (4 * a + 3) / 146097;
  int32_t c = a - 146097 * b / 4;
  int32_t dd = (4 * c + 3) / 1461;
  int32_t e = c - 1461 * dd / 4;
  int32_t mm = (5 * e + 2) / 153;
  *d = e - (153 * mm + 2) / 5 + 1;
  *m = mm + 3 - 12 * (mm / 10);
  *y = 100 * b + dd - 4800 + mm / 10;
}

std::string Date::ToDbf() const {
  if (empty()) return std::string(8, ' ');
  int y, m, d;
  ToYmd(&y, &m, &d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

bool Date::FromDbf(std::string_view t, Date* out) {
  if (t.size() != 8) return false;
  if (t.find_first_not_of(' ') == std::string_view::npos) { *out = Date(); return true; }
  int y, m, d;
  if (!Digits(t.substr(0, 4), &y) || !Digits(t.substr(4, 2), &m) || !Digits(t.substr(6, 2), &d))
    return false;
  if (!IsValidYmd(y, m, d)) return false;
  *out = FromYmd(y, m, d);
  return true;
}

std::string Date::ToDmy(bool century) const {
  if (empty()) return century ? "  -  -    " : "  -  -  ";
  int y, m, d;
  ToYmd(&y, &m, &d);
  char buf[40];
  if (century)
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d, m, y);
  else
    std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", d, m, y % 100);
  return buf;
}

bool Date::FromDmy(std::string_view t, Date* out) {
  if (t.size() != 8 && t.size() != 10) return false;
  if (AllBlank(t)) { *out = Date(); return true; }
  if (t[2] != '-' || t[5] != '-') return false;
  int d, m, y;
  auto trim = [](std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
  };
  if (!Digits(trim(t.substr(0, 2)), &d) || !Digits(trim(t.substr(3, 2)), &m) ||
      !Digits(trim(t.substr(6)), &y))
    return false;
  if (t.size() == 8) y += (y >= 20 ? 1900 : 2000);
  if (!IsValidYmd(y, m, d)) return false;
  *out = FromYmd(y, m, d);
  return true;
}

int32_t Date::DaysAfter2018() const { return jdn_ - ToJdn(2018, 1, 1); }
Date Date::FromDaysAfter2018(int32_t days) { return Date(ToJdn(2018, 1, 1) + days); }

}  // namespace declarix
