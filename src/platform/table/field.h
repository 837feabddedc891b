// Field definitions of a dBase III table, as the store layer declares them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace declarix::table {

// One field descriptor. Types used by the program: 'C' character, 'N' number
// (width counts sign, digits and point; `decimals` digits after the point),
// 'D' date (8 bytes YYYYMMDD), 'L' logical (1 byte).
struct FieldDef {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';
  int width = 1;
  int decimals = 0;
};

using Structure = std::vector<FieldDef>;

}  // namespace declarix::table
