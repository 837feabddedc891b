#include "calc/scale.h"

namespace declarix::calc {

namespace {

ScaleResult FromBracket(const Bracket& b, Money base) {
  return ScaleResult{b.tax_at_lower + ApplyRate(base - b.lower, b.rate), b.tax_at_lower, b.lower,
                     b.rate};
}

}  // namespace

ScaleResult ApplyIncomeScale(const Scale& scale, Money base) {
  if (base <= Money() || scale.rows.empty()) return ScaleResult{};
  size_t i = 0;
  while (i + 1 < scale.rows.size() && base > scale.rows[i + 1].lower) ++i;
  return FromBracket(scale.rows[i], base);
}

ScaleResult ApplyWealthScale(const Scale& scale, Money base) {
  if (base <= Money() || scale.rows.empty()) return ScaleResult{};
  size_t i = 0;
  while (i + 1 < scale.rows.size() && scale.rows[i + 1].lower <= base) ++i;
  return FromBracket(scale.rows[i], base);
}

}  // namespace declarix::calc
