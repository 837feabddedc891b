// KeyExpr: the index key expressions of the program, parsed against a table
// layout and evaluated on raw record bytes.
//
// Grammar (blanks allowed between tokens, names case-insensitive):
//   expr := FIELD                      bare field; an N field gives a numeric key
//         | term { "+" term }          character key: the terms side by side
//   term := CFIELD | DFIELD | str "(" NFIELD "," width ")"
// Examples: "CLAVE", "RENTANUM", "str(RENTANUM,3)+str(DECLANUM,1)+APARTADO",
// "DECLANOM+str(DECLANUM,1)".
//
// Key text: a C field is its bytes, a D field its YYYYMMDD (blank: 8 blanks),
// str(n,w) the value rounded to whole units, right-aligned in w characters
// with leading blanks (str(5,3) = "  5"; w asterisks when it does not fit).
// A numeric key is NtxNumericKey of the field text, width and decimals of
// the field ("005" for 5 in N 3). Key length = sum of the term widths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/table/dbf_format.h"

namespace declarix::table {

class KeyExpr {
 public:
  // Parses `text` against the table's fields. InvalidArgument for unknown
  // fields, bad syntax, str() of a non-N field, an N field joined by '+',
  // or a key longer than 250 bytes.
  static Status Parse(std::string_view text, const dbf::Layout& layout, KeyExpr* out);

  const std::string& text() const { return text_; }
  bool numeric() const { return numeric_; }
  int length() const { return length_; }
  int decimals() const { return decimals_; }  // of a numeric key, else 0

  // The key of a record (`record` points at record_length bytes, flag first).
  std::string Evaluate(const char* record) const;

  // The search text for a numeric key: `number_text` ("5", " 12.50", "-3")
  // encoded as the index stores it. For character keys returns the text.
  std::string SeekText(std::string_view number_text) const;

 private:
  struct Term {
    enum class Kind { kRaw, kStr, kNumeric } kind = Kind::kRaw;
    uint32_t offset = 0;  // in the record
    int field_width = 0;
    int field_decimals = 0;
    int out_width = 0;  // width in the key
  };
  std::string text_;
  std::vector<Term> terms_;
  bool numeric_ = false;
  int length_ = 0;
  int decimals_ = 0;
};

// str(n, w) of a numeric field text: whole units, half away from zero,
// right-aligned in w; w asterisks when it does not fit or is not a number.
std::string StrOfFieldText(std::string_view field_text, int field_decimals, int w);

}  // namespace declarix::table
