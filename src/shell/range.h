// The range dialogue of the runs over several families (batch preparation,
// lists, circulars, labels): a first and a last family number, each shown
// with the name of the family it lands on.
#pragma once

#include <functional>
#include <string>

#include "shell/context.h"

namespace declarix::shell {

// One end of the range: its prompt at (row, col), the number read just
// after the prompt, and at `name_col` the name of the family it lands on,
// `all` for the open end (0 or 999) or `none` when no family is there.
struct RangeEnd {
  int row;
  int col;
  std::string label;
  std::string all;
  std::string none;
  int name_col;
};

// The name of the first family numbered `n` or above (forward) or `n` or
// below; "" when there is none.
std::string FamilyNameAt(Shell& sh, int n, bool forward);

// Reads a number of three digits at (row, col) (mask "999"); `valid`, when
// given, may refuse it. False when no more keys can come.
bool AskFamilyNumber(Shell& sh, int row, int col, int* value,
                     std::function<bool()> valid = {});

// The name of family `n` itself (its head record), trimmed; "" when there
// is no such family.
std::string FamilyNameOf(Shell& sh, int n);

// What the range dialogues of the office utilities (fees, circulars,
// labels) do beyond the preparation runs'.
struct RangeRules {
  // The name of the family of that very number (else the nearest: at or
  // after the number for the first end, at or before it for the last), the
  // signal for a first number naming no family, both names cleared whenever
  // the range is asked, and Escape leaving the dialogue.
  bool office = false;
  // With `office`: a first number naming no family is asked again.
  bool first_must_exist = false;
};

// Reads both ends until the first is not above the last; a start above the
// end beeps and shows "¡ LIMITES NO VALIDOS !" at (error_row, col of the
// first prompt), and the range is asked again. False when left (no more
// keys; Escape under the office rules).
bool AskFamilyRange(Shell& sh, const RangeEnd& first, const RangeEnd& last, int error_row,
                    int* from, int* to, const RangeRules& rules = {});

}  // namespace declarix::shell
