// Return driver: net work income, plan reductions, savings-base offsets,
// withholdings, filing obligation and pages, on families built in memory.
// Figures worked by hand.

#include "calc/renta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "calc/slots.h"

namespace declarix::calc {
namespace {

using namespace money_literals;
using namespace liq;

struct ItemSpec {
  const char* apartado;
  std::vector<std::pair<int, Money>> values;
  char kind = ' ';  // text position 31
};

FamilyData OneDeclarant(const std::vector<ItemSpec>& index_files, char disability = ' ') {
  FamilyData f;
  f.family = 1;
  f.head.region = 7;
  PersonRecord d;
  d.declarant = 1;
  d.region = 7;
  d.disability = disability;
  f.declarants[1] = d;
  // Items in index order: by section, then as listed.
  std::vector<ItemSpec> sorted = index_files;
  std::stable_sort(sorted.begin(), sorted.end(), [](const ItemSpec& a, const ItemSpec& b) {
    return std::string(a.apartado) < std::string(b.apartado);
  });
  for (const ItemSpec& keydef : sorted) {
    Item it;
    it.declarant = 1;
    it.apartado = keydef.apartado;
    it.texto = std::string(70, ' ');
    it.texto[30] = keydef.kind;
    for (const auto& [n, m] : keydef.values) it.v[n - 1] = m;
    f.items.push_back(it);
  }
  return f;
}

struct DriverCase {
  const char* name;
  std::vector<ItemSpec> items;
  std::vector<std::pair<int, Money>> slots;
  const char* obliged;
  char disability = ' ';
};

const DriverCase kDriver[] = {
    // 1500 of net work income: the 2000 allowance takes it all, nothing is
    // left for the mobility and disabled-worker increments.
    {"net work income 1500 with both increments",
     {{"A ", {{4, 1500.00_eur}, {15, 1.00_eur}}}},
     {{kWorkNet, 0.00_eur},
      {kOtherWorkExpenses, 1500.00_eur},
      {kMobilityIncrement, 0.00_eur},
      {kDisabledWorkerIncrement, 0.00_eur},
      {kGeneralIncome, 0.00_eur}},
     "-",
     '3'},

    // 30000 - 2000 - 2000 (mobility) - 7750 (disability "2", assistance) = 18250
    {"allowances of a disabled worker who moved",
     {{"A ", {{4, 30000.00_eur}, {15, 1.00_eur}}}},
     {{kWorkNet, 18250.00_eur},
      {kOtherWorkExpenses, 2000.00_eur},
      {kMobilityIncrement, 2000.00_eur},
      {kDisabledWorkerIncrement, 7750.00_eur},
      {kGeneralTaxableBase, 18250.00_eur}},
     "+",
     '2'},

    // plan-limit income 22000 - 2000 = 20000; 30 % = 6000 < 8000
    {"general plan contributions of 9000 within 30 % of 20000",
     {{"A ", {{4, 22000.00_eur}}}, {"J1", {{1, 9000.00_eur}}}},
     {{kPlanReduction, 6000.00_eur}},
     "+"},

    // disabled persons' plans 30000 capped 24250; protected patrimony 12000
    // capped 10000; spouse's plan 3000 capped 2500
    {"caps of the other reductions",
     {{"A ", {{4, 40000.00_eur}}},
      {"J1", {{14, 30000.00_eur}, {25, 12000.00_eur}, {12, 3000.00_eur}}}},
     {{kDisabledPlanReduction, 24250.00_eur},
      {kProtectedPatrimony, 10000.00_eur},
      {kSpousePlanReduction, 2500.00_eur},
      {kPlanReduction, 0.00_eur}},
     "+"},

    // capital income -1000 against gains of 2000: only 25 % of 2000
    {"negative capital income against savings gains",
     {{"C1", {{23, 1000.00_eur}}}, {"F3", {{15, 2000.00_eur}}, '1'}},
     {{kSavingsGainsBalance, 2000.00_eur},
      {kCapitalNegativeOffset, 500.00_eur},
      {kSavingsTaxableBase, 1500.00_eur}},
     "-"},  // the obligation test counts the gross value V6 of the F3 item, here 0

    // gains -400 against capital income 1000: 25 % of 1000 = 250
    {"negative gains balance against capital income",
     {{"C1", {{8, 1000.00_eur}}}, {"F3", {{5, 400.00_eur}}, '1'}},
     {{kGainsNegativeOffset, 250.00_eur}, {kSavingsTaxableBase, 750.00_eur}},
     "-"},  // income 1000 and losses 400

    // G = 1000: 185 300 and 146 200 against it; K = 2000: 186 500 and 152 400
    // against it. 37 = (1000 - 300 - 200) + (2000 - 500 - 400) = 1600
    {"pending balances of earlier years, each against its own kind first",
     {{"C1", {{8, 2000.00_eur}}},
      {"F3", {{15, 1000.00_eur}}, '1'},
      {"F4", {{15, 300.00_eur}, {12, 200.00_eur}, {21, 500.00_eur}, {18, 400.00_eur}}}},
     {{kApplied185Gains, 300.00_eur},
      {kApplied146Gains, 200.00_eur},
      {kApplied186Capital, 500.00_eur},
      {kApplied152Capital, 400.00_eur},
      {kPendingF4V15, 0.00_eur},
      {kPendingF4V21, 0.00_eur},
      {kCopy185, 300.00_eur},
      {kCopy186, 500.00_eur},
      {kSavingsTaxableBase, 1600.00_eur}},
     "+"},

    // K = 100 takes 100 of 152 (900); the rest against G = 1000 only up to
    // 25 % of 1000 = 250; 550 stays pending. 37 = (1000 - 250) + 0
    {"capital balances against gains within 25 %",
     {{"C1", {{8, 100.00_eur}}}, {"F3", {{15, 1000.00_eur}}, '1'}, {"F4", {{18, 900.00_eur}}}},
     {{kApplied152Capital, 100.00_eur},
      {kApplied152Gains, 250.00_eur},
      {kPendingF4V18, 550.00_eur},
      {kSavingsTaxableBase, 750.00_eur}},
     "+"},

    // G = 100 takes 100 of 146 (900); the rest against K = 2000 up to 25 % =
    // 500; 300 pending. 37 = 0 + (2000 - 500)
    {"gains balances against capital income within 25 %",
     {{"C1", {{8, 2000.00_eur}}}, {"F3", {{15, 100.00_eur}}, '1'}, {"F4", {{12, 900.00_eur}}}},
     {{kApplied146Gains, 100.00_eur},
      {kApplied146Capital, 500.00_eur},
      {kPendingF4V12, 300.00_eur},
      {kSavingsTaxableBase, 1500.00_eur}},
     "+"},

    // withholdings of every kind add up in slot 87
    {"total withholdings",
     {{"A ", {{2, 100.00_eur}, {3, 1.00_eur}}},
      {"C2", {{1, 10.00_eur}, {8, 50.00_eur}}},
      {"DC", {{19, 2.00_eur}, {30, 3.00_eur}}},
      {"E4", {{3, 4.00_eur}}}},
     {{kWithheldTotal, 120.00_eur}},
     "+"},

    // income 900 and losses 400: nobody need file, even with an F3 item
    {"small income and small losses",
     {{"C2", {{8, 900.00_eur}}}, {"F3", {{5, 400.00_eur}}, '0'}},
     {},
     "-"},
    // losses 600: the other tests decide, and the F3 item obliges
    {"small income but losses of 600",
     {{"C2", {{8, 900.00_eur}}}, {"F3", {{5, 600.00_eur}}, '0'}},
     {},
     "+"},

    // 13000 from two payers, the second 1600: over 12643 with the second
    // payers over 1500
    {"two payers, the second over 1500",
     {{"A ", {{4, 11400.00_eur}}}, {"A ", {{4, 1600.00_eur}}}},
     {},
     "+"},
    {"two payers, the second under 1500",
     {{"A ", {{4, 11600.00_eur}}}, {"A ", {{4, 1400.00_eur}}}},
     {},
     "-"},
    {"a compensatory pension lowers the limit",
     {{"A ", {{4, 11600.00_eur}}}, {"A ", {{4, 1400.00_eur}}, '2'}},
     {},
     "+"},
    {"work income over 22000 from one payer", {{"A ", {{4, 22000.01_eur}}}}, {}, "+"},
    // income over 1000 (slot 10: 1100.01), then real-estate income 900 and
    // capital income without withholding 100.01 together over 1000
    {"real estate and capital income over 1000",
     {{"B ", {{1, 900.00_eur}}}, {"C1", {{8, 1000.00_eur}, {11, 100.01_eur}}}},
     {},
     "+"},
    {"real estate and capital income of 1000",
     {{"B ", {{1, 899.99_eur}}}, {"C1", {{8, 1000.00_eur}, {11, 100.01_eur}}}},
     {},
     "-"},
    {"unknown sections change nothing",
     {{"Z9", {{4, 50000.00_eur}}}, {"M6", {{1, 50000.00_eur}}}},
     {{kGeneralTaxableBase, 0.00_eur}},
     "-"},
};

TEST(Driver, Situations) {
  for (const DriverCase& c : kDriver) {
    const FamilyData f = OneDeclarant(c.items, c.disability);
    Session s;
    s.MMENUDECLA = "1";
    s.MOBLDEC = "-";
    F_REDCALRE(s, f, "1");
    for (const auto& [slot, value] : c.slots) {
      EXPECT_EQ(s.A_LIQUI[slot], value) << c.name << ": slot " << slot;
    }
    EXPECT_EQ(s.MOBLDEC, c.obliged) << c.name;
  }
}

TEST(Driver, PagesFollowTheItems) {
  const FamilyData f = OneDeclarant({{"A ", {{4, 100.00_eur}}},
                                     {"D5", {{30, 1.00_eur}}},
                                     {"F4", {{27, 5.00_eur}}},
                                     {"OD", {{1, 5.00_eur}}}});
  Session s;
  s.MMENUDECLA = "1";
  F_REDCALRE(s, f, "1");
  std::vector<int> pages;
  for (int p = 1; p <= pagina::kIncomePages; ++p) {
    if (!s.A_PAGINA[p].is_zero()) pages.push_back(p);
  }
  // 1 always, 2 work, 6 D5, 11-17 always, 18 and 19 donations, 24 pending
  // general-base losses (F4.V27).
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 6, 11, 12, 13, 14, 15, 16, 17, 18, 19, 24}));
  EXPECT_EQ(s.MCLADEC, "O");
}

TEST(Driver, PerDeclarantArraysOfAJointReturn) {
  // Two declarants with work income and plan contributions: each keeps his
  // own limit.
  FamilyData f;
  f.family = 1;
  f.head.spouse = '+';
  for (int d : {1, 2}) {
    PersonRecord p;
    p.declarant = d;
    f.declarants[d] = p;
  }
  auto add = [&](int d, const char* ap, int n, Money m) {
    Item it;
    it.declarant = d;
    it.apartado = ap;
    it.texto = std::string(70, ' ');
    it.v[n - 1] = m;
    f.items.push_back(it);
  };
  add(1, "A ", 4, 12000.00_eur);
  add(1, "J1", 1, 5000.00_eur);
  add(2, "A ", 4, 42000.00_eur);
  add(2, "J1", 1, 9000.00_eur);
  Session s;
  s.MMENUDECLA = "012";
  F_REDCALRE(s, f, "12");
  ASSERT_EQ(s.A_DEDU.size(), 2u);
  // 1: 30 % of 10000 = 3000; 2: 8000 (30 % of 40000 is 12000).
  EXPECT_EQ(s.A_DEDU[0], 3000.00_eur);
  EXPECT_EQ(s.A_DEDU[1], 8000.00_eur);
  EXPECT_EQ(s.A_TRA_REG[0], 10000.00_eur);
  EXPECT_EQ(s.A_TRA_REG[1], 40000.00_eur);
  EXPECT_EQ(s.A_LIQUI[kPlanReduction], 11000.00_eur);
  // One allowance of 2000 for the joint work income of 54000.
  EXPECT_EQ(s.A_LIQUI[kWorkNet], 52000.00_eur);
}

}  // namespace
}  // namespace declarix::calc
