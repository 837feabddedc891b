// Tax scales: bracket tables and how a tax is read from them.
//
// A scale is a list of brackets (lower limit, tax at the lower limit, rate);
// each bracket's upper limit is the next one's lower limit and the last
// bracket is open. The tax on a base is the tax at the lower limit of its
// bracket plus the rate on the part of the base above that limit, the product
// rounded half away from zero to the cent. The tables themselves are data of
// one tax year (scales_2018.h); nothing here knows a figure of the law.
#pragma once

#include <span>
#include <string_view>

#include "base/money.h"

namespace declarix::calc {

struct Bracket {
  Money lower;         // lower limit of the bracket
  Money tax_at_lower;  // tax on a base equal to the lower limit
  Rate rate;           // rate on the part of the base above the lower limit
};

struct Scale {
  std::string_view name;          // the program's name for it ("F_CUO00")
  std::span<const Bracket> rows;  // ascending lower limits, the first one 0
  std::string_view source;        // legal source, for people reading a listing
};

// What a scale gives for one base: the tax and the bracket that produced it.
struct ScaleResult {
  Money tax;
  Money tax_at_lower;
  Money lower;
  Rate rate;
};

// Income-tax reading of a scale: a base belongs to the first bracket whose
// upper limit it does not exceed (a base equal to a limit stays in the lower
// bracket). A base <= 0 gives all zeros.
ScaleResult ApplyIncomeScale(const Scale& scale, Money base);

// Wealth-tax reading of a scale: the highest bracket whose lower limit is <=
// the base. A base <= 0 gives all zeros.
ScaleResult ApplyWealthScale(const Scale& scale, Money base);

}  // namespace declarix::calc
