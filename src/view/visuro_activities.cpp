// Pages "5 " to "11" of the income-return viewer: business activities,
// attributed and imputed income, capital gains and other data.
#include <algorithm>
#include <string>
#include <vector>

#include "store/schema.h"
#include "view/gather.h"
#include "view/visuro.h"

namespace declarix::view {

using namespace calc::liq;
namespace ap = calc::apartado;

namespace {

// Columns of three items side by side, and of two.
constexpr int kCol3[] = {0, 40, 52, 67};
constexpr int kCol2[] = {0, 44, 66};

Money V(const Viewer& v, int k, int n) { return v.sheet.Elem(k, n); }
bool Used(const Viewer& v, int k) { return v.sheet.Used(k); }
const std::string& Text(const Viewer& v, int k) { return v.sheet.A_TEXTO[static_cast<size_t>(k)]; }

// One line of `n` items side by side: the value `f(k)` of each item k.
template <class F>
std::vector<At> Across(int n, const int* cols, F f) {
  std::vector<At> line;
  for (int k = 1; k <= n; ++k) line.push_back({cols[k], f(k)});
  return line;
}

// The header line of items side by side: the item numbers, right-aligned
// in the last three characters of each column.
std::vector<At> Numbers(const Viewer& v, int n, const int* cols, int slots) {
  std::vector<At> line;
  for (int k = 1; k <= n; ++k) line.push_back({cols[k] + 8, ItemNumber(v, k, slots, 3)});
  return line;
}

// A section of a page with its own sheets: drawn when its flag is set and
// the sheet is one of its own; otherwise its lines are skipped.
bool Drawn(const Viewer& v, bool present, int sheets) { return present && v.MPAGACTU <= sheets; }

Money Sum(const Viewer& v, int k, int from, int to) {
  Money m;
  for (int n = from; n <= to; ++n) m += V(v, k, n);
  return m;
}

}  // namespace

// ---- "5 " Activities in direct estimation ---------------------------------------

void VISURO4(Viewer& v) {
  Session& s = v.s;
  Template(v, "4O");
  const int sheets = F_CONTAELE(v, s.MMENUVIS, "D", 3, "D1D2");
  v.MPAGCOMP = std::max(1, sheets);
  constexpr int kLines = 40;
  if (!Drawn(v, v.Has(ap::kBusinessD1) || v.Has(ap::kBusinessD2), sheets)) {
    Skip(v, kLines);
    Cut(v);
    return;
  }
  F_IMPRLIN(v, s.MMENUVIS, "D", 3, "D1D2", v.MPAGACTU);
  auto text = [&](auto f) { return Across(3, kCol3, [&](int k) -> Value { return Used(v, k) ? f(k) : ""; }); };
  auto amount = [&](auto f) { return Across(3, kCol3, [&](int k) -> Value { return f(k); }); };
  auto value = [&](int n) { return amount([&](int k) { return V(v, k, n); }); };

  Ln(v, Numbers(v, 3, kCol3, 3));
  Ln(v, text([&](int k) { return Piece(Text(v, k), 1, 11); }));
  Ln(v, text([&](int k) -> std::string {
    switch (Text(v, k).size() >= 60 ? Text(v, k)[59] : ' ') {
      case '1': return "MERCANTIL";
      case '2': return "AGRIC.GANA.";
      case '3': return "NO MERCANT.";
      case '4': return "ARTIS.DEPO.";
      case '5': return "O.PROFES.";
      default: return "";
    }
  }));
  Ln(v, text([&](int k) -> std::string {
    return v.sheet.A_REGIM[static_cast<size_t>(k)] == "D2" ? "SIMPLIFICADA" : "NORMAL";
  }));
  Ln(v, text([&](int k) { return Piece(Text(v, k), 28, 6); }));
  Ln(v, text([&](int k) -> std::string { return Piece(Text(v, k), 59, 1) == "+" ? "COBROS/PAG." : ""; }));
  Ln(v, text([&](int k) -> std::string { return Piece(Text(v, k), 58, 1) == "+" ? "ANTICIPO   " : ""; }));
  for (int n : {1, 2, 3, 31}) Ln(v, value(n));
  auto income = [&](int k) { return V(v, k, 1) + V(v, k, 2) + V(v, k, 3) + V(v, k, 31); };
  auto expenses = [&](int k) {
    return Sum(v, k, 5, 21) + V(v, k, 32) + V(v, k, 33);
  };
  Ln(v, amount(income));
  for (int n : {5, 6, 7, 32, 8, 9, 10, 11, 33, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}) {
    Ln(v, value(n));
  }
  Ln(v, amount(expenses));
  Ln(v, amount([&](int k) { return income(k) - expenses(k); }));
  Ln(v, value(26));
  Ln(v, value(23));
  Ln(v, amount([&](int k) { return V(v, k, 24) + V(v, k, 29); }));
  Ln(v, value(30));
  Ln(v, value(27));
  Ln(v, value(28));
  Ln(v, {{67, v.Q(kBusinessD12Net)}});
  Cut(v);
}

// ---- "6 " Activities in objective estimation (modules) --------------------------

namespace {

// The module names of an epigraph: RENTABLA rows with CLAVE "3" whose IAE
// is the epigraph; the fourth to tenth fields hold the names.
std::vector<std::string> ModuleNames(Session& s, std::string_view epigraph) {
  std::vector<std::string> names(7);
  table::Table* t = s.areas ? s.areas->At(store::kAreaTabla) : nullptr;
  auto trim = [](std::string x) {
    while (!x.empty() && x.back() == ' ') x.pop_back();
    while (!x.empty() && x.front() == ' ') x.erase(0, 1);
    return x;
  };
  const std::string wanted = trim(std::string(epigraph));
  if (t && !wanted.empty() && t->GoTop().ok()) {
    while (!t->Eof()) {
      std::string clave, iae;
      if (!t->GetString("CLAVE", &clave).ok()) clave = {};
      if (!t->GetString("IAE", &iae).ok()) iae = {};
      if (trim(clave) == "3" && trim(iae) == wanted) {
        for (int m = 0; m < 7 && 4 + m <= t->FieldCount(); ++m) {
          if (t->structure()[static_cast<size_t>(3 + m)].type != 'C') continue;
          std::string name;
          if (!t->GetString(4 + m, &name).ok()) name = {};
          names[static_cast<size_t>(m)] = trim(name);
        }
        break;
      }
      if (!t->Skip(1).ok()) break;
    }
  }
  for (int m = 0; m < 7; ++m) {
    if (names[static_cast<size_t>(m)].empty()) names[static_cast<size_t>(m)] = "MODULO " + std::to_string(m + 1);
  }
  return names;
}

}  // namespace

void VISURO5(Viewer& v) {
  Session& s = v.s;
  Template(v, "5O");
  v.repeat_after_break = true;
  const int sheets = F_CONTAELE(v, s.MMENUVIS, "D4", 2, "D4");
  v.MPAGCOMP = std::max(1, sheets);
  constexpr int kBlockLines = 20;
  const bool drawn = Drawn(v, v.Has(ap::kBusinessD4), sheets);
  if (drawn) F_IMPRLIN(v, s.MMENUVIS, "D4", 2, "D4", v.MPAGACTU);
  for (int k = 1; k <= 2; ++k) {
    if (!drawn || !Used(v, k)) {
      Skip(v, kBlockLines);
      continue;
    }
    const std::vector<std::string> names = ModuleNames(s, Piece(Text(v, k), 28, 6));
    Ln(v, {{14, ItemNumber(v, k, 2, 3)}, {20, Piece(Text(v, k), 1, 27)}, {60, Piece(Text(v, k), 28, 6)}});
    Ln(v);
    for (int m = 1; m <= 7; ++m) {
      const bool present = !V(v, k, m).is_zero() || !V(v, k, m + 10).is_zero();
      Ln(v, {{3, present ? names[static_cast<size_t>(m - 1)].substr(0, 33) : ""},
             {38, V(v, k, m)},
             {56, V(v, k, m + 10)}});
    }
    Ln(v, {{66, Sum(v, k, 11, 17)}});
    Ln(v, {{66, V(v, k, 19) + V(v, k, 20)}});
    Ln(v, {{44, RateText(V(v, k, 18), 5)}, {51, RateText(V(v, k, 8), 5)},
           {58, RateText(V(v, k, 9), 5)}, {65, RateText(V(v, k, 10), 5)}});
    Ln(v, {{66, V(v, k, 22)}});
    Ln(v, {{66, V(v, k, 21)}});
    Ln(v, {{66, V(v, k, 31) + V(v, k, 23)}});
    Ln(v, {{66, V(v, k, 27)}});
    Ln(v, {{66, V(v, k, 26)}});
    Ln(v, {{66, V(v, k, 24)}});
    Ln(v, {{66, V(v, k, 30)}});
    Ln(v, {{50, V(v, k, 29)}, {66, V(v, k, 28)}});
  }
  Ln(v, {{66, v.Q(kBusinessD4Net)}});
  Cut(v);
}

// ---- "7 " Agricultural activities in objective estimation ----------------------

void VISURO6(Viewer& v) {
  Session& s = v.s;
  Template(v, "6O");
  const int sheets = F_CONTAELE(v, s.MMENUVIS, "D5", 2, "D5");
  v.MPAGCOMP = std::max(1, sheets);
  constexpr int kBlockLines = 14;
  const bool drawn = Drawn(v, v.Has(ap::kBusinessD5), sheets);
  if (drawn) F_IMPRLIN(v, s.MMENUVIS, "D5", 2, "D5", v.MPAGACTU);
  for (int k = 1; k <= 2; ++k) {
    if (!drawn || !Used(v, k)) {
      Skip(v, kBlockLines);
      continue;
    }
    const Money previous = V(v, k, 18) - V(v, k, 21) - V(v, k, 24) - V(v, k, 19);
    Ln(v, {{14, ItemNumber(v, k, 2, 3)}, {20, Piece(Text(v, k), 1, 18)}, {60, Piece(Text(v, k), 28, 5)}});
    Ln(v, {{66, Sum(v, k, 1, 16)}});
    Ln(v, {{66, V(v, k, 18)}});
    Ln(v, {{66, V(v, k, 19)}});
    Ln(v, {{66, previous}});
    Ln(v, {{66, V(v, k, 20)}});
    Ln(v, {{66, V(v, k, 17)}});
    Ln(v, {{44, RateText(V(v, k, 23), 6)}, {66, V(v, k, 29)}});
    Ln(v, {{66, V(v, k, 22)}});
    Ln(v, {{66, V(v, k, 20) - V(v, k, 17) - V(v, k, 29) - V(v, k, 22)}});
    Ln(v, {{66, V(v, k, 26)}});
    Ln(v, {{66, V(v, k, 31)}});
    Ln(v, {{66, V(v, k, 30)}});
    Ln(v, {{50, V(v, k, 27)}, {66, V(v, k, 28)}});
  }
  Ln(v, {{66, v.Q(kBusinessD5Revenue)}});
  Ln(v, {{66, v.Q(kBusinessD5Net)}});
  Cut(v);
}

// ---- "8 " Attributed and imputed income -----------------------------------------

void VISURO7(Viewer& v) {
  Session& s = v.s;
  Template(v, "7O");
  const int entities = F_CONTAELE(v, s.MMENUVIS, "D6", 2, "D6");
  const int imputed = F_CONTAELE(v, s.MMENUVIS, "E2", 2, "E2");
  v.MPAGCOMP = std::max({1, entities, imputed});

  constexpr int kEntityLines = 14;
  if (Drawn(v, v.Has(ap::kAttributedD6), entities)) {
    F_IMPRLIN(v, s.MMENUVIS, "D6", 2, "D6", v.MPAGACTU);
    auto value = [&](int n) { return Across(2, kCol2, [&](int k) -> Value { return V(v, k, n); }); };
    Ln(v, Numbers(v, 2, kCol2, 2));
    Ln(v, Across(2, std::array<int, 3>{0, 36, 58}.data(),
                 [&](int k) -> Value { return Used(v, k) ? Piece(Text(v, k), 1, 20) : ""; }));
    Ln(v, Across(2, std::array<int, 3>{0, 46, 68}.data(),
                 [&](int k) -> Value { return Used(v, k) ? Piece(Text(v, k), 28, 9) : ""; }));
    Ln(v, Across(2, kCol2, [&](int k) -> Value { return Used(v, k) ? RateText(V(v, k, 1), 11) : ""; }));
    Ln(v, value(5));
    Ln(v, Across(2, kCol2, [&](int k) -> Value { return V(v, k, 6) + V(v, k, 7); }));
    for (int n : {11, 15, 16, 17, 29, 30, 27, 28}) Ln(v, value(n));
  } else {
    Skip(v, kEntityLines);
  }
  Ln(v, {{66, v.Q(kAttributedD6V5)}});
  Ln(v, {{50, v.Q(kSavingsCapitalD6V6)}, {66, v.Q(kSavingsCapitalD6V7)}});
  Ln(v, {{66, v.Q(kAttributedD6V11)}});
  Ln(v, {{66, v.Q(kAttributedD6V15)}});
  Ln(v, {{66, v.Q(kWithheldD6)}});

  constexpr int kImputedLines = 5;
  if (Drawn(v, v.Has(ap::kImputedE2), imputed)) {
    F_IMPRLIN(v, s.MMENUVIS, "E2", 2, "E2", v.MPAGACTU);
    Ln(v, Numbers(v, 2, kCol2, 2));
    Ln(v, Across(2, std::array<int, 3>{0, 36, 58}.data(),
                 [&](int k) -> Value { return Used(v, k) ? Piece(Text(v, k), 1, 20) : ""; }));
    Ln(v, Across(2, std::array<int, 3>{0, 45, 67}.data(),
                 [&](int k) -> Value { return Used(v, k) ? Piece(Text(v, k), 46, 10) : ""; }));
    Ln(v, Across(2, kCol2, [&](int k) -> Value { return V(v, k, 1); }));
    Ln(v, Across(2, kCol2, [&](int k) -> Value { return V(v, k, 7); }));
  } else {
    Skip(v, kImputedLines);
  }
  Ln(v, {{66, v.Q(kImputedE2)}});
  Ln(v, {{66, v.Q(kWithheldE2)}});
  Cut(v);
}

// ---- "9 " Imputations and gains without a transfer ---------------------------

void VISURO8(Viewer& v) {
  Session& s = v.s;
  Template(v, "8O");
  const int funds = F_CONTAELE(v, s.MMENUVIS, "F3", 3, "5");
  v.MPAGCOMP = std::max(1, funds);
  const bool first = v.MPAGACTU == 1;

  // E3, E4 and E5: the totals of the items.
  if (first && v.Has(ap::kImputedE3)) {
    F_VISULIN(v, s.MMENUVIS, "E3", 1, "E3");
    Ln(v);
    Ln(v, {{50, v.sheet.A_ELEM[3][1]}});
    Ln(v, {{50, v.sheet.A_ELEM[3][2]}});
    Ln(v, {{66, v.Q(kImputedE3)}});
  } else {
    Skip(v, 4);
  }
  if (first && v.Has(ap::kImputedE4)) {
    Ln(v);
    Ln(v, {{66, v.Q(kImputedE4V1)}});
    Ln(v, {{66, v.Q(kImputedE4V2)}});
    Ln(v, {{66, v.Q(kImputedE4V3)}});
  } else {
    Skip(v, 4);
  }
  if (first && v.Has(ap::kImputedE5)) {
    F_VISULIN(v, s.MMENUVIS, "E5", 1, "E5");
    Ln(v);
    Ln(v, {{50, v.sheet.A_ELEM[3][1]}});
    Ln(v, {{50, v.sheet.A_ELEM[3][2]}});
    Ln(v, {{66, v.Q(kImputedE5)}});
  } else {
    Skip(v, 4);
  }
  if (first && v.Has(ap::kGainsF2)) {
    F_VISULIN(v, s.MMENUVIS, "F2", 1, "F2");
    const auto& e = v.sheet.A_ELEM[3];
    Ln(v);
    Ln(v, {{66, e[24]}});
    Ln(v, {{50, e[19]}, {66, e[23]}});
    Ln(v, {{66, e[6] + e[7] + e[8] + e[17] + e[25] + e[26]}});
    Ln(v, {{66, e[9]}});
    Ln(v, {{66, e[11] + e[14] + e[18] + e[21]}});
  } else {
    Skip(v, 6);
  }
  // Shares of investment funds and companies (kind "8"), three per sheet.
  if (Drawn(v, v.Has(ap::kGainsF3Kind8), funds)) {
    F_IMPRLIN(v, s.MMENUVIS, "F3", 3, "5", v.MPAGACTU);
    auto value = [&](int n) { return Across(3, kCol3, [&](int k) -> Value { return V(v, k, n); }); };
    Ln(v, Numbers(v, 3, kCol3, 3));
    Ln(v, Across(3, kCol3, [&](int k) -> Value { return Used(v, k) ? Piece(Text(v, k), 1, 11) : ""; }));
    for (int n : {1, 3, 15, 5}) Ln(v, value(n));
  } else {
    Skip(v, 6);
  }
  // Transfers reduced under the transitional rule up to 2016.
  if (first && v.Has(ap::kGainsF3V30)) {
    F_IMPRLIN(v, s.MMENUVIS, "F3", 1, "7", 1);
    Ln(v, {{66, v.sheet.A_ELEM[1][30] + v.sheet.A_ELEM[6][30]}});
  } else {
    Skip(v, 1);
  }
  Cut(v);
}

// ---- "10" Capital gains and losses from transfers --------------------------------

namespace {

std::string KindName(char kind) {
  switch (kind) {
    case '0': return "ACC.EN BOLSA";
    case '1': return "INM.AFECTOS";
    case '2': return "OTROS AFECT";
    case '3': return "INM.NO AFEC";
    case '4': return "INM.ENTIDAD";
    case '5': return "ACC.NO COTI";
    case '6': return "ACC.NO BOLS";
    case '7': return "OTROS ELEME";
    case '8': return "SOC/FON.INV";
    case '9': return "INTER.INDEM";
    case 'D': return "DERECHOS SU";
    default: return "";
  }
}

// A date kept in an amount as days after 01-01-2018.
std::string DaysDate(Money m) {
  const int64_t days = m.cents() / 100;
  if (days < -200000 || days > 200000) return "";
  return " " + Date::FromDaysAfter2018(static_cast<int32_t>(days)).ToDmy(true);
}

// F_VIS_F3: the transfers of one filter, three per sheet (10 lines).
void TransfersF3(Viewer& v, std::string_view filter, bool present, int sheets) {
  Session& s = v.s;
  if (!Drawn(v, present, sheets)) {
    Skip(v, 10);
    return;
  }
  F_IMPRLIN(v, s.MMENUVIS, "F3", 3, filter, v.MPAGACTU);
  auto value = [&](int n) { return Across(3, kCol3, [&](int k) -> Value { return V(v, k, n); }); };
  auto text = [&](auto f) { return Across(3, kCol3, [&](int k) -> Value { return Used(v, k) ? f(k) : ""; }); };
  Ln(v, Numbers(v, 3, kCol3, 3));
  Ln(v, text([&](int k) { return Piece(Text(v, k), 1, 11); }));
  Ln(v, text([&](int k) { return KindName(Piece(Text(v, k), 31, 1)[0]); }));
  Ln(v, text([&](int k) { return DaysDate(V(v, k, 17)); }));
  Ln(v, text([&](int k) { return DaysDate(V(v, k, 18)); }));
  for (int n : {1, 3, 12, 5, 15}) Ln(v, value(n));
}

// The F4 items of one filter, three per sheet (3 lines).
void ItemsF4(Viewer& v, std::string_view filter, int value, bool present, int sheets) {
  Session& s = v.s;
  if (!Drawn(v, present, sheets)) {
    Skip(v, 3);
    return;
  }
  F_IMPRLIN(v, s.MMENUVIS, "F4", 3, filter, v.MPAGACTU);
  Ln(v, Numbers(v, 3, kCol3, 3));
  Ln(v, Across(3, kCol3, [&](int k) -> Value { return Used(v, k) ? Piece(Text(v, k), 1, 11) : ""; }));
  Ln(v, Across(3, kCol3, [&](int k) -> Value { return V(v, k, value); }));
}

}  // namespace

void VISURO9(Viewer& v) {
  Session& s = v.s;
  Template(v, "9O");
  const int listed = F_CONTAELE(v, s.MMENUVIS, "F3", 3, "3");
  const int others = F_CONTAELE(v, s.MMENUVIS, "F3", 3, "4");
  const int rights = F_CONTAELE(v, s.MMENUVIS, "F3", 3, "8");
  const int gains = F_CONTAELE(v, s.MMENUVIS, "F4", 3, "3");
  const int losses = F_CONTAELE(v, s.MMENUVIS, "F4", 3, "4");
  v.MPAGCOMP = std::max({1, listed, others, rights, gains, losses});
  TransfersF3(v, "3", v.Has(ap::kGainsF3Kind0), listed);
  TransfersF3(v, "4", v.Has(ap::kGainsF3Other), others);
  TransfersF3(v, "8", v.Has(ap::kGainsF3KindD), rights);
  ItemsF4(v, "3", 2, v.Has(ap::kF4Savings), gains);
  ItemsF4(v, "4", 3, v.Has(ap::kF4Savings), losses);
  Ln(v, {{66, v.Q(kSavingsGains)}});
  Ln(v, {{66, v.Q(kSavingsLosses)}});
  Cut(v);
}

// ---- "11" Other data, general gains, balances -----------------------------------

void VISURO10(Viewer& v) {
  Session& s = v.s;
  Template(v, "10");
  const int other = F_CONTAELE(v, s.MMENUVIS, "DC", 2, "1");
  const int general = F_CONTAELE(v, s.MMENUVIS, "F4", 3, "5");
  v.MPAGCOMP = std::max({1, other, general});

  if (Drawn(v, v.Has(ap::kOtherDataDc), other)) {
    F_IMPRLIN(v, s.MMENUVIS, "DC", 2, "1", v.MPAGACTU);
    auto value = [&](int n) { return Across(2, kCol2, [&](int k) -> Value { return V(v, k, n); }); };
    Ln(v, Numbers(v, 2, kCol2, 2));
    Ln(v, Across(2, std::array<int, 3>{0, 36, 58}.data(),
                 [&](int k) -> Value { return Used(v, k) ? Piece(Text(v, k), 1, 20) : ""; }));
    for (int n : {1, 2, 3, 4, 26}) Ln(v, value(n));
  } else {
    Skip(v, 7);
  }
  ItemsF4(v, "5", 7, v.Has(ap::kF4General), general);
  if (v.MPAGACTU == 1 && v.Has(ap::kGainsF5)) {
    F_VISULIN(v, s.MMENUVIS, "F5", 1, "F5");
    const auto& e = v.sheet.A_ELEM[3];
    Ln(v);
    for (int n = 1; n <= 5; ++n) {
      Ln(v, {{50, e[static_cast<size_t>(n)]}, {66, e[static_cast<size_t>(n + 12)]}});
    }
    for (int n = 7; n <= 12; ++n) Ln(v, {{66, e[static_cast<size_t>(n)]}});
  } else {
    Skip(v, 12);
  }
  Ln(v);
  Ln(v, {{66, v.Q(kGeneralGainsF2)}});
  Ln(v, {{66, v.Q(kGeneralGainsF4)}});
  Ln(v, {{66, v.Q(kGeneralGainsOther)}});
  Ln(v, {{66, v.Q(kGeneralLosses)}});
  Ln(v, {{66, v.Q(kGeneralGains)}});
  Ln(v, {{66, v.Q(kSavingsGains)}});
  Ln(v, {{66, v.Q(kSavingsLosses)}});
  Ln(v, {{66, v.Q(kSavingsGainsBalance)}});
  Cut(v);
}

}  // namespace declarix::view
