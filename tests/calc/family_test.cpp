// Families built directly in the tables and computed from them: the same
// couple as two separate returns and as a joint return, a child who files,
// stored figures, the wealth return, and damaged or odd input. Figures
// worked by hand.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "calc/family_fixture.h"
#include "calc/items.h"
#include "calc/renta.h"
#include "calc/slots.h"

namespace declarix::calc {
namespace {

using namespace money_literals;
using namespace liq;
using fixture::DataDir;
using table::Table;

// Family 7, region 1: a couple born in 1970 and 1972 with a child born in
// 2010 who does not file and lives with both. He earns 30000 (withholding
// 4500, social security 1905), she 12000 (600, 762). In common: a deposit
// with 801.00 of interest (withholding 152.19) and a let flat with a net
// income of 3000.01.
void Couple(DataDir& d) {
  d.Person(7, 0, [](Table& t) {
    DataDir::Put(t.PutNumber("COMUNIDAD", 1));
    DataDir::Day(t, "PERIODO", "20181231");
    DataDir::Text(t, "ELEDECLAR", "I");
    DataDir::Text(t, "CONYUCLA", "+");
    DataDir::Day(t, "DECLANAC", "19700510");
    DataDir::Day(t, "CONYUNAC", "19720301");
    DataDir::Text(t, "HIJO1CLA", "-");  // does not file
    DataDir::Text(t, "HIJO1REL", "0");  // minor child
    DataDir::Text(t, "HIJO1CON", "0");  // lives with both
    DataDir::Day(t, "HIJO1NAC", "20100601");
  });
  d.Person(7, 1, [](Table& t) {
    DataDir::Put(t.PutNumber("COMUNIDAD", 1));
    DataDir::Day(t, "DECLANAC", "19700510");
  });
  d.Person(7, 2, [](Table& t) {
    DataDir::Put(t.PutNumber("COMUNIDAD", 1));
    DataDir::Day(t, "DECLANAC", "19720301");
  });
  d.Item(7, 1, "A ", {{4, 30000.00_eur}, {2, 4500.00_eur}, {10, 1905.00_eur}});
  d.Item(7, 2, "A ", {{4, 12000.00_eur}, {2, 600.00_eur}, {10, 762.00_eur}});
  d.Item(7, 0, "C1", {{8, 801.00_eur}, {1, 152.19_eur}});
  d.Item(7, 0, "B ", {{1, 3000.01_eur}, {2, 1.00_eur}});
}

// Family `family`, region 7: a child adopted in 2017 who died in 2018 and
// an ascendant of 78 who lived with the declarant and one other taxpayer
// (`more` adds to the head record).
void CoverBlocksFamily(DataDir& d, int family, const std::function<void(Table&)>& more = {}) {
  d.Person(family, 0, [&more](Table& t) {
    DataDir::Put(t.PutNumber("COMUNIDAD", 7));
    DataDir::Text(t, "HIJO1CLA", "-");
    DataDir::Text(t, "HIJO1REL", "0");
    DataDir::Text(t, "HIJO1DIS", "9");  // not a disability code: read as blank
    DataDir::Text(t, "HIJO1CON", "1");
    DataDir::Day(t, "HIJO1NAC", "20100101");
    DataDir::Day(t, "HIJO1ADO", "20170301");
    DataDir::Day(t, "HIJO1FAL", "20180601");
    DataDir::Text(t, "ASCE1DNI", "12345678Z");
    DataDir::Text(t, "ASCE1REL", "5");
    DataDir::Text(t, "ASCE1CON", "1");
    DataDir::Put(t.PutNumber("ASCE1NUM", 1));
    DataDir::Day(t, "ASCE1NAC", "19400505");
    if (more) more(t);
  });
}

using SlotMap = std::map<int, Money>;

struct ReturnCase {
  const char* name;
  int declarant;
  SlotMap slots;
  Money rate_state, rate_regional, rate_total;
  const char* obliged;
};

const ReturnCase kCouple[] = {
    // Shared items at half: interest 400.50, withholding 76.095 -> 76.10,
    // flat 1500.005 -> 1500.01 (one let property shared: 0.50).
    // Work 30000 - 1905 - 2000 = 26095; general base 26095 + 1500.01.
    // Minimum 5550 + half of the first child's 2400 = 6750.
    // State: 2112.75 + 7395.01 x 15 % (1109.25) = 3222.00; on 6750 at
    // 9.5 % = 641.25. Region 1: 2175 + 1109.25 = 3284.25; 675.00.
    // Savings 400.50 x 9.5 % = 38.05 each share.
    // Gross 2580.75 + 2609.25 + 76.10 = 5266.10; withheld 4576.10.
    {"first declarant alone",
     1,
     {{kWorkMoney, 30000.00_eur}, {kWorkExpenses, 1905.00_eur}, {kWorkNet, 26095.00_eur},
      {kWorkReduction, 0.00_eur}, {kOtherWorkExpenses, 2000.00_eur},
      {kCapitalC1Gross, 400.50_eur}, {kCapitalC1Net, 400.50_eur}, {kWithheldCapital, 76.10_eur},
      {kWithheldWork, 4500.00_eur}, {kRealEstateNet, 1500.01_eur},
      {kRealEstateLetCount, 0.50_eur}, {kGeneralIncome, 27595.01_eur},
      {kGeneralTaxableBase, 27595.01_eur}, {kSavingsTaxableBase, 400.50_eur},
      {kWithheldTotal, 4576.10_eur}, {kStatePersonalMinimum, 5550.00_eur},
      {kStateDescendantsMinimum, 1200.00_eur}, {kRegionalPersonalMinimum, 5550.00_eur},
      {kRegionalDescendantsMinimum, 1200.00_eur}, {kJointReductionAmount, 0.00_eur},
      {kStateMinimumGeneral, 6750.00_eur}, {kRegionalMinimumGeneral, 6750.00_eur},
      {kStateMinimumSavings, 0.00_eur}, {kGeneralLiquidBase, 27595.01_eur},
      {kGeneralLiquidBaseTaxed, 27595.01_eur}, {kSavingsLiquidBase, 400.50_eur},
      {kStateTaxRest, 3222.00_eur}, {kStateLowerLimit, 20200.00_eur},
      {kStateTaxAtLimitRest, 2112.75_eur}, {kStateRateRest, 15.00_eur},
      {kStateTaxOnMinimum, 641.25_eur}, {kRegionalTaxRest, 3284.25_eur},
      {kRegionalLowerLimit, 20200.00_eur}, {kRegionalTaxAtLimitRest, 2175.00_eur},
      {kRegionalRateRest, 15.00_eur}, {kRegionalTaxOnMinimum, 675.00_eur},
      {kStateSavingsTax, 38.05_eur}, {kRegionalSavingsTax, 38.05_eur},
      {kGrossTax, 5266.10_eur}, {kStateNetTax, 2618.80_eur}, {kRegionalNetTax, 2647.30_eur},
      {kNetTax, 5266.10_eur}, {kResultingTax, 5266.10_eur}, {kTaxLessWithheld, 690.00_eur},
      {kResult, 690.00_eur}},
     // 2580.75 / 27595.01 = 9.352 %, 2609.25 -> 9.455 %, 5190.00 -> 18.807 %
     9.35_eur,
     9.45_eur,
     18.80_eur,
     "+"},

    // Work 12000 - 762 = 11238; reduction 3700 + (5565 - 3700) / 2 = 4632.50
    // (other income 10738.01 + 400.50 - 9238 = 1900.51); net 4605.50.
    // General base 9238 + 1500.01 - 4632.50 = 6105.51, all of it under the
    // minimum (6750: 6105.51 general, 400.50 savings): no tax.
    {"spouse alone",
     2,
     {{kWorkMoney, 12000.00_eur}, {kWorkExpenses, 762.00_eur}, {kWorkReduction, 4632.50_eur},
      {kWorkNet, 4605.50_eur}, {kGeneralIncome, 6105.51_eur},
      {kGeneralTaxableBase, 6105.51_eur}, {kSavingsTaxableBase, 400.50_eur},
      {kWithheldTotal, 676.10_eur}, {kStateMinimumGeneral, 6105.51_eur},
      {kStateMinimumSavings, 400.50_eur}, {kRegionalMinimumGeneral, 6105.51_eur},
      {kRegionalMinimumSavings, 400.50_eur}, {kStateTaxRest, 580.02_eur},
      {kStateTaxOnMinimum, 580.02_eur}, {kStateRateRest, 9.50_eur},
      {kRegionalTaxRest, 610.55_eur}, {kRegionalTaxOnMinimum, 610.55_eur},
      {kStateSavingsTax, 38.05_eur}, {kStateSavingsTaxOnMinimum, 38.05_eur},
      {kRegionalSavingsTax, 38.05_eur}, {kRegionalSavingsTaxOnMinimum, 38.05_eur},
      {kGrossTax, 0.00_eur}, {kNetTax, 0.00_eur}, {kResultingTax, 0.00_eur},
      {kTaxLessWithheld, -676.10_eur}, {kResult, -676.10_eur}},
     0.00_eur,
     0.00_eur,
     0.00_eur,
     "+"},  // real-estate income 1500.01 over 1000

    // Both: work 42000 - 2667 - one allowance of 2000 = 37333; the shared
    // items twice at half (interest 801.00, withholding 152.20, flat 3000.02,
    // let count 1.00). Joint reduction 3400; minimum 5550 + 2400 = 7950.
    // Liquid base 40333.02 - 3400 = 36933.02. State: 4362.75 + 1733.02 x
    // 18.5 % (320.61) = 4683.36; 7950 x 9.5 % = 755.25. Region 1: 4533.00 +
    // 1733.02 x 19 % (329.27) = 4862.27; 795.00. Savings 801 x 9.5 % = 76.10.
    // Gross 3928.11 + 4067.27 + 152.20 = 8147.58; withheld 5252.20.
    {"joint return",
     0,
     {{kWorkMoney, 42000.00_eur}, {kWorkExpenses, 2667.00_eur}, {kWorkNet, 37333.00_eur},
      {kOtherWorkExpenses, 2000.00_eur}, {kWithheldWork, 5100.00_eur},
      {kWithheldCapital, 152.20_eur}, {kCapitalC1Gross, 801.00_eur},
      {kRealEstateNet, 3000.02_eur}, {kRealEstateLetCount, 1.00_eur},
      {kGeneralIncome, 40333.02_eur}, {kGeneralTaxableBase, 40333.02_eur},
      {kSavingsTaxableBase, 801.00_eur}, {kWithheldTotal, 5252.20_eur},
      {kStatePersonalMinimum, 5550.00_eur}, {kStateDescendantsMinimum, 2400.00_eur},
      {kRegionalDescendantsMinimum, 2400.00_eur}, {kJointReductionAmount, 3400.00_eur},
      {kJointReductionGeneral, 3400.00_eur}, {kGeneralLiquidBase, 36933.02_eur},
      {kSavingsLiquidBase, 801.00_eur}, {kStateMinimumGeneral, 7950.00_eur},
      {kRegionalMinimumGeneral, 7950.00_eur}, {kStateTaxRest, 4683.36_eur},
      {kStateLowerLimit, 35200.00_eur}, {kStateRateRest, 18.50_eur},
      {kStateTaxOnMinimum, 755.25_eur}, {kRegionalTaxRest, 4862.27_eur},
      {kRegionalRateRest, 19.00_eur}, {kRegionalTaxOnMinimum, 795.00_eur},
      {kStateSavingsTax, 76.10_eur}, {kRegionalSavingsTax, 76.10_eur},
      {kGrossTax, 8147.58_eur}, {kStateNetTax, 4004.21_eur}, {kRegionalNetTax, 4143.37_eur},
      {kNetTax, 8147.58_eur}, {kResultingTax, 8147.58_eur}, {kTaxLessWithheld, 2895.38_eur},
      {kResult, 2895.38_eur}},
     // 3928.11 / 36933.02 = 10.635 %, 4067.27 -> 11.012 %, 7995.38 -> 21.648 %
     10.63_eur,
     11.01_eur,
     21.64_eur,
     "+"},
};

class FamilyTest : public ::testing::Test {
 protected:
  FamilyData Read(int family) {
    FamilyData f;
    const Status st = ReadFamily(dir_.areas(), family, &f);
    EXPECT_TRUE(st.ok()) << st.ToString();
    return f;
  }
  Session Compute(int family, int declarant, CalcMode mode = CalcMode::kVector) {
    const FamilyData f = Read(family);
    Session s;
    s.areas = &dir_.areas();
    ComputeIncomeReturn(s, f, declarant, mode);
    return s;
  }

  DataDir dir_;
};

TEST_F(FamilyTest, CoupleAsSeparateAndJointReturns) {
  Couple(dir_);
  for (const ReturnCase& c : kCouple) {
    const Session s = Compute(7, c.declarant);
    for (const auto& [slot, value] : c.slots) {
      EXPECT_EQ(s.A_LIQUI[slot], value) << c.name << ": slot " << slot;
    }
    EXPECT_EQ(s.MTIPMEDA, c.rate_state) << c.name;
    EXPECT_EQ(s.MTIPMEDB, c.rate_regional) << c.name;
    EXPECT_EQ(s.MTIPMEDC, c.rate_total) << c.name;
    EXPECT_EQ(s.MOBLDEC, c.obliged) << c.name;
    EXPECT_EQ(s.MCLADEC, "O") << c.name;
    EXPECT_EQ(s.MCOMUNIDAD, 1) << c.name;
    // Work income, capital income and real estate: pages 1, 2 and 11 to 17.
    std::vector<int> pages;
    for (int p = 1; p <= pagina::kIncomePages; ++p) {
      if (!s.A_PAGINA[p].is_zero()) pages.push_back(p);
    }
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 11, 12, 13, 14, 15, 16, 17})) << c.name;
    EXPECT_FALSE(s.A_APARTADO[apartado::kCapitalC1].is_zero()) << c.name;
    EXPECT_FALSE(s.A_APARTADO[apartado::kRealEstate].is_zero()) << c.name;
  }
}

// Mode "NO" takes the bases of the first half from the stored figures: with
// the withholdings stored as 4000.00 the first declarant pays 1266.10.
TEST_F(FamilyTest, StoredFiguresInModeNo) {
  Couple(dir_);
  ASSERT_TRUE(store::GotoDeclarant(dir_.areas(), 7, 1));
  dir_.areas().Select(store::kAreaLista);
  ASSERT_TRUE(table::RECLOCK(dir_.areas(), 0).ok());
  Table& t = *dir_.areas().Current();
  DataDir::Amount(t, "BASEGEN", 27595.01_eur);
  DataDir::Amount(t, "BASEESP", 400.50_eur);
  DataDir::Amount(t, "RETENCION", 4000.00_eur);
  DataDir::Put(t.Commit());
  DataDir::Put(t.Unlock());

  const Session stored = Compute(7, 1, CalcMode::kStored);
  EXPECT_EQ(stored.A_LIQUI[kWithheldTotal], 4000.00_eur);
  EXPECT_EQ(stored.A_LIQUI[kGrossTax], 5266.10_eur);
  EXPECT_EQ(stored.A_LIQUI[kResult], 1266.10_eur);
  // "SI" ignores what is stored.
  const Session fresh = Compute(7, 1, CalcMode::kVector);
  EXPECT_EQ(fresh.A_LIQUI[kResult], 690.00_eur);
}

// A single parent (region 12) whose child files its own return: 10500 of
// work income, 8500 of bases after the 2000 allowance, over the 8000 that
// the descendants minimum allows. With the child's figures not stored yet,
// mode "NO" reads 0 and grants the minimum.
TEST_F(FamilyTest, ChildWhoFilesCountsItsOwnBases) {
  dir_.Person(8, 0, [](Table& t) {
    DataDir::Put(t.PutNumber("COMUNIDAD", 12));
    DataDir::Text(t, "HIJO1CLA", "+");
    DataDir::Text(t, "HIJO1REL", "0");
    DataDir::Text(t, "HIJO1CON", "1");
    DataDir::Day(t, "HIJO1NAC", "20000301");
  });
  dir_.Person(8, 1, [](Table& t) { DataDir::Put(t.PutNumber("COMUNIDAD", 12)); });
  dir_.Person(8, 3);
  dir_.Item(8, 1, "A ", {{4, 40000.00_eur}});
  dir_.Item(8, 3, "A ", {{4, 10500.00_eur}});

  const Session fresh = Compute(8, 1, CalcMode::kVector);
  EXPECT_EQ(fresh.A_LIQUI[kStateDescendantsMinimum], Money());
  const Session stored = Compute(8, 1, CalcMode::kStored);
  EXPECT_EQ(stored.A_LIQUI[kStateDescendantsMinimum], 2400.00_eur);
  EXPECT_EQ(stored.A_LIQUI[kRegionalDescendantsMinimum], 2400.00_eur);

  // The joint return has the child's items too, and the single-parent
  // reduction of 2150.
  const Session joint = Compute(8, 0);
  EXPECT_EQ(joint.A_LIQUI[kWorkMoney], 50500.00_eur);
  EXPECT_EQ(joint.A_LIQUI[kJointReductionAmount], 2150.00_eur);
  EXPECT_EQ(joint.MCOMUNIDAD, 12);
}

// Items of sections without a rule (M6, unknown codes, pure wealth items)
// leave the return as it was.
TEST_F(FamilyTest, UnknownSectionsAddNothing) {
  Couple(dir_);
  const Session before = Compute(7, 1);
  dir_.Item(7, 1, "Z9", {{4, 99999.00_eur}, {2, 1.00_eur}});
  dir_.Item(7, 1, "M6", {{1, 500.00_eur}});
  dir_.Item(7, 0, "a ", {{4, 700.00_eur}});
  dir_.Wealth(7, 1, "D ", 5000.00_eur);
  const Session after = Compute(7, 1);
  EXPECT_EQ(after.A_LIQUI.v, before.A_LIQUI.v);
  EXPECT_EQ(after.A_APARTADO.v, before.A_APARTADO.v);
  EXPECT_EQ(after.A_PAGINA.v, before.A_PAGINA.v);
  EXPECT_EQ(after.MOBLDEC, before.MOBLDEC);
}

// A region code outside the table (99, or 14 which has no scale): no
// regional scale and no regional deductions; the state part is unchanged.
TEST_F(FamilyTest, RegionOutsideTheTable) {
  for (int region : {99, 14}) {
    DataDir d;
    d.Person(3, 0, [&](Table& t) { DataDir::Put(t.PutNumber("COMUNIDAD", region)); });
    d.Person(3, 1);
    d.Item(3, 1, "A ", {{4, 30000.00_eur}});
    d.Item(3, 1, "DA", {{1, 100.00_eur}});
    FamilyData f;
    ASSERT_TRUE(ReadFamily(d.areas(), 3, &f).ok());
    Session s;
    ComputeIncomeReturn(s, f, 1, CalcMode::kVector);
    EXPECT_EQ(s.MCOMUNIDAD, region);
    // 30000 - 2000 = 28000: state 2112.75 + 7800 x 15 % = 3282.75
    EXPECT_EQ(s.A_LIQUI[kStateTaxRest], 3282.75_eur) << region;
    EXPECT_EQ(s.A_LIQUI[kRegionalTaxRest], Money()) << region;
    EXPECT_EQ(s.A_LIQUI[kRegionalTaxOnMinimum], Money()) << region;
    EXPECT_EQ(s.A_LIQUI[kRegionalDeductions], Money()) << region;
    EXPECT_EQ(s.MTIPMEDB, Money()) << region;
    // 3282.75 - 5550 x 9.5 % (527.25) = 2755.50
    EXPECT_EQ(s.A_LIQUI[kGrossTax], 2755.50_eur) << region;
  }
}

// Each individual return is taxed in its declarant's region (the spouse may
// live elsewhere; children's records keep no region and take the family's);
// the joint return in the family's.
TEST_F(FamilyTest, RegionOfEachReturn) {
  dir_.Person(6, 0, [](Table& t) {
    DataDir::Put(t.PutNumber("COMUNIDAD", 1));
    DataDir::Text(t, "CONYUCLA", "+");
    DataDir::Text(t, "HIJO1CLA", "+");
  });
  dir_.Person(6, 1, [](Table& t) { DataDir::Put(t.PutNumber("COMUNIDAD", 1)); });
  dir_.Person(6, 2, [](Table& t) { DataDir::Put(t.PutNumber("COMUNIDAD", 13)); });
  dir_.Person(6, 3);
  const FamilyData f = Read(6);
  EXPECT_EQ(f.MenuDecla(), "0123");
  EXPECT_EQ(ReturnDeclarants(f, 0), "123");
  const std::pair<int, int> expect[] = {{0, 1}, {1, 1}, {2, 13}, {3, 1}};
  for (const auto& [declarant, region] : expect) {
    EXPECT_EQ(ReturnRegion(f, declarant), region) << declarant;
  }
}

// The cover blocks read by position: a child adopted in 2017 who died in
// 2018, and an ascendant of 78 who lived with the declarant and one other
// taxpayer. Declarant 1 alone: the child counts in full (cohabitation "1"),
// 2400 as deceased plus 2800 as adopted within three years; the ascendant
// at 1 / (1 + 1): (1150 + 1400) / 2 = 1275.
TEST_F(FamilyTest, CoverBlocksReadByPosition) {
  CoverBlocksFamily(dir_, 2);
  dir_.Person(2, 1);
  const FamilyData f = Read(2);
  const ChildData& c = f.head.children[0];
  EXPECT_EQ(c.cla, '-');
  EXPECT_EQ(c.disability, ' ');
  EXPECT_EQ(c.adoption, Date::FromYmd(2017, 3, 1));
  EXPECT_EQ(c.death, Date::FromYmd(2018, 6, 1));
  const MemberData& m = f.head.members[0];
  EXPECT_TRUE(m.present);
  EXPECT_EQ(m.relation, '5');
  EXPECT_EQ(m.cohabitation, '1');
  EXPECT_EQ(m.others, 1);
  EXPECT_EQ(m.birth, Date::FromYmd(1940, 5, 5));
  EXPECT_FALSE(f.head.members[1].present);

  Session s;
  ComputeIncomeReturn(s, f, 1, CalcMode::kVector);
  EXPECT_EQ(s.A_LIQUI[kStateDescendantsMinimum], 5200.00_eur);
  EXPECT_EQ(s.A_LIQUI[kStateAscendantsMinimum], 1275.00_eur);
  EXPECT_EQ(s.A_LIQUI[kRegionalAscendantsMinimum], 1275.00_eur);
}

// A family of which only the head record exists: the joint return is still
// computed from the head record (personal minimum, items of declarant 1).
TEST_F(FamilyTest, FamilyWithoutDeclarantRecords) {
  dir_.Person(4, 0, [](Table& t) { DataDir::Put(t.PutNumber("COMUNIDAD", 7)); });
  dir_.Item(4, 1, "A ", {{4, 20000.00_eur}});
  const FamilyData f = Read(4);
  EXPECT_EQ(f.Declarant(1), nullptr);
  Session s;
  ComputeIncomeReturn(s, f, 0, CalcMode::kVector);
  EXPECT_EQ(s.A_LIQUI[kWorkNet], 18000.00_eur);
  EXPECT_EQ(s.A_LIQUI[kStatePersonalMinimum], 5550.00_eur);
  EXPECT_EQ(s.A_LIQUI[kJointReductionAmount], 2150.00_eur);  // no spouse
}

// An amount written by hand wider than its field ("*" fill): the family is
// not computed and the record and field are named.
TEST_F(FamilyTest, AmountOverflowingItsFieldIsReported) {
  Couple(dir_);
  dir_.Close();
  // Record 2 of RENTA18 is the spouse's work item.
  dir_.Overwrite("RENTA18.DBF", 2, store::kRentaValorBase + 4, "**************");
  table::WorkAreas areas;
  ASSERT_TRUE(OpenTablesForReading(dir_.path(), areas).ok());
  FamilyData f;
  const Status st = ReadFamily(areas, 7, &f);
  EXPECT_TRUE(st.IsCorruption()) << st.ToString();
  EXPECT_NE(st.message().find("VALOR4"), std::string::npos) << st.message();
  EXPECT_NE(st.message().find("record 2"), std::string::npos) << st.message();
}

// The family read once (the stored records, as the batch reads them) gives
// the computation what reading the table field by field gives: every return
// of the couple computes alike, cover blocks and stored figures included;
// and a stored figure wider than its field is refused both ways.
TEST_F(FamilyTest, RecordsReadOnceGiveWhatTheTableGives) {
  Couple(dir_);
  CoverBlocksFamily(dir_, 2, [](Table& t) { DataDir::Put(t.PutNumberScaled("BASEGEN", 2, 1234567)); });
  dir_.Person(2, 1, [](Table& t) { DataDir::Put(t.PutNumberScaled("RETENCION", 2, -4550)); });
  dir_.Item(2, 1, "A ", {{4, 20000.00_eur}});
  for (int family : {7, 2}) {
    const FamilyData by_table = Read(family);
    store::FamilyRecords records;
    ASSERT_TRUE(store::ReadFamilyRecords(dir_.areas(), family, &records).ok());
    FamilyData once;
    const Status st = FamilyFromRecords(records, &once);
    ASSERT_TRUE(st.ok()) << st.ToString();
    once.items = by_table.items;
    EXPECT_EQ(once.MenuDecla(), by_table.MenuDecla()) << family;
    EXPECT_EQ(once.head.basegen, by_table.head.basegen) << family;
    EXPECT_EQ(once.head.members[0].birth, by_table.head.members[0].birth) << family;
    for (int d = 1; d <= 2; ++d) {
      ASSERT_EQ(once.Declarant(d) != nullptr, by_table.Declarant(d) != nullptr) << family << d;
      if (once.Declarant(d))
        EXPECT_EQ(once.Declarant(d)->retencion, by_table.Declarant(d)->retencion) << family << d;
    }
    for (int decl : {0, 1, 2}) {
      Session a, b;
      ComputeIncomeReturn(a, by_table, decl, CalcMode::kVector);
      ComputeIncomeReturn(b, once, decl, CalcMode::kVector);
      for (size_t k = 1; k <= a.A_LIQUI.size(); ++k)
        EXPECT_EQ(a.A_LIQUI[k], b.A_LIQUI[k]) << family << "/" << decl << " slot " << k;
    }
  }

  dir_.Close();
  // Record 5 of LISTA18 is the record of family 2's declarant: BASEGEN
  // typed to the full width of its field.
  dir_.Overwrite("LISTA18.DBF", 5, store::ListaRecord::Position("BASEGEN"), "99999999999999");
  table::WorkAreas areas;
  ASSERT_TRUE(OpenTablesForReading(dir_.path(), areas).ok());
  FamilyData by_table;
  EXPECT_TRUE(ReadFamilyRecords(areas, 2, &by_table).IsCorruption());
  store::FamilyRecords records;
  ASSERT_TRUE(store::ReadFamilyRecords(areas, 2, &records).ok());
  FamilyData once;
  const Status st = FamilyFromRecords(records, &once);
  EXPECT_TRUE(st.IsCorruption()) << st.ToString();
  EXPECT_NE(st.message().find("BASEGEN"), std::string::npos) << st.message();
}

// Wealth of the couple: the flat they live in (500000, in common, "H") is
// exempt for each half; he holds accounts of 1200000, shares of 300000 and
// debts of 100000; his Ceuta assets are worth 100000. Region 1.
// Base 1400000, liquid base 700000: 3041.66 + 31500.25 x 1.09 % (343.35) =
// 3385.01; Ceuta part 100000 x 3385.01 / 1400000 = 241.79, bonus 75 % =
// 181.34; income-tax limit 60 % of 60000 = 36000 is not reached; to pay
// 3203.67.
TEST_F(FamilyTest, WealthReturnFromTheTables) {
  Couple(dir_);
  ASSERT_TRUE(store::GotoDeclarant(dir_.areas(), 7, 1));
  dir_.areas().Select(store::kAreaLista);
  ASSERT_TRUE(table::RECLOCK(dir_.areas(), 0).ok());
  Table& t = *dir_.areas().Current();
  DataDir::Amount(t, "BASECEU", 100000.00_eur);
  DataDir::Amount(t, "PATGENER", 60000.00_eur);
  DataDir::Amount(t, "PATCUOTR", 12000.00_eur);
  DataDir::Put(t.Commit());
  DataDir::Put(t.Unlock());
  dir_.Wealth(7, 0, "A ", 500000.00_eur, " H");
  dir_.Wealth(7, 1, "D ", 1200000.00_eur);
  dir_.Wealth(7, 1, "DE", 100000.00_eur);
  dir_.Wealth(7, 1, "F1", 300000.00_eur);

  struct Case {
    int declarant;
    std::map<int, Money> slots;
    Money total, base, liquid, full, to_pay;
    const char* obliged;
  } cases[] = {
      {1,
       {{pat::kKeyA, 0.00_eur}, {pat::kKeyD, 1200000.00_eur}, {pat::kKeyF1, 300000.00_eur},
        {pat::kDebts, 100000.00_eur}},
       1500000.00_eur, 1400000.00_eur, 700000.00_eur, 3385.01_eur, 3203.67_eur, "+"},
      {2, {{pat::kKeyA, 0.00_eur}}, 0.00_eur, 0.00_eur, 0.00_eur, 0.00_eur, 0.00_eur, "-"},
  };
  const FamilyData f = Read(7);
  for (const Case& c : cases) {
    std::vector<WealthItem> items;
    ASSERT_TRUE(ReadWealthReturnItems(dir_.areas(), f, c.declarant, &items).ok());
    Session s;
    ComputeWealthReturn(s, f, c.declarant, items);
    for (int k = 1; k <= pat::kCount; ++k) {
      auto it = c.slots.find(k);
      EXPECT_EQ(s.A_LIQUIPAT[k], it == c.slots.end() ? Money() : it->second)
          << c.declarant << ": key " << k;
    }
    EXPECT_EQ(s.MSUMVIVHAB, 250000.00_eur) << c.declarant;
    EXPECT_EQ(s.MTOTBIE, c.total) << c.declarant;
    EXPECT_EQ(s.MBASIMP, c.base) << c.declarant;
    EXPECT_EQ(s.MDEDGEN, 700000.00_eur) << c.declarant;
    EXPECT_EQ(s.MBASLIQ, c.liquid) << c.declarant;
    EXPECT_EQ(s.MCUOINT, c.full) << c.declarant;
    EXPECT_EQ(s.MCUOING, c.to_pay) << c.declarant;
    EXPECT_EQ(s.MOBLDEC, c.obliged) << c.declarant;
  }
  // The income index is the controlling one again.
  EXPECT_EQ(dir_.areas().At(store::kAreaRenta)->Order(), store::kOrderFamilyDeclSection);
}

}  // namespace
}  // namespace declarix::calc
