#include "calc/patrimonio.h"

#include <algorithm>

#include "calc/scales_2018.h"
#include "calc/slots.h"

namespace declarix::calc {

namespace {

const Money kOne = Money::Units(1);
const Money kHundred = Money::Units(100);

Money NotBelowZero(Money m) { return m > Money() ? m : Money(); }

bool Present(const Session& s, int first, int last) {
  for (int k = first; k <= last; ++k) {
    if (!s.A_CLAVE[k].is_zero()) return true;
  }
  return false;
}

// Wealth form pages that carry data, from the keys present.
void SetWealthPages(Session& s) {
  using namespace pat;
  auto mark = [&](int page, bool on) {
    if (on) s.A_PAGINAPA[page] = kOne;
  };
  mark(1, true);
  mark(2, Present(s, kKeyA, kKeyB));
  mark(3, Present(s, kKeyC1, kKeyC3));
  mark(4, Present(s, kKeyD, kKeyE2));
  mark(5, Present(s, kKeyF1, kKeyF3));
  mark(6, Present(s, kKeyF4, kKeyH) || Present(s, kKeyF6, kKeyF6));
  mark(7, Present(s, kKeyI, kKeyL));
  mark(8, Present(s, kKeyM, kDebts));
  mark(9, true);
  mark(10, true);
}

}  // namespace

bool WealthRealObligation(char declaext) {
  return declaext == '+' || declaext == '1' || declaext == '3';
}

ScaleResult F_CUOPATRI(Session& s, int region) {
  const Scale& scale = y2018::WealthScale(region);
  const Money rate_base = s.MBASLIQ + s.MBIENEXTR;
  ScaleResult r = ApplyWealthScale(scale, rate_base);
  if (s.MBIENEXTR > Money() && rate_base > Money()) {
    // The exempt assets raise the rate only: the tax of the whole is spread
    // over the liquid base at its average, truncated to four decimals.
    s.MCUOINT = ApplyRate(s.MBASLIQ, TruncatedRatio4(r.tax, rate_base));
  } else {
    s.MCUOINT = r.tax;
  }
  return r;
}

void F_REDCALPA(Session& s, const WealthDeclarant& d, std::span<const WealthItem> items) {
  using namespace pat;
  s.MTOTBIE = s.MBASIMP = s.MDEDGEN = s.MBASLIQ = s.MCUOINT = Money();
  s.A_LIQUIPAT.fill(Money());
  s.A_CLAVE.fill(Money());
  s.A_PAGINAPA.fill(Money());
  s.MOBLDEC = "-";
  s.MSUMVIVHAB = s.MSUMVIVEXE = Money();
  s.MBIENEXTR = d.exempt_for_rate;
  s.MCATALAN = (d.region >= 1 && d.region <= 17) ? d.region : 0;

  for (const WealthItem& item : items) {
    const int slot = item.clave.size() == 2 ? SlotOfKey(item.clave[0], item.clave[1]) : 0;
    if (slot == 0) continue;
    const Money value = item.half ? ApplyRate(item.valor, Rate{1, 2}) : item.valor;
    s.A_LIQUIPAT[slot] += value;
    s.A_CLAVE[slot] = kOne;
    if (slot == kKeyA && item.dwelling) s.MSUMVIVHAB += value;
  }
  SetWealthPages(s);

  // Habitual dwelling: exempt up to the cap.
  s.MSUMVIVEXE = std::min(s.MSUMVIVHAB, y2018::kDwellingExemptionCap);
  s.A_LIQUIPAT[kKeyA] -= s.MSUMVIVEXE;

  Money total;
  for (int k = kKeyA; k <= kKeyO; ++k) total += s.A_LIQUIPAT[k];
  s.MTOTBIE = total - s.A_LIQUIPAT[kKeyC3] - s.A_LIQUIPAT[kKeyF5];
  s.MBASIMP = s.MTOTBIE - s.A_LIQUIPAT[kDebts];

  const Money gross_assets =
      s.MTOTBIE + s.MSUMVIVEXE + s.A_LIQUIPAT[kKeyC3] + s.A_LIQUIPAT[kKeyF5] + s.A_LIQUIPAT[kKeyF6];
  if (gross_assets > y2018::kWealthObligationThreshold) s.MOBLDEC = "+";

  s.MDEDGEN =
      y2018::WealthExemptMinimum(d.region, d.disability, WealthRealObligation(d.nonresident));
  s.MBASLIQ = NotBelowZero(s.MBASIMP - s.MDEDGEN);
  F_CUOPATRI(s, s.MCATALAN);
}

void F_PATINGRE(Session& s, const WealthLimitInput& in) {
  s.MTIPMED = s.MCUOEXT = s.MPOREXT = s.MDEDEXT = Money();
  s.MBASCEU = s.MPORCEU = s.MDEDCEU = Money();
  s.MPARINT = s.MSUMCUO = s.MLIMIRP = s.MDEDEXC = s.MDEDLIM = s.MDEDEFE = Money();
  s.MCUOEFE = s.MCUOMIN = s.MBIENVAL = s.MBIENCAT = s.MCUOING = Money();
  s.MPATGENER = s.MPATDIVIR = s.MBASAHORRO = s.MCUOIRP = s.MCUOAHORRO = Money();

  // Taxed by real obligation: no limit, deductions or bonuses.
  if (WealthRealObligation(in.nonresident)) {
    s.MCUOING = s.MCUOINT;
    if (s.MCUOING > Money()) s.MOBLDEC = "+";
    return;
  }
  s.MPATGENER = in.income_bases;
  s.MPATDIVIR = in.income_dividends;
  s.MBASAHORRO = in.savings_base;
  s.MCUOIRP = in.income_tax;
  s.MCUOAHORRO = in.savings_tax;

  // Tax paid abroad: at most the average rate on the base of the assets abroad.
  if (s.MBASLIQ > Money()) s.MTIPMED = MulDiv(s.MCUOINT, kHundred, s.MBASLIQ);
  s.MCUOEXT = in.tax_paid_abroad;
  s.MPOREXT = ApplyRate(in.base_abroad, PercentRate(s.MTIPMED));
  s.MDEDEXT = std::min(s.MCUOEXT, s.MPOREXT);

  // Ceuta and Melilla: a bonus on the part of the tax of those assets, the
  // part being in proportion to the taxable base.
  s.MBASCEU = in.base_ceuta_melilla;
  if (s.MBASIMP > Money()) s.MPORCEU = MulDiv(s.MBASCEU, s.MCUOINT, s.MBASIMP);
  s.MDEDCEU = ApplyRate(s.MPORCEU, y2018::kCeutaMelillaBonus);

  // Joint limit with the income tax: wealth tax on the assets that produce
  // income plus income tax may not exceed 60 % of the income bases; the
  // excess reduces the wealth tax, by at most 80 % of it.
  const bool joint = in.income_return == 'C';
  const Money taxable = joint ? in.family_taxable_base : s.MBASIMP;
  const Money no_income = joint ? in.family_base_no_income : in.base_no_income;
  const Money full_tax = joint ? in.family_full_tax : s.MCUOINT;
  if (taxable > Money()) s.MPARINT = MulDiv(taxable - no_income, full_tax, taxable);
  s.MSUMCUO = in.income_tax - in.savings_tax + s.MPARINT;
  s.MLIMIRP = NotBelowZero(
      ApplyRate(in.income_bases + in.income_dividends - in.savings_base, y2018::kIncomeLimitShare));
  s.MDEDLIM = ApplyRate(full_tax, y2018::kMaxLimitReduction);
  Money reduction;
  if (s.MLIMIRP < s.MSUMCUO) {
    s.MDEDEXC = in.income_return == ' ' ? Money() : s.MSUMCUO - s.MLIMIRP;
    reduction = std::min(s.MDEDEXC, s.MDEDLIM);
    if (joint) {
      reduction = full_tax > Money() ? MulDiv(reduction, s.MCUOINT, full_tax) : Money();
    }
  }
  s.MDEDEFE = reduction;
  s.MCUOEFE = s.MCUOINT - reduction;

  s.MDEDCEU = std::min(s.MDEDCEU, ApplyRate(s.MCUOEFE, y2018::kCeutaMelillaBonus));
  Money tax = NotBelowZero(s.MCUOEFE - s.MDEDEXT - s.MDEDCEU);
  s.MCUOMIN = tax;

  // Regional bonuses.
  if (in.region == y2018::kRegionGalicia) {
    s.MBIENVAL = NotBelowZero(std::min(in.bonus_galicia, tax));
  }
  tax -= s.MBIENVAL;
  switch (y2018::RegionalWealthBonus(in.region)) {
    case y2018::WealthBonus::kWhole:
      s.MBIENCAT = tax;
      break;
    case y2018::WealthBonus::kRioja:
      s.MBIENCAT = ApplyRate(tax, y2018::kRiojaBonus);
      break;
    case y2018::WealthBonus::kDeclaredCapped:
      if (s.MBASIMP > Money()) s.MBIENCAT = NotBelowZero(std::min(in.bonus_declared, tax));
      break;
    case y2018::WealthBonus::kNone:
      break;
  }
  s.MCUOING = NotBelowZero(tax - s.MBIENCAT);
  if (s.MCUOING > Money()) s.MOBLDEC = "+";
}

}  // namespace declarix::calc
