// Pages 13 to 16 of the income return against hand-worked values, boxes
// read at their positions in the agency's record design: the person
// columns of page 13 on two sheets, deductions split in halves, average
// rates, the disabled relatives' periods and months, the large family and
// the regional share of the tax.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "calc/figures.h"
#include "calc/slots.h"
#include "forms/pages_fixture.h"

namespace declarix::forms {
namespace {

using namespace calc::liq;
using fixture::Amount;
using fixture::EverySection;
using fixture::Eur;
using fixture::ExpectLengths;
using fixture::kZero;
using fixture::MemoryReturn;
using fixture::Pad;
using fixture::PageRecord;
using fixture::TextBuilder;
using fixture::WritePage;

constexpr size_t kRecord15 = 1138, kRecord16 = 1279, kRecord17 = 1175, kRecord18 = 861;


TEST(Page13, BothSpousesProtectedPatrimonyTakeTwoSheets) {
  EverySection m;
  const auto recs = WritePage(m, IMPRRO13, 13, 0);
  ASSERT_EQ(recs.size(), 2u);
  ExpectLengths(recs, kRecord15);
  const PageRecord& a = recs[0];
  const PageRecord& b = recs[1];
  // Person 1 (the declarant) on sheet 1, person 2 (the spouse) on sheet 2.
  EXPECT_EQ(a.Box(13, 10), "2" "11111111H");
  EXPECT_EQ(a.Box(23, 39), Amount(50000) + Amount(300000) + Amount(550000));
  EXPECT_EQ(b.Box(13, 10), "3" "22222222J");
  EXPECT_EQ(b.Box(23, 39), kZero + Amount(200000) + kZero);
  // The pension named by its receiver (no NIF), on sheet 1; nobody on 2.
  EXPECT_EQ(a.Box(62, 48), "2" + Pad("GOMEZ RUIZ EVA", 20) + "1" + Amount(660000) + Amount(660000));
  EXPECT_EQ(b.Box(62, 48), "0" + std::string(20, ' ') + "0" + kZero + kZero);
  // No sportspeople's plans.
  EXPECT_EQ(a.Box(110, 40), "0" + std::string(39, '0'));
  // The 29 bases and minimums on sheet 1, zeros on sheet 2.
  EXPECT_EQ(a.Box(150, 13), Amount(10000000));
  EXPECT_EQ(a.Box(254, 39), Amount(9000000) + Amount(100000) + Amount(8900000));
  EXPECT_EQ(b.Box(150, 29 * 13), std::string(29 * 13, '0'));
  EXPECT_EQ(a.Box(527, 13), std::string(13, ' '));
}

TEST(Page13, OnePersonOneSheet) {
  MemoryReturn m;
  m.Record(1);
  m.s.A_PLANM = {Eur(12000)};
  m.s.A_PLAN6 = {Eur(34000)};
  m.s.A_LIQUI[kPlanMReduction] = Eur(46000);
  const auto recs = WritePage(m, IMPRRO13, 13, 1);
  ASSERT_EQ(recs.size(), 1u);
  ExpectLengths(recs, kRecord15);
  EXPECT_EQ(recs[0].Box(13, 1), "0");
  EXPECT_EQ(recs[0].Box(14, 9), std::string(9, ' '));
  EXPECT_EQ(recs[0].Box(110, 40), "2" + Amount(12000) + Amount(34000) + Amount(46000));
}

TEST(Page14, HalvesAndRates) {
  MemoryReturn m;
  m.Record(1);
  auto set = [&m](int slot, int64_t cents) { m.s.A_LIQUI[static_cast<size_t>(slot)] = Eur(cents); };
  set(kStateTaxRest, 150000);
  set(kStateTaxOnMinimum, 50000);
  set(kStateSavingsTax, 190000);
  set(kSavingsLiquidBase, 1000000);
  set(kDeductionOd2, 1000);
  set(kDeductionOd1, 1);
  set(kAddedDc7, 1);  // 0.01: state 0.01, regional 0.00
  set(kStateNetTax, 100000);
  set(kRegionalNetTax, 80000);
  m.s.MTIPMEDA = Eur(1525);
  m.Item(1, "DC", {}, TextBuilder().At(32, "+"));
  // The figures as the computation derives them from these slots.
  calc::DeriveGrossTaxes(m.s);
  calc::DeriveNetTaxTotals(m.s);
  const auto recs = WritePage(m, IMPRRO14, 14, 1);
  ASSERT_EQ(recs.size(), 1u);
  ExpectLengths(recs, kRecord16);
  const PageRecord& a = recs[0];
  EXPECT_EQ(a.Box(52, 13), Amount(150000));
  EXPECT_EQ(a.Box(104, 13), Amount(100000));  // 1500 - 500
  EXPECT_EQ(a.Box(130, 8), "1525" "0000");
  EXPECT_EQ(a.Box(190, 13), Amount(190000));
  // 1900 over a savings base of 10000: 19.00 %.
  EXPECT_EQ(a.Box(216, 8), "1900" "0000");
  EXPECT_EQ(a.Box(224, 13), Amount(290000));  // 1000 + 1900
  // 10.01 of deductions: 5.01 state, 5.00 regional.
  EXPECT_EQ(a.Box(250, 26), Amount(501) + Amount(500));
  EXPECT_EQ(a.Box(562, 14), Amount(1) + "1");
  EXPECT_EQ(a.Box(576, 39), kZero + kZero + kZero);
  EXPECT_EQ(a.Box(628, 1), "0");
  EXPECT_EQ(a.Box(642, 26), Amount(100001) + Amount(80000));

  // Without a savings base the rates are 0000.
  set(kSavingsLiquidBase, 0);
  calc::DeriveGrossTaxes(m.s);
  EXPECT_EQ(WritePage(m, IMPRRO14, 14, 1)[0].Box(216, 8), "0000" "0000");
}

// A "J4" item: kind at text 31, NIF at 32-40, values 1 and 2, period.
void FamilyItem(MemoryReturn& m, char kind, const std::string& name, int from, int to,
                std::string nif = "", std::string assignor = "", std::string beneficiary = "") {
  TextBuilder t;
  t.At(1, name).At(31, std::string(1, kind));
  if (!nif.empty()) t.At(32, nif);
  if (!assignor.empty()) t.At(41, assignor);
  if (!beneficiary.empty()) t.At(59, beneficiary);
  m.Item(1, "J4", {{1, Eur(120000)}, {2, Eur(10000)}, {5, Eur(200)}, {6, Eur(200)},
                   {17, Eur(from * 100)}, {18, Eur(to * 100)}},
         t);
}

TEST(Page15, DisabledRelativesAndTheSpousesMonths) {
  MemoryReturn m;
  m.Record(1);
  m.s.A_LIQUI[kStateNetTax] = Eur(100000);
  m.s.A_LIQUI[kRegionalNetTax] = Eur(80000);
  m.s.A_LIQUI[kWithheldWork] = Eur(30000);
  FamilyItem(m, '4', "HIJO UNO", 0, 364, "12345678Z", "", "87654321X");
  FamilyItem(m, '7', "CONYUGE", 0, 364, "11111111H");
  FamilyItem(m, '7', "CONYUGE", 73, 364, "11111111H");  // from 15-03-2018
  const auto recs = WritePage(m, IMPRRO15, 15, 1);
  ASSERT_EQ(recs.size(), 2u);
  ExpectLengths(recs, kRecord17);
  const PageRecord& a = recs[0];
  const PageRecord& b = recs[1];
  EXPECT_EQ(a.Box(13, 13), Amount(180000));
  EXPECT_EQ(a.Box(91, 13), Amount(30000));
  EXPECT_EQ(b.Box(13, 22 * 13), std::string(22 * 13, '0'));
  // The descendant: no assignor ("2" with a blank NIF), a beneficiary.
  EXPECT_EQ(a.Box(299, 88), "12345678Z" + Pad("HIJO UNO", 15) + "01012018" "31122018" "02" "2" +
                                std::string(9, ' ') + "1" "87654321X" + Amount(120000) +
                                Amount(10000));
  // No disabled ascendant: zeros and blanks.
  EXPECT_EQ(a.Box(387, 106), std::string(9, ' ') + std::string(15, ' ') + std::string(16, '0') +
                                 "00" "0" + std::string(27, ' ') + "0" + std::string(9, ' ') +
                                 kZero + kZero);
  // The spouse for the whole year, then from March.
  EXPECT_EQ(a.Box(493, 45), "11111111H" + Pad("CONYUGE", 15) + "01012018" "31122018" "10000");
  EXPECT_EQ(b.Box(517, 21), "15032018" "31122018" "20312");
  EXPECT_EQ(b.Box(299, 40), std::string(24, ' ') + std::string(16, '0'));
}

TEST(Page16, LargeFamilyResultAndRegionalShare) {
  MemoryReturn m;
  m.Record(1);
  m.s.MCOMUNIDAD = 12;
  auto set = [&m](int slot, int64_t cents) { m.s.A_LIQUI[static_cast<size_t>(slot)] = Eur(cents); };
  set(kFamilyKind23V1, 120000);
  set(kFamilyKind6V1, 5000);
  set(kResult, -25050);
  set(kRegionalNetTax, 80000);
  set(kDoubleTaxation, 10001);  // half of 100.01: 50.01
  m.Item(1, "J4", {{1, Eur(120000)}, {5, Eur(200)}, {17, Eur(0)}, {18, Eur(36400)}},
         TextBuilder().At(1, "TITULO 28-123").At(31, "3").At(41, "22222222J"));
  calc::DeriveNetTaxTotals(m.s);
  const auto recs = WritePage(m, IMPRRO16, 16, 1);
  ASSERT_EQ(recs.size(), 1u);
  ExpectLengths(recs, kRecord18);
  const PageRecord& a = recs[0];
  EXPECT_EQ(a.Box(13, 48), Pad("TITULO 28-123", 30) + "01" "01012018" "31122018");
  EXPECT_EQ(a.Box(61, 41), "02" "1" "22222222J" + std::string(18, ' ') + "2" + std::string(9, ' ') + "0");
  EXPECT_EQ(a.Box(102, 52), Amount(120000) + kZero + Amount(5000) + kZero);
  EXPECT_EQ(a.Box(154, 22), kZero + std::string(9, ' '));
  EXPECT_EQ(a.Box(198, 52), "N000000025050" + Amount(80000) + Amount(5001) + Amount(74999));

  // Resident in Ceuta: three zero amounts.
  m.Record(1).Set("DECLACEU", "+");
  EXPECT_EQ(WritePage(m, IMPRRO16, 16, 1)[0].Box(211, 39), kZero + kZero + kZero);
  // The share is never negative.
  m.Record(1).Set("DECLACEU", " ");
  set(kDoubleTaxation, 200000);
  calc::DeriveNetTaxTotals(m.s);
  EXPECT_EQ(WritePage(m, IMPRRO16, 16, 1)[0].Box(211, 39), Amount(80000) + Amount(100000) + kZero);
}

}  // namespace
}  // namespace declarix::forms
