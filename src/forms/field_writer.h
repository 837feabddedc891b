// The field writer of the submission files: F_IMPR appends one box of a form
// page to the record being written, through the text filters F_ALFANUM and
// F_ALFABET; F_PERCE gives the code or label of a person column.
//
// The record of a submission file is one long line written left to right;
// MCOL is the column where the next box starts. Texts inside the program are
// code page 850; what the filters return, and so the whole line, is
// Windows-1252 (the only bytes above 127 are Ñ 209, Ç 199 and the acute
// accent 180).
//
// Box encoding:
//   amount (width 13)   cents zero-padded: 1234.567 -> "0000000123457";
//                       negative: "N" + 12 digits: -1234.5 -> "N000000123450"
//   other number        rounded to a whole number, zero-padded to the width
//                       (negative: "N" + width-1 digits)
//   text                trimmed, filtered, blank-padded or cut to the width
//   date                ddmmyyyy (8 blanks for an empty date)
// A number whose digits do not fit its box is never cut: the box is filled
// with "*" and the line is marked overflowed, so that no file is written
// with a wrong figure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/date.h"
#include "base/money.h"

namespace declarix::forms {

// The line of the submission file being written.
class SubmissionLine {
 public:
  // MCOL: the column (from 0) where the next box starts.
  int MCOL() const { return static_cast<int>(line_.size()); }
  const std::string& text() const { return line_; }
  // True once a number did not fit its box.
  bool overflowed() const { return overflow_; }
  // Appends bytes as they are (tags and the envelope, already Windows-1252).
  void Raw(std::string_view bytes) { line_.append(bytes); }
  void Blanks(int n) { line_.append(static_cast<size_t>(n), ' '); }
  void MarkOverflow() { overflow_ = true; }
  void Clear() {
    line_.clear();
    overflow_ = false;
  }
  // Room for `bytes` without growing (a whole file is one line).
  void Reserve(size_t bytes) { line_.reserve(bytes); }
  // Gives the text away; the line is empty afterwards.
  std::string Take() {
    std::string out = std::move(line_);
    Clear();
    return out;
  }

 private:
  std::string line_;
  bool overflow_ = false;
};

// Text filters (code page 850 in, Windows-1252 out): both upper-case and
// trim first, then map character by character:
//   character              F_ALFANUM   F_ALFABET
//   A-Z                    kept        kept
//   0-9 : ;                kept        blank
//   blank ' , -            kept        kept
//   & . _                  kept        blank
//   Ñ ñ                    209         209
//   Ç ç                    199         199
//   acute accent (239)     blank       180
//   other accented letters the plain letter (Á -> A, Ü -> U, À -> A)
//   anything else          blank       blank
std::string F_ALFANUM(std::string_view cp850);
std::string F_ALFABET(std::string_view cp850);

// An amount box of 13 characters (F_IMPR with three arguments).
bool F_IMPR(SubmissionLine& line, Money amount);
// A number box: width 13 is an amount; any other width holds the value
// rounded half away from zero to a whole number. With `include` false
// nothing is written (a person's column on a sheet that does not carry it).
bool F_IMPR(SubmissionLine& line, Money value, int width, bool include = true);
// A whole-number box (codes, counts, percentages in hundredths).
bool F_IMPR(SubmissionLine& line, int64_t number, int width, bool include = true);
// A text box of `width` characters; `letters` chooses F_ALFABET instead of
// F_ALFANUM.
bool F_IMPR(SubmissionLine& line, std::string_view text, int width, bool include = true,
            bool letters = false);
// A text box as wide as the text itself (F_IMPR with three arguments).
bool F_IMPR(SubmissionLine& line, std::string_view text);
// A date box, ddmmyyyy.
bool F_IMPR(SubmissionLine& line, Date date, bool include = true);

// The code or label of the person in column `n` of a form page. Without a
// spouse among the return's declarants (`menuvis` has no "2"), columns from
// the second on move one person down, so that the second column is the
// first child. In the submission modes ("6", "7") the code n + 1 as one
// digit; otherwise "DECLAR.", "CONYUG." or "HIJO " and the child's number.
std::string F_PERCE(int n, std::string_view menuvis, std::string_view mode);

}  // namespace declarix::forms
