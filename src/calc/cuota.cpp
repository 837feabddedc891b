#include "calc/cuota.h"

#include <algorithm>

#include "calc/figures.h"
#include "calc/scales_2018.h"
#include "calc/slots.h"

namespace declarix::calc {

namespace {

constexpr ScaleResult kNothing{};

void Record(Session& s, const ScaleResult& r, int slot_tax, int slot_tax_at_lower, int slot_lower,
            int slot_rate) {
  if (slot_tax > 0) s.A_LIQUI[slot_tax] = r.tax;
  if (slot_tax_at_lower > 0) s.A_LIQUI[slot_tax_at_lower] = r.tax_at_lower;
  if (slot_lower > 0) s.A_LIQUI[slot_lower] = r.lower;
  if (slot_rate > 0) s.A_LIQUI[slot_rate] = r.rate.PercentAsMoney();
}

}  // namespace

ScaleResult F_CUO(Session& s, const Scale& scale, Money base, int slot_tax, int slot_tax_at_lower,
                  int slot_lower, int slot_rate) {
  ScaleResult r = ApplyIncomeScale(scale, base);
  Record(s, r, slot_tax, slot_tax_at_lower, slot_lower, slot_rate);
  return r;
}

ScaleResult F_CUO00(Session& s, Money base, int slot_tax, int slot_tax_at_lower, int slot_lower,
                    int slot_rate) {
  return F_CUO(s, y2018::StateScale(), base, slot_tax, slot_tax_at_lower, slot_lower, slot_rate);
}

ScaleResult F_CUOCOM(Session& s, int region, Money base, int slot_tax, int slot_tax_at_lower,
                     int slot_lower, int slot_rate) {
  const Scale* scale = y2018::RegionalScale(region);
  if (scale == nullptr) {
    Record(s, kNothing, slot_tax, slot_tax_at_lower, slot_lower, slot_rate);
    return kNothing;
  }
  return F_CUO(s, *scale, base, slot_tax, slot_tax_at_lower, slot_lower, slot_rate);
}

GeneralBaseSplit SplitGeneralBase(Money base, Money annuities, Money exempt) {
  GeneralBaseSplit split;
  const bool apart = annuities > Money() && base > annuities;
  split.annuities = (base > Money() && base > annuities) ? annuities : Money();
  split.rest = apart ? base - annuities : base;
  if (exempt > Money()) split.rest += exempt;
  split.minimum_increase = apart ? y2018::kAnnuitiesMinimumIncrease : Money();
  return split;
}

void F_CUOTAGEN(Session& s) {
  using namespace liq;
  auto& L = s.A_LIQUI;
  const int region = s.MCOMUNIDAD;
  const Money base = L[kGeneralLiquidBaseTaxed];
  const Money exempt = L[kExemptWithProgression];
  const GeneralBaseSplit split = SplitGeneralBase(base, L[kAnnuitiesToChildren], exempt);
  const Money state_minimum = L[kStateMinimumGeneral] + split.minimum_increase;
  const Money regional_minimum = L[kRegionalMinimumGeneral] + split.minimum_increase;

  // State scale: annuities, rest, minimum. Posted workers (region 21) pay
  // their special scale alone, as state share, and no regional scale.
  const bool special = y2018::SpecialScaleOnly(region);
  const Scale& state_scale = special ? *y2018::RegionalScale(region) : y2018::StateScale();
  const int scale_region = special ? 0 : region;
  F_CUO(s, state_scale, split.annuities, kStateTaxAnnuities, kStateTaxAtLimitAnnuities,
        kStateLowerLimit, kStateRateAnnuities);
  F_CUO(s, state_scale, split.rest, kStateTaxRest, kStateTaxAtLimitRest, kStateLowerLimit,
        kStateRateRest);
  F_CUO(s, state_scale, state_minimum, kStateTaxOnMinimum, 0, 0, 0);

  // Regional scale of the return's region.
  F_CUOCOM(s, scale_region, split.annuities, kRegionalTaxAnnuities, kRegionalTaxAtLimitAnnuities, 0,
           kRegionalRateAnnuities);
  F_CUOCOM(s, scale_region, split.rest, kRegionalTaxRest, kRegionalTaxAtLimitRest,
           kRegionalLowerLimit, kRegionalRateRest);
  F_CUOCOM(s, scale_region, regional_minimum, kRegionalTaxOnMinimum, 0, 0, 0);

  // The tax on the minimum never exceeds the tax on the base.
  L[kStateTaxOnMinimum] = std::min(L[kStateTaxOnMinimum], L[kStateTaxAnnuities] + L[kStateTaxRest]);
  L[kRegionalTaxOnMinimum] =
      std::min(L[kRegionalTaxOnMinimum], L[kRegionalTaxAnnuities] + L[kRegionalTaxRest]);

  // Non-residents with personal obligation and posted workers: all state.
  if (y2018::WholeTaxToState(region)) {
    L[kStateTaxAnnuities] += L[kRegionalTaxAnnuities];
    L[kStateTaxRest] += L[kRegionalTaxRest];
    L[kStateTaxOnMinimum] += L[kRegionalTaxOnMinimum];
    L[kRegionalTaxAnnuities] = Money();
    L[kRegionalTaxRest] = Money();
    L[kRegionalTaxOnMinimum] = Money();
  }

  // Exempt income taken for the rate: the tax computed on base + exempt
  // income becomes a rate (truncated to four decimals) applied to the base.
  if (exempt > Money()) {
    const Money total = base + exempt;
    if (total <= Money()) {
      for (int slot : {kStateTaxAnnuities, kRegionalTaxAnnuities, kStateTaxRest, kRegionalTaxRest,
                       kStateTaxOnMinimum, kRegionalTaxOnMinimum, kStateSavingsTaxOnMinimum,
                       kRegionalSavingsTaxOnMinimum}) {
        L[slot] = Money();
      }
    } else {
      const Rate state_rate =
          TruncatedRatio4(L[kStateTaxAnnuities] + L[kStateTaxRest] - L[kStateTaxOnMinimum], total);
      const Rate regional_rate = TruncatedRatio4(
          L[kRegionalTaxAnnuities] + L[kRegionalTaxRest] - L[kRegionalTaxOnMinimum], total);
      L[kStateTaxRest] = ApplyRate(base, state_rate);
      L[kRegionalTaxRest] = ApplyRate(base, regional_rate);
      L[kStateTaxAnnuities] = Money();
      L[kRegionalTaxAnnuities] = Money();
      L[kStateTaxOnMinimum] = Money();
      L[kRegionalTaxOnMinimum] = Money();
    }
  }

  // Savings base and the savings part of the minimum.
  const Scale& state_savings = y2018::StateSavingsScale(region);
  const Scale* regional_savings = y2018::RegionalSavingsScale(region);
  L[kStateSavingsTax] = ApplyIncomeScale(state_savings, L[kSavingsLiquidBase]).tax;
  L[kStateSavingsTaxOnMinimum] = ApplyIncomeScale(state_savings, L[kStateMinimumSavings]).tax;
  L[kRegionalSavingsTax] =
      regional_savings ? ApplyIncomeScale(*regional_savings, L[kSavingsLiquidBase]).tax : Money();
  L[kRegionalSavingsTaxOnMinimum] =
      regional_savings ? ApplyIncomeScale(*regional_savings, L[kRegionalMinimumSavings]).tax
                       : Money();

  // The gross taxes; the average rates of the general base, percentages
  // truncated to two decimals.
  DeriveGrossTaxes(s);
  const IncomeFigures& f = s.figures;
  if (base > Money()) {
    s.MTIPMEDA = TruncatedPercent(f.state_gross_general, base);
    s.MTIPMEDB = TruncatedPercent(f.regional_gross_general, base);
    s.MTIPMEDC = TruncatedPercent(f.state_gross_general + f.regional_gross_general, base);
  } else {
    s.MTIPMEDA = s.MTIPMEDB = s.MTIPMEDC = Money();
  }
}

}  // namespace declarix::calc
