#include "forms/family_records.h"

namespace declarix::forms {

int64_t LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (v > 99999999999999LL) break;
    v = v * 10 + (text[i] - '0');
  }
  return negative ? -v : v;
}

}  // namespace declarix::forms
