// Choosing a family and, inside it, a declarant: the family prompt with its
// search by name and the reservation of the family for this workstation,
// the family's declarant keys, and the declarant prompt with its table.
#pragma once

#include <string>
#include <string_view>

#include "shell/context.h"

namespace declarix::shell {

// Asks for a family and reserves it. "-" when the operator left (MNUMERO
// 0), "+" when a new family was asked for (MNUMERO 999); otherwise the
// family is chosen and reserved (CARACTER "R ", MREGISLIS, MNOMBRE,
// MCOMUNIDAD, MCONYUCOM, MPERITRA, MMENUDECLA set) and the result is
// MOPCION unchanged. Work area 5 must be selected.
std::string F_RENTA(Shell& sh);
// The family-number prompt of F_RENTA on row 23 ("+", "-", "." as hot keys):
// MNUMERO gets the number, 999 for "+", 0 for "."; false for "-" (row 1
// blanked, MNUMERO 0, MMENSAJE "") or when no more keys can come.
bool AskFamilyNumber(Shell& sh);
// The search of declarants by the first letters of their name; the window
// stays open until the caller's next window close.
void F_LOCA(Shell& sh);
// Asks for a declarant among MMENUVAL; leaves the key in MDECLAR ("-" when
// the operator left) and the declarant's LISTA18 record current. `section`
// marks the declarants with items of that section in the table ("xx": none).
bool F_DECLARAN(Shell& sh, std::string_view section);
// The declarant table shown for "."; sets MDECLAR " " and returns false.
bool F_LOCADECL(Shell& sh, std::string_view section);
// "012" -> "0/1/2".
std::string F_DECLA(std::string_view keys);

// The family's declarant keys from its head record: "012" with a spouse
// ("1" without), then "3".."8" for each child who files.
std::string DeclarantKeys(bool spouse, const std::string child_flags[6]);
// The number an archived family keeps in RENIMPRES (0 when not archived).
int ArchiveNumber(std::string_view renimpres);

}  // namespace declarix::shell
