// Wealth tax: totals by key, dwelling, obligation, exempt minimum, scale,
// income-tax limit, deductions and bonuses. Figures worked by hand.

#include "calc/patrimonio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "calc/slots.h"

namespace declarix::calc {
namespace {

using namespace money_literals;
using Field = Money Session::*;
using Fields = std::vector<std::pair<Field, Money>>;

// ---------------------------------------------------------------------------
// First step.

struct FirstStepCase {
  // Checks the wealth tax in two steps. F_REDCALPA takes a declarant and its items and fills the
  // totals by key in A_LIQUIPAT with their A_CLAVE marks. It also sets the dwelling exemption, the
  // taxable and liquid bases, the exempt minimum, the scale tax in MCUOINT, the MOBLDEC obligation
  // flag and the A_PAGINAPA pages. F_CUOPATRI applies the scale to MBASLIQ. F_PATINGRE then reads
  // those first-step fields with a WealthLimitInput and applies the income-tax limit, the tax paid
  // abroad, the Ceuta and Melilla deduction and the regional bonuses. Expected values are pairs of
  // pointer-to-member and amount.
  const char* name;
  WealthDeclarant declarant;
  std::vector<WealthItem> items;
  // Expected A_LIQUIPAT slot values, each also checked for its A_CLAVE mark.
  std::vector<std::pair<int, Money>> slots;  // A_LIQUIPAT
  Fields fields;
  // Expected MOBLDEC after the step, "+" or "-".
  const char* obliged;
  // Every page from 1 to 10 not listed must be zero.
  std::vector<int> pages;  // A_PAGINAPA set to 1
};

// First row: 300000 of the 450000 dwelling is exempt, leaving 150000. That is below the 700000
// minimum, so the liquid base and tax are 0. In the fourth row the average rate on 300000, rounded
// to four decimals, is applied only to the 200000 liquid base. The last two rows show a 700000
// minimum for real obligation in region 2, but 800000 for disability in region 10.
const FirstStepCase kFirstStep[] = {
    {"a dwelling of 450000 is exempt up to 300000",
     {.region = 7},
     {{"A ", 450000.00_eur, true, false}},
     {{pat::kKeyA, 150000.00_eur}},
     {{&Session::MSUMVIVHAB, 450000.00_eur}, {&Session::MSUMVIVEXE, 300000.00_eur},
      {&Session::MTOTBIE, 150000.00_eur}, {&Session::MBASIMP, 150000.00_eur},
      {&Session::MDEDGEN, 700000.00_eur}, {&Session::MBASLIQ, 0.00_eur},
      {&Session::MCUOINT, 0.00_eur}},
     "-",
     {1, 2, 9, 10}},

    {"1900000 of assets plus an exempt dwelling of 200000 oblige to file",
     {.region = 7},
     {{"B ", 1900000.00_eur, false, false}, {"A ", 200000.00_eur, true, false}},
     {{pat::kKeyA, 0.00_eur}, {pat::kKeyB, 1900000.00_eur}},
     // 1900000 - 700000 = 1200000: 2506.86 + 531500.25 x 0.9 % = 2506.86 + 4783.50
     {{&Session::MTOTBIE, 1900000.00_eur}, {&Session::MBASIMP, 1900000.00_eur},
      {&Session::MBASLIQ, 1200000.00_eur}, {&Session::MCUOINT, 7290.36_eur}},
     "+",
     {1, 2, 9, 10}},

    {"shared items at half, exempt keys, debts, unknown keys; Cataluna",
     {.region = 9},
     {{"B ", 800000.00_eur, false, false},
      {"C1", 100000.01_eur, false, true},  // 50000.005 -> 50000.01
      {"C1", 20000.00_eur, false, false},
      {"C3", 50000.00_eur, false, false},  // exempt: out of the total
      {"F5", 30000.00_eur, false, false},  // exempt: out of the total
      {"F6", 10000.00_eur, false, false},  // counted for the obligation only
      {"DE", 5000.00_eur, false, false},
      {"ZZ", 99999.00_eur, false, false},  // not a wealth key
      {"A ", 1000.00_eur, true, true}},    // shared dwelling: 500 exempt
     {{pat::kKeyA, 0.00_eur}, {pat::kKeyB, 800000.00_eur}, {pat::kKeyC1, 70000.01_eur},
      {pat::kKeyC3, 50000.00_eur}, {pat::kKeyF5, 30000.00_eur}, {pat::kKeyF6, 10000.00_eur},
      {pat::kDebts, 5000.00_eur}},
     // total 800000 + 70000.01 (+ 50000 + 30000 - 50000 - 30000) = 870000.01;
     // base 865000.01; minimum 500000; liquid 365000.01:
     // 877.41 + 30747.13 x 0.525 % = 877.41 + 161.42 = 1038.83
     {{&Session::MSUMVIVEXE, 500.00_eur}, {&Session::MTOTBIE, 870000.01_eur},
      {&Session::MBASIMP, 865000.01_eur}, {&Session::MDEDGEN, 500000.00_eur},
      {&Session::MBASLIQ, 365000.01_eur}, {&Session::MCUOINT, 1038.83_eur}},
     "-",
     {1, 2, 3, 6, 8, 9, 10}},

    {"exempt assets raise the rate of the liquid base only",
     {.region = 7, .exempt_for_rate = 100000.00_eur},
     {{"B ", 900000.00_eur, false, false}},
     {{pat::kKeyB, 900000.00_eur}},
     // tax of 300000: 334.26 + 132870.55 x 0.3 % = 732.87; 732.87 / 300000 =
     // 0.0024429 -> 0.0024; 200000 x 0.0024 = 480.00
     {{&Session::MBASLIQ, 200000.00_eur}, {&Session::MBIENEXTR, 100000.00_eur},
      {&Session::MCUOINT, 480.00_eur}},
     "-",
     {1, 2, 9, 10}},

    {"region 10, disability 3: exempt minimum 800000",
     {.region = 10, .disability = '3'},
     {{"B ", 1000000.00_eur, false, false}},
     {},
     // 200000 in Extremadura: 501.39 + 32870.55 x 0.45 % = 501.39 + 147.92
     {{&Session::MDEDGEN, 800000.00_eur}, {&Session::MBASLIQ, 200000.00_eur},
      {&Session::MCUOINT, 649.31_eur}},
     "-",
     {1, 2, 9, 10}},

    {"taxed by real obligation: the state exempt minimum in any region",
     {.region = 2, .nonresident = '1'},
     {{"B ", 1000000.00_eur, false, false}},
     {},
     // 300000: 334.26 + 132870.55 x 0.3 % = 732.87
     {{&Session::MDEDGEN, 700000.00_eur}, {&Session::MCUOINT, 732.87_eur}},
     "-",
     {1, 2, 9, 10}},
};

TEST(WealthFirstStep, Situations) {
  for (const FirstStepCase& c : kFirstStep) {
    Session s;
    // A stale slot that F_REDCALPA must reset to zero.
    s.A_LIQUIPAT[pat::kKeyG] = 1.00_eur;  // left over from another declarant
    // Starts obliged, so the "-" rows show the step clears the flag.
    s.MOBLDEC = "+";
    F_REDCALPA(s, c.declarant, c.items);
    for (const auto& [slot, value] : c.slots) {
      EXPECT_EQ(s.A_LIQUIPAT[slot], value) << c.name << ": slot " << slot;
      // A key is marked if any item maps to its slot, even when its total is zero, as with the
      // exempt dwelling of row 2.
      const bool had = std::any_of(c.items.begin(), c.items.end(), [&](const WealthItem& i) {
        return pat::SlotOfKey(i.clave[0], i.clave[1]) == slot;
      });
      EXPECT_EQ(s.A_CLAVE[slot], had ? 1.00_eur : Money()) << c.name << ": mark " << slot;
    }
    EXPECT_EQ(s.A_LIQUIPAT[pat::kKeyG], Money()) << c.name;
    for (const auto& [field, value] : c.fields) {
      EXPECT_EQ(s.*field, value) << c.name << ": " << (s.*field).ToString();
    }
    EXPECT_EQ(s.MOBLDEC, c.obliged) << c.name;
    for (int page = 1; page <= 10; ++page) {
      const bool on = std::find(c.pages.begin(), c.pages.end(), page) != c.pages.end();
      EXPECT_EQ(s.A_PAGINAPA[page], on ? 1.00_eur : Money()) << c.name << ": page " << page;
    }
  }
}

// At the lower bound exactly, the tax is the bound's 334.26. At 200000 it adds 32870.55 x 0.3 % =
// 98.61. The returned struct reports the bracket that was used.
TEST(WealthFirstStep, ScaleOfTheLiquidBase) {
  // Liquid base 167129.45: 334.26; 200000: 334.26 + 98.61 = 432.87.
  Session s;
  s.MBASLIQ = 167129.45_eur;
  F_CUOPATRI(s, 0);
  EXPECT_EQ(s.MCUOINT, 334.26_eur);
  s.MBASLIQ = 200000.00_eur;
  const ScaleResult r = F_CUOPATRI(s, 0);
  EXPECT_EQ(s.MCUOINT, 432.87_eur);
  EXPECT_EQ(r.lower, 167129.45_eur);
  EXPECT_EQ(r.tax_at_lower, 334.26_eur);
}

// ---------------------------------------------------------------------------
// Second step. Each case first runs the first step on one item "B " of the
// given value (so MBASIMP, MBASLIQ and MCUOINT come from the scale).

struct SecondStepCase {
  const char* name;
  Money assets;
  WealthLimitInput in;
  Fields expected;
  const char* obliged;
};

const SecondStepCase kSecondStep[] = {
    {"Ceuta: the part of the tax is in proportion to the taxable base",
     1400000.00_eur,
     // taxable 1400000, liquid 700000, full tax 3385.01 (region 1);
     // 100000 x 3385.01 / 1400000 = 241.79; x 75 % = 181.34 (the liquid base
     // would give 483.57 and 362.68)
     {.region = 1, .income_return = 'I', .base_ceuta_melilla = 100000.00_eur,
      .income_tax = 10000.00_eur, .income_bases = 100000.00_eur},
     {{&Session::MCUOINT, 3385.01_eur}, {&Session::MBASCEU, 100000.00_eur},
      {&Session::MPORCEU, 241.79_eur}, {&Session::MDEDCEU, 181.34_eur},
      {&Session::MTIPMED, 0.48_eur}, {&Session::MPARINT, 3385.01_eur},
      {&Session::MSUMCUO, 13385.01_eur}, {&Session::MLIMIRP, 60000.00_eur},
      {&Session::MDEDLIM, 2708.01_eur}, {&Session::MDEDEXC, 0.00_eur},
      {&Session::MCUOEFE, 3385.01_eur}, {&Session::MCUOMIN, 3203.67_eur},
      {&Session::MCUOING, 3203.67_eur}},
     "+"},

    {"income-tax limit: the excess reduces the wealth tax",
     1900000.00_eur,
     // full tax 7290.36 on 1200000; productive part (1900000 - 200000) x
     // 7290.36 / 1900000 = 6522.95; sum 5000 - 1000 + 6522.95 = 10522.95;
     // limit (10000 - 2000) x 60 % = 4800; excess 5722.95 < 80 % = 5832.29
     {.region = 7, .income_return = 'I', .base_no_income = 200000.00_eur,
      .income_tax = 5000.00_eur, .income_bases = 10000.00_eur, .savings_base = 2000.00_eur,
      .savings_tax = 1000.00_eur},
     {{&Session::MTIPMED, 0.61_eur}, {&Session::MPARINT, 6522.95_eur},
      {&Session::MSUMCUO, 10522.95_eur}, {&Session::MLIMIRP, 4800.00_eur},
      {&Session::MDEDEXC, 5722.95_eur}, {&Session::MDEDLIM, 5832.29_eur},
      {&Session::MDEDEFE, 5722.95_eur}, {&Session::MCUOEFE, 1567.41_eur},
      {&Session::MCUOING, 1567.41_eur}, {&Session::MCUOIRP, 5000.00_eur},
      {&Session::MCUOAHORRO, 1000.00_eur}, {&Session::MBASAHORRO, 2000.00_eur},
      {&Session::MPATGENER, 10000.00_eur}},
     "+"},

    {"income-tax limit: at most 80 % of the wealth tax",
     1900000.00_eur,
     // sum 20000 - 1000 + 6522.95 = 25522.95; excess 20722.95 > 5832.29
     {.region = 7, .income_return = 'S', .base_no_income = 200000.00_eur,
      .income_tax = 20000.00_eur, .income_bases = 10000.00_eur, .savings_base = 2000.00_eur,
      .savings_tax = 1000.00_eur},
     {{&Session::MDEDEXC, 20722.95_eur}, {&Session::MDEDEFE, 5832.29_eur},
      {&Session::MCUOEFE, 1458.07_eur}, {&Session::MCUOING, 1458.07_eur}},
     "+"},

    {"income return not finished: no reduction",
     1900000.00_eur,
     {.region = 7, .income_return = ' ', .base_no_income = 200000.00_eur,
      .income_tax = 20000.00_eur, .income_bases = 10000.00_eur},
     {{&Session::MDEDEXC, 0.00_eur}, {&Session::MDEDEFE, 0.00_eur},
      {&Session::MCUOEFE, 7290.36_eur}, {&Session::MCUOING, 7290.36_eur}},
     "+"},

    {"joint income return: the family's reduction shared by the full taxes",
     1900000.00_eur,
     // family: taxable 3800000, no income 400000, full tax 14580.72;
     // productive part 3400000 x 14580.72 / 3800000 = 13045.91; sum 23045.91;
     // limit 20000 x 60 % = 12000; excess 11045.91 < 11664.58; share
     // 11045.91 x 7290.36 / 14580.72 = 5522.955 -> 5522.96
     {.region = 7, .income_return = 'C', .base_no_income = 200000.00_eur,
      .income_tax = 10000.00_eur, .income_bases = 20000.00_eur,
      .family_base_no_income = 400000.00_eur, .family_taxable_base = 3800000.00_eur,
      .family_full_tax = 14580.72_eur},
     {{&Session::MPARINT, 13045.91_eur}, {&Session::MSUMCUO, 23045.91_eur},
      {&Session::MLIMIRP, 12000.00_eur}, {&Session::MDEDEXC, 11045.91_eur},
      {&Session::MDEDLIM, 11664.58_eur}, {&Session::MDEDEFE, 5522.96_eur},
      {&Session::MCUOEFE, 1767.40_eur}, {&Session::MCUOING, 1767.40_eur}},
     "+"},

    {"tax paid abroad: at most the average rate on the assets abroad",
     1900000.00_eur,
     // average 7290.36 x 100 / 1200000 = 0.6075 -> 0.61 %; 100000 x 0.61 % = 610
     {.region = 7, .income_return = 'I', .tax_paid_abroad = 800.00_eur,
      .base_abroad = 100000.00_eur, .income_bases = 1000000.00_eur},
     {{&Session::MCUOEXT, 800.00_eur}, {&Session::MPOREXT, 610.00_eur},
      {&Session::MDEDEXT, 610.00_eur}, {&Session::MCUOING, 6680.36_eur}},
     "+"},

    {"Ceuta bonus capped at 75 % of the tax after the limit",
     1900000.00_eur,
     // the share 7290.36 x 75 % = 5467.77, capped at 1567.41 x 75 % = 1175.56
     {.region = 7, .income_return = 'I', .base_ceuta_melilla = 1900000.00_eur,
      .base_no_income = 200000.00_eur, .income_tax = 5000.00_eur, .income_bases = 10000.00_eur,
      .savings_base = 2000.00_eur, .savings_tax = 1000.00_eur},
     {{&Session::MPORCEU, 7290.36_eur}, {&Session::MDEDCEU, 1175.56_eur},
      {&Session::MCUOEFE, 1567.41_eur}, {&Session::MCUOING, 391.85_eur}},
     "+"},

    {"Madrid: the whole tax is bonified",
     1900000.00_eur,
     {.region = 12, .income_return = 'I', .income_bases = 1000000.00_eur},
     {{&Session::MCUOMIN, 7290.36_eur}, {&Session::MBIENCAT, 7290.36_eur},
      {&Session::MCUOING, 0.00_eur}},
     "-"},

    {"La Rioja: 75 % of the tax is bonified",
     1900000.00_eur,
     // 7290.36 x 75 % = 5467.77
     {.region = 16, .income_return = 'I', .income_bases = 1000000.00_eur},
     {{&Session::MBIENCAT, 5467.77_eur}, {&Session::MCUOING, 1822.59_eur}},
     "+"},

    {"Galicia: the declared bonus, capped at the tax",
     1900000.00_eur,
     // Galicia on 1200000: 3041.66 + 531500.25 x 1.09 % = 3041.66 + 5793.35 = 8835.01
     {.region = 11, .income_return = 'I', .bonus_galicia = 10000.00_eur,
      .income_bases = 1000000.00_eur},
     {{&Session::MCUOINT, 8835.01_eur}, {&Session::MBIENVAL, 8835.01_eur},
      {&Session::MCUOING, 0.00_eur}},
     "-"},

    {"Cataluna: the declared bonus",
     1900000.00_eur,
     // Cataluna on 1400000: 8949.54 + 63000.49 x 1.365 % = 8949.54 + 859.96 = 9809.50
     {.region = 9, .income_return = 'I', .bonus_declared = 500.00_eur,
      .income_bases = 1000000.00_eur},
     {{&Session::MCUOINT, 9809.50_eur}, {&Session::MBIENCAT, 500.00_eur},
      {&Session::MCUOING, 9309.50_eur}},
     "+"},

    {"taxed by real obligation: the full tax, nothing else",
     1900000.00_eur,
     {.region = 7, .nonresident = '1', .income_return = 'I',
      .base_ceuta_melilla = 100000.00_eur, .income_tax = 50000.00_eur},
     {{&Session::MCUOING, 7290.36_eur}, {&Session::MDEDCEU, 0.00_eur},
      {&Session::MCUOEFE, 0.00_eur}, {&Session::MSUMCUO, 0.00_eur}},
     "+"},
};

TEST(WealthSecondStep, Situations) {
  for (const SecondStepCase& c : kSecondStep) {
    Session s;
    const WealthItem item{"B ", c.assets, false, false};
    // The first step sees only region and nonresident from the case, so the declarant's other
    // fields keep their defaults.
    F_REDCALPA(s, WealthDeclarant{.region = c.in.region, .nonresident = c.in.nonresident},
               {&item, 1});
    // Must be overwritten. The unfinished-return row expects MDEDEXC back at 0.
    s.MDEDEXC = 123.45_eur;  // left over from another declarant
    F_PATINGRE(s, c.in);
    for (const auto& [field, value] : c.expected) {
      EXPECT_EQ(s.*field, value) << c.name << ": got " << (s.*field).ToString();
    }
    EXPECT_EQ(s.MOBLDEC, c.obliged) << c.name;
  }
}

}  // namespace
}  // namespace declarix::calc
