// The Spanish tax identification number (NIF) check, and the region codes.
#pragma once

#include <string>
#include <string_view>

namespace declarix::cover {

// The check letter of a personal NIF number (remainder of the number by 23).
char NifLetter(long long number);

// The check of an input field holding a NIF: the number is the value of the
// leading digits (leading blanks skipped; 0 when the text is blank or starts
// with a letter). With number 0 the text passes unchanged. Otherwise the text
// is rewritten as the number right-aligned in width - 1 characters followed by
// its check letter, and the check passes only when the last non-blank
// character typed was that letter (so typing only the digits completes the
// NIF after one refusal). A number with more digits than width - 1 is
// refused and the text left as typed. Returns whether the field is accepted.
bool CheckNif(std::string* text, size_t width = 10);

struct Region {
  int code;
  const char* name;  // code page 850
};

// The region table, in code order (1-13, 16-21).
const Region* Regions(size_t* count);
// Name of a region code, or nullptr when the code does not exist.
const char* RegionName(int code);
// Accepted values of a region field: 1 to 13 and 16 to 21.
bool IsValidRegion(int code);

}  // namespace declarix::cover
