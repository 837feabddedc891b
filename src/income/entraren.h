// ENTRAREN: the income data of a family ("Datos de Renta"). Activates the
// family's income return, shows the menu of income sections (marking on
// request the sections that hold data), maps the key chosen to the
// section's routine and stored code, asks the declarant and runs the
// element dialogue around the section's routine until the operator leaves.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/context.h"
#include "shell/element.h"

namespace declarix::income {

// One key of the section menu.
struct SectionEntry {
  const char* key;       // menu key as typed ("A ", "B1", ...)
  const char* routine;   // section routine (MPROCE)
  const char* apartado;  // code stored in APARTADO
};

// The menu keys in menu order, with their routines and stored codes.
std::span<const SectionEntry> IncomeSections();
// The entry of a menu key, or nullptr.
const SectionEntry* FindIncomeSection(std::string_view key);

// A section routine under the element-engine contract.
using SectionRoutine = shell::ElementRoutine;
// The routine of a name, or nullptr while that section's screen is not
// built (the menu then says so and stays).
SectionRoutine FindSectionRoutine(std::string_view name);

// Keys accepted by the section menu, read two characters at a time.
inline constexpr char kIncomeMenuKeys[] =
    "- A B1B2C E1E2E4E5E6F1F2F3F4E5G1G2G3G4I1I2I3I4M4M5ODDCDA";

// The entry routine of the family menu's option "2". Called with the
// family chosen and reserved (MNUMERO, MREGISLIS, MMENUDECLA, MCOMUNIDAD,
// MCONYUCOM); returns on "-" with work area 5 selected and all locks
// released.
void ENTRAREN(shell::Shell& sh);

// Hot key "." of the section menu: computes which sections of the family's
// declarants hold data and writes "->" before each one on rows 8 to 20.
void F_MOSTRARE(shell::Shell& sh);

// The regional deduction texts of the declarant's region (the spouse's for
// key "2") from the texts block "ca", from row 6; then saves rows 2-24 as
// the entry screen.
void F_PANTACOM(shell::Shell& sh);

// Where the texts of a region start in the block "ca" and how many lines
// they have (both 0 for a region without texts).
struct RegionTexts {
  int skip = 0;
  int lines = 0;
};
RegionTexts RegionalTexts(int region);

}  // namespace declarix::income
