#include "calc/figures.h"

#include <algorithm>

#include "calc/scales_2018.h"
#include "calc/slots.h"

namespace declarix::calc {

Money StateHalf(Money amount) { return ApplyRate(amount, y2018::kStateHalf); }
Money RegionalHalf(Money amount) { return amount - StateHalf(amount); }

void DeriveGrossTaxes(Session& s) {
  using namespace liq;
  const auto& L = s.A_LIQUI;
  IncomeFigures& f = s.figures;
  f.state_gross_general = L[kStateTaxAnnuities] + L[kStateTaxRest] - L[kStateTaxOnMinimum];
  f.regional_gross_general =
      L[kRegionalTaxAnnuities] + L[kRegionalTaxRest] - L[kRegionalTaxOnMinimum];
  f.state_gross_savings = L[kStateSavingsTax] - L[kStateSavingsTaxOnMinimum];
  f.regional_gross_savings = L[kRegionalSavingsTax] - L[kRegionalSavingsTaxOnMinimum];
  f.state_gross = f.state_gross_general + f.state_gross_savings;
  f.regional_gross = f.regional_gross_general + f.regional_gross_savings;
  const Money base = L[kSavingsLiquidBase];
  const bool taxed = base > Money();
  f.state_savings_rate = taxed ? RoundedPercent(f.state_gross_savings, base) : Money();
  f.regional_savings_rate = taxed ? RoundedPercent(f.regional_gross_savings, base) : Money();
}

void DeriveNetTaxTotals(Session& s) {
  using namespace liq;
  const auto& L = s.A_LIQUI;
  IncomeFigures& f = s.figures;
  f.state_net_total = L[kStateNetTax] + L[kAddedDc20] + L[kAddedDc21] + StateHalf(L[kAddedDc7]) +
                      StateHalf(L[kAddedDc8]);
  f.regional_net_total = L[kRegionalNetTax] + RegionalHalf(L[kAddedDc7]) +
                         RegionalHalf(L[kAddedDc8]) + L[kAddedDc22] + L[kAddedDc23];
  f.net_total = f.state_net_total + f.regional_net_total;
  f.regional_share_deductions =
      StateHalf(L[kUnused70] + L[kDoubleTaxation] + L[kDeductionDc24] + L[kUnused142]);
  f.regional_share = std::max(f.regional_net_total - f.regional_share_deductions, Money());
}

void DeriveViewPages(Session& s) {
  using namespace liq;
  auto flag = [&s](int n) { return s.A_APARTADO[static_cast<size_t>(n)] > Money(); };
  const auto& L = s.A_LIQUI;
  Slots<Money, 24>& pages = s.figures.view_pages;
  pages = s.A_PAGINA;
  auto set = [&pages](int entry, bool on) {
    if (on) pages[static_cast<size_t>(entry)] = Money::Units(1);
  };
  set(18, L[kDeductionDc6] > Money());
  set(8, flag(apartado::kGainsF3V30) || flag(apartado::kGainsF3Kind8));
  set(9, flag(apartado::kGainsF3Kind0) || flag(apartado::kGainsF3KindD));
  set(20, L[kUnused89] + L[kRegionalDeductions] > Money());
  // The view's pages gather sections of several form pages: "8 " also
  // shows the "E2" items, "10" the "F3" items of other kinds and the "F4"
  // savings items, "11" the "DC", "F4" general and "F5" items, "20" the
  // carried-forward "M4" deductions.
  set(7, flag(apartado::kImputedE2));
  set(9, flag(apartado::kGainsF3Other) || flag(apartado::kF4Savings));
  set(10, flag(apartado::kOtherDataDc) || flag(apartado::kF4General) || flag(apartado::kGainsF5));
  set(19, flag(apartado::kCarriedM4));
}

}  // namespace declarix::calc
