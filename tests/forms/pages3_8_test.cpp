// Pages 3 to 8 of the income return against hand-worked values: boxes read
// at their positions in the agency's record design, record lengths, sheet
// counts with more items than a sheet holds, continuation sheets, totals on
// sheet 1 only, negative amounts, percentages in hundredths, the situation
// code and the cadastral box of a property.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "calc/slots.h"
#include "forms/ficheren.h"
#include "forms/pages_fixture.h"
#include "platform/table/dbf.h"
#include "platform/table/workareas.h"
#include "store/schema.h"
#include "support/tempdir.h"

namespace declarix::forms {
namespace {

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

// Whole record lengths of the agency's design (tags and sheet box
// included).
constexpr size_t kRecord05 = 1427, kRecord06 = 1103, kRecord07 = 1155, kRecord08 = 1310,
                 kRecord09 = 1198, kRecord10 = 1234;


TEST(Page3, CapitalIncomeAndPropertiesOfACouple) {
  EverySection m;
  const auto recs = WritePage(m, IMPRRO3, 3, 0);
  // Five let properties, one per sheet (two declarants with "C2", one
  // property of each other kind).
  ASSERT_EQ(recs.size(), 5u);
  ExpectLengths(recs, kRecord05);
  const PageRecord& s1 = recs[0];
  const PageRecord& s2 = recs[1];
  EXPECT_EQ(s1.Box(13, 2), "00");
  // Other capital income: the declarant on sheet 1, the spouse on sheet 2.
  EXPECT_EQ(s1.Box(15, 1), "2");
  EXPECT_EQ(s1.Box(16, 13), Amount(100000));
  EXPECT_EQ(s1.Box(55, 1), "1");
  EXPECT_EQ(s1.Box(82, 13), Amount(128000));   // 1000 + 200 + 50 + 25 + 5
  EXPECT_EQ(s1.Box(108, 13), Amount(118000));  // less 100 of expenses
  EXPECT_EQ(s1.Box(134, 13), Amount(115000));  // less 30 of reduction
  EXPECT_EQ(s1.Box(147, 13), Amount(123400));
  EXPECT_EQ(s2.Box(15, 1), "3");
  EXPECT_EQ(s2.Box(16, 13), Amount(30000));
  EXPECT_EQ(s2.Box(147, 13), kZero);

  // Sheet 1: the common dwelling left to the former spouse (use 8), no
  // cadastre ("NO ..."), no NIF: the address names the former spouse.
  EXPECT_EQ(s1.Box(160, 3), "001");
  EXPECT_EQ(s1.Box(163, 1), "1");
  EXPECT_EQ(s1.Box(164, 5), "10000");
  EXPECT_EQ(s1.Box(169, 5), "00000");
  EXPECT_EQ(s1.Box(175, 1), "6");
  EXPECT_EQ(s1.Box(176, 1), "3");  // value 7 = 5
  EXPECT_EQ(s1.Box(177, 20), std::string(20, ' '));
  EXPECT_EQ(s1.Box(197, 20), Pad("PLAZA SOL 2", 20));
  EXPECT_EQ(s1.Box(217, 1), "1");
  EXPECT_EQ(s1.Box(304, 20), std::string(20, ' '));
  // Totals on sheet 1 only; a negative one with "N".
  EXPECT_EQ(s1.Box(541, 13), Amount(45000));
  EXPECT_EQ(s1.Box(554, 13), "N000000050000");
  EXPECT_EQ(s2.Box(541, 26), kZero + kZero);

  // Sheet 2: the let flat of the declarant.
  EXPECT_EQ(s2.Box(160, 4), "0022");
  EXPECT_EQ(s2.Box(164, 5), "05000");
  EXPECT_EQ(s2.Box(174, 3), "111");  // nature, use (let with income), situation
  EXPECT_EQ(s2.Box(177, 20), "9872023VH5797S0001WX");
  EXPECT_EQ(s2.Box(197, 21), std::string(20, ' ') + "0");
  EXPECT_EQ(s2.Box(218, 65), Pad("CALLE MAYOR 1", 65));
  EXPECT_EQ(s2.Box(304, 21), Pad("12345678Z", 20) + "0");
  EXPECT_EQ(s2.Box(346, 13), Amount(720000));
  EXPECT_EQ(s2.Box(359, 13), Amount(30000));
  EXPECT_EQ(s2.Box(463, 13), Amount(90000));
  EXPECT_EQ(s2.Box(476, 13), Amount(665000));  // 7200 - 300 - 200 - 50
  EXPECT_EQ(s2.Box(528, 13), "N000000050000");
  EXPECT_EQ(s2.Box(567, 3), "000");

  // Sheet 3: a dwelling at disposal for 183 days at 1.10 %.
  EXPECT_EQ(recs[2].Box(175, 2), "22");
  EXPECT_EQ(recs[2].Box(283, 8), "00110" "183");
  EXPECT_EQ(recs[2].Box(291, 13), Amount(45000));
  // Sheet 4: let without income (use "5").
  EXPECT_EQ(recs[3].Box(175, 2), "54");

  // The garage let through an entity, first of three slots; the other two
  // empty. The shop used in an activity, first of three.
  EXPECT_EQ(s1.Box(570, 49), "2" + Pad("COMUNIDAD GARAJES", 20) + "10000" "1" "1" +
                                 "2222222BB2222B0001BB" + "1");
  const std::string empty4 = "0" + std::string(20, ' ') + "00000" "0" "0" + std::string(20, ' ') + "0";
  EXPECT_EQ(s1.Box(619, 49), empty4);
  EXPECT_EQ(s1.Box(668, 49), empty4);
  EXPECT_EQ(s1.Box(717, 33), "3" "07500" "02500" "1" "5" "3333333CC3333C0001CC");
  EXPECT_EQ(s2.Box(570, 49), empty4);
}

TEST(Page3, OneLetFlatAndOneGarageFitOneSheet) {
  MemoryReturn m;
  m.Record(1);
  m.Item(1, "B ", {{4, Eur(10000)}, {5, Eur(100)}, {9, Eur(500000)}, {7, Eur(100)}},
         TextBuilder().At(3, "NO TIENE").At(23, "PISO").At(61, "X1234567L"));
  m.Item(1, "B ", {{4, Eur(10000)}, {5, Eur(700)}, {7, Eur(200)}}, TextBuilder().At(23, "GARAJE"));
  const auto recs = WritePage(m, IMPRRO3, 3, 1);
  ASSERT_EQ(recs.size(), 1u);
  ExpectLengths(recs, kRecord05);
  EXPECT_EQ(recs[0].Box(15, 1), "0");  // no other capital income
  EXPECT_EQ(recs[0].Box(160, 4), "0012");
  // A tenant's NIF that is not a number is written as typed.
  EXPECT_EQ(recs[0].Box(304, 21), Pad("X1234567L", 20) + "0");
  EXPECT_EQ(recs[0].Box(570, 22), "2" + Pad("GARAJE", 20) + "1");
  EXPECT_EQ(recs[0].Box(618, 1), "1");
  EXPECT_EQ(recs[0].Box(717, 1), "0");

  // Four garages: three on sheet 1, the fourth on sheet 2.
  for (const char* name : {"GARAJE 2", "GARAJE 3", "GARAJE 4"})
    m.Item(1, "B ", {{4, Eur(2500)}, {5, Eur(700)}}, TextBuilder().At(23, name));
  const auto more = WritePage(m, IMPRRO3, 3, 1);
  ASSERT_EQ(more.size(), 2u);
  ExpectLengths(more, kRecord05);
  EXPECT_EQ(more[0].Box(668, 26), "2" + Pad("GARAJE 3", 20) + "02500");
  EXPECT_EQ(more[1].Box(570, 26), "2" + Pad("GARAJE 4", 20) + "02500");
  EXPECT_EQ(more[1].Box(619, 1), "0");
  EXPECT_EQ(more[1].Box(160, 4), "0000");  // no let property on sheet 2
}

TEST(Page4, ANormalAndASimplifiedActivity) {
  EverySection m;
  const auto recs = WritePage(m, IMPRRO4, 4, 0);
  ASSERT_EQ(recs.size(), 2u);
  ExpectLengths(recs, kRecord06);
  const PageRecord& d1 = recs[0];
  const PageRecord& d2 = recs[1];
  EXPECT_EQ(d1.Box(13, 11), "025" "731.1" "111");
  EXPECT_EQ(d1.Box(76, 13), Amount(6100000));
  EXPECT_EQ(d1.Box(271, 39), Amount(1000) + Amount(2000) + Amount(3000));
  EXPECT_EQ(d1.Box(310, 13), Amount(56000));
  EXPECT_EQ(d1.Box(323, 26), Amount(20000) + Amount(76000));
  EXPECT_EQ(d1.Box(349, 39), kZero + kZero + kZero);
  EXPECT_EQ(d1.Box(388, 13), Amount(6024000));  // 61000 - 560 - 200
  EXPECT_EQ(d1.Box(414, 13), Amount(11000));    // 44 + 22 + 11 + 33
  // Totals of both activities on sheet 1: 30000 + 27 + 33 + 11.
  EXPECT_EQ(d1.Box(427, 65), Amount(3007100) + Amount(2700) + Amount(1100) + Amount(3300) +
                                 Amount(3000000));
  // "D2": values 17, 18, 19 (not 20), no boxes 31-32, value 21 subtracted.
  EXPECT_EQ(d2.Box(13, 11), "031" "659.4" "200");
  EXPECT_EQ(d2.Box(271, 52), Amount(7000) + Amount(8000) + Amount(9000) + Amount(224000));
  EXPECT_EQ(d2.Box(323, 26), kZero + kZero);
  EXPECT_EQ(d2.Box(349, 52), Amount(776000) + Amount(50000) + Amount(274000) + Amount(726000));
  EXPECT_EQ(d2.Box(427, 65), std::string(65, '0'));
}

TEST(Page5, ActivitiesByModulesAndTheExcessIndex) {
  EverySection m;
  const auto recs = WritePage(m, IMPRRO5, 5, 0);
  ASSERT_EQ(recs.size(), 2u);
  ExpectLengths(recs, kRecord07);
  const PageRecord& a = recs[0];
  EXPECT_EQ(a.Box(13, 8), "02" "673.2" "1");
  // Module 1: no names in the tax tables; 2.00 units, 5000.00.
  EXPECT_EQ(a.Box(21, 44), std::string(24, ' ') + "000000200" "00000500000");
  EXPECT_EQ(a.Box(65, 44), std::string(24, ' ') + "000000000" "00000000000");
  EXPECT_EQ(a.Box(329, 52), Amount(500000) + Amount(10000) + kZero + Amount(490000));
  // Indexed yield 4900 below value 22 (6000): "0130".
  EXPECT_EQ(a.Box(381, 20), "0100" "0100" "0100" "0130" "0100");
  EXPECT_EQ(a.Box(466, 13), Amount(580000));  // 6000 - 200
  EXPECT_EQ(a.Box(492, 13), Amount(1600));
  EXPECT_EQ(a.Box(505, 39), Amount(704000) + Amount(4000) + Amount(700000));
  // The second: 1000 not below 500.
  EXPECT_EQ(recs[1].Box(393, 4), "0000");
  EXPECT_EQ(recs[1].Box(505, 39), std::string(39, '0'));
}

TEST(Page6, AgriculturalIndicesFromTheText) {
  EverySection m;
  const auto recs = WritePage(m, IMPRRO6, 6, 0);
  ASSERT_EQ(recs.size(), 1u);
  ExpectLengths(recs, kRecord08);
  const PageRecord& a = recs[0];
  EXPECT_EQ(a.Box(13, 4), "0320");
  EXPECT_EQ(a.Box(17, 28), "00001000000" "0.560 " "00000560000");
  // A product group without value: zeros, six blanks, zeros.
  EXPECT_EQ(a.Box(45, 28), "00000000000" "      " "00000000000");
  EXPECT_EQ(a.Box(73, 28), "00000050000" "0.560 " "00000028000");
  EXPECT_EQ(a.Box(465, 55), "00001050000" "00000580000" "00000000000" "00000030000" "00000550000");
  EXPECT_EQ(a.Box(520, 36), "0090" "0000" "0000" "0000" "0000" "0000" "0080" "0000" "0000");
  EXPECT_EQ(a.Box(621, 13), Amount(538000));
  EXPECT_EQ(a.Box(660, 39), Amount(500700) + Amount(700) + Amount(500000));
}

// The indices of the tax-table rows of key "7": the eleventh field, or
// the twelfth when text 33 is "+".
TEST(Page6, AgriculturalIndicesFromTheTaxTables) {
  testing::TempDir dir;
  const std::string path = dir.File(store::kRentabla);
  ASSERT_TRUE(table::Table::Create(path, store::RentablaStructure()).ok());
  {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::Open(path, table::OpenMode::kExclusive, &t).ok());
    for (auto [clave, eleventh, twelfth] : {std::tuple<const char*, int64_t, int64_t>{"3", 9, 9},
                                           {"7", 5600, 7300}, {"7", 2600, 3700}}) {
      ASSERT_TRUE(t->Append().ok());
      ASSERT_TRUE(t->PutString("CLAVE", clave).ok());
      ASSERT_TRUE(t->PutNumberScaled(11, 4, eleventh).ok());
      ASSERT_TRUE(t->PutNumberScaled(12, 4, twelfth).ok());
      ASSERT_TRUE(t->Commit().ok());
    }
    ASSERT_TRUE(t->Close().ok());
  }
  table::WorkAreas areas;
  ASSERT_TRUE(areas.Use(store::kAreaTabla, path, "RENTABLA").ok());
  MemoryReturn m;
  m.s.areas = &areas;
  m.Record(1);
  const FormReturn r = m.Return(1);
  const auto plain = F_IMPAGRIC(r, TextBuilder().t);
  EXPECT_EQ(plain[0], 5600);
  EXPECT_EQ(plain[1], 2600);
  EXPECT_EQ(plain[2], 0);
  const auto irrigated = F_IMPAGRIC(r, TextBuilder().At(33, "+").t);
  EXPECT_EQ(irrigated[0], 7300);
  EXPECT_EQ(irrigated[1], 3700);
  // On the page: product 2 at 0.26.
  m.Item(1, "D5", {{2, Eur(100000)}}, TextBuilder().At(28, "1"));
  const auto recs = WritePage(m, IMPRRO6, 6, 1);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].Box(45, 28), "00000100000" "0.260 " "00000026000");
  EXPECT_TRUE(areas.CloseAll().ok());
}

TEST(Page7, EntitiesOnePerSheetWithTheirSums) {
  EverySection m;
  for (int i = 0; i < 2; ++i)
    m.Item(2, "D6", {{1, Eur(5000)}, {16, Eur(100)}}, TextBuilder().At(1, "OTRA CB"));
  const auto recs = WritePage(m, IMPRRO7, 7, 0);
  ASSERT_EQ(recs.size(), 3u);
  ExpectLengths(recs, kRecord09);
  const PageRecord& a = recs[0];
  // Two further sheets, on the first one only.
  EXPECT_EQ(a.Box(13, 27), "2" "2" "E12345678           " "0" "3333");
  EXPECT_EQ(recs[1].Box(13, 2), "03");
  EXPECT_EQ(recs[1].Box(15, 21), Pad("OTRA CB", 20) + "1");  // named, without NIF
  EXPECT_EQ(a.Box(40, 13), Amount(100));
  EXPECT_EQ(a.Box(183, 1), "1");
  EXPECT_EQ(a.Box(288, 13), "N000000000300");
  EXPECT_EQ(a.Box(457, 13), Amount(5000));
  // Values 16, 17, 29, 30 over every item of the section; slot 160.
  EXPECT_EQ(a.Box(522, 65), Amount(900) + "N000000000300" + Amount(1100) + Amount(1200) +
                                Amount(900));
  EXPECT_EQ(recs[1].Box(457, 130), std::string(130, '0'));
}

TEST(Page8, ImputedIncomeAndGainsPerDeclarant) {
  EverySection m;
  const auto recs = WritePage(m, IMPRRO8, 8, 0);
  ASSERT_EQ(recs.size(), 2u);  // "F2" of both spouses
  ExpectLengths(recs, kRecord10);
  const PageRecord& a = recs[0];
  const PageRecord& b = recs[1];
  EXPECT_EQ(a.Box(13, 12), "02" "B87654321" "3");
  EXPECT_EQ(a.Box(25, 13), Amount(150000));
  EXPECT_EQ(a.Box(90, 39), Amount(28500) + Amount(150000) + Amount(28500));
  EXPECT_EQ(a.Box(129, 51), "3" + Pad("ENTIDAD", 12) + Pad("IRLANDA", 12) + Amount(4000) +
                                Amount(4000));
  EXPECT_EQ(a.Box(180, 51), "2" + Pad("CESIONARIA SA", 25) + Pad("EMPLEADORA SL", 25));
  EXPECT_EQ(a.Box(257, 25), "3" + Pad("FONDO", 12) + Pad("ISLAS", 12));
  EXPECT_EQ(a.Box(308, 1), "2");
  EXPECT_EQ(a.Box(309, 13), Amount(100000));
  // Sums over both spouses on sheet 1: 1000 + 200 + 500, 50, 1650.
  EXPECT_EQ(a.Box(387, 39), Amount(170000) + Amount(5000) + Amount(165000));
  EXPECT_EQ(a.Box(426, 14), "2" + Amount(700));
  EXPECT_EQ(a.Box(492, 13), Amount(1100));
  EXPECT_EQ(a.Box(505, 14), "2" + Amount(300));
  EXPECT_EQ(a.Box(597, 26), Amount(500) + Amount(100));
  // Sheet 2: the spouse's gains; the one-item sections empty.
  EXPECT_EQ(b.Box(13, 12), "00" + std::string(9, ' ') + " ");
  EXPECT_EQ(b.Box(308, 14), "3" + Amount(50000));
  EXPECT_EQ(b.Box(387, 39), std::string(39, '0'));
  EXPECT_EQ(b.Box(426, 1), "3");
}

TEST(Pages3To8, ContinuationSheetsInTheFile) {
  EverySection m;
  for (int p : {3, 4, 5, 6, 7, 8}) m.s.A_PAGINA[static_cast<size_t>(p)] = Money::Units(1);
  std::string line;
  const Status st = BuildSubmissionLine(m.Return(0), &line);
  ASSERT_TRUE(st.ok()) << st.ToString();
  std::string tags;
  for (size_t at = line.find("<T100", 1); at != std::string::npos; at = line.find("<T100", at + 1))
    tags += line.substr(at + 5, 2) + line.substr(at + 11, 1) + " ";
  EXPECT_EQ(tags, "01  02  05  05C 05C 05C 05C 06  06C 07  07C 08  09  10  10C 35  ");
}

}  // namespace
}  // namespace declarix::forms
