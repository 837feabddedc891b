// The item gatherers: the items of one section of the income return (one
// APARTADO of RENTA18) collected into the slot arrays of the Session for one
// sheet of a view or a printed form page, and the counters of the sheets a
// section needs.
//
// Every gatherer reads the items of family MNUMERO and one section with one
// seek in IMPRE18.NDX (family, section, declarant) and leaves work area 3 on
// its first order. `declarants` is MMENUVIS or a list of digits ("012");
// `apartado` a two-character section code or a one-character prefix ("D"
// takes D1, D2, D4 ...). A record counts only when its declarant digit is in
// the accepted list: `declarants`, or, for one spouse ("1" or "2") of a
// family with common items (MMENUDECLA begins with "0"), "0" and that digit.
//
// Shares: each value taken from an item is multiplied by the item's share
// and rounded to the cent: 0.50 for the couple's common items (declarant 0)
// when one spouse's return is gathered, 1 otherwise; codes, percentages and
// counts among the values are never halved.
//
// Owners in A_DECLA: "DECLAR", "CONYUG", "COMUN ", "HIJO n", "RESUM." on
// views; in the form modes "6" and "7" (MOPCION) the codes "2", "3", "1",
// n + 1, "0".
//
// A damaged amount is read as 0 and the first such failure is returned;
// the slots are filled all the same.
#pragma once

#include <string_view>

#include "platform/status.h"
#include "store/session.h"

namespace declarix::view {

// A_ELEMk, k from 1 to 9.
Slots<Money, 35>& A_ELEM(Session& s, int k);

// One sheet of at most `slots` items whose section is one of `codes` (two
// characters each, "D1D2"), values 1 to 31: items 1 to slots − 1 each in its
// slot; item `slots` and every later one summed into A_ELEM6 (section "A "
// or six slots) or A_ELEM3, slot `slots` relabelled "RESUMEN DE RESTANTES"
// as soon as a second item lands there. Clears A_ELEM1..A_ELEM6 only.
Status F_VISULIN(Session& s, std::string_view declarants, std::string_view apartado, int slots,
                 std::string_view codes);

// Sheet `sheet` of sheets of `slots` items passing `filter` (the filter
// table in gather.cpp), values 1 to 35; items after this sheet summed into
// the section's overflow slot. MLISTAELE: the items that passed. Filter "5"
// on "B " also counts every considered property into M_NUMINM.
Status F_IMPRLIN(Session& s, std::string_view declarants, std::string_view apartado, int slots,
                 std::string_view filter, int sheet);

// Sheet `sheet` with one slot per declarant (the declarants of `declarants`
// after a leading "0"): every passing item of the declarant adds its values
// into the declarant's slot.
Status F_IMPRDEC(Session& s, std::string_view declarants, std::string_view apartado, int slots,
                 std::string_view filter, int sheet);

// Sheets needed by F_IMPRLIN / F_IMPRDEC with the same arguments: passing
// items (declarants with a passing item) ÷ slots, rounded up; 0 for none.
int F_CONTAELE(Session& s, std::string_view declarants, std::string_view apartado, int slots,
               std::string_view filter, Status* status = nullptr);
int F_CONTADEC(Session& s, std::string_view declarants, std::string_view apartado, int slots,
               std::string_view filter, Status* status = nullptr);

}  // namespace declarix::view
