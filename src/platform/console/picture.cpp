#include "platform/console/picture.h"

#include "platform/os/cp850.h"

namespace declarix::console {

namespace {

bool IsDigitSlot(char t) { return t == '9' || t == '#' || t == '*'; }

bool IsTextSlot(char t) {
  switch (t) {
    case '9': case '#': case '!': case 'X': case 'A': case 'N': case 'L': case 'Y':
      return true;
    default:
      return false;
  }
}

// Splits "@!K XXX" into its functions ("!K") and template ("XXX").
void SplitMask(std::string_view mask, std::string_view* functions, std::string_view* tmpl) {
  *functions = {};
  *tmpl = mask;
  if (!mask.empty() && mask[0] == '@') {
    size_t blank = mask.find(' ');
    *functions = mask.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
    *tmpl = blank == std::string_view::npos ? std::string_view() : mask.substr(blank + 1);
  }
}

}  // namespace

Picture Picture::Text(std::string_view mask, int width) {
  Picture p;
  p.kind_ = Kind::kText;
  std::string_view functions, tmpl;
  SplitMask(mask, &functions, &tmpl);
  for (char f : functions) {
    if (f == '!') p.upper_all_ = true;
    if (f == 'K' || f == 'k') p.clear_first_ = true;
  }
  if (tmpl.empty()) {
    p.free_text_ = true;
    p.template_.assign(width > 0 ? static_cast<size_t>(width) : 0, 'X');
  } else {
    p.template_ = std::string(tmpl);
  }
  return p;
}

Picture Picture::Number(std::string_view mask, bool with_decimals) {
  Picture p;
  p.kind_ = Kind::kNumber;
  std::string_view functions, tmpl;
  SplitMask(mask, &functions, &tmpl);
  if (tmpl.empty()) tmpl = with_decimals ? "9999999.99" : "9999999999";
  p.template_ = std::string(tmpl);
  size_t point = p.template_.find('.');
  if (point != std::string::npos) {
    p.point_ = static_cast<int>(point);
    for (size_t i = point + 1; i < p.template_.size(); ++i)
      if (IsDigitSlot(p.template_[i])) ++p.decimals_;
  }
  return p;
}

Picture Picture::DateMask() {
  Picture p;
  p.kind_ = Kind::kDate;
  p.template_ = "99-99-99";
  return p;
}

bool Picture::editable(int pos) const {
  if (pos < 0 || pos >= width()) return false;
  char t = template_[pos];
  if (kind_ == Kind::kNumber) return IsDigitSlot(t);
  if (free_text_) return true;
  return IsTextSlot(t);
}

char Picture::Accept(int pos, char c) const {
  if (!editable(pos)) return 0;
  auto printable = [](char ch) {
    auto b = static_cast<unsigned char>(ch);
    return b >= 0x20 && b != 0x7F;
  };
  if (!printable(c)) return 0;
  char out = 0;
  switch (kind_ == Kind::kText && free_text_ ? 'X' : template_[pos]) {
    case '9': out = cp850::IsDigit(c) ? c : 0; break;
    case '#':
      out = (cp850::IsDigit(c) || c == ' ' || c == '+' || c == '-' || c == '.') ? c : 0;
      break;
    case '!': out = cp850::ToUpper(c); break;
    case 'X': out = c; break;
    case 'A': out = cp850::IsLetter(c) ? c : 0; break;
    case 'N': out = (cp850::IsLetter(c) || cp850::IsDigit(c)) ? c : 0; break;
    case 'L': {
      char u = cp850::ToUpper(c);
      out = (u == 'T' || u == 'F' || u == 'Y' || u == 'N') ? u : 0;
      break;
    }
    case 'Y': {
      char u = cp850::ToUpper(c);
      out = (u == 'Y' || u == 'N') ? u : 0;
      break;
    }
    default: out = 0; break;
  }
  if (out != 0 && upper_all_) out = cp850::ToUpper(out);
  return out;
}

std::string Picture::Format(Money value) const {
  const std::string& t = template_;
  const int w = width();
  // Round to the decimals the mask shows, half away from zero.
  int64_t cents = value.cents();
  int shown_dec = decimals_ > 2 ? 2 : decimals_;
  int64_t scale = shown_dec == 2 ? 1 : shown_dec == 1 ? 10 : 100;
  int64_t scaled = DivRoundHalfAway(cents, scale);  // value in units of 10^-shown_dec
  bool neg = scaled < 0;
  uint64_t mag = neg ? static_cast<uint64_t>(-(scaled + 1)) + 1 : static_cast<uint64_t>(scaled);
  uint64_t pow = 1;
  for (int i = 0; i < shown_dec; ++i) pow *= 10;
  std::string int_digits = std::to_string(mag / pow);
  std::string frac_digits;
  if (shown_dec > 0) {
    std::string f = std::to_string(mag % pow);
    frac_digits = std::string(static_cast<size_t>(shown_dec) - f.size(), '0') + f;
  }
  while (static_cast<int>(frac_digits.size()) < decimals_) frac_digits.push_back('0');

  std::string out(static_cast<size_t>(w), ' ');
  int int_end = point_ >= 0 ? point_ : w;  // integer part: positions [0, int_end)
  // Decimal part, left to right.
  if (point_ >= 0) {
    out[point_] = '.';
    size_t d = 0;
    for (int i = point_ + 1; i < w; ++i)
      out[i] = IsDigitSlot(t[i]) ? (d < frac_digits.size() ? frac_digits[d++] : '0') : t[i];
  }
  // Integer part, right to left.
  int i = int_end - 1;
  int di = static_cast<int>(int_digits.size()) - 1;
  bool overflow = false;
  while (di >= 0) {
    if (i < 0) { overflow = true; break; }
    if (IsDigitSlot(t[i])) out[i] = int_digits[di--];
    else out[i] = t[i];  // ',' with digits still to its left, or a literal
    --i;
  }
  if (!overflow && neg) {
    if (i < 0) overflow = true;
    else out[i--] = '-';
  }
  if (overflow) return std::string(static_cast<size_t>(w), '*');
  for (; i >= 0; --i) {
    char c = t[i];
    bool fill_star = false;
    for (int j = 0; j <= i; ++j) fill_star |= t[j] == '*';
    if (IsDigitSlot(c) || c == ',') out[i] = fill_star ? '*' : ' ';
    else out[i] = c;
  }
  return out;
}

std::string Picture::Format(int64_t value) const {
  if (value > INT64_MAX / 100 || value < INT64_MIN / 100) return std::string(width(), '*');
  return Format(Money::Units(value));
}

std::string Picture::Format(std::string_view text) const {
  std::string out(static_cast<size_t>(width()), ' ');
  for (int i = 0; i < width(); ++i) {
    if (!free_text_ && !IsTextSlot(template_[i])) {
      out[i] = template_[i];
      continue;
    }
    char c = i < static_cast<int>(text.size()) ? text[i] : ' ';
    if (upper_all_ || (!free_text_ && template_[i] == '!')) c = cp850::ToUpper(c);
    out[i] = c;
  }
  return out;
}

std::string Picture::Format(Date d) const { return d.ToDmy(false); }

bool Picture::Parse(std::string_view shown, Money* out) const {
  std::string clean;
  for (char c : shown)
    if (c != ',' && c != ' ' && c != '*') clean.push_back(c);
  return Money::Parse(clean, out);
}

std::string Transform(Money value, std::string_view mask) {
  return Picture::Number(mask).Format(value);
}

std::string Transform(int64_t value, std::string_view mask) {
  return Picture::Number(mask, false).Format(value);
}

}  // namespace declarix::console
