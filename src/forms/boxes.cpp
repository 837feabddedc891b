#include "forms/boxes.h"

namespace declarix::forms::boxes {

int64_t DecimalValue(std::string_view text, int decimals) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  auto digit = [&](size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  int64_t whole = 0;
  for (; digit(i); ++i) {
    if (whole > 999999999999LL) return 0;
    whole = whole * 10 + (text[i] - '0');
  }
  int64_t scale = 1;
  for (int d = 0; d < decimals; ++d) scale *= 10;
  int64_t frac = 0;
  int64_t place = scale;
  bool round_up = false;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    for (++i; digit(i); ++i) {
      if (place > 1) {
        place /= 10;
        frac += (text[i] - '0') * place;
      } else {
        round_up = text[i] >= '5';
        break;
      }
    }
  }
  const int64_t v = whole * scale + frac + (round_up ? 1 : 0);
  return negative ? -v : v;
}

const char* SituationCode(Money v7) {
  if (v7.cents() % 100 != 0) return "0";
  switch (v7.cents() / 100) {
    case 1: return "1";
    case 2: return "2";
    case 5: return "3";
    case 3: return "4";
    case 4: return "5";
    default: return "0";
  }
}

std::string CadastralBox(std::string_view text) {
  if (Text(text, 3, 5) == "NO ") return {};
  return Text(text, 3, 22);
}

Money SheetTotal(const SlotSheet& sheet, int n) {
  Money t;
  for (int k = 1; k <= SlotSheet::kSlots; ++k) t += sheet.Elem(k, n);
  return t;
}

std::string PersonCode(int p, std::string_view menuvis, std::string_view mode) {
  return p > 0 ? F_PERCE(p, menuvis, mode) : "0";
}

}  // namespace declarix::forms::boxes
