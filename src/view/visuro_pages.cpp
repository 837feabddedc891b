// Pages "1 " (identification), "3 " (work and capital income) and "4 "
// (real estate) of the income-return viewer.
#include <algorithm>
#include <string>

#include "store/family.h"
#include "store/schema.h"
#include "view/gather.h"
#include "view/visuro.h"

namespace declarix::view {

using namespace calc::liq;
namespace ap = calc::apartado;

namespace {

namespace lista = store::lista;

std::string Get(table::Table* t, table::FieldRef f) { return store::FieldText(t, f); }

// A date field as the viewer shows it; "" when blank or not readable.
std::string DateOf(table::Table* t, table::FieldRef f) {
  store::FieldReader r(t);
  const Date d = r.DateOf(f);
  return r.ok() && !d.empty() ? d.ToDmy() : "";
}

// The identification line of a person of the cover: the first declarant's
// fields or the spouse's.
struct PersonFields {
  const char* dni;
  const char* nom;
  int nac;
  const char* dis;
};
constexpr PersonFields kFirstDeclarant{"DECLADNI", "DECLANOM",
                                       lista::OwnPersonField(lista::Person::kNac), "DECLADIS"};
constexpr PersonFields kSpouse{"CONYUDNI", "CONYUNOM",
                               lista::PartnerPersonField(lista::Person::kNac), "CONYUDIS"};

// A whole number kept in an amount (a code, a count of days) as text.
std::string Whole(Money m) { return std::to_string(m.cents() / 100); }

// A code of one digit, or "" for an empty slot.
std::string Digit(const Viewer& v, int k, Money m) {
  if (v.sheet.A_REGIM[static_cast<size_t>(k)] == "  ") return "";
  return Whole(m);
}

Money Min(Money a, Money b) { return a < b ? a : b; }

}  // namespace

// ---- "1 " Identification --------------------------------------------------------

void VISURO1(Viewer& v) {
  Session& s = v.s;
  Template(v, "1O");
  table::Table* t = s.areas->At(store::kAreaLista);
  if (t) v.Keep(t->GoTo(s.MREGISLIS));
  const char eledeclar = store::StateCode(Get(t, store::field::kEledeclar));
  const std::string regimmat = Get(t, "REGIMMAT");
  std::string period_to = DateOf(t, "PERIODO"), period_from;
  {
    std::string raw;
    Date end;
    int64_t dias = 0;
    if (t && t->GetDate("PERIODO", &raw).ok() && Date::FromDbf(raw, &end) && !end.empty()) {
      if (!t->GetNumber("DIAS", &dias).ok()) dias = {};
      period_from = (end + static_cast<int32_t>(1 - dias)).ToDmy();
      period_to = end.ToDmy();
    }
  }
  const std::string kind = eledeclar == store::kSeparate ? "SEPARADA"
                           : eledeclar == store::kJoint  ? "CONJUNTA"
                                                         : "INDIVIDUAL";
  std::string regime;
  if (v.declarant <= 2) {
    regime = regimmat == "S" ? "SEPARACION" : regimmat == "G" ? "GANANCIALES" : regimmat == "O" ? "OTROS" : "";
  }

  Ln(v);
  Ln(v, {{32, "ORDINARIA"}, {62, kind}});
  Ln(v, {{32, period_from}, {55, period_to}});
  Ln(v, {{32, regime}});
  Ln(v);
  // The declarant of the return: the cover's first declarant (joint return
  // and declarant 1) or spouse (declarant 2); a child who files, from its
  // own record.
  const PersonFields& p = v.declarant == 2 ? kSpouse : kFirstDeclarant;
  if (t && v.declarant >= 3 && v.record != 0) v.Keep(t->GoTo(v.record));
  Ln(v, {{21, Get(t, p.dni)},
         {32, Get(t, p.nom).substr(0, 33)},
         {66, DateOf(t, p.nac)},
         {76, Get(t, p.dis)}});
  if (t) v.Keep(t->GoTo(s.MREGISLIS));
  Ln(v, {{13, Get(t, "CODIGVIA")}, {19, Get(t, "NOMBRVIA")}, {50, Get(t, "NUMERVIA")},
         {58, Get(t, "ESCALVIA")}, {61, Get(t, "PISOVIA")}, {64, Get(t, "PUERTVIA")}});
  Ln(v, {{13, Get(t, "CODIGPOS")}, {19, Get(t, "MUNIC")}, {38, Get(t, "PROVI")}});
  Ln(v, {{76, Get(t, "DECLAASI")}});

  // Dwellings: the couple's for the joint return and the spouses, the
  // declarant's own otherwise.
  Ln(v);
  const std::string who = v.declarant <= 2 ? std::string("012") : s.MMENUVIS;
  F_IMPRLIN(v, who, "B ", 6, "2", 1);
  if (v.sheet.MLISTAELE == 0) {
    Ln(v, {{3, "INDEFI"}, {14, "4"}});
    Ln(v);
    Ln(v);
  } else {
    for (int k = 1; k <= 3; ++k) {
      const auto& e = v.sheet.A_ELEM[static_cast<size_t>(k)];
      if (v.sheet.A_REGIM[static_cast<size_t>(k)] == "  ") {
        Ln(v);
        continue;
      }
      Ln(v, {{3, v.sheet.A_DECLA[static_cast<size_t>(k)]},
             {14, Whole(e[6])},
             {20, RateText(e[4], 6)},
             {30, Whole(e[7])},
             {35, Piece(v.sheet.A_TEXTO[static_cast<size_t>(k)], 3, 20)}});
    }
  }
  if (t) IgnoreInCleanup(t->GoTo(s.MREGISLIS));
  Ln(v);
  // The spouse of the return: the cover's spouse, or for the spouse's own
  // return (declarant 2) the first declarant.
  const PersonFields& q = v.declarant == 2 ? kFirstDeclarant : kSpouse;
  Ln(v, {{21, Get(t, q.dni)},
         {32, Get(t, q.nom).substr(0, 33)},
         {66, DateOf(t, q.nac)},
         {76, Get(t, q.dis)}});
  Ln(v);
  using lista::ChildLine;
  using lista::DependantLine;
  for (int n = 1; n <= 4; ++n) {
    auto at = [n](int k) { return lista::ChildLineField(n, k); };
    Ln(v, {{21, Get(t, at(ChildLine::kDni))},
           {32, Get(t, at(ChildLine::kNom)).substr(0, 25)},
           {58, Get(t, at(ChildLine::kRel))},
           {61, DateOf(t, lista::ChildPersonField(n, lista::Person::kNac))},
           {71, Get(t, at(ChildLine::kDis))},
           {75, Get(t, at(ChildLine::kCon))}});
  }
  for (int n = 1; n <= 3; ++n) {
    auto at = [n](int k) { return lista::DependantLineField(n, k); };
    Ln(v, {{21, Get(t, at(DependantLine::kDni))},
           {32, Get(t, at(DependantLine::kNom)).substr(0, 25)},
           {58, Get(t, at(DependantLine::kRel))},
           {61, DateOf(t, lista::DependantPersonField(n, lista::DependantPerson::kNac))},
           {71, Get(t, at(DependantLine::kDis))},
           {75, Get(t, at(DependantLine::kCon))}});
  }
  Ln(v, {{21, Get(t, "REPRESDNI")}, {32, Get(t, "REPRESNOM").substr(0, 33)}});
  Cut(v);
}

// ---- "3 " Work income and capital income ------------------------------------------

void VISURO2(Viewer& v) {
  Session& s = v.s;
  Template(v, "2O");
  v.repeat_after_break = true;

  // Work income: items 1 to 3 and the sum of the rest, added together.
  constexpr int kWorkLines = 20;
  if (v.Has(ap::kWork)) {
    F_VISULIN(v, s.MMENUVIS, "A ", 4, "A ");
    auto e = [&v](int n) {
      const auto i = static_cast<size_t>(n);
      return v.sheet.A_ELEM[1][i] + v.sheet.A_ELEM[2][i] + v.sheet.A_ELEM[3][i] + v.sheet.A_ELEM[6][i];
    };
    const IncomeFigures& fig = s.figures;
    Ln(v);
    Ln(v, {{50, v.Q(kWorkMoney)}});
    Ln(v, {{50, v.Q(kWorkInKind)}});
    Ln(v, {{50, v.Q(kWorkEmployerPlans)}});
    Ln(v, {{50, v.Q(kWorkV18)}});
    Ln(v, {{50, v.Q(kWorkV17)}});
    Ln(v, {{50, v.Q(kWorkIrregularReduction)}});
    Ln(v, {{66, fig.work_income}});
    Ln(v, {{50, e(10)}});
    Ln(v, {{50, e(11)}});
    Ln(v, {{50, Min(e(12), Money::Units(500))}});
    Ln(v, {{50, Min(e(13), Money::Units(300))}});
    Ln(v, {{66, v.Q(kWorkExpenses)}});
    Ln(v, {{66, fig.work_net}});
    Ln(v, {{50, v.Q(kOtherWorkExpenses)}});
    Ln(v, {{50, v.Q(kMobilityIncrement)}});
    Ln(v, {{50, v.Q(kDisabledWorkerIncrement)}});
    Ln(v, {{66, fig.work_net_after_allowances}});
    Ln(v, {{50, v.Q(kWorkReduction)}});
    Ln(v, {{66, v.Q(kWorkNet)}});
  } else {
    Skip(v, kWorkLines);
  }

  // Financial assets: the totals of every item.
  constexpr int kC1Lines = 15;
  if (v.Has(ap::kCapitalC1)) {
    F_VISULIN(v, s.MMENUVIS, "C1", 1, "C1");
    const auto& e = v.sheet.A_ELEM[3];
    Ln(v);
    Ln(v, {{50, e[1]}, {66, e[8]}});
    Ln(v, {{50, e[3]}, {66, e[10]}});
    Ln(v, {{50, e[2]}, {66, e[9]}});
    Ln(v, {{50, e[4]}, {66, e[11]}});
    Ln(v, {{50, e[5]}, {66, e[12]}});
    Ln(v, {{50, e[6]}, {66, e[13]}});
    Ln(v, {{50, e[7]}, {66, e[14]}});
    Ln(v, {{34, e[16]}, {50, e[17]}});
    Ln(v, {{50, e[18]}, {66, e[19]}});
    Ln(v, {{50, e[20]}, {66, e[21]}});
    Ln(v, {{66, v.Q(kCapitalC1Gross)}});
    Ln(v, {{50, e[23]}});
    Ln(v, {{50, e[15]}});
    Ln(v, {{66, v.Q(kCapitalC1Net)}});
  } else {
    Skip(v, kC1Lines);
  }

  // Other capital income.
  constexpr int kC2Lines = 10;
  if (v.Has(ap::kCapitalC2)) {
    F_VISULIN(v, s.MMENUVIS, "C2", 1, "C2");
    const auto& e = v.sheet.A_ELEM[3];
    Ln(v);
    for (int n = 1; n <= 5; ++n) {
      Ln(v, {{50, e[static_cast<size_t>(n)]}, {66, e[static_cast<size_t>(n + 7)]}});
    }
    Ln(v, {{66, v.Q(kCapitalC2Gross)}});
    Ln(v, {{50, e[23]}});
    Ln(v, {{50, e[15]}});
    Ln(v, {{66, v.Q(kCapitalC2Net)}});
  } else {
    Skip(v, kC2Lines);
  }
  Cut(v);
}

// ---- "4 " Real estate ------------------------------------------------------------

namespace {

// Three properties side by side (columns 40, 52, 67): the lines of the
// second and third sections.
void ThreeProperties(Viewer& v, std::string_view filter, int sheets) {
  Session& s = v.s;
  constexpr int kLines = 6;
  if (!v.Has(ap::kRealEstate) || v.MPAGACTU > sheets) {
    Skip(v, kLines);
    return;
  }
  F_IMPRLIN(v, s.MMENUVIS, "B ", 3, filter, v.MPAGACTU);
  static constexpr int kCol[] = {0, 40, 52, 67};
  std::vector<At> numbers, owners, refs, shares, imputed, net;
  for (int k = 1; k <= 3; ++k) {
    const auto& e = v.sheet.A_ELEM[static_cast<size_t>(k)];
    const auto i = static_cast<size_t>(k);
    const bool used = v.sheet.A_REGIM[i] != "  ";
    numbers.push_back({kCol[k] + 7, ItemNumber(v, k, 3, 3)});
    owners.push_back({kCol[k] + 5, used ? v.sheet.A_DECLA[i] : ""});
    refs.push_back({kCol[k], used ? Piece(v.sheet.A_TEXTO[i], 3, 11) : ""});
    shares.push_back({kCol[k], used ? RateText(e[4], 11) : ""});
    imputed.push_back({kCol[k], e[1]});
    net.push_back({kCol[k], e[19]});
  }
  Ln(v, numbers);
  Ln(v, owners);
  Ln(v, refs);
  Ln(v, shares);
  Ln(v, imputed);
  Ln(v, net);
}

}  // namespace

void VISURO3(Viewer& v) {
  Session& s = v.s;
  Template(v, "3O");
  const int let = F_CONTAELE(v, s.MMENUVIS, "B ", 2, "1");
  const int entities = F_CONTAELE(v, s.MMENUVIS, "B ", 3, "4");
  const int business = F_CONTAELE(v, s.MMENUVIS, "B ", 3, "3");
  v.MPAGCOMP = std::max({1, let, entities, business});

  // Let properties, two per sheet, in full (columns 44 and 66).
  constexpr int kLetLines = 30;
  if (v.Has(ap::kRealEstate) && v.MPAGACTU <= let) {
    F_IMPRLIN(v, s.MMENUVIS, "B ", 2, "1", v.MPAGACTU);
    const auto& a = v.sheet.A_ELEM[1];
    const auto& b = v.sheet.A_ELEM[2];
    auto two = [](int col_a, Value va, int col_b, Value vb) {
      return std::vector<At>{{col_a, std::move(va)}, {col_b, std::move(vb)}};
    };
    auto amounts = [&](int n) {
      return two(44, a[static_cast<size_t>(n)], 66, b[static_cast<size_t>(n)]);
    };
    Ln(v, two(52, ItemNumber(v, 1, 2, 3), 74, ItemNumber(v, 2, 2, 3)));
    Ln(v, two(49, v.sheet.A_DECLA[1], 71, v.sheet.A_DECLA[2]));
    Ln(v, two(44, Digit(v, 1, a[4]) == "" ? "" : RateText(a[4], 11), 66,
              Digit(v, 2, b[4]) == "" ? "" : RateText(b[4], 11)));
    Ln(v, two(44, RateText(a[23], 11), 66, RateText(b[23], 11)));
    Ln(v, two(54, Digit(v, 1, a[21]), 76, Digit(v, 2, b[21])));
    Ln(v, two(54, Digit(v, 1, a[5]), 76, Digit(v, 2, b[5])));
    Ln(v, two(54, Digit(v, 1, a[7]), 76, Digit(v, 2, b[7])));
    Ln(v, two(36, v.sheet.A_REGIM[1] == "  " ? "" : Piece(v.sheet.A_TEXTO[1], 3, 20), 58,
              v.sheet.A_REGIM[2] == "  " ? "" : Piece(v.sheet.A_TEXTO[2], 3, 20)));
    Ln(v, two(44, RateText(a[20], 11), 66, RateText(b[20], 11)));
    auto days = [](Money m) -> std::string {
      if (m.is_zero()) return "";
      std::string d = Whole(m);
      return d.size() < 4 ? std::string(4 - d.size(), ' ') + d : d;
    };
    Ln(v, two(51, days(a[3]), 73, days(b[3])));
    for (int n : {1, 8, 9, 22, 12, 11, 24, 25, 26, 27, 28, 29, 13, 16, 18, 14, 15, 19}) {
      Ln(v, amounts(n));
    }
    Ln(v, {{66, v.Q(kRealEstateNet)}});
    Ln(v, {{66, v.Q(kRealEstateV19)}});
  } else {
    Skip(v, kLetLines);
  }
  ThreeProperties(v, "4", entities);
  ThreeProperties(v, "3", business);
  Cut(v);
}

}  // namespace declarix::view
