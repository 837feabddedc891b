// The item gatherers of the form pages, over a family already read into
// memory: the items of one section collected into the slot arrays of one
// sheet (F_IMPRLIN item by item, F_IMPRDEC declarant by declarant), and the
// counters of the sheets a section needs (F_CONTAELE, F_CONTADEC).
//
// They follow the listing helpers' rules exactly (order of IMPRE18.NDX:
// section, then declarant, then as added; the declarants accepted; the
// shares of the couple's common items; the filters; the overflow slot and
// its summary label), but read the family's items as the file writer has
// them in memory, so that preparing a return costs one read of the family
// instead of one seek per section and sheet.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/money.h"
#include "calc/items.h"
#include "store/session.h"

namespace declarix::forms {

// The slot arrays of one sheet, indexed from 1 as the pages number them.
struct SlotSheet {
  static constexpr int kSlots = 9;
  static constexpr int kValues = 35;

  std::array<std::string, kSlots + 1> A_REGIM;  // section code; "00" for a summary
  std::array<std::string, kSlots + 1> A_DECLA;  // owner: code in modes "6"/"7", else word
  std::array<std::string, kSlots + 1> A_TEXTO;  // the item's text; 60 blanks when empty
  std::array<std::array<Money, kValues + 1>, kSlots + 1> A_ELEM{};  // A_ELEMk[n]
  int MLISTAELE = 0;  // items that passed (F_IMPRLIN)
  int M_NUMINM = 0;   // "B " with filter "5": properties of the declarants

  Money Elem(int k, int n) const {
    return k >= 1 && k <= kSlots && n >= 1 && n <= kValues ? A_ELEM[static_cast<size_t>(k)]
                                                                    [static_cast<size_t>(n)]
                                                           : Money();
  }
};

// What the gatherers read besides their arguments.
struct GatherScope {
  const calc::FamilyData& family;
  std::string menudecla;   // MMENUDECLA: "0" first when the couple has common items
  std::string mode = "6";  // MOPCION: codes in "6" and "7", words otherwise
  const Session* s = nullptr;  // A_PLAN1, A_PLAND1 (filters "4" and "7" of "J1")
};

void F_IMPRLIN(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter, int sheet, SlotSheet* out);
void F_IMPRDEC(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter, int sheet, SlotSheet* out);
int F_CONTAELE(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter);
int F_CONTADEC(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter);

}  // namespace declarix::forms
