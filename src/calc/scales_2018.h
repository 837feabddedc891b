// Tax year 2018: the scales, limits and amounts of the law that the
// computation applies. Everything that a new tax year may change lives here
// (the bracket rows in scales_2018.cpp); the formulas only read it.
//
// Legal references: LIRPF = Ley 35/2006 del Impuesto sobre la Renta de las
// Personas Fisicas; LIP = Ley 19/1991 del Impuesto sobre el Patrimonio; both
// as in force for 2018, and the regional laws named beside each table.
#pragma once

#include <span>

#include "base/date.h"
#include "base/money.h"
#include "calc/scale.h"

namespace declarix::calc::y2018 {

using namespace declarix::money_literals;

// ---------------------------------------------------------------------------
// Scales.

// F_CUO00: state scale of the general base.
const Scale& StateScale();
// Regional scale of the general base for a region code (F_CUO01 .. F_CUO21),
// or nullptr when the region has none (14, 15 and any unknown code).
const Scale* RegionalScale(int region);
// True for the regions whose whole tax goes to the state share (20
// non-resident with personal obligation, 21 change of residence).
bool WholeTaxToState(int region);
// True for region 21: posted workers pay the special scale of LIRPF art. 93
// (F_CUO21) alone, all of it state share, and not the state scale besides.
bool SpecialScaleOnly(int region);
// Savings scale: the state share (whole scale for regions 20 and 21), and the
// regional share (nullptr for regions 20 and 21).
const Scale& StateSavingsScale(int region);
const Scale* RegionalSavingsScale(int region);
// Wealth scale of the region of the wealth scale (MCATALAN: the region code
// when 1 to 17, else 0); regions without their own scale use the state one.
const Scale& WealthScale(int region);
// Every table of the year, income and wealth, state and regional, each once
// (scales shared by several regions appear once per name).
std::span<const Scale* const> AllScales();

// ---------------------------------------------------------------------------
// Income tax: personal and family minimums (LIRPF arts. 57 to 61 and the
// regional amounts of the Balearic Islands and Madrid).

inline constexpr int kOlderAge = 65;
inline constexpr int kOldestAge = 75;
inline constexpr int kRegionBaleares = 4;
inline constexpr int kRegionMadrid = 12;

struct RegionalAmount {
  Money state;
  Money regional_default;
  Money regional_baleares;  // region 4
};

inline constexpr RegionalAmount kPersonalMinimum{5550.00_eur, 5550.00_eur, 6105.00_eur};
inline constexpr RegionalAmount kPersonalOver65{1150.00_eur, 1150.00_eur, 1265.00_eur};
inline constexpr RegionalAmount kPersonalOver75{1400.00_eur, 1400.00_eur, 1540.00_eur};
inline constexpr RegionalAmount kDisability33{3000.00_eur, 3000.00_eur, 3300.00_eur};
inline constexpr RegionalAmount kDisability65{9000.00_eur, 9000.00_eur, 9900.00_eur};
inline constexpr RegionalAmount kDisabilityAssistance{3000.00_eur, 3000.00_eur, 3300.00_eur};

inline constexpr Money kJointReductionCouple = 3400.00_eur;      // LIRPF art. 84.2.3
inline constexpr Money kJointReductionSingleParent = 2150.00_eur;

// Descendants by rank (1st, 2nd, 3rd, 4th and later); ranks 3 and 4 have
// their own regional amounts in the Balearic Islands and Madrid.
inline constexpr Money kDescendantState[4] = {2400.00_eur, 2700.00_eur, 4000.00_eur,
                                              4500.00_eur};
inline constexpr Money kDescendantRegional412[4] = {2400.00_eur, 2700.00_eur, 4400.00_eur,
                                                    4950.00_eur};
inline constexpr Money kDescendantDeceased = 2400.00_eur;
inline constexpr Money kDescendantUnderThree = 2800.00_eur;
inline constexpr int kDescendantUnderThreeYears = 3;
inline constexpr int kDescendantMaxAge = 25;
inline constexpr Money kDescendantMaxIncome = 8000.00_eur;
inline constexpr Money kAscendantOver65 = 1150.00_eur;
inline constexpr Money kAscendantOver75 = 1400.00_eur;
inline constexpr Money kSharedCustodyIncome = 1800.00_eur;

// ---------------------------------------------------------------------------
// Income tax: work income (LIRPF arts. 19 and 20, and the transitional rule
// for 2018: taxpayers whose tax period ends on or after 05-07-2018 add half
// of the difference between the new reduction and the old one).

inline constexpr Money kOtherWorkExpenses = 2000.00_eur;       // art. 19.2.f
inline constexpr Money kMobilityIncrementCap = 2000.00_eur;
inline constexpr Money kDisabledWorkerCap = 3500.00_eur;       // disability "1"
inline constexpr Money kDisabledWorkerAssistCap = 7750.00_eur; // disability "2", "3", "4"

inline constexpr Money kWorkReductionMaxOtherIncome = 6500.00_eur;
// Old reduction (in force at 31-12-2017).
inline constexpr Money kWorkReductionOld = 3700.00_eur;
inline constexpr Money kWorkReductionOldFullUpTo = 11250.00_eur;
inline constexpr Money kWorkReductionOldNoneAbove = 14450.00_eur;
inline constexpr Rate kWorkReductionOldTaper = 115.625_pct;  // 1.15625 per euro
// New reduction (in force from 05-07-2018).
inline const Date kWorkReductionNewFrom = Date::FromYmd(2018, 7, 5);
inline constexpr Money kWorkReductionNew = 5565.00_eur;
inline constexpr Money kWorkReductionNewFullUpTo = 13115.00_eur;
inline constexpr Money kWorkReductionNewNoneAbove = 16825.00_eur;
inline constexpr Rate kWorkReductionNewTaper = 150_pct;      // 1.50 per euro
inline constexpr Rate kWorkReductionNewShare = 50_pct;       // half of the difference

// ---------------------------------------------------------------------------
// Income tax: scales, bases and reductions.

// Annuities paid to children: the minimum taxed at the scale grows by this
// amount when the annuities are taxed apart (LIRPF arts. 64 and 75).
inline constexpr Money kAnnuitiesMinimumIncrease = 1980.00_eur;
inline constexpr Rate kOffsetShare = 25_pct;  // offsets of negative balances

// Welfare plans (LIRPF arts. 51, 52, 53, 54 and DA 11).
inline constexpr Money kPlanCap = 8000.00_eur;
inline constexpr Money kPlanD = 5000.00_eur;
inline constexpr Rate kPlanIncomeShare = 30_pct;
inline constexpr Money kPlanDisabledCap = 24250.00_eur;
inline constexpr Money kPlanSpouseCap = 2500.00_eur;
inline constexpr Money kProtectedPatrimonyCap = 10000.00_eur;

// Filing obligation (LIRPF art. 96): who need not file.
inline constexpr Money kObligationSmallIncome = 1000.00_eur;  // total income up to this, and
inline constexpr Money kObligationSmallLosses = 500.00_eur;   // losses under this: not obliged
inline constexpr Money kObligationWorkLimit = 22000.00_eur;   // work income
// Lowered limit: more than one payer (the others over 1500), compensatory
// pensions or maintenance from parents.
inline constexpr Money kObligationWorkLimitLowered = 12643.00_eur;
inline constexpr Money kObligationSecondPayers = 1500.00_eur;
// Real-estate income and capital income without withholding (plus certain gains).
inline constexpr Money kObligationRealEstateCapital = 1000.00_eur;
// Capital income and gains subject to withholding.
inline constexpr Money kObligationCapitalGains = 1600.00_eur;

// ---------------------------------------------------------------------------
// Income tax: deductions.

// Rental of the habitual dwelling, transitional regime (DT 15 LIRPF).
inline constexpr Money kRentalBaseMax = 9040.00_eur;
inline constexpr Money kRentalFullUpTo = 17707.20_eur;
inline constexpr Money kRentalNoneFrom = 24107.20_eur;
inline constexpr Rate kRentalTaper = 141.25_pct;  // 1.4125 per euro
inline constexpr Rate kRentalRate = 10.05_pct;
inline constexpr Money kRentalMaxDeduction = 908.52_eur;  // 10.05 % of 9040
// Deduction of slot 61 (base OD 8).
inline constexpr Money kOd8BaseMax = 6750.00_eur;
inline constexpr Money kOd8FullUpTo = 53007.20_eur;
inline constexpr Money kOd8NoneFrom = 71007.20_eur;
inline constexpr Rate kOd8Taper = 37.5_pct;  // 0.375 per euro
inline constexpr Rate kOd8Rate = 20_pct;
inline constexpr Money kOd8MaxDeduction = 1350.00_eur;
// Donations.
inline constexpr Rate kDonationLimitGeneral = 10_pct;  // of the liquid bases
inline constexpr Rate kDonationLimitWide = 15_pct;
inline constexpr Rate kDonationOd9Rate = 15_pct;
inline constexpr Money kDonationFirstPart = 150.00_eur;
inline constexpr Rate kDonationOd12FirstRate = 80_pct;
inline constexpr Rate kDonationOd12Rate = 35_pct;
inline constexpr Rate kDonationOd12Recurrent = 40_pct;
inline constexpr Rate kDonationOd13FirstRate = 75_pct;
inline constexpr Rate kDonationOd13Rate = 30_pct;
inline constexpr Rate kDonationOd13Recurrent = 35_pct;
inline constexpr Money kDonationOd11Cap = 600.00_eur;
inline constexpr Rate kDonationOd11Rate = 20_pct;
inline constexpr Rate kDonationOd10Rate = 10_pct;
// Chained deductions on bases OD 1 to OD 4.
inline constexpr Money kOd1Limit = 12080.00_eur;
inline constexpr Rate kOd1Rate = 20_pct;
inline constexpr Money kOd234Limit = 9040.00_eur;
inline constexpr Rate kOd234Rate = 15_pct;
inline constexpr Money kOd5BaseCap = 50000.00_eur;
inline constexpr Rate kOd5Rate = 30_pct;

// Carried-forward business deductions: each group may take a share of the
// tax left after the deductions above (M4 balances 25 %, or 50 % when the
// balance 84 exceeds 10 % of that tax; M5 85-86 60 %; 87-91 60 % or 90 %;
// 92 50 %).
inline constexpr Rate kCarriedTrigger = 10_pct;
inline constexpr Rate kCarriedLow = 25_pct;
inline constexpr Rate kCarriedHigh = 50_pct;
inline constexpr Rate kCarriedM5 = 60_pct;
inline constexpr Rate kCarriedM5High = 90_pct;
inline constexpr Rate kCarriedLast = 50_pct;
// Deductions of slot 73 are borne half by the state, half by the region.
inline constexpr Rate kStateHalf = 50_pct;
inline constexpr Rate kDc13CapShare = 80_pct;  // cap of slot 116

// Number of regional deductions (A_OD_BASE from slot 17) a region allows.
int RegionalDeductionCount(int region);

// ---------------------------------------------------------------------------
// Wealth tax (LIP).

inline constexpr Money kWealthObligationThreshold = 2000000.00_eur;  // art. 37 (MPATOBLBIE)
inline constexpr Money kWealthGeneralExemptMinimum = 700000.00_eur;  // art. 28 (MPATDEDGEN)
inline constexpr Money kDwellingExemptionCap = 300000.00_eur;        // art. 4.Nueve
// art. 31.1: wealth tax + income tax <= 60 % of the income bases
inline constexpr Rate kIncomeLimitShare = 60_pct;
inline constexpr Rate kMaxLimitReduction = 80_pct;  // art. 31.1: the wealth tax keeps at least 20 %
inline constexpr Rate kCeutaMelillaBonus = 75_pct;  // art. 33
inline constexpr Rate kRiojaBonus = 75_pct;         // region 16
inline constexpr int kRegionGalicia = 11;           // bonus BIENVAL
inline constexpr int kRegionRioja = 16;

// Exempt minimum of the wealth tax. `real_obligation` is true for
// non-residents and residents taxed by real obligation (DECLAEXT "+", "1",
// "3"), who always get the state amount; `disability` is DECLADIS.
Money WealthExemptMinimum(int region, char disability, bool real_obligation);

// Regional bonus on the wealth tax to pay, besides Galicia's BIENVAL.
enum class WealthBonus {
  kNone,
  kWhole,          // region 12: the whole tax
  kRioja,          // region 16: 75 % of it
  kDeclaredCapped, // regions 2, 3, 4, 9: BIENCAT, capped at the tax (when the base > 0)
};
WealthBonus RegionalWealthBonus(int region);

}  // namespace declarix::calc::y2018
