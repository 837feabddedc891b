/*
 * Lays one section of a family's items out on the slot sheets of a form page. Considered selects
 * the items by section and accepted declarant and orders them. F_IMPRLIN gives each passing item
 * its own slot, and items beyond the sheet are summed into an accumulator slot under a summary
 * label. F_IMPRDEC gives each declarant with passing items one slot and sums that declarant's
 * items into it. F_CONTAELE and F_CONTADEC use the same selection and filters to count the sheets
 * a page needs; the sheet argument picks which run of slots is filled.
 */
#include "forms/gather.h"

#include <algorithm>
#include <vector>

namespace declarix::forms {

namespace {

using calc::Item;

constexpr Money kOne = Money::Units(1);
const std::string kBlankText(60, ' ');

bool Is(std::string_view a, std::initializer_list<const char*> list) {
  for (const char* x : list)
    if (a == x) return true;
  return false;
}

Money Half(Money m) { return MulRate(m, 1, 2); }

Money Sum(const Item& it, int from, int to) {
  Money t;
  for (int n = from; n <= to; ++n) t += it.V(n);
  return t;
}

bool NonZero(const Item& it, std::initializer_list<int> ns) {
  for (int n : ns)
    if (!it.V(n).is_zero()) return true;
  return false;
}

// The items of the section in the order of IMPRE18.NDX whose declarant is
// accepted.
std::vector<const Item*> Considered(const GatherScope& g, std::string_view accepted,
                                    std::string_view apartado) {
  std::vector<const Item*> out;
  for (const Item& it : g.family.items) {
    // A one-character section matches by its first letter, so "F" takes every F section; a longer
    // section must match exactly, blank included.
    const bool match = apartado.size() == 1 ? it.apartado.compare(0, 1, apartado) == 0
                                            : it.apartado == apartado;
    // Declarants outside 0 to 9 have no digit that accepted could hold, so they are dropped.
    if (!match || it.declarant < 0 || it.declarant > 9) continue;
    if (accepted.find(static_cast<char>('0' + it.declarant)) == std::string_view::npos) continue;
    out.push_back(&it);
  }
  // The sort is stable, so items with the same section and declarant keep the family's order.
  std::stable_sort(out.begin(), out.end(), [](const Item* a, const Item* b) {
    if (a->apartado != b->apartado) return a->apartado < b->apartado;
    return a->declarant < b->declarant;
  });
  return out;
}

// `declarants`, or for one spouse of a family with common items "0" and
// that spouse.
std::string Accepted(const GatherScope& g, std::string_view declarants) {
  // When the family has common items, one spouse's return takes them too: "1" becomes "01". Any
  // other declarant string passes unchanged.
  if (!g.menudecla.empty() && g.menudecla[0] == '0' && (declarants == "1" || declarants == "2"))
    return "0" + std::string(declarants);
  return std::string(declarants);
}

bool Codes(const GatherScope& g) { return g.mode == "6" || g.mode == "7"; }

// Owner of an item by its declarant number.
std::string Owner(const GatherScope& g, int decl) {
  if (Codes(g)) {
    if (decl == 0) return "1";
    // Common items get owner "1", and declarant d gets d + 1 as one digit: 1 gives "2", 2 gives
    // "3", 9 gives "0".
    return std::string(1, static_cast<char>('0' + (decl + 1) % 10));
  }
  if (decl == 0) return "COMUN ";
  if (decl == 1) return "DECLAR";
  if (decl == 2) return "CONYUG";
  return "HIJO " + std::to_string(decl - 2);
}

std::string Declar(const GatherScope& g) { return Codes(g) ? "2" : "DECLAR"; }
std::string Summary(const GatherScope& g) { return Codes(g) ? "0" : "RESUM."; }

// Values F_IMPRLIN never halves: codes, percentages and counts.
bool Whole(std::string_view ap, int n) {
  if (ap == "D4") return n == 8 || n == 9 || n == 10 || n == 18;
  if (ap == "D6") return n == 1;
  if (ap == "B ") return n == 3 || n == 5 || n == 6 || n == 7 || n == 20 || n == 21;
  if (ap == "E2") return n >= 10 && n <= 13;
  if (ap == "E3") return n == 10;
  if (ap == "F4") return n == 9;
  if (ap == "F3") return n >= 17 && n <= 20;
  if (ap == "J4") return n >= 5 && n <= 18;
  return false;
}

bool PassesLin(std::string_view ap, std::string_view filter, const Item& it) {
  const char c31 = it.Text(31);
  const Money v5 = it.V(5);
  auto kind = [&](std::initializer_list<char> cs) {
    return std::find(cs.begin(), cs.end(), c31) != cs.end();
  };
  if (ap == "B ") {
    // let means V5 is neither 0, 6 nor 7. Filter 5 also needs V30 + V31 + V32 + V33 - V22 + V11 to
    // be nonzero. Filters not listed pass every item.
    const bool let = v5 != Money() && v5 != Money::Units(6) && v5 != Money::Units(7);
    if (filter == "1") return let;
    if (filter == "2") return !it.V(6).is_zero();
    if (filter == "3") return v5 >= Money::Units(4) && v5 <= Money::Units(6);
    if (filter == "4") return v5 == Money::Units(7);
    if (filter == "5")
      return let && !(it.V(30) + it.V(31) + it.V(32) + it.V(33) - it.V(22) + it.V(11)).is_zero();
    return true;
  }
  if (ap == "F1") {
    if (filter == "1") return NonZero(it, {2, 3});
    if (filter == "2") return NonZero(it, {4, 5});
    return true;
  }
  if (ap == "F3") {
    // one holds when V19 is at most one unit.
    const bool one = it.V(19) <= kOne;
    if (filter == "1") return c31 == '0' && one;
    if (filter == "2") return c31 != '0' && one;
    if (filter == "3") return c31 == '0';
    if (filter == "4") return !kind({'0', '8', '9', 'D'});
    if (filter == "5") return c31 == '8';
    if (filter == "6") return c31 == '9';
    if (filter == "7") return !it.V(30).is_zero();
    if (filter == "8") return c31 == 'D';
    return true;
  }
  if (ap == "J4") {
    const bool v12 = NonZero(it, {1, 2});
    const bool v3 = !it.V(3).is_zero();
    if (filter == "1") return c31 == '4' && v12;
    if (filter == "2") return c31 == '5' && v12;
    if (filter == "3") return kind({'2', '3'}) && v12;
    if (filter == "4") return c31 == '4' && v3;
    if (filter == "5") return c31 == '5' && v3;
    if (filter == "6") return c31 == '7' && v12;
    return true;
  }
  if (ap == "DC") {
    if (filter == "1") return c31 != ' ';
    if (filter == "2") return it.Text(32) != ' ';
    return true;
  }
  if (ap == "F4") {
    if (filter == "1") return NonZero(it, {5});
    if (filter == "2") return NonZero(it, {6});
    if (filter == "3") return NonZero(it, {2});
    if (filter == "4") return NonZero(it, {3, 4});
    if (filter == "5") return NonZero(it, {7});
    return true;
  }
  // For any other section the filter is a list of sections, and an item passes when its section
  // occurs in it, as in "E2E3".
  return filter.find(it.apartado) != std::string_view::npos;
}

Money PlanEntry(const std::vector<Money>& plan, int index) {
  // The index counts from 1; an index out of range gives zero.
  return index >= 1 && index <= static_cast<int>(plan.size()) ? plan[static_cast<size_t>(index - 1)]
                                                              : Money();
}

bool PassesDec(const GatherScope& g, std::string_view ap, std::string_view filter,
               const Item& it, int valdec) {
  if (ap == "C1") return filter == "1" ? NonZero(it, {16, 17}) : true;
  if (ap == "F2") {
    if (filter == "1") return NonZero(it, {12, 15, 16});
    if (filter == "2") return NonZero(it, {19, 23});
    if (filter == "3") return NonZero(it, {6, 25, 26, 7, 17, 8, 9});
    return true;
  }
  if (ap == "F3") {
    if (filter == "6") return it.Text(31) == '9' && !it.V(15).is_zero();
    return !it.V(15).is_zero();
  }
  if (ap == "F4") {
    if (filter == "6") return !Sum(it, 23, 26).is_zero();
    if (filter == "7") return !Sum(it, 11, 16).is_zero();
    if (filter == "8") return !Sum(it, 17, 22).is_zero();
    if (filter == "9") return !Sum(it, 27, 30).is_zero();
    return true;
  }
  if (ap == "F5") {
    if (filter == "1") return !Sum(it, 1, 5).is_zero();
    if (filter == "2") return !Sum(it, 13, 17).is_zero();
    if (filter == "3") return !Sum(it, 7, 12).is_zero();
    return true;
  }
  if (ap == "J1") {
    if (filter == "4")
      return !Sum(it, 1, 6).is_zero() || (g.s && !PlanEntry(g.s->A_PLAN1, valdec).is_zero());
    if (filter == "7")
      return !Sum(it, 7, 12).is_zero() || (g.s && !PlanEntry(g.s->A_PLAND1, valdec).is_zero());
    // Plans of the disabled person (this year V13, excesses V14-V18) and
    // plans for disabled relatives (V19, V20-V24).
    if (filter == "9") return !Sum(it, 13, 18).is_zero();
    if (filter == "P") return !Sum(it, 19, 24).is_zero();
    if (filter == "0") return !Sum(it, 25, 29).is_zero();
    if (filter == "M") return !Sum(it, 30, 35).is_zero();
    return true;
  }
  return true;
}

void ClearSheet(const GatherScope& g, SlotSheet* out) {
  // In place: a page clears sheets thousands of times a run.
  for (int k = 0; k <= SlotSheet::kSlots; ++k) {
    const size_t i = static_cast<size_t>(k);
    out->A_ELEM[i].fill(Money());
    if (k == 0) continue;
    out->A_REGIM[i].assign("  ");
    if (Codes(g)) {
      // The empty owner is "0" in code modes and six blanks otherwise. The text is 60 blanks, as
      // wide as the summary labels.
      out->A_DECLA[i].assign("0");
    } else {
      out->A_DECLA[i].assign(6, ' ');
    }
    out->A_TEXTO[i].assign(kBlankText);
  }
  out->MLISTAELE = 0;
  out->M_NUMINM = 0;
}

// The overflow accumulator of F_IMPRLIN and the slot of its summary label.
int Accumulator(std::string_view ap, int slots) {
  // The slot that collects the values of items beyond the sheet.
  if (Is(ap, {"A ", "D1", "D2", "D4", "D5", "D6", "E2", "E3", "E5", "F3", "F4", "J4", "DC"}))
    return 6;
  if (ap == "F1" || (ap == "B " && slots > 1)) return 9;
  return 3;
}
int SummarySlot(std::string_view ap, int slots) {
  if (Is(ap, {"B ", "D1", "D2", "D4", "D5", "D6", "E2", "E3", "E5", "F1", "F3", "F4", "J4",
              "DC"}))
    return slots + 1;
  return slots;
}

// The declarant digits F_IMPRDEC walks through.
std::string DecDigits(std::string_view declarants) {
  // A leading "0" is skipped: "012" walks declarants 1 and 2, which take the common items through
  // accepted.
  if (!declarants.empty() && declarants[0] == '0') return std::string(declarants.substr(1));
  return std::string(declarants);
}

// One pass of F_IMPRDEC over the declarants; `fn(slot, decl, item)` for each
// passing item; returns the declarants with a passing item.
template <class Fn>
int DecScan(const GatherScope& g, std::string_view declarants, std::string_view apartado,
            std::string_view filter, Fn fn) {
  int slot = 0;
  for (char d : DecDigits(declarants)) {
    // valdec picks the plan entry: 1 for a single declarant or "02", otherwise the declarant's
    // digit.
    const int valdec = (declarants.size() == 1 || declarants == "02") ? 1 : d - '0';
    std::string accepted(1, d);
    if (!g.menudecla.empty() && g.menudecla[0] == '0' && (d == '1' || d == '2'))
      accepted = "0" + accepted;
    bool has = false;
    for (const Item* it : Considered(g, accepted, apartado)) {
      if (!PassesDec(g, apartado, filter, *it, valdec)) continue;
      // The slot advances once per declarant with a passing item, so that declarant's items all
      // sum into one slot. The result is the number of such declarants.
      if (!has) {
        has = true;
        ++slot;
      }
      fn(slot, d - '0', *it);
    }
  }
  return slot;
}

// Rounds up: 10 items on 4 slots need 3 sheets. A count or slot number of zero or less gives 0.
int SheetsFor(int count, int slots) { return slots <= 0 || count <= 0 ? 0 : (count + slots - 1) / slots; }

}  // namespace

void F_IMPRLIN(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter, int sheet, SlotSheet* out) {
  ClearSheet(g, out);
  // With slots outside 1 to 8 the sheet stays cleared.
  if (slots < 1 || slots > 8) return;
  const bool halve = declarants.size() == 1;
  const int acc = Accumulator(apartado, slots);
  const int summary = SummarySlot(apartado, slots);
  for (const Item* it : Considered(g, Accepted(g, declarants), apartado)) {
    // M_NUMINM counts every considered B item, passing or not, when the filter is "5".
    if (apartado == "B " && filter == "5") ++out->M_NUMINM;
    if (!PassesLin(apartado, filter, *it)) continue;
    ++out->MLISTAELE;
    // Position on the requested sheet: with 4 slots, the 5th passing item is slot 1 of sheet 2.
    // Items with i below 1 belong to earlier sheets.
    const int i = out->MLISTAELE - slots * (sheet - 1);
    if (i < 1) continue;
    const bool common = halve && it->declarant == 0;
    auto value = [&](int n) {
      const Money v = it->V(n);
      // On a single-declarant page, common items are halved, except values that Whole exempts.
      return common && !Whole(it->apartado, n) ? Half(v) : v;
    };
    if (i <= slots) {
      const size_t k = static_cast<size_t>(i);
      out->A_REGIM[k] = it->apartado;
      out->A_DECLA[k] = declarants.size() == 1 ? Declar(g) : Owner(g, it->declarant);
      out->A_TEXTO[k] = it->texto;
      for (int n = 1; n <= SlotSheet::kValues; ++n) out->A_ELEM[k][static_cast<size_t>(n)] = value(n);
      continue;
    }
    // Every item after this sheet's slots is summed here, including items of later sheets; the
    // summary label is rewritten for each one.
    for (int n = 1; n <= SlotSheet::kValues; ++n)
      out->A_ELEM[static_cast<size_t>(acc)][static_cast<size_t>(n)] += value(n);
    const size_t k = static_cast<size_t>(summary);
    out->A_REGIM[k] = "00";
    out->A_DECLA[k] = Summary(g);
    if (apartado == "A ") {
      std::string t = out->A_TEXTO[k];
      t.resize(31, ' ');
      // For section A, the first 31 characters of the slot's text are kept, and the label makes it
      // 60 characters, like the other label.
      out->A_TEXTO[k] = t + "RESUMEN DE RESTO" + std::string(13, ' ');
    } else {
      out->A_TEXTO[k] = "RESUMEN DE RESTANTES" + std::string(40, ' ');
    }
  }
}

void F_IMPRDEC(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter, int sheet, SlotSheet* out) {
  ClearSheet(g, out);
  // With slots outside 1 to 7 the sheet stays cleared.
  if (slots < 1 || slots > 7) return;
  DecScan(g, declarants, apartado, filter, [&](int slot, int decl, const Item& it) {
    // slot counts declarants, so with 3 slots, sheet 2 starts at the fourth declarant that has
    // items.
    const int s = slot - slots * (sheet - 1);
    if (s < 1 || s > slots) return;
    const size_t k = static_cast<size_t>(s);
    // Unlike F_IMPRLIN, common items are halved in every value and for any declarants string.
    const bool common = it.declarant == 0;
    for (int n = 1; n <= SlotSheet::kValues; ++n)
      out->A_ELEM[k][static_cast<size_t>(n)] += common ? Half(it.V(n)) : it.V(n);
    out->A_REGIM[k] = it.apartado;
    out->A_TEXTO[k] = it.texto;
    if (declarants.size() == 1) {
      out->A_DECLA[k] = Declar(g);
    } else if (common) {
      // On a page of several declarants, a common item is shown as declarant 2's when walking
      // declarant 2, and as declarant 1's otherwise.
      out->A_DECLA[k] = Owner(g, decl == 2 ? 2 : 1);
    } else {
      out->A_DECLA[k] = Owner(g, it.declarant);
    }
  });
}

int F_CONTAELE(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter) {
  int count = 0;
  // This uses the same selection and filter as F_IMPRLIN, so the count equals the MLISTAELE it
  // reaches.
  for (const Item* it : Considered(g, Accepted(g, declarants), apartado))
    if (PassesLin(apartado, filter, *it)) ++count;
  return SheetsFor(count, slots);
}

int F_CONTADEC(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter) {
  // The callback does nothing; only the number of declarant slots is used.
  return SheetsFor(DecScan(g, declarants, apartado, filter, [](int, int, const Item&) {}), slots);
}

}  // namespace declarix::forms
