// Picture masks: how a value is shown in a field and which keys it accepts.
//
// Number masks
//   9 # *   a digit position ('#' also takes the sign; '*' shows leading
//           blanks as asterisks, for cheques: "**,***,***")
//   ,       thousands separator: shown only with a digit on its left
//   .       decimal point; the positions after it are the decimals
//   "9999,999.99" shows 1234.5 as "   1,234.50" and -12 as "     -12.00";
//   a value too wide for the mask shows as asterisks over the whole width.
//
// Text masks, one template character per position
//   9  a digit              #  a digit, blank, '+', '-' or '.'
//   !  any character, upper case
//   X  any character        A  a letter          N  a letter or a digit
//   L  T, F, Y or N         Y  Y or N
//   any other character is shown as it is and skipped by the cursor.
// A mask may begin with functions: "@!" upper-cases the whole text, "@K"
// clears the field when the first key typed is a character. A template may
// follow the functions after a blank ("@! XXXX"). With no template the field
// is as wide as its value.
//
// Dates are shown and typed as "dd-mm-yy".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/date.h"
#include "base/money.h"

namespace declarix::console {

class Picture {
 public:
  enum class Kind { kText, kNumber, kDate };

  // A text field: `width` is the width of the value (used when the mask has
  // no template).
  static Picture Text(std::string_view mask, int width);
  // A number field or a number shown with a mask. An empty mask is
  // "9999999999" (whole numbers) or "9999999.99" (with_decimals).
  static Picture Number(std::string_view mask, bool with_decimals = true);
  static Picture DateMask();

  Kind kind() const { return kind_; }
  int width() const { return static_cast<int>(template_.size()); }
  // The template character at pos: an edit character, or a literal.
  char slot(int pos) const { return template_[pos]; }
  bool editable(int pos) const;
  bool upper_all() const { return upper_all_; }
  bool clear_on_first_key() const { return clear_first_; }
  int decimals() const { return decimals_; }
  // Position of the decimal point, or -1.
  int point() const { return point_; }

  // The character a key puts at an editable position of a text or date
  // field (upper-cased where the mask asks), or 0 when the key is refused.
  char Accept(int pos, char c) const;

  // Display of values.
  std::string Format(Money value) const;    // kNumber
  std::string Format(int64_t value) const;  // kNumber, whole units
  std::string Format(std::string_view text) const;  // kText: padded or cut, upper-cased
  std::string Format(Date d) const;         // kDate

  // Reads a number back from the text of a number field (separators and
  // blanks ignored). False when it is not a number.
  bool Parse(std::string_view shown, Money* out) const;

 private:
  Kind kind_ = Kind::kText;
  std::string template_;  // one character per position
  bool free_text_ = false;  // no template: every position takes any character
  bool upper_all_ = false;
  bool clear_first_ = false;
  int decimals_ = 0;
  int point_ = -1;
};

// A number shown with a mask: Transform(Money::FromCents(123450), "9999,999.99")
// is "   1,234.50".
std::string Transform(Money value, std::string_view mask);
std::string Transform(int64_t value, std::string_view mask);

}  // namespace declarix::console
