#include "view/gather.h"

#include <algorithm>
#include <vector>

#include "base/text.h"

namespace declarix::view {

namespace {

// Texts of sheets ended on this thread, kept for the next sheets. Sheets
// of static duration end after the thread's pool: they free their texts.
constexpr size_t kPooledTexts = 64;
thread_local bool t_pool_gone = false;
struct TextsPool {
  std::vector<std::unique_ptr<SheetTexts::Texts>> free;
  ~TextsPool() { t_pool_gone = true; }
};
thread_local TextsPool t_pool;

std::unique_ptr<SheetTexts::Texts> TakeTexts() {
  if (t_pool_gone || t_pool.free.empty()) return std::make_unique<SheetTexts::Texts>();
  std::unique_ptr<SheetTexts::Texts> t = std::move(t_pool.free.back());
  t_pool.free.pop_back();
  for (std::string& text : *t) text.clear();  // keeps the room
  return t;
}

void GiveBack(std::unique_ptr<SheetTexts::Texts> t) {
  if (t && !t_pool_gone && t_pool.free.size() < kPooledTexts) t_pool.free.push_back(std::move(t));
}

}  // namespace

SheetTexts::SheetTexts() : texts_(TakeTexts()) {}
SheetTexts::~SheetTexts() { GiveBack(std::move(texts_)); }
SheetTexts::SheetTexts(const SheetTexts& o) : texts_(TakeTexts()) { *texts_ = *o.texts_; }
SheetTexts::SheetTexts(SheetTexts&& o) : texts_(TakeTexts()) { texts_.swap(o.texts_); }
SheetTexts& SheetTexts::operator=(const SheetTexts& o) {
  if (this != &o) *texts_ = *o.texts_;
  return *this;
}
SheetTexts& SheetTexts::operator=(SheetTexts&& o) noexcept {
  texts_.swap(o.texts_);
  return *this;
}


namespace {

using calc::Item;

constexpr int kValues = SlotSheet::kValues;
const std::string kBlankText(60, ' ');

Money Half(Money m) { return MulRate(m, 1, 2); }

Money Sum(const Item& it, int from, int to) {
  Money t;
  for (int n = from; n <= to; ++n) t += it.V(n);
  return t;
}

bool Any(const Item& it, std::initializer_list<int> ns) {
  for (int n : ns)
    if (!it.V(n).is_zero()) return true;
  return false;
}

// ---- The section table -------------------------------------------------

struct Range {
  int from = 0, to = 0;
};
using Ranges = std::array<Range, 3>;

bool In(const Ranges& r, int n) {
  for (const Range& x : r)
    if (x.from != 0 && n >= x.from && n <= x.to) return true;
  return false;
}

// Where F_IMPRLIN sums the items after its sheet.
enum class Overflow {
  k3,       // A_ELEM3
  k6,       // A_ELEM6
  k9,       // A_ELEM9
  k9Multi,  // A_ELEM9 with more than one slot, else A_ELEM3 ("B ")
};

// One section's gathering rules. Sections without a row gather with the
// default row: nothing kept whole, overflow in A_ELEM3 labelled in slot
// `slots`, no filters of their own (the filter is a list of codes).
struct SectionRules {
  std::string_view apartado;
  Ranges whole_lin;       // values F_IMPRLIN never halves (codes, percentages, counts)
  Ranges whole_visu;      // values F_VISULIN never halves
  Overflow overflow;      // F_IMPRLIN's accumulator
  bool summary_after;     // F_IMPRLIN's summary label in slot `slots` + 1 (else `slots`)
  bool visu_overflow6;    // F_VISULIN sums into A_ELEM6 (else A_ELEM3, or A_ELEM6 with 6 slots)
  bool own_line_filters;  // F_IMPRLIN's filters are the rows of kLineFilters (others: always)
};

constexpr SectionRules kSections[] = {
    // apartado  whole (F_IMPRLIN)          whole (F_VISULIN)     overflow           after  visu6  filters
    {"A ", {}, {}, Overflow::k6, false, true, false},
    {"B ", {{{3, 3}, {5, 7}, {20, 21}}}, {}, Overflow::k9Multi, true, false, true},
    {"D1", {}, {}, Overflow::k6, true, false, false},
    {"D2", {}, {}, Overflow::k6, true, false, false},
    {"D4", {{{8, 10}, {18, 18}}}, {{{8, 10}, {18, 18}}}, Overflow::k6, true, false, false},
    {"D5", {}, {}, Overflow::k6, true, false, false},
    {"D6", {{{1, 1}}}, {}, Overflow::k6, true, false, false},
    {"DC", {}, {}, Overflow::k6, true, false, true},
    {"E2", {{{10, 13}}}, {{{10, 13}}}, Overflow::k6, true, false, false},
    {"E3", {{{10, 10}}}, {{{10, 10}}}, Overflow::k6, true, false, false},
    {"E5", {}, {}, Overflow::k6, true, false, false},
    {"F1", {}, {}, Overflow::k9, true, false, true},
    {"F3", {{{17, 20}}}, {{{17, 19}}}, Overflow::k6, true, false, true},
    {"F4", {{{9, 9}}}, {{{9, 9}}}, Overflow::k6, true, false, true},
    {"J4", {{{5, 18}}}, {}, Overflow::k6, true, false, true},
    {"OD", {}, {{{24, 24}}}, Overflow::k3, false, false, false},
};
constexpr SectionRules kDefaultRules{"", {}, {}, Overflow::k3, false, false, false};

const SectionRules& RulesOf(std::string_view ap) {
  for (const SectionRules& r : kSections)
    if (r.apartado == ap) return r;
  return kDefaultRules;
}

// The filter table of F_IMPRLIN and F_CONTAELE (char 31 is the 31st
// character of the item's text).
struct LineFilter {
  std::string_view apartado;
  char filter;
  bool (*take)(const Item&);
};

bool Let(const Item& it) {  // a property let: use key not 0, 6 or 7
  const Money use = it.V(5);
  return use != Money() && use != Money::Units(6) && use != Money::Units(7);
}
bool LowF3(const Item& it) { return it.V(19) <= Money::Units(1); }
bool V12(const Item& it) { return Any(it, {1, 2}); }

constexpr LineFilter kLineFilters[] = {
    {"B ", '1', [](const Item& it) { return Let(it); }},
    {"B ", '2', [](const Item& it) { return !it.V(6).is_zero(); }},
    {"B ", '3', [](const Item& it) { return it.V(5) >= Money::Units(4) && it.V(5) <= Money::Units(6); }},
    {"B ", '4', [](const Item& it) { return it.V(5) == Money::Units(7); }},
    {"B ", '5', [](const Item& it) { return Let(it) && !(Sum(it, 30, 33) - it.V(22) + it.V(11)).is_zero(); }},
    {"F1", '1', [](const Item& it) { return Any(it, {2, 3}); }},
    {"F1", '2', [](const Item& it) { return Any(it, {4, 5}); }},
    {"F3", '1', [](const Item& it) { return it.Text(31) == '0' && LowF3(it); }},
    {"F3", '2', [](const Item& it) { return it.Text(31) != '0' && LowF3(it); }},
    {"F3", '3', [](const Item& it) { return it.Text(31) == '0'; }},
    {"F3", '4', [](const Item& it) { return std::string_view("089D").find(it.Text(31)) == std::string_view::npos; }},
    {"F3", '5', [](const Item& it) { return it.Text(31) == '8'; }},
    {"F3", '6', [](const Item& it) { return it.Text(31) == '9'; }},
    {"F3", '7', [](const Item& it) { return !it.V(30).is_zero(); }},
    {"F3", '8', [](const Item& it) { return it.Text(31) == 'D'; }},
    {"J4", '1', [](const Item& it) { return it.Text(31) == '4' && V12(it); }},
    {"J4", '2', [](const Item& it) { return it.Text(31) == '5' && V12(it); }},
    {"J4", '3', [](const Item& it) { return (it.Text(31) == '2' || it.Text(31) == '3') && V12(it); }},
    {"J4", '4', [](const Item& it) { return it.Text(31) == '4' && !it.V(3).is_zero(); }},
    {"J4", '5', [](const Item& it) { return it.Text(31) == '5' && !it.V(3).is_zero(); }},
    {"J4", '6', [](const Item& it) { return it.Text(31) == '7' && V12(it); }},
    {"DC", '1', [](const Item& it) { return it.Text(31) != ' '; }},
    {"DC", '2', [](const Item& it) { return it.Text(32) != ' '; }},
    {"F4", '1', [](const Item& it) { return !it.V(5).is_zero(); }},
    {"F4", '2', [](const Item& it) { return !it.V(6).is_zero(); }},
    {"F4", '3', [](const Item& it) { return !it.V(2).is_zero(); }},
    {"F4", '4', [](const Item& it) { return Any(it, {3, 4}); }},
    {"F4", '5', [](const Item& it) { return !it.V(7).is_zero(); }},
};

// The filter table of F_IMPRDEC and F_CONTADEC. `plan` is the declarant's
// entry of A_PLAN1 (filter "4" of "J1") or A_PLAND1 (filter "7").
struct DeclarantFilter {
  std::string_view apartado;
  char filter;  // '*': any filter of the section
  bool (*take)(const Item&, Money plan);
};

constexpr DeclarantFilter kDeclarantFilters[] = {
    {"C1", '1', [](const Item& it, Money) { return Any(it, {16, 17}); }},
    {"F2", '1', [](const Item& it, Money) { return Any(it, {12, 15, 16}); }},
    {"F2", '2', [](const Item& it, Money) { return Any(it, {19, 23}); }},
    {"F2", '3', [](const Item& it, Money) { return Any(it, {6, 25, 26, 7, 17, 8, 9}); }},
    {"F3", '6', [](const Item& it, Money) { return it.Text(31) == '9' && !it.V(15).is_zero(); }},
    {"F3", '*', [](const Item& it, Money) { return !it.V(15).is_zero(); }},
    {"F4", '6', [](const Item& it, Money) { return !Sum(it, 23, 26).is_zero(); }},
    {"F4", '7', [](const Item& it, Money) { return !Sum(it, 11, 16).is_zero(); }},
    {"F4", '8', [](const Item& it, Money) { return !Sum(it, 17, 22).is_zero(); }},
    {"F4", '9', [](const Item& it, Money) { return !Sum(it, 27, 30).is_zero(); }},
    {"F5", '1', [](const Item& it, Money) { return !Sum(it, 1, 5).is_zero(); }},
    {"F5", '2', [](const Item& it, Money) { return !Sum(it, 13, 17).is_zero(); }},
    {"F5", '3', [](const Item& it, Money) { return !Sum(it, 7, 12).is_zero(); }},
    {"J1", '4', [](const Item& it, Money plan) { return !Sum(it, 1, 6).is_zero() || !plan.is_zero(); }},
    {"J1", '7', [](const Item& it, Money plan) { return !Sum(it, 7, 12).is_zero() || !plan.is_zero(); }},
    // Plans of the disabled person (this year V13, excesses V14-V18) and
    // plans for disabled relatives (V19, V20-V24).
    {"J1", '9', [](const Item& it, Money) { return !Sum(it, 13, 18).is_zero(); }},
    {"J1", 'P', [](const Item& it, Money) { return !Sum(it, 19, 24).is_zero(); }},
    {"J1", '0', [](const Item& it, Money) { return !Sum(it, 25, 29).is_zero(); }},
    {"J1", 'M', [](const Item& it, Money) { return !Sum(it, 30, 35).is_zero(); }},
};

// `code` (two characters) is one of the steps of `codes` ("D1D2").
bool CodeIn(std::string_view code, std::string_view codes) {
  for (size_t i = 0; i + 2 <= codes.size(); i += 2)
    if (codes.substr(i, 2) == code) return true;
  return false;
}

char FilterChar(std::string_view filter) { return filter.size() == 1 ? filter[0] : '\0'; }

// F_IMPRLIN's filter. A gathering by prefix ("D") takes a list of codes, so
// that the other sections sharing the prefix (DA, DC) stay out.
bool PassesLine(const Item& it, std::string_view apartado, std::string_view filter) {
  if (apartado.size() < 2 || !RulesOf(it.apartado).own_line_filters)
    return CodeIn(it.apartado, filter);
  const char f = FilterChar(filter);
  for (const LineFilter& row : kLineFilters)
    if (row.apartado == it.apartado && row.filter == f) return row.take(it);
  return true;
}

Money PlanEntry(const std::vector<Money>& plan, int index) {
  return index >= 1 && index <= static_cast<int>(plan.size()) ? plan[static_cast<size_t>(index - 1)]
                                                              : Money();
}

bool PassesDeclarant(const GatherScope& g, const Item& it, std::string_view filter, int valdec) {
  const char f = FilterChar(filter);
  Money plan;
  if (g.s && it.apartado == "J1" && f == '4') plan = PlanEntry(g.s->A_PLAN1, valdec);
  if (g.s && it.apartado == "J1" && f == '7') plan = PlanEntry(g.s->A_PLAND1, valdec);
  const DeclarantFilter* any = nullptr;
  for (const DeclarantFilter& row : kDeclarantFilters) {
    if (row.apartado != it.apartado) continue;
    if (row.filter == f) return row.take(it, plan);
    if (row.filter == '*') any = &row;
  }
  return any ? any->take(it, plan) : true;
}

// ---- Selection and labels ------------------------------------------------

// The items of the section (or prefix) whose declarant is accepted, in the
// order of IMPRE18.NDX.
std::vector<const Item*> Considered(const GatherScope& g, std::string_view accepted,
                                    std::string_view apartado) {
  std::vector<const Item*> out;
  for (const Item& it : g.family.items) {
    if (!StartsWithCode(it.apartado, apartado)) continue;
    if (it.declarant < 0 || it.declarant > 9) continue;
    if (accepted.find(static_cast<char>('0' + it.declarant)) == std::string_view::npos) continue;
    out.push_back(&it);
  }
  std::stable_sort(out.begin(), out.end(), [](const Item* a, const Item* b) {
    if (a->apartado != b->apartado) return a->apartado < b->apartado;
    return a->declarant < b->declarant;
  });
  return out;
}

// A spouse's accepted digits: "0" first when the couple has common items.
std::string WithCommon(const GatherScope& g, char d) {
  if (!g.menudecla.empty() && g.menudecla[0] == '0' && (d == '1' || d == '2'))
    return "0" + std::string(1, d);
  return std::string(1, d);
}

std::string Accepted(const GatherScope& g, std::string_view declarants) {
  return declarants.size() == 1 ? WithCommon(g, declarants[0]) : std::string(declarants);
}

bool Codes(const GatherScope& g) { return g.mode == "6" || g.mode == "7"; }

// Owner of an item by its declarant number.
std::string Owner(const GatherScope& g, int decl) {
  if (Codes(g)) return decl == 0 ? "1" : std::string(1, static_cast<char>('0' + (decl + 1) % 10));
  switch (decl) {
    case 0: return "COMUN ";
    case 1: return "DECLAR";
    case 2: return "CONYUG";
    default: return "HIJO " + std::to_string(decl - 2);
  }
}

std::string OneDeclarant(const GatherScope& g) { return Codes(g) ? "2" : "DECLAR"; }

void Clear(const GatherScope& g, SlotSheet* out) {
  // In place: the texts keep their room (a sheet is cleared for every
  // section of every return).
  for (auto& slot : out->A_ELEM) slot.fill(Money());
  out->MLISTAELE = 0;
  out->M_NUMINM = 0;
  out->A_REGIM[0].clear();
  out->A_DECLA[0].clear();
  out->A_TEXTO[0].clear();
  for (int k = 1; k <= SlotSheet::kSlots; ++k) {
    out->A_REGIM[static_cast<size_t>(k)] = "  ";
    out->A_DECLA[static_cast<size_t>(k)] = Codes(g) ? "0" : std::string(6, ' ');
    out->A_TEXTO[static_cast<size_t>(k)] = kBlankText;
  }
}

void Label(SlotSheet* out, int slot, const Item& it, const std::string& owner) {
  const auto k = static_cast<size_t>(slot);
  out->A_REGIM[k] = it.apartado;
  out->A_DECLA[k] = owner;
  out->A_TEXTO[k] = it.texto;
}

// A summary slot: "00", "RESUM.", "RESUMEN DE RESTANTES"; for work income
// the first 31 characters of the slot's text stay, then "RESUMEN DE RESTO".
void LabelSummary(const GatherScope& g, SlotSheet* out, int slot, std::string_view apartado) {
  const auto k = static_cast<size_t>(slot);
  out->A_REGIM[k] = "00";
  out->A_DECLA[k] = Codes(g) ? "0" : "RESUM.";
  if (apartado == "A ") {
    std::string t = out->A_TEXTO[k];
    t.resize(31, ' ');
    out->A_TEXTO[k] = t + "RESUMEN DE RESTO" + std::string(13, ' ');
  } else {
    out->A_TEXTO[k] = "RESUMEN DE RESTANTES" + std::string(40, ' ');
  }
}

// The value n of an item as one sheet takes it.
Money Share(const Item& it, int n, bool halve, const Ranges& whole) {
  return halve && it.declarant == 0 && !In(whole, n) ? Half(it.V(n)) : it.V(n);
}

void AddInto(std::array<Money, kValues + 1>& e, const Item& it, int last, bool halve,
             const Ranges& whole) {
  for (int n = 1; n <= last; ++n) e[static_cast<size_t>(n)] += Share(it, n, halve, whole);
}

// One pass of F_IMPRDEC over the declarants; `fn(slot, digit, item)` for
// each passing item, slot being the running count of declarants with an
// item; returns that count.
template <class Fn>
int DeclarantScan(const GatherScope& g, std::string_view declarants, std::string_view apartado,
                  std::string_view filter, Fn fn) {
  int slot = 0;
  const size_t start = !declarants.empty() && declarants[0] == '0' ? 1 : 0;
  const bool single = declarants.size() == 1 || declarants == "02";
  for (size_t i = start; i < declarants.size(); ++i) {
    const char d = declarants[i];
    const int valdec = single ? 1 : d - '0';
    bool has = false;
    for (const Item* it : Considered(g, WithCommon(g, d), apartado)) {
      if (!PassesDeclarant(g, *it, filter, valdec)) continue;
      if (!has) {
        has = true;
        ++slot;
      }
      fn(slot, d, *it);
    }
  }
  return slot;
}

int SheetsFor(int count, int slots) {
  return slots <= 0 || count <= 0 ? 0 : (count + slots - 1) / slots;
}

}  // namespace

void F_VISULIN(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view codes, SlotSheet* out) {
  Clear(g, out);
  if (slots < 1 || slots > SlotSheet::kSlots) return;
  const bool one = declarants.size() == 1;
  const int acc = (RulesOf(apartado).visu_overflow6 || slots == 6) ? 6 : 3;
  for (const Item* it : Considered(g, Accepted(g, declarants), apartado)) {
    if (!CodeIn(it->apartado, codes)) continue;
    const int k = ++out->MLISTAELE;
    const Ranges& whole = RulesOf(it->apartado).whole_visu;
    const std::string owner = one ? OneDeclarant(g) : Owner(g, it->declarant);
    if (k < slots) {
      Label(out, k, *it, owner);
      AddInto(out->A_ELEM[static_cast<size_t>(k)], *it, 31, one, whole);
      continue;
    }
    AddInto(out->A_ELEM[static_cast<size_t>(acc)], *it, 31, one, whole);
    if (k == slots) {
      Label(out, slots, *it, owner);
    } else if (k == slots + 1) {
      LabelSummary(g, out, slots, it->apartado);
    }
  }
}

void F_IMPRLIN(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter, int sheet, SlotSheet* out) {
  Clear(g, out);
  if (slots < 1 || slots >= SlotSheet::kSlots) return;
  const bool one = declarants.size() == 1;
  const int before = slots * (sheet - 1);
  for (const Item* it : Considered(g, Accepted(g, declarants), apartado)) {
    if (it->apartado == "B " && filter == "5") ++out->M_NUMINM;
    if (!PassesLine(*it, apartado, filter)) continue;
    const int i = ++out->MLISTAELE - before;
    if (i < 1) continue;
    const SectionRules& rules = RulesOf(it->apartado);
    if (i <= slots) {
      Label(out, i, *it, one ? OneDeclarant(g) : Owner(g, it->declarant));
      AddInto(out->A_ELEM[static_cast<size_t>(i)], *it, kValues, one, rules.whole_lin);
      continue;
    }
    int acc = 3;
    switch (rules.overflow) {
      case Overflow::k3: acc = 3; break;
      case Overflow::k6: acc = 6; break;
      case Overflow::k9: acc = 9; break;
      case Overflow::k9Multi: acc = slots > 1 ? 9 : 3; break;
    }
    AddInto(out->A_ELEM[static_cast<size_t>(acc)], *it, kValues, one, rules.whole_lin);
    LabelSummary(g, out, rules.summary_after ? slots + 1 : slots, it->apartado);
  }
}

void F_IMPRDEC(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter, int sheet, SlotSheet* out) {
  Clear(g, out);
  if (slots < 1 || slots > SlotSheet::kSlots) return;
  const bool one = declarants.size() == 1;
  out->MLISTAELE = DeclarantScan(g, declarants, apartado, filter, [&](int slot, char d, const Item& it) {
    const int k = slot - slots * (sheet - 1);
    if (k < 1 || k > slots) return;
    AddInto(out->A_ELEM[static_cast<size_t>(k)], it, kValues, true, Ranges{});
    std::string owner;
    if (one) {
      owner = OneDeclarant(g);
    } else if (it.declarant == 0) {
      owner = Owner(g, d == '2' ? 2 : 1);
    } else {
      owner = Owner(g, it.declarant);
    }
    Label(out, k, it, owner);
  });
}

int F_CONTAELE(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter) {
  int count = 0;
  for (const Item* it : Considered(g, Accepted(g, declarants), apartado))
    if (PassesLine(*it, apartado, filter)) ++count;
  return SheetsFor(count, slots);
}

int F_CONTADEC(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter) {
  return SheetsFor(DeclarantScan(g, declarants, apartado, filter, [](int, char, const Item&) {}),
                   slots);
}

}  // namespace declarix::view
