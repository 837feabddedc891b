#include "calc/renta.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "calc/acumula.h"
#include "calc/figures.h"
#include "calc/liquida.h"
#include "calc/minimos.h"
#include "calc/scales_2018.h"
#include "calc/slots.h"
#include "store/family.h"

namespace declarix::calc {

using namespace y2018;

namespace {

const Money kZero;
const Money kOne = Money::Units(1);

Money NotBelowZero(Money m) { return std::max(m, kZero); }
// The smaller of an amount and a limit; a limit below 0 leaves nothing.
Money Capped(Money m, Money limit) { return std::min(m, NotBelowZero(limit)); }

const PersonRecord kBlankRecord{};

const PersonRecord& RecordOf(const FamilyData& f, int declarant) {
  if (declarant == 0) return f.head;
  const PersonRecord* p = f.Declarant(declarant);
  return p ? *p : kBlankRecord;
}

// Calls `fn` for every group (one section) of the declarant's items, in
// index order; items of a blank section are passed over.
template <class Fn>
void ForEachGroup(const FamilyData& f, int declarant, Fn fn) {
  const std::vector<const Item*> items = f.ItemsOf(declarant);
  size_t i = 0;
  while (i < items.size()) {
    size_t j = i + 1;
    while (j < items.size() && items[j]->apartado == items[i]->apartado) ++j;
    if (items[i]->apartado.find_first_not_of(' ') != std::string::npos) {
      fn(std::span<const Item* const>(items.data() + i, j - i));
    }
    i = j;
  }
}

// Visits the declarants of the return with the couple's common items first
// (at 0.50) for the spouses, as both readings of the items do.
template <class Fn>
void ForEachReturnGroup(const Session& s, const FamilyData& f, std::string_view decls, Fn fn) {
  const bool common = !s.MMENUDECLA.empty() && s.MMENUDECLA[0] == '0';
  for (size_t p = 0; p < decls.size(); ++p) {
    const int d = decls[p] - '0';
    GroupContext g;
    g.position = p + 1;
    g.disability = RecordOf(f, d).disability;
    if (common && (d == 1 || d == 2)) {
      g.half = true;
      ForEachGroup(f, 0, [&](std::span<const Item* const> group) { fn(g, group); });
      g.half = false;
    }
    ForEachGroup(f, d, [&](std::span<const Item* const> group) { fn(g, group); });
  }
}

// Welfare-plan limits of each declarant and the reduction totals.
void PlanReductions(Session& s) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  const size_t n = s.A_DEDU.size();
  for (size_t i = 0; i < n; ++i) {
    Money& dedu = s.A_DEDU[i];
    dedu = std::min(s.A_PLAN4[i] + s.A_PLAN7[i] + s.A_PLAN[i] + s.A_PLAN1[i], kPlanCap);
    s.A_PLAND[i] = std::min(s.A_PLAND[i], kPlanD);
    s.A_PLAND1[i] = Capped(s.A_PLAND1[i], kPlanD - s.A_PLAND[i]);
    dedu += s.A_PLAND[i] + s.A_PLAND1[i];
    const Money income = s.A_TRA_REG[i] + s.A_EMP[i];
    dedu = income < kZero ? kZero : std::min(dedu, ApplyRate(income, kPlanIncomeShare));
    s.A_PLAN2[i] = Capped(s.A_PLAN2[i], kPlanDisabledCap - s.A_PLAN9[i]);
    dedu = Capped(dedu, kPlanDisabledCap - s.A_PLAN9[i] - s.A_PLAN2[i]);
    s.A_PLAN5[i] = std::min(s.A_PLAN5[i], kPlanSpouseCap);
    s.A_PLANP[i] = std::min(s.A_PLANP[i], kProtectedPatrimonyCap);
    s.A_PLAN3[i] = Capped(s.A_PLAN3[i], kProtectedPatrimonyCap - s.A_PLANP[i]);
    s.A_PLAN0[i] = std::min(s.A_PLAN0[i], kProtectedPatrimonyCap);
    s.A_PLAN8[i] = Capped(s.A_PLAN8[i], kProtectedPatrimonyCap - s.A_PLAN0[i]);
    if (income > kZero) {
      s.A_PLANM[i] = std::min(s.A_PLANM[i], income);
      s.A_PLAN6[i] = Capped(s.A_PLAN6[i], income - s.A_PLANM[i]);
    }
    s.A_PLANM[i] = std::min(s.A_PLANM[i], kPlanDisabledCap);
    s.A_PLAN6[i] = Capped(s.A_PLAN6[i], kPlanDisabledCap - s.A_PLANM[i]);
  }
  Money protected_patrimony, general, disabled, spouse, plan_m;
  for (size_t i = 0; i < n; ++i) {
    protected_patrimony += s.A_PLAN0[i] + s.A_PLAN8[i];
    general += s.A_DEDU[i];
    disabled += s.A_PLAN9[i] + s.A_PLANP[i] + s.A_PLAN2[i] + s.A_PLAN3[i];
    spouse += s.A_PLAN5[i];
    plan_m += s.A_PLANM[i] + s.A_PLAN6[i];
  }
  L[kProtectedPatrimony] = std::min(protected_patrimony, kProtectedPatrimonyCap);
  L[kPlanReduction] = general;
  L[kDisabledPlanReduction] = std::min(disabled, kPlanDisabledCap);
  L[kSpousePlanReduction] = spouse;
  L[kPlanMReduction] = std::min(plan_m, kPlanDisabledCap);
}

// Savings taxable base: the gains balance and the capital income, each
// offset by the negative balance of the other (25 % limits) and by the
// pending balances of earlier years.
void SavingsBase(Session& s) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  L[kSavingsGainsBalance] = NotBelowZero(L[kSavingsGains] - L[kSavingsLosses]);
  L[kCopy147] = L[kPendingF4V11];
  L[kCopy185] = L[kPendingF4V15];
  L[kCopy174] = L[kPendingF4V17];
  L[kCopy186] = L[kPendingF4V21];
  L[kCopy145] = L[kPendingNegative];
  L[kCopy150] = L[kPendingGeneralLosses];

  const Money capital = L[kCapitalC1Net] + L[kSavingsCapitalD6V6] + L[kSavingsCapitalD6V7];
  Money gains_left = L[kSavingsGainsBalance];
  Money capital_left = capital;
  // Applies a balance against what is left, within `limit` when given; the
  // balance keeps what is still pending.
  auto apply = [&](int balance, int applied, Money& left, std::optional<Money> limit = {}) {
    Money a = left <= kZero ? kZero : NotBelowZero(std::min(L[balance], left));
    if (limit) a = Capped(a, *limit);
    L[applied] = a;
    left -= a;
    L[balance] -= a;
  };
  // Balances of earlier years that are capped themselves.
  auto cap_self = [&](int balance, Money& left) {
    L[balance] = left <= kZero ? kZero : NotBelowZero(std::min(L[balance], left));
    left -= L[balance];
  };

  const Money negative_capital = capital < kZero ? -capital : kZero;
  L[kCapitalNegativeOffset] =
      gains_left <= kZero ? kZero : std::min(negative_capital, ApplyRate(gains_left, kOffsetShare));
  gains_left -= L[kCapitalNegativeOffset];

  cap_self(kPendingF4V11, gains_left);
  apply(kPendingF4V15, kApplied185Gains, gains_left);
  apply(kPendingF4V12, kApplied146Gains, gains_left);
  apply(kPendingF4V13, kApplied221Gains, gains_left);
  apply(kPendingF4V14, kApplied239Gains, gains_left);

  const Money balance = L[kSavingsGains] - L[kSavingsLosses];
  const Money negative_gains = balance < kZero ? -balance : kZero;
  L[kGainsNegativeOffset] = capital_left <= kZero
                                ? kZero
                                : std::min(negative_gains, ApplyRate(capital_left, kOffsetShare));
  capital_left -= L[kGainsNegativeOffset];

  cap_self(kPendingF4V17, capital_left);
  apply(kPendingF4V21, kApplied186Capital, capital_left);
  apply(kPendingF4V18, kApplied152Capital, capital_left);
  apply(kPendingF4V19, kApplied222Capital, capital_left);
  apply(kPendingF4V20, kApplied240Capital, capital_left);

  // Capital-income balances against gains: one 25 % limit for all of them.
  const Money gains_quarter = ApplyRate(L[kSavingsGainsBalance], kOffsetShare);
  apply(kPendingF4V21, kApplied186Gains, gains_left);
  apply(kPendingF4V18, kApplied152Gains, gains_left, gains_quarter - L[kCapitalNegativeOffset]);
  apply(kPendingF4V19, kApplied222Gains, gains_left,
        gains_quarter - L[kCapitalNegativeOffset] - L[kApplied152Gains]);
  apply(kPendingF4V20, kApplied240Gains, gains_left,
        gains_quarter - L[kCapitalNegativeOffset] - L[kApplied152Gains] - L[kApplied222Gains]);

  // Gains balances against capital income: one 25 % limit for all of them.
  const Money capital_quarter = ApplyRate(capital, kOffsetShare);
  apply(kPendingF4V15, kApplied185Capital, capital_left);
  if (capital <= kZero) {
    L[kApplied146Capital] = kZero;
  } else {
    apply(kPendingF4V12, kApplied146Capital, capital_left,
          capital_quarter - L[kGainsNegativeOffset]);
  }
  apply(kPendingF4V13, kApplied221Capital, capital_left,
        capital_quarter - L[kGainsNegativeOffset] - L[kApplied146Capital]);
  apply(kPendingF4V14, kApplied239Capital, capital_left,
        capital_quarter - L[kGainsNegativeOffset] - L[kApplied146Capital] - L[kApplied221Capital]);

  Money base = L[kSavingsGainsBalance] - L[kCapitalNegativeOffset] - L[kPendingF4V11] -
               L[kApplied185Gains] - L[kApplied146Gains] - L[kApplied221Gains] -
               L[kApplied239Gains] - L[kApplied186Gains] - L[kApplied152Gains] -
               L[kApplied222Gains] - L[kApplied240Gains];
  if (capital > kZero) {
    base += capital - L[kGainsNegativeOffset] - L[kPendingF4V17] - L[kApplied186Capital] -
            L[kApplied152Capital] - L[kApplied222Capital] - L[kApplied240Capital] -
            L[kApplied185Capital] - L[kApplied146Capital] - L[kApplied221Capital] -
            L[kApplied239Capital];
  }
  L[kSavingsTaxableBase] = base;
}

// The filing obligation ("+" stays "+").
void FilingObligation(Session& s) {
  using namespace liq;
  const auto& L = s.A_LIQUI;
  const Money work = s.figures.work_income;
  const Money total =
      work + L[kCapitalC1Gross] + L[kCapitalC2Gross] + L[kRealEstateV9] + s.MPROFESI + s.MGANANCIA;
  if (s.MOBLDEC == "-" && total <= kObligationSmallIncome &&
      L[kGeneralLosses] + L[kSavingsLosses] < kObligationSmallLosses) {
    return;
  }
  bool obliged = false;
  if (work > kObligationWorkLimit) {
    obliged = true;
  } else if (work > kObligationWorkLimitLowered) {
    obliged =
        s.MPENSION == "+" || (s.MTRABAJOS > 1 && work - s.MTRABAUNO > kObligationSecondPayers);
  }
  if (L[kRealEstateNet] + L[kObligationCapital] > kObligationRealEstateCapital) obliged = true;
  if (L[kCapitalC1Gross] + L[kCapitalC2Gross] + L[kGeneralGainsF2] + L[kObligationF3] >
      kObligationCapitalGains) {
    obliged = true;
  }
  if (L[kRealEstateV9] > kZero) obliged = true;
  for (int flag :
       {apartado::kBusinessD1, apartado::kBusinessD2, apartado::kBusinessD4, apartado::kBusinessD5,
        apartado::kAttributedD6, apartado::kImputedE2, apartado::kImputedE3, apartado::kImputedE4,
        apartado::kImputedE5, apartado::kGainsF2, apartado::kGainsF3Kind8, apartado::kGainsF3Kind0,
        apartado::kGainsF3Other, apartado::kF4Savings, apartado::kF4General}) {
    if (!s.A_APARTADO[flag].is_zero()) obliged = true;
  }
  if (obliged) s.MOBLDEC = "+";
}

// Pages of the income form that carry data.
void IncomePages(Session& s) {
  using namespace apartado;
  auto flag = [&](int f) { return !s.A_APARTADO[f].is_zero(); };
  auto any = [&](std::initializer_list<int> fs) {
    for (int f : fs) {
      if (flag(f)) return true;
    }
    return false;
  };
  auto page = [&](int p, bool on) {
    if (on) s.A_PAGINA[p] = kOne;
  };
  const auto& L = s.A_LIQUI;
  page(1, true);
  page(2, any({kWork, kCapitalC1}));
  page(3, any({kCapitalC2, kRealEstateLetV5}));
  page(4, any({kBusinessD1, kBusinessD2}));
  page(5, flag(kBusinessD4));
  page(6, flag(kBusinessD5));
  page(7, flag(kAttributedD6));
  page(8, any({kImputedE2, kImputedE3, kImputedE4, kImputedE5, kGainsF2}));
  page(9, any({kGainsF3V30, kGainsF3Kind8, kGainsF3Kind0, kGainsF3KindD}));
  page(10, any({kGainsF3Other, kGainsF3Kind9, kF4Savings}));
  for (int p = 11; p <= 17; ++p) page(p, true);
  page(18, flag(kDonationsOd));
  page(19, any({kDonationsOd, apartado::kCarriedM5}) || L[liq::kDeductionDc6] > kZero ||
               L[liq::kDeductionDc16] > kZero || s.A_DC[dc::kDc16].value_or(Money()) > kZero);
  page(20, any({kCarriedM4, apartado::kCarriedM5}));
  page(21, flag(kRegionalDa));
  page(22, any({kRealEstateExpenses, kGainsF5Annex, kGainsF5, kPending145, kPendingGains}));
  page(23, any({kPendingCapital, kPlans}));
  page(24, flag(kPendingGeneralLosses) || L[liq::kGeneralLiquidBase] < kZero);
}

// Income and obligation of a child who files (CLA "+", declarant n + 2),
// for the descendants minimum of the parents' and the joint return.
void ChildFigures(const Session& s, const FamilyData& f, int child, CalcMode mode, ChildData* c) {
  const int decl = child + 2;
  if (mode == CalcMode::kStored) {
    const PersonRecord* p = f.Declarant(decl);
    c->income = p ? p->basegen + p->baseesp : kZero;
    c->obliged = p ? p->obldec : ' ';
    return;
  }
  Session own;
  own.MNUMERO = s.MNUMERO;
  own.MMENUDECLA = s.MMENUDECLA;
  own.MOBLDEC = "-";
  own.MCLADEC = "O";
  F_REDCALRE(own, f, std::string(1, static_cast<char>('0' + decl)));
  c->income = own.A_LIQUI[liq::kGeneralTaxableBase] + own.A_LIQUI[liq::kSavingsTaxableBase];
  c->obliged = own.MOBLDEC.empty() ? ' ' : own.MOBLDEC[0];
}

int YearOf(Date d) {
  int y = 0, m = 0, day = 0;
  d.ToYmd(&y, &m, &day);
  return y;
}

}  // namespace

void F_REDCALRE(Session& s, const FamilyData& f, std::string_view decls) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  L.fill(Money());
  s.A_DC.fill(Money());
  s.A_APARTADO.fill(Money());
  s.A_PAGINA.fill(Money());
  s.figures = IncomeFigures{};
  ResetPlanArrays(s, decls.size());
  s.MTRABAUNO = s.MGANANCIA = s.MPROFESI = s.M_ASISMAX = Money();
  s.MTRABAJOS = 0;
  s.MPENSION = "-";
  s.MTIPMEDA = s.MTIPMEDB = s.MTIPMEDC = Money();

  // Accumulation.
  ForEachReturnGroup(s, f, decls, [&](const GroupContext& g, std::span<const Item* const> group) {
    F_ACUMRENT(s, g, group);
  });

  // Net work income and its allowances.
  ApplyWorkAllowances(s, s.M_ASISMAX);
  L[kWorkReduction] = kZero;
  L[kWorkNet] = s.figures.work_net_after_allowances;

  // General taxable base.
  L[kGeneralIncome] = L[kWorkNet] + L[kCapitalC2Net] + L[kRealEstateNet] + L[kRealEstateV19] +
                      L[kBusinessD12Net] + L[kAttributedD6V5] + L[kAttributedD6V11] +
                      L[kAttributedD6V15] + L[kBusinessD4Net] + L[kBusinessD5Net] + L[kImputedE2] +
                      L[kImputedE3] + L[kImputedE4V1] + L[kImputedE5];
  L[kGeneralGains] =
      L[kGeneralGainsF2] + L[kGeneralGainsF4] + L[kGeneralGainsOther] - L[kGeneralLosses];
  L[kGeneralTaxableBase] = L[kGeneralIncome] + L[kGeneralGains];

  PlanReductions(s);
  SavingsBase(s);

  L[kWithheldTotal] = L[kWithheldWork] + L[kWithheldCapital] + L[kWithheldRealEstate] +
                      L[kWithheldBusiness1] + L[kWithheldBusiness2] + L[kWithheldGains] +
                      L[kWithheldE2] + L[kImputedE4V3] + L[kWithheldDc30] + L[kWithheldDc19] +
                      L[kWithheldD6];

  FilingObligation(s);
  for (int slot :
       {kPendingNegative, kPendingF4V12, kPendingF4V11, kPendingGeneralLosses, kPendingF4V18}) {
    if (L[slot] > kZero) s.MCLADEC = "O";
  }
  IncomePages(s);
}

void F_CALCUDED(Session& s, const FamilyData& f, std::string_view decls, int declarant,
                CalcMode mode) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  const bool joint = declarant == 0;
  const PersonRecord& own = RecordOf(f, declarant);

  // The first half's figures: as the driver has just left them, or as
  // stored when the returns were finished.
  Money basegen = L[kGeneralTaxableBase], baseesp = L[kSavingsTaxableBase];
  Money retencion = L[kWithheldTotal], anuhijos = L[kAnnuitiesToChildren];
  Money redulim, reduliq;
  if (mode == CalcMode::kStored) {
    basegen = own.basegen;
    baseesp = own.baseesp;
    retencion = own.retencion;
    anuhijos = own.anuhijos;
    redulim = own.redulim;
    reduliq = own.reduliq;
  }

  ClearLiquidationSlots(s);
  ForEachReturnGroup(s, f, decls, [&](const GroupContext& g, std::span<const Item* const> group) {
    ReadLiquidationGroup(s, g, group);
  });

  // Personal and family minimums.
  MinimumsInput in;
  in.region = s.MCOMUNIDAD;
  in.year = YearOf(s.MRENPERFIN);
  in.joint = joint;
  in.declarant = static_cast<char>('0' + declarant);
  in.birth = own.birth;
  in.disability = own.disability;
  in.spouse = f.head.spouse;
  in.spouse_birth = f.head.spouse_birth;
  in.spouse_disability = f.head.spouse_disability;
  in.children.assign(f.head.children.begin(), f.head.children.end());
  in.members.assign(f.head.members.begin(), f.head.members.end());
  if (joint || declarant == 1 || declarant == 2) {
    for (size_t n = 0; n < in.children.size(); ++n) {
      if (in.children[n].cla == '+')
        ChildFigures(s, f, static_cast<int>(n) + 1, mode, &in.children[n]);
    }
  }
  ApplyMinimums(s, ComputeMinimums(in));

  L[kSavingsTaxableBase] = baseesp;
  L[kWithheldTotal] = retencion;
  L[kAnnuitiesToChildren] = NotBelowZero(anuhijos);
  ApplyWorkIncome(s, basegen + baseesp, s.M_ASISMAX, s.MPERITRA);
  OffsetGeneralBase(s);

  const ReductionList reductions = mode == CalcMode::kStored
                                       ? ReductionsFromStored(s, redulim, reduliq)
                                       : ReductionsFromVector(s);
  LiquidationStage(s, reductions);
  DeriveViewPages(s);
}

int ReturnRegion(const FamilyData& f, int declarant) {
  if (declarant == 0) return f.head.region;
  const PersonRecord* p = f.Declarant(declarant);
  return p && p->region != 0 ? p->region : f.head.region;
}

std::string ReturnDeclarants(const FamilyData& f, int declarant) {
  if (declarant != 0) return std::string(1, static_cast<char>('0' + declarant));
  std::string keys = f.MenuDecla();
  if (!keys.empty() && keys[0] == '0') keys.erase(0, 1);
  return keys;
}

void ComputeIncomeReturn(Session& s, const FamilyData& f, int declarant, CalcMode mode) {
  s.MNUMERO = f.family;
  s.MMENUDECLA = f.MenuDecla();
  s.MCOMUNIDAD = ReturnRegion(f, declarant);
  s.MCONYUCOM = ReturnRegion(f, 2);
  s.MPERITRA = f.head.period.empty() ? s.MRENPERFIN : f.head.period;
  s.MOBLDEC = "-";
  s.MCLADEC = "O";
  const std::string decls = ReturnDeclarants(f, declarant);
  F_REDCALRE(s, f, decls);
  F_CALCUDED(s, f, decls, declarant, mode);
}

Status ReadWealthReturnItems(table::WorkAreas& areas, const FamilyData& f, int decl,
                             std::vector<WealthItem>* items) {
  const std::string keys = f.MenuDecla();
  if (!keys.empty() && keys[0] == '0' && (decl == 1 || decl == 2)) {
    Status st = ReadWealthItems(areas, f.family, 0, true, items);
    if (!st.ok()) return st;
  }
  return ReadWealthItems(areas, f.family, decl, false, items);
}

void ComputeWealthReturn(Session& s, const FamilyData& f, int decl,
                         std::span<const WealthItem> items) {
  const PersonRecord& d = RecordOf(f, decl);
  const int region = ReturnRegion(f, decl);
  // The cover keeps the first declarant's wealth-tax obligation on the head
  // record.
  const char nonresident = d.nonresident == ' ' && decl == 1 ? f.head.nonresident : d.nonresident;
  s.MNUMERO = f.family;
  s.MMENUDECLA = f.MenuDecla();
  F_REDCALPA(s, WealthDeclarant{region, d.disability, nonresident, d.bienextr}, items);

  WealthLimitInput in;
  in.region = region;
  in.nonresident = nonresident;
  in.income_return = f.head.eledeclar;
  in.tax_paid_abroad = d.cuotaext;
  in.base_abroad = d.baseext;
  in.base_ceuta_melilla = d.baseceu;
  in.base_no_income = d.baseno;
  in.bonus_galicia = d.bienval;
  in.bonus_declared = d.biencat;
  const bool joint = f.head.eledeclar == store::kJoint;
  const PersonRecord& income = joint ? f.head : d;
  in.income_tax = income.patcuotr;
  in.income_bases = income.patgener;
  in.income_dividends = income.patdivir;
  in.savings_base = income.basahorro;
  in.savings_tax = income.cuoahorro;
  if (joint) {
    Money no_income = f.head.baseno;
    for (int n = 1; n <= 8; ++n) {
      if (const PersonRecord* p = f.Declarant(n)) no_income += p->baseno;
    }
    in.family_base_no_income = no_income;
    in.family_taxable_base = f.head.basepat;
    in.family_full_tax = f.head.cuotapat;
  }
  F_PATINGRE(s, in);
}

}  // namespace declarix::calc
