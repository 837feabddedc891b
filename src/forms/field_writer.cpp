/*
 * Implements the box writers. Text boxes go through Filter, which upper-cases, trims and maps each
 * byte into the Windows-1252 set. Number boxes go through PutNumber, which copies a zero box from
 * a fixed run of zeros and builds any other value with ZeroPadded; when the digits do not fit, it
 * marks the line overflowed and writes asterisks instead. F_PERCE does not touch the line.
 */
#include "forms/field_writer.h"

#include <cstdio>

#include "platform/os/cp850.h"

namespace declarix::forms {

namespace {

constexpr int kAmountWidth = 13;
constexpr int kZeroRoom = 30;  // the widest box ZeroPadded writes
constexpr char kZeros[] = "000000000000000000000000000000";
// If the literal and kZeroRoom ever disagree the build stops, so the zero fast path can never read
// past the string.
static_assert(sizeof kZeros == kZeroRoom + 1);

// Code page 850 bytes of the letters the filters keep, and their
// Windows-1252 bytes.
constexpr unsigned char kCp850EnyeUpper = 165, kCp850EnyeLower = 164;
constexpr unsigned char kCp850CedillaUpper = 128, kCp850CedillaLower = 135;
constexpr unsigned char kCp850Acute = 239;
constexpr char kWinEnye = static_cast<char>(209);
constexpr char kWinCedilla = static_cast<char>(199);
constexpr char kWinAcute = static_cast<char>(180);

// Only blanks are trimmed; an all-blank text gives an empty view, which the text box then pads
// back to blanks.
std::string_view Trim(std::string_view t) {
  size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = t.find_last_not_of(' ');
  return t.substr(b, e - b + 1);
}

// Each byte of the upper-cased text gives exactly one output byte, with a blank as the fallback.
// With letters true, digits and the punctuation & . _ become blanks, and the acute accent is kept.
std::string Filter(std::string_view cp850, bool letters) {
  const std::string upper = cp850::ToUpper(Trim(cp850));
  std::string out;
  out.reserve(upper.size());
  for (char ch : upper) {
    const unsigned char c = static_cast<unsigned char>(ch);
    char r = ' ';
    if (c >= 'A' && c <= 'Z') {
      r = ch;
    } else if ((c >= '0' && c <= '9') || c == ':' || c == ';') {
      r = letters ? ' ' : ch;
    } else if (c == ' ' || c == '\'' || c == ',' || c == '-') {
      r = ch;
    } else if (c == '&' || c == '.' || c == '_') {
      r = letters ? ' ' : ch;
    } else if (c == kCp850EnyeUpper || c == kCp850EnyeLower) {
      r = kWinEnye;
    } else if (c == kCp850CedillaUpper || c == kCp850CedillaLower) {
      r = kWinCedilla;
    } else if (c == kCp850Acute) {
      r = letters ? kWinAcute : ' ';
    } else if (const char plain = cp850::PlainLetter(ch); plain != 0) {
      // An accented capital (Á, Ü, À ...) is written as its plain letter,
      // so that a name keeps its letters.
      r = cp850::ToUpper(plain);
    }
    out.push_back(r);
  }
  return out;
}

// Digits of |v| zero-padded to `width`, "N" first when negative, written
// at the end of `buf` (a file holds thousands of boxes: no printf, no
// allocation); the box's text, or empty when the digits do not fit.
std::string_view ZeroPadded(int64_t v, int width, char (&buf)[32]) {
  const bool negative = v < 0;
  // Negating in unsigned arithmetic gives INT64_MIN its magnitude without signed overflow.
  uint64_t rest = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  const int digits_room = negative ? width - 1 : width;
  // A width above 30, or a negative number with no room left for a digit, is refused as overflow.
  if (digits_room < 1 || width > 30) return {};
  int n = 0;
  do {
    buf[sizeof buf - 1 - n++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && n < 31);
  // Example: -1234550 cents at width 13 has seven digits, is padded to twelve and prefixed, giving
  // "N000001234550". 123456 at width 5 needs six digits and is refused.
  if (rest != 0 || n > digits_room) return {};
  while (n < digits_room) buf[sizeof buf - 1 - n++] = '0';
  if (negative) buf[sizeof buf - 1 - n++] = 'N';
  return std::string_view(buf + sizeof buf - n, static_cast<size_t>(n));
}

void PutNumber(SubmissionLine& line, int64_t v, int width) {
  if (v == 0 && width >= 1 && width <= kZeroRoom) {  // most boxes of a return
    line.Raw(std::string_view(kZeros, static_cast<size_t>(width)));
    return;
  }
  char buf[32];
  const std::string_view box = ZeroPadded(v, width, buf);
  // Width 0, widths above 30 and too-long numbers all end here: the box keeps its width in
  // asterisks, so later boxes stay in their columns.
  if (box.empty()) {
    line.MarkOverflow();
    line.Raw(std::string(static_cast<size_t>(width), '*'));
    return;
  }
  line.Raw(box);
}

}  // namespace

std::string F_ALFANUM(std::string_view cp850) { return Filter(cp850, false); }
std::string F_ALFABET(std::string_view cp850) { return Filter(cp850, true); }

bool F_IMPR(SubmissionLine& line, Money amount) {
  PutNumber(line, amount.cents(), kAmountWidth);
  return true;
}

bool F_IMPR(SubmissionLine& line, Money value, int width, bool include) {
  if (!include) return true;
  // Other widths round the cents to whole units: 250 cents gives 3, and -250 gives -3.
  if (width == kAmountWidth) return F_IMPR(line, value);
  PutNumber(line, DivRoundHalfAway(value.cents(), 100), width);
  return true;
}

bool F_IMPR(SubmissionLine& line, int64_t number, int width, bool include) {
  if (!include) return true;
  // A whole number in an amount box counts as units, so 5 is written as "0000000000500".
  if (width == kAmountWidth) return F_IMPR(line, Money::Units(number));
  PutNumber(line, number, width);
  return true;
}

bool F_IMPR(SubmissionLine& line, std::string_view text, int width, bool include, bool letters) {
  if (!include) return true;
  std::string box = letters ? F_ALFABET(text) : F_ALFANUM(text);
  box.resize(static_cast<size_t>(width), ' ');
  line.Raw(box);
  return true;
}

bool F_IMPR(SubmissionLine& line, std::string_view text) {
  // The width is the unfiltered length, so trimmed blanks return at the end: " AB" is written as
  // "AB ".
  return F_IMPR(line, text, static_cast<int>(text.size()));
}

bool F_IMPR(SubmissionLine& line, Date date, bool include) {
  if (!include) return true;
  if (date.empty()) {
    line.Blanks(8);
    return true;
  }
  int y = 0, m = 0, d = 0;
  date.ToYmd(&y, &m, &d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%04d", d, m, y);
  line.Raw(std::string_view(buf, 8));
  return true;
}

std::string F_PERCE(int n, std::string_view menuvis, std::string_view mode) {
  // With menuvis "13", column 2 becomes 3, so mode "6" gives code "4" and other modes give "HIJO
  // 1"; column 1 is never shifted.
  if (n > 1 && menuvis.find('2') == std::string_view::npos) ++n;
  if (mode == "6" || mode == "7") return std::string(1, static_cast<char>('0' + (n + 1) % 10));
  if (n == 1) return "DECLAR.";
  if (n == 2) return "CONYUG.";
  return "HIJO " + std::to_string(n - 2);
}

}  // namespace declarix::forms
