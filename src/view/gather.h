// The item gatherers: the items of one section of the income return (one
// APARTADO) collected into the slots of one sheet of a view or a form page
// (F_VISULIN, F_IMPRLIN item by item, F_IMPRDEC declarant by declarant),
// and the counters of the sheets a section needs (F_CONTAELE, F_CONTADEC).
//
// One gatherer serves the viewer, the line writers and the form pages. It
// reads the family as it is already in memory (calc::FamilyData, read with
// every amount), in the order of IMPRE18.NDX: section, then declarant, then
// as added. `declarants` is MMENUVIS or a list of digits ("012");
// `apartado` a two-character section code or a one-character prefix ("D"
// takes D1, D2, D4 ...). An item counts only when its declarant digit is in
// the accepted list: `declarants`, or, for one spouse ("1" or "2") of a
// family with common items (MMENUDECLA begins with "0"), "0" and that digit.
//
// Shares: each value taken from an item is multiplied by its share and
// rounded to the cent: 0.50 for the couple's common items (declarant 0)
// when one spouse's return is gathered (always in F_IMPRDEC), 1 otherwise;
// codes, percentages and counts among the values are never halved.
//
// Owners in A_DECLA: "DECLAR", "CONYUG", "COMUN ", "HIJO n", "RESUM." on
// views; in the form modes "6" and "7" (MOPCION) the codes "2", "3", "1",
// n + 1, "0".
//
// The rules of every section (values kept whole, filters, overflow slot)
// are one table in gather.cpp: a new section is a row there.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "base/money.h"
#include "calc/items.h"
#include "store/session.h"

namespace declarix::view {

// The texts of a sheet's slots, indexed like an array. A sheet is made and
// cleared for every section of every return a run writes: the texts (60
// characters, too long to live inside a string) keep their room in a pool
// of the thread instead of being allocated for each sheet. A new object's
// texts are empty.
class SheetTexts {
 public:
  static constexpr size_t kCount = 10;
  SheetTexts();
  ~SheetTexts();
  SheetTexts(const SheetTexts& o);
  SheetTexts(SheetTexts&& o);
  SheetTexts& operator=(const SheetTexts& o);
  SheetTexts& operator=(SheetTexts&& o) noexcept;
  std::string& operator[](size_t k) { return (*texts_)[k]; }
  const std::string& operator[](size_t k) const { return (*texts_)[k]; }

  using Texts = std::array<std::string, kCount>;

 private:
  std::unique_ptr<Texts> texts_;
};

// The slots of one sheet, indexed from 1 as the pages number them.
struct SlotSheet {
  static constexpr int kSlots = 9;
  static constexpr int kValues = 35;

  std::array<std::string, kSlots + 1> A_REGIM;  // section code; "00" for a summary
  std::array<std::string, kSlots + 1> A_DECLA;  // owner: code in modes "6"/"7", else word
  SheetTexts A_TEXTO;                           // the item's text; 60 blanks when empty
  std::array<std::array<Money, kValues + 1>, kSlots + 1> A_ELEM{};  // A_ELEMk[n]
  int MLISTAELE = 0;  // items that passed (declarants with an item in F_IMPRDEC)
  int M_NUMINM = 0;   // "B " with filter "5": properties of the declarants

  Money Elem(int k, int n) const {
    return k >= 1 && k <= kSlots && n >= 1 && n <= kValues ? A_ELEM[static_cast<size_t>(k)]
                                                                    [static_cast<size_t>(n)]
                                                           : Money();
  }
  // Slot k holds an item or a summary.
  static_assert(SheetTexts::kCount == kSlots + 1);
  bool Used(int k) const {
    if (k < 1 || k > kSlots) return false;
    const std::string& r = A_REGIM[static_cast<size_t>(k)];
    return !r.empty() && r != "  ";
  }
};

// What the gatherers read besides their arguments.
struct GatherScope {
  const calc::FamilyData& family;
  std::string menudecla;   // MMENUDECLA: "0" first when the couple has common items
  std::string mode = "6";  // MOPCION: codes in "6" and "7", words otherwise
  const Session* s = nullptr;  // A_PLAN1, A_PLAND1 (filters "4" and "7" of "J1")
};

// One sheet of at most `slots` items whose section is one of `codes` (two
// characters each, "D1D2"), values 1 to 31: items 1 to slots − 1 each in its
// slot; item `slots` and every later one summed into A_ELEM6 (section "A "
// or six slots) or A_ELEM3, slot `slots` relabelled "RESUMEN DE RESTANTES"
// as soon as a second item lands there.
void F_VISULIN(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view codes, SlotSheet* out);

// Sheet `sheet` of sheets of `slots` items passing `filter`, values 1 to
// 35; items after this sheet summed into the section's overflow slot.
// MLISTAELE: the items that passed. Filter "5" on "B " also counts every
// considered property into M_NUMINM.
void F_IMPRLIN(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter, int sheet, SlotSheet* out);

// Sheet `sheet` with one slot per declarant (the declarants of `declarants`
// after a leading "0"): every passing item of the declarant adds its values
// into the declarant's slot.
void F_IMPRDEC(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter, int sheet, SlotSheet* out);

// Sheets needed by F_IMPRLIN / F_IMPRDEC with the same arguments: passing
// items (declarants with a passing item) ÷ slots, rounded up; 0 for none.
int F_CONTAELE(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter);
int F_CONTADEC(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter);

}  // namespace declarix::view
