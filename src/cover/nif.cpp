#include "cover/nif.h"

namespace declarix::cover {

char NifLetter(long long number) {
  static const char kLetters[] = "TRWAGMYFPDXBNJZSQVHLCKE";
  return kLetters[number % 23];
}

bool CheckNif(std::string* text, size_t width) {
  std::string& t = *text;
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  long long number = 0;
  size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9' && digits < 15) {
    number = number * 10 + (t[i] - '0');
    ++i;
    ++digits;
  }
  if (number == 0) return true;
  char typed = ' ';
  for (size_t k = t.size(); k-- > 0;) {
    if (t[k] != ' ') {
      typed = t[k];
      break;
    }
  }
  std::string num = std::to_string(number);
  const size_t room = width > 0 ? width - 1 : 0;
  // A number too long for the field cannot be completed: refused as typed.
  if (num.size() > room) return false;
  const char letter = NifLetter(number);
  t = std::string(room - num.size(), ' ') + num + letter;
  return typed == letter;
}

namespace {
const Region kRegions[] = {
    {1, "ANDALUCIA"},
    {2, "ARAGON"},
    {3, "ASTURIAS"},
    {4, "ILLES BALEARS"},
    {5, "CANARIAS"},
    {6, "CANTABRIA"},
    {7, "CASTILLA-LA MANCHA"},
    {8, "CASTILLA-LEON"},
    {9,
     "CATALU\xA5"
     "A"},  // Ñ in code page 850
    {10, "EXTREMADURA"},
    {11, "GALICIA"},
    {12, "MADRID"},
    {13, "REGION DE MURCIA"},
    {16, "LA RIOJA"},
    {17, "COMUNIDAD VALENCIANA"},
    {18, "CIUDAD DE CEUTA"},
    {19, "CIUDAD DE MELILLA"},
    {20, "NO RESIDENTE(OBL.PERS)"},
    {21, "TRASLADO REDIDENCIA"},
};
}  // namespace

const Region* Regions(size_t* count) {
  *count = sizeof kRegions / sizeof kRegions[0];
  return kRegions;
}

const char* RegionName(int code) {
  for (const auto& r : kRegions)
    if (r.code == code) return r.name;
  return nullptr;
}

bool IsValidRegion(int code) { return RegionName(code) != nullptr; }

}  // namespace declarix::cover
