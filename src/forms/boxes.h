// Small pieces the form pages share to fill their boxes: slices of an
// item's text, tax-number boxes, numbers read from a text, percentages in
// hundredths and the situation code of a property.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/money.h"
#include "forms/field_writer.h"
#include "forms/gather.h"
#include "forms/page_kit.h"

namespace declarix::forms::boxes {

// Characters `from` (from 1) to `from` + `len` - 1 of a text; what lies
// beyond its end is left out.
inline std::string Slice(std::string_view text, size_t from, size_t len) {
  if (from < 1 || from - 1 >= text.size()) return {};
  return std::string(text.substr(from - 1, len));
}
// Characters a to b of a text ("text a-b").
inline std::string Text(std::string_view text, size_t a, size_t b) {
  return Slice(text, a, b - a + 1);
}

// Trimming, blank texts and the NIF boxes are the page kit's.
using kit::Blank;
using kit::NifBox;
using kit::Trim;
inline std::string ZeroPadded9(std::string_view piece) { return kit::PaddedNif(piece); }

// A value with two decimals times 100 as a whole number (a percentage or an
// index in hundredths: 50.00 -> 5000).
inline int64_t Hundredths(Money m) { return m.cents(); }

// The number a text begins with (after blanks and a sign), with a point or
// a comma before its decimals, scaled to `decimals` places and rounded half
// away from zero; 0 when there is none.
int64_t DecimalValue(std::string_view text, int decimals);

// The situation code of a property from its value 7: 1 or 2 give that
// digit, 5 gives "3", 3 gives "4", 4 gives "5", anything else "0".
const char* SituationCode(Money v7);

// The cadastral box of a property: text 3-22, blank when text 3-5 is "NO ".
std::string CadastralBox(std::string_view text);

// Value n summed over every slot of a sheet: a one-slot gathering on sheet
// 1 holds the first item in its slot and the rest in the accumulator, so
// this is the section's total.
Money SheetTotal(const SlotSheet& sheet, int n);

// The person code of position `p` (F_PERCE in the submission modes), "0"
// for nobody.
std::string PersonCode(int p, std::string_view menuvis, std::string_view mode);

}  // namespace declarix::forms::boxes
