#include "platform/table/field_codec.h"

#include <cstring>

namespace declarix::table {

namespace {
constexpr int kMaxDigits = 18;
}

int64_t Pow10(int n) {
  int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

Status FormatNumber(int64_t units, int width, int decimals, std::string* out) {
  if (decimals < 0 || decimals > kMaxDigits || width < 1)
    return Status::InvalidArgument("bad numeric field shape");
  bool negative = units < 0;
  // Magnitude as unsigned so that INT64_MIN is representable.
  uint64_t mag = negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  std::string digits = std::to_string(mag);
  if (static_cast<int>(digits.size()) <= decimals)
    digits.insert(0, static_cast<size_t>(decimals + 1 - static_cast<int>(digits.size())), '0');
  std::string text = negative ? "-" : "";
  text += digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  if (decimals > 0) text += "." + digits.substr(digits.size() - static_cast<size_t>(decimals));
  if (static_cast<int>(text.size()) > width)
    return Status::InvalidArgument("value " + text + " too wide for N " + std::to_string(width) +
                                   "," + std::to_string(decimals));
  *out = std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
  return Status::OK();
}

namespace {

// Leading blanks of a field, eight at a time: most amounts of an item were
// never written and are all blanks.
size_t LeadingBlanks(std::string_view text) {
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  size_t i = 0;
  for (uint64_t word = 0; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if (word != kBlanks) break;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// The forms the program writes: all blanks, or blanks, an optional "-",
// digits and, with decimals, a point and exactly that many digits, at most
// 18 digits in all. False for anything else (the general way reads it).
bool ParseWritten(std::string_view text, size_t dec, int64_t* units) {
  const size_t n = text.size();
  size_t i = LeadingBlanks(text);
  if (i == n) {  // all blanks: an amount never written
    *units = 0;
    return true;
  }
  const bool negative = text[i] == '-';
  if (negative) ++i;
  const size_t point = dec > 0 && n > dec ? n - dec - 1 : n;
  if (i >= point || (dec > 0 && (n <= dec || text[point] != '.')) ||
      point - i + dec > static_cast<size_t>(kMaxDigits))
    return false;
  int64_t v = 0;
  for (size_t k = i; k < n; ++k) {
    if (k == point && dec > 0) continue;
    const unsigned digit = static_cast<unsigned>(text[k] - '0');
    if (digit > 9) return false;
    v = v * 10 + static_cast<int64_t>(digit);
  }
  *units = negative ? -v : v;
  return true;
}

Status ParseGeneral(std::string_view text, int decimals, int64_t* units);

}  // namespace

Status ParseNumber(std::string_view text, int decimals, int64_t* units) {
  // Read for every amount of every record: no allocation on the way.
  if (decimals < 0 || decimals > kMaxDigits) return Status::InvalidArgument("bad scale");
  if (ParseWritten(text, static_cast<size_t>(decimals), units)) return Status::OK();
  return ParseGeneral(text, decimals, units);
}

namespace {

// Blanks around, an optional sign, digits, an optional point and digits;
// more decimals than the field's are rounded.
Status ParseGeneral(std::string_view text, int decimals, int64_t* units) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  if (b == e) {
    *units = 0;
    return Status::OK();
  }
  bool negative = false;
  if (text[b] == '-' || text[b] == '+') {
    negative = text[b] == '-';
    ++b;
  }
  size_t point = e;  // where the decimals begin after it
  bool digits = false;
  for (size_t i = b; i < e; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && point == e) {
      point = i;
    } else {
      return Status::Corruption("bad numeric text \"" + std::string(text) + "\"");
    }
  }
  if (!digits) return Status::Corruption("bad numeric text \"" + std::string(text) + "\"");
  const size_t frac = point == e ? e : point + 1;
  const size_t frac_count = e - frac;
  // The integer digits then `decimals` decimals (zeros past the text);
  // leading zeros do not count towards the digits allowed.
  int64_t v = 0;
  int significant = 0;
  auto take = [&](char c) {
    if (significant == 0 && c == '0') return;
    if (++significant <= kMaxDigits) v = v * 10 + (c - '0');
  };
  for (size_t i = b; i < point; ++i) take(text[i]);
  for (size_t k = 0; k < static_cast<size_t>(decimals); ++k) take(k < frac_count ? text[frac + k] : '0');
  if (significant > kMaxDigits)
    return Status::Corruption("numeric text too long \"" + std::string(text) + "\"");
  // Extra decimals round half away from zero.
  if (frac_count > static_cast<size_t>(decimals) && text[frac + static_cast<size_t>(decimals)] >= '5') ++v;
  *units = negative ? -v : v;
  return Status::OK();
}

}  // namespace

Status Rescale(int64_t units, int from, int to, int64_t* out) {
  if (from < 0 || to < 0 || from > kMaxDigits || to > kMaxDigits)
    return Status::InvalidArgument("bad scale");
  if (to >= from) {
    int64_t f = Pow10(to - from);
    if (units != 0 && (units > INT64_MAX / f || units < INT64_MIN / f))
      return Status::InvalidArgument("value out of range");
    *out = units * f;
    return Status::OK();
  }
  int64_t f = Pow10(from - to);
  int64_t q = units / f, r = units % f;
  // Half away from zero: |r| * 2 >= f moves one unit away from zero.
  int64_t ar = r < 0 ? -r : r;
  if (ar >= f - ar) q += units < 0 ? -1 : 1;
  *out = q;
  return Status::OK();
}

bool IsDateText(std::string_view t) {
  if (t.size() != 8) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  int y = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
  int m = (t[4] - '0') * 10 + (t[5] - '0');
  int d = (t[6] - '0') * 10 + (t[7] - '0');
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int max = kDays[m - 1];
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) max = 29;
  return d <= max;
}

}  // namespace declarix::table
