#include "view/gather.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "store/schema.h"
#include "store/store.h"

namespace declarix::view {

namespace {

constexpr int kValues = 35;
const std::string kBlankText(60, ' ');
const std::string kSummaryText = "RESUMEN DE RESTANTES" + std::string(40, ' ');

// One RENTA18 item as the gatherers read it.
struct Rec {
  int decl = 0;
  std::string apartado;  // two characters
  std::string texto;
  std::array<Money, kValues + 1> v{};  // v[1..35]

  Money V(int n) const { return n >= 1 && n <= kValues ? v[static_cast<size_t>(n)] : Money(); }
  // Character at text position `pos` (from 1).
  char C(size_t pos) const { return pos >= 1 && pos <= texto.size() ? texto[pos - 1] : ' '; }
  bool Any(std::initializer_list<int> ns) const {
    for (int n : ns) {
      if (!V(n).is_zero()) return true;
    }
    return false;
  }
  Money Sum(int from, int to) const {
    Money m;
    for (int n = from; n <= to; ++n) m += V(n);
    return m;
  }
};

// The items of the family and section (or section prefix), in the order of
// IMPRE18.NDX. Work area 3 is left on its first order.
Status ReadSection(Session& s, std::string_view apartado, std::vector<Rec>* out) {
  out->clear();
  table::Table* t = s.areas ? s.areas->At(store::kAreaRenta) : nullptr;
  if (!t) return Status::NotFound("RENTA18 no esta abierto");
  Status first;
  auto keep = [&first](const Status& st) {
    if (first.ok() && !st.ok()) first = st;
  };
  Status st = t->SetOrder(store::kOrderFamilySectionDecl);
  if (!st.ok()) return st;
  const std::string key = store::FamilyKey(s.MNUMERO) + std::string(apartado);
  st = t->Seek(key);
  while (st.ok() && !t->Eof()) {
    if (t->CurrentKey().compare(0, key.size(), key) != 0) break;
    Rec r;
    int64_t n = 0;
    keep(t->GetNumber("DECLANUM", &n));
    r.decl = static_cast<int>(n);
    keep(t->GetString("APARTADO", &r.apartado));
    keep(t->GetString("TEXTO", &r.texto));
    r.apartado.resize(2, ' ');
    for (int i = 1; i <= kValues; ++i) {
      int64_t cents = 0;
      const Status vs = t->GetNumberScaled(store::kRentaValorBase + i, 2, &cents);
      keep(vs);
      r.v[static_cast<size_t>(i)] = vs.ok() ? Money::FromCents(cents) : Money();
    }
    out->push_back(std::move(r));
    st = t->Skip(1);
  }
  keep(st);
  keep(t->SetOrder(store::kOrderFamilyDeclSection));
  return first;
}

bool IsIn(char c, std::string_view list) { return list.find(c) != std::string_view::npos; }

// The declarant digits a scan accepts.
std::string Accepted(const Session& s, std::string_view declarants) {
  if (!s.MMENUDECLA.empty() && s.MMENUDECLA[0] == '0' && declarants.size() == 1 &&
      (declarants[0] == '1' || declarants[0] == '2')) {
    return "0" + std::string(declarants);
  }
  return std::string(declarants);
}

bool Considered(const Rec& r, const std::string& accepted) {
  return r.decl >= 0 && r.decl <= 9 && IsIn(static_cast<char>('0' + r.decl), accepted);
}

// `code` (two characters) is one of the steps of `codes`.
bool CodeIn(std::string_view code, std::string_view codes) {
  for (size_t i = 0; i + 2 <= codes.size(); i += 2) {
    if (codes.substr(i, 2) == code) return true;
  }
  return false;
}

bool InRange(int n, std::initializer_list<std::pair<int, int>> ranges) {
  for (const auto& [a, b] : ranges) {
    if (n >= a && n <= b) return true;
  }
  return false;
}

// Values kept whole in a spouse's share: codes, percentages and counts.
bool NeverHalvedImprlin(std::string_view ap, int n) {
  if (ap == "D4") return InRange(n, {{8, 10}, {18, 18}});
  if (ap == "D6") return n == 1;
  if (ap == "B ") return InRange(n, {{3, 3}, {5, 7}, {20, 21}});
  if (ap == "E2") return InRange(n, {{10, 13}});
  if (ap == "E3") return n == 10;
  if (ap == "F4") return n == 9;
  if (ap == "F3") return InRange(n, {{17, 20}});
  if (ap == "J4") return InRange(n, {{5, 18}});
  return false;
}

bool NeverHalvedVisulin(std::string_view ap, int n) {
  if (ap == "D4") return InRange(n, {{8, 10}, {18, 18}});
  if (ap == "E2") return InRange(n, {{10, 13}});
  if (ap == "E3") return n == 10;
  if (ap == "F4") return n == 9;
  if (ap == "F3") return InRange(n, {{17, 19}});
  if (ap == "OD") return n == 24;
  return false;
}

Money Half(Money m) { return MulRate(m, 1, 2); }

bool FormMode(const Session& s) { return s.MOPCION == "6" || s.MOPCION == "7"; }

// Owner of an item by its declarant number.
std::string OwnerOf(const Session& s, int decl) {
  const bool code = FormMode(s);
  switch (decl) {
    case 0: return code ? "1" : "COMUN ";
    case 1: return code ? "2" : "DECLAR";
    case 2: return code ? "3" : "CONYUG";
    default:
      return code ? std::string(1, static_cast<char>('0' + (decl + 1) % 10))
                  : "HIJO " + std::to_string(decl - 2);
  }
}

std::string OneDeclarant(const Session& s) { return FormMode(s) ? "2" : "DECLAR"; }

void ClearSlots(Session& s, int value_arrays) {
  s.A_REGIM.fill("  ");
  s.A_DECLA.fill(FormMode(s) ? "0" : std::string(6, ' '));
  s.A_TEXTO.fill(kBlankText);
  for (int k = 1; k <= value_arrays; ++k) A_ELEM(s, k).fill(Money());
}

void Label(Session& s, int slot, const Rec& r, const std::string& owner) {
  if (slot < 1 || slot > 9) return;
  s.A_REGIM[static_cast<size_t>(slot)] = r.apartado;
  s.A_DECLA[static_cast<size_t>(slot)] = owner;
  s.A_TEXTO[static_cast<size_t>(slot)] = r.texto;
}

// A summary slot: "00", "RESUM.", "RESUMEN DE RESTANTES"; for work income
// the first 31 characters of the slot's text stay, then "RESUMEN DE RESTO".
void LabelSummary(Session& s, int slot, std::string_view apartado) {
  if (slot < 1 || slot > 9) return;
  const auto k = static_cast<size_t>(slot);
  s.A_REGIM[k] = "00";
  s.A_DECLA[k] = FormMode(s) ? "0" : "RESUM.";
  if (apartado == "A ") {
    std::string t = s.A_TEXTO[k];
    t.resize(31, ' ');
    s.A_TEXTO[k] = t + "RESUMEN DE RESTO" + std::string(13, ' ');
  } else {
    s.A_TEXTO[k] = kSummaryText;
  }
}

// ---- Filters ---------------------------------------------------------------

// F_IMPRLIN and F_CONTAELE. The section's own filters apply when one
// section is gathered; a gathering by prefix ("D") takes a list of codes,
// so that the other sections sharing the prefix (DA, DC) stay out.
bool PassesLine(const Rec& r, std::string_view apartado, std::string_view filter) {
  if (apartado.size() < 2) return CodeIn(r.apartado, filter);
  const std::string_view ap = r.apartado;
  const char f = filter.size() == 1 ? filter[0] : '\0';
  const char c31 = r.C(31);
  if (ap == "B ") {
    const int64_t use = r.V(5).cents();
    const bool let = use != 0 && use != 600 && use != 700;
    switch (f) {
      case '1': return let;
      case '2': return !r.V(6).is_zero();
      case '3': return use >= 400 && use <= 600;
      case '4': return use == 700;
      case '5':
        return let && !(r.Sum(30, 33) - r.V(22) + r.V(11)).is_zero();
      default: return true;
    }
  }
  if (ap == "F1") {
    switch (f) {
      case '1': return r.Any({2, 3});
      case '2': return r.Any({4, 5});
      default: return true;
    }
  }
  if (ap == "F3") {
    const bool low = r.V(19) <= Money::Units(1);
    switch (f) {
      case '1': return c31 == '0' && low;
      case '2': return c31 != '0' && low;
      case '3': return c31 == '0';
      case '4': return !IsIn(c31, "089D");
      case '5': return c31 == '8';
      case '6': return c31 == '9';
      case '7': return !r.V(30).is_zero();
      case '8': return c31 == 'D';
      default: return true;
    }
  }
  if (ap == "J4") {
    const bool v12 = r.Any({1, 2});
    const bool v3 = !r.V(3).is_zero();
    switch (f) {
      case '1': return c31 == '4' && v12;
      case '2': return c31 == '5' && v12;
      case '3': return (c31 == '2' || c31 == '3') && v12;
      case '4': return c31 == '4' && v3;
      case '5': return c31 == '5' && v3;
      case '6': return c31 == '7' && v12;
      default: return true;
    }
  }
  if (ap == "DC") {
    switch (f) {
      case '1': return c31 != ' ';
      case '2': return r.C(32) != ' ';
      default: return true;
    }
  }
  if (ap == "F4") {
    switch (f) {
      case '1': return !r.V(5).is_zero();
      case '2': return !r.V(6).is_zero();
      case '3': return !r.V(2).is_zero();
      case '4': return r.Any({3, 4});
      case '5': return !r.V(7).is_zero();
      default: return true;
    }
  }
  return CodeIn(ap, filter);
}

Money PlanEntry(const std::vector<Money>& a, int n) {
  return n >= 1 && n <= static_cast<int>(a.size()) ? a[static_cast<size_t>(n - 1)] : Money();
}

// F_IMPRDEC and F_CONTADEC; `valdec` is M_VALDEC.
bool PassesDeclarant(const Session& s, const Rec& r, std::string_view filter, int valdec) {
  const std::string_view ap = r.apartado;
  const char f = filter.size() == 1 ? filter[0] : '\0';
  if (ap == "C1") return f == '1' ? r.Any({16, 17}) : true;
  if (ap == "F2") {
    switch (f) {
      case '1': return r.Any({12, 15, 16});
      case '2': return r.Any({19, 23});
      case '3': return r.Any({6, 25, 26, 7, 17, 8, 9});
      default: return true;
    }
  }
  if (ap == "F3") {
    if (f == '6') return r.C(31) == '9' && !r.V(15).is_zero();
    return !r.V(15).is_zero();
  }
  if (ap == "F4") {
    switch (f) {
      case '6': return !r.Sum(23, 26).is_zero();
      case '7': return !r.Sum(11, 16).is_zero();
      case '8': return !r.Sum(17, 22).is_zero();
      case '9': return !r.Sum(27, 30).is_zero();
      default: return true;
    }
  }
  if (ap == "F5") {
    switch (f) {
      case '1': return !r.Sum(1, 5).is_zero();
      case '2': return !r.Sum(13, 17).is_zero();
      case '3': return !r.Sum(7, 12).is_zero();
      default: return true;
    }
  }
  if (ap == "J1") {
    switch (f) {
      case '4': return !r.Sum(1, 6).is_zero() || !PlanEntry(s.A_PLAN1, valdec).is_zero();
      case '7': return !r.Sum(7, 12).is_zero() || !PlanEntry(s.A_PLAND1, valdec).is_zero();
      // Plans of the disabled person (this year V13, excesses V14-V18) and
      // plans for disabled relatives (V19, V20-V24).
      case '9': return !r.Sum(13, 18).is_zero();
      case 'P': return !r.Sum(19, 24).is_zero();
      case '0': return !r.Sum(25, 29).is_zero();
      case 'M': return !r.Sum(30, 35).is_zero();
      default: return true;
    }
  }
  return true;
}

// The declarants F_IMPRDEC gathers, one by one: the digit, M_VALDEC and
// the accepted list of its scan.
struct DeclarantScan {
  char digit;
  int valdec;
  std::string accepted;
};

std::vector<DeclarantScan> DeclarantScans(const Session& s, std::string_view declarants) {
  std::vector<DeclarantScan> out;
  const size_t start = !declarants.empty() && declarants[0] == '0' ? 1 : 0;
  const bool single = declarants.size() == 1 || declarants == "02";
  for (size_t i = start; i < declarants.size(); ++i) {
    const char d = declarants[i];
    DeclarantScan ds{d, single ? 1 : d - '0', std::string(1, d)};
    if (!s.MMENUDECLA.empty() && s.MMENUDECLA[0] == '0' && (d == '1' || d == '2')) {
      ds.accepted = "0" + ds.accepted;
    }
    out.push_back(std::move(ds));
  }
  return out;
}

int SheetsFor(int count, int slots) {
  if (count <= 0 || slots <= 0) return 0;
  return (count + slots - 1) / slots;
}

}  // namespace

Slots<Money, 35>& A_ELEM(Session& s, int k) {
  switch (k) {
    case 1: return s.A_ELEM1;
    case 2: return s.A_ELEM2;
    case 3: return s.A_ELEM3;
    case 4: return s.A_ELEM4;
    case 5: return s.A_ELEM5;
    case 6: return s.A_ELEM6;
    case 7: return s.A_ELEM7;
    case 8: return s.A_ELEM8;
    default: return s.A_ELEM9;
  }
}

Status F_VISULIN(Session& s, std::string_view declarants, std::string_view apartado, int slots,
                 std::string_view codes) {
  ClearSlots(s, 6);
  s.MLISTAELE = 0;
  std::vector<Rec> recs;
  const Status st = ReadSection(s, apartado, &recs);
  const std::string accepted = Accepted(s, declarants);
  const bool one = declarants.size() == 1;
  const int acc = (apartado == "A " || slots == 6) ? 6 : 3;
  for (const Rec& r : recs) {
    if (!Considered(r, accepted) || !CodeIn(r.apartado, codes)) continue;
    const int k = ++s.MLISTAELE;
    const bool half = one && r.decl == 0;
    auto share = [&](int n) {
      const Money v = r.V(n);
      return half && !NeverHalvedVisulin(r.apartado, n) ? Half(v) : v;
    };
    const std::string owner = one ? OneDeclarant(s) : OwnerOf(s, r.decl);
    if (k < slots) {
      Label(s, k, r, owner);
      Slots<Money, 35>& e = A_ELEM(s, k);
      for (int n = 1; n <= 31; ++n) e[static_cast<size_t>(n)] = share(n);
      continue;
    }
    Slots<Money, 35>& e = A_ELEM(s, acc);
    for (int n = 1; n <= 31; ++n) e[static_cast<size_t>(n)] += share(n);
    if (k == slots) {
      Label(s, slots, r, owner);
    } else if (k == slots + 1) {
      LabelSummary(s, slots, r.apartado);
    }
  }
  return st;
}

Status F_IMPRLIN(Session& s, std::string_view declarants, std::string_view apartado, int slots,
                 std::string_view filter, int sheet) {
  ClearSlots(s, 9);
  s.MLISTAELE = 0;
  std::vector<Rec> recs;
  const Status st = ReadSection(s, apartado, &recs);
  const std::string accepted = Accepted(s, declarants);
  const bool one = declarants.size() == 1;
  const int before = slots * (sheet - 1);
  for (const Rec& r : recs) {
    if (!Considered(r, accepted)) continue;
    if (r.apartado == "B " && filter == "5") ++s.M_NUMINM;
    if (!PassesLine(r, apartado, filter)) continue;
    const int count = ++s.MLISTAELE;
    if (count <= before) continue;
    const int i = count - before;
    const bool half = one && r.decl == 0;
    auto share = [&](int n) {
      const Money v = r.V(n);
      return half && !NeverHalvedImprlin(r.apartado, n) ? Half(v) : v;
    };
    if (i <= slots) {
      Label(s, i, r, one ? OneDeclarant(s) : OwnerOf(s, r.decl));
      Slots<Money, 35>& e = A_ELEM(s, i);
      for (int n = 1; n <= kValues; ++n) e[static_cast<size_t>(n)] = share(n);
      continue;
    }
    const std::string_view ap = r.apartado;
    static constexpr std::string_view kAcc6[] = {"A ", "D1", "D2", "D4", "D5", "D6", "E2",
                                                 "E3", "E5", "F3", "F4", "J4", "DC"};
    static constexpr std::string_view kAfter[] = {"B ", "D1", "D2", "D4", "D5", "D6", "E2",
                                                  "E3", "E5", "F1", "F3", "F4", "J4", "DC"};
    int acc = 3;
    for (std::string_view a : kAcc6) {
      if (ap == a) acc = 6;
    }
    if (ap == "F1" || (ap == "B " && slots > 1)) acc = 9;
    int summary = slots;
    for (std::string_view a : kAfter) {
      if (ap == a) summary = slots + 1;
    }
    Slots<Money, 35>& e = A_ELEM(s, acc);
    for (int n = 1; n <= kValues; ++n) e[static_cast<size_t>(n)] += share(n);
    LabelSummary(s, summary, ap);
  }
  return st;
}

Status F_IMPRDEC(Session& s, std::string_view declarants, std::string_view apartado, int slots,
                 std::string_view filter, int sheet) {
  ClearSlots(s, 9);
  std::vector<Rec> recs;
  const Status st = ReadSection(s, apartado, &recs);
  const bool one = declarants.size() == 1;
  const int before = slots * (sheet - 1);
  int running = 0;
  for (const DeclarantScan& d : DeclarantScans(s, declarants)) {
    int slot = 0;  // the declarant's slot on this sheet; -1 on another sheet
    for (const Rec& r : recs) {
      if (!Considered(r, d.accepted) || !PassesDeclarant(s, r, filter, d.valdec)) continue;
      if (slot == 0) {
        const int n = ++running - before;
        slot = n >= 1 && n <= slots && n <= 9 ? n : -1;
      }
      if (slot < 0) break;
      Slots<Money, 35>& e = A_ELEM(s, slot);
      for (int n = 1; n <= kValues; ++n) {
        const Money v = r.V(n);
        e[static_cast<size_t>(n)] += r.decl == 0 ? Half(v) : v;
      }
      std::string owner;
      if (one) {
        owner = OneDeclarant(s);
      } else if (r.decl == 0) {
        owner = OwnerOf(s, d.digit == '2' ? 2 : 1);
      } else {
        owner = OwnerOf(s, r.decl);
      }
      Label(s, slot, r, owner);
    }
  }
  s.MLISTAELE = running;
  return st;
}

int F_CONTAELE(Session& s, std::string_view declarants, std::string_view apartado, int slots,
               std::string_view filter, Status* status) {
  std::vector<Rec> recs;
  const Status st = ReadSection(s, apartado, &recs);
  if (status) *status = st;
  const std::string accepted = Accepted(s, declarants);
  int count = 0;
  for (const Rec& r : recs) {
    if (Considered(r, accepted) && PassesLine(r, apartado, filter)) ++count;
  }
  return SheetsFor(count, slots);
}

int F_CONTADEC(Session& s, std::string_view declarants, std::string_view apartado, int slots,
               std::string_view filter, Status* status) {
  std::vector<Rec> recs;
  const Status st = ReadSection(s, apartado, &recs);
  if (status) *status = st;
  int count = 0;
  for (const DeclarantScan& d : DeclarantScans(s, declarants)) {
    for (const Rec& r : recs) {
      if (Considered(r, d.accepted) && PassesDeclarant(s, r, filter, d.valdec)) {
        ++count;
        break;
      }
    }
  }
  return SheetsFor(count, slots);
}

}  // namespace declarix::view
