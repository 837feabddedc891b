// Base reductions, family deductions, business deductions, other and
// regional deductions typed at the keyboard: the windows, the computed
// lines, the regional layouts, what reaches RENTA18 and what the
// computation makes of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "calc/calc_command.h"
#include "income/datosj.h"
#include "income/datosm.h"
#include "income/datosod.h"
#include "income/section_screen.h"

namespace declarix::income {
namespace {

using testing::C;
using testing::M;
using testing::SectionScreenTest;

class DeductionsTest : public SectionScreenTest {
 protected:
  // The items of declarant `decl` in section `apartado`.
  std::vector<store::ItemRecord> Items(const char* apartado, int decl = 1, int n = 84) {
    return Group(decl, apartado, n);
  }
  static Money V(const store::ItemRecord& r, int i) { return r.values[static_cast<size_t>(i - 1)]; }
  // Enter on `n` fields.
  void Skip(int n) {
    for (int i = 0; i < n; ++i) Keys({"<Enter>"});
  }
};

// ---- J1: plans and the excesses of the earlier years ----------------------------------

TEST_F(DeductionsTest, PlanExcessesAreEnteredInTheirWindows) {
  Open("I1");
  Keys({"+"});
  Type({"PLAN BANCO", ""});                      // description, NIF
  Type({"2000"});                                // V1: the general plans' window opens
  Keys({"<F10>"});                               // shot 0: the window
  Type({"100", "100", "100", "100", "100"});     // 2013 to 2017
  Keys({"<F10>"});                               // shot 1: in V7, window closed
  Type({"300"});                                 // V7: four-year window
  Type({"50"});
  Keys({"<Esc>"});                               // keeps 50.00, the element stays in edit
  Keys({"<F10>"});                               // shot 2: in V12
  Type({"3000"});                                // V12: no window
  Type({""});
  Skip(5);                                       // V13 and its window
  Type({""});
  Skip(5);                                       // V19
  Type({""});
  Skip(4);                                       // V25 (four years)
  Type({""});
  Skip(5);                                       // V30
  Keys({"<Enter>"});                             // ¿ CORRECTO ?
  LeaveAll();
  Run();
  EXPECT_NE(At(4, 43, 37, 0).find(" EXCESOS P.PEN.REGIM.GENERAL"), std::string::npos) << At(4, 43, 37, 0);
  EXPECT_EQ(At(6, 48, 15, 0), "Ejercicio 2013.");
  EXPECT_EQ(At(10, 48, 15, 0), "\"         2017.");
  EXPECT_EQ(At(11, 48, 15, 0), "Suma excesos. .");
  EXPECT_EQ(At(10, 67, 11, 1), "     500.00");  // closed: the total on the group's row
  EXPECT_EQ(At(10, 55, 11, 1), "   2,000.00");
  EXPECT_EQ(At(11, 67, 11, 2), "      50.00");
  auto items = Items("J1", 1, 35);
  ASSERT_EQ(items.size(), 1u);
  const auto& r = items[0];
  EXPECT_EQ(r.texto.substr(0, 10), "PLAN BANCO");
  EXPECT_EQ(V(r, 1), M(2000));
  for (int i = 2; i <= 6; ++i) EXPECT_EQ(V(r, i), M(100)) << i;
  EXPECT_EQ(V(r, 7), M(300));
  EXPECT_EQ(V(r, 8), M(50));
  EXPECT_EQ(V(r, 9), Money());
  EXPECT_EQ(V(r, 12), M(3000));
  // The summary: this year's sums at column 55, the excesses at 67.
  EXPECT_EQ(At(10, 55, 11), "   2,000.00");
  EXPECT_EQ(At(10, 67, 11), "     500.00");
  EXPECT_EQ(At(11, 67, 11), "      50.00");
  EXPECT_EQ(At(12, 55, 11), "   3,000.00");
  EXPECT_EQ(At(5, 11, 17), " RESUMEN DE TODOS");
}

TEST(PlanFigures, ExcessTotalsPerWindow) {
  shell::Amounts v;
  v.Reset(35);
  for (int i = 1; i <= 35; ++i) v[i] = M(i);
  const Money expected[6] = {M(2 + 3 + 4 + 5 + 6), M(8 + 9 + 10 + 11), M(14 + 15 + 16 + 17 + 18),
                             M(20 + 21 + 22 + 23 + 24), M(26 + 27 + 28 + 29),
                             M(31 + 32 + 33 + 34 + 35)};
  for (int w = 1; w <= 6; ++w) EXPECT_EQ(F_EXCE(v, w), expected[w - 1]) << w;
}

// A wrong NIF letter is refused and corrected; Enter then takes it.
TEST_F(DeductionsTest, PensionsToTheSpouseAndAnnuitiesToChildren) {
  Open("I2");
  Keys({"+"});
  Type({"ANA MARTIN", "12345678A"});
  Keys({"<F10>"});  // shot 0: still in the NIF, corrected
  Type({"", "6000", "1200"});
  Keys({"<Enter>", "-", "-"});
  Open("I3");
  Keys({"+"});
  Type({"LUIS GARCIA", "", "2400"});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  EXPECT_EQ(At(5, 61, 10, 0), " 12345678Z");
  auto j2 = Items("J2", 1, 5);
  ASSERT_EQ(j2.size(), 1u);
  EXPECT_EQ(j2[0].texto.substr(45, 10), " 12345678Z");
  EXPECT_EQ(V(j2[0], 1), M(6000));
  EXPECT_EQ(V(j2[0], 2), M(1200));
  auto j3 = Items("J3", 1, 5);
  ASSERT_EQ(j3.size(), 1u);
  EXPECT_EQ(V(j3[0], 1), M(2400));
  // J3 has one amount, on row 10.
  EXPECT_EQ(At(10, 67, 11), "   2,400.00");
  EXPECT_EQ(At(9, 67, 11), std::string(11, ' '));
  EXPECT_EQ(At(11, 67, 11), std::string(11, ' '));
}

// ---- J4: family deductions --------------------------------------------------------------

TEST_F(DeductionsTest, FamilyDeductionKindsAndResult) {
  Open("I4");
  Keys({"+"});
  Type({"MATERNIDAD HIJO"});
  Keys({"<F10>"});             // shot 0: the list of kinds is open
  Keys({"8", "<F10>"});        // shot 1: refused
  Keys({"1"});
  Type({"1200", "1200", "", "1000"});
  Keys({"<F10>"});             // shot 2: in the start date
  Type({"!010118", "!311218", "12", "1", "", "", ""});
  Keys({"<Enter>"});
  // A disabled descendant: the NIF line is shown and asked.
  Keys({"+"});
  Type({"HIJO DISCAPACITADO", "!4", "!12345678Z", "1200", "300", "100", ""});
  Type({"", "", "", "", "", "", ""});
  Keys({"<Enter>"});
  // Revised to a large family: the NIF line goes.
  Keys({"2", "<Enter>", "+"});
  Type({""});
  Keys({"2", "<F10>"});        // shot 3: in V1
  Type({"", "", "", "", "", "", "", "", "", "", ""});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  EXPECT_NE(At(10, 44, 35, 0).find("CLAVE DE DEDUCCION"), std::string::npos) << At(10, 44, 35, 0);
  EXPECT_EQ(At(12, 47, 16, 0), "1 Por maternidad");
  EXPECT_EQ(At(23, 0, 80, 1), At(23, 0, 80, 0));  // 8: still asked
  EXPECT_EQ(At(5, 58, 19, 2), "MATERNINAD         ");
  EXPECT_EQ(At(12, 67, 11, 2), "   1,000.00");       // 1200 - 1200 - 0 + 1000
  EXPECT_EQ(At(5, 58, 19, 3), "F.NUMEROSA GENERAL ");
  EXPECT_EQ(At(6, 48, 30, 3), std::string(30, ' '));
  auto items = Items("J4", 1, 18);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].texto.substr(30, 1), "1");
  EXPECT_EQ(V(items[0], 4), M(1000));
  EXPECT_EQ(V(items[0], 5), M(12));
  EXPECT_EQ(V(items[0], 17), Money());     // 01-01-2018
  EXPECT_EQ(V(items[0], 18), M(364));      // 31-12-2018
  EXPECT_EQ(items[1].texto.substr(30, 10), "2         ");  // the NIF went with kind 4
  EXPECT_EQ(V(items[1], 3), M(100));
  // The summary: the sums and their result.
  EXPECT_EQ(At(8, 67, 11), "   2,400.00");
  EXPECT_EQ(At(9, 67, 11), "   1,500.00");
  EXPECT_EQ(At(12, 67, 11), "   1,800.00");  // 2400 - 1500 - 100 + 1000
}

TEST(FamilyFigures, NamesAndResult) {
  EXPECT_EQ(FamilyKindName('3'), "F.NUMEROSA ESPECIAL");
  EXPECT_EQ(FamilyKindName('8'), "");
  shell::Amounts v;
  v.Reset(18);
  v[1] = M(1200);
  v[2] = M(1200);
  v[4] = M(1000);
  EXPECT_EQ(FamilyResult(v), M(1000));
}

// ---- OD: dwelling, new companies, donations ------------------------------------------

TEST(OtherDeductionFigures, LinesAndDonationRates) {
  struct Case {
    int line;
    Money base;
    Money rate12, rate13;
    Money expected;
  } cases[] = {
      {1, M(10000), M(35), M(30), M(2000)},       // 20 %
      {2, M(9040), M(35), M(30), M(1356)},        // 15 %
      {5, M(1000), M(35), M(30), M(300)},         // 30 %
      {6, M(1000), M(35), M(30), C(10050)},       // 10.05 %
      {10, M(1000), M(35), M(30), M(100)},        // 10 %
      {11, M(500), M(35), M(30), M(100)},         // 20 %
      {11, M(900), M(35), M(30), M(120)},         // at most 120.00
      {12, M(100), M(35), M(30), M(80)},          // 80 % up to 150.00
      {12, M(150), M(35), M(30), M(120)},
      {12, M(400), M(40), M(30), M(220)},         // 120.00 + 250.00 x 40 %
      {12, M(400), M(35), M(30), C(20750)},       // 120.00 + 250.00 x 35 %
      {13, M(100), M(35), M(30), M(75)},          // 75 % up to 150.00
      {13, M(400), M(35), M(35), C(20000)},       // 112.50 + 250.00 x 35 %
  };
  for (const auto& c : cases) {
    shell::Amounts v;
    v.Reset(30);
    v[c.line] = c.base;
    v[27] = c.rate12;
    v[28] = c.rate13;
    EXPECT_EQ(F_OD(v, c.line), c.expected) << c.line << " " << c.base.ToString();
  }
}

TEST_F(DeductionsTest, OtherDeductionsComputeEachLine) {
  Open("OD");
  Keys({"+"});
  Type({"VIVIENDA", "!1", "ES0012345678901234", "!150610", "", "", ""});  // header
  Type({"10000", "", "", "", "", "", "", "", "900"});  // V1..V6, V9, V10, V11
  Type({"", "100", ""});                                 // V27, V12, V28
  Keys({"400", "<Enter>", "<F10>"});                     // V13: shot 0
  Keys({"<Enter>"});
  // A second donation with a rate of 37 (refused), then 40.
  Keys({"+"});
  Type({"CRUZ ROJA", "", "", "", "", "", ""});
  for (int i = 0; i < 9; ++i) Type({""});
  Type({"37", "40", "400", "", ""});
  Keys({"<F10>", "<Enter>"});                            // shot 1 at ¿ CORRECTO ?
  LeaveAll();
  Run();
  EXPECT_EQ(At(8, 67, 11, 0), "   2,000.00");
  EXPECT_EQ(At(19, 67, 11, 0), "     120.00");  // not 180.00
  EXPECT_EQ(At(20, 67, 11, 0), "      80.00");
  EXPECT_EQ(At(21, 67, 11, 0), "     187.50");  // 112.50 + 250.00 x 30 %
  EXPECT_EQ(At(20, 67, 11, 1), "     220.00");
  auto items = Items("OD", 1, 30);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].texto.substr(0, 21), "VIVIENDA    15-06-10 ");
  EXPECT_EQ(items[0].texto.substr(30, 18), "ES0012345678901234");
  EXPECT_EQ(items[0].texto.substr(58, 1), "1");
  EXPECT_EQ(V(items[0], 14), M(2000));
  EXPECT_EQ(V(items[0], 24), M(120));
  EXPECT_EQ(V(items[0], 27), M(35));  // the default rates
  EXPECT_EQ(V(items[0], 28), M(30));
  EXPECT_EQ(V(items[1], 27), M(40));
  EXPECT_EQ(V(items[1], 25), M(220));
  // The summary: bases at 51, deductions at 67.
  EXPECT_EQ(At(20, 51, 11), "     500.00");
  EXPECT_EQ(At(20, 67, 11), "     300.00");
}

// ---- DC: other data and the complementary-return keys -------------------------------

TEST_F(DeductionsTest, OtherDataWithTheComplementaryKeys) {
  Open("DC");
  Keys({"+"});
  Type({"COMPLEMENTARIA", "", ""});
  Type({"", "", "", "", "", "", "", "", "", "", ""});  // rows 7 to 12
  Type({"", "", "", "", "", "", "", "", ""});          // rows 12 to 19
  Keys({"<F10>"});                                      // shot 0: the list
  Keys({"G", "1"});                                     // G refused
  Keys({"850.50"});                                     // full with its cents: leaves
  Type({"!1000123456789"});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  EXPECT_NE(At(6, 46, 34, 0).find("CLAVES DE COMPLEMENTARIA"), std::string::npos);
  EXPECT_EQ(At(9, 47, 26, 0), "[1] Por atrasos de trabajo");
  auto items = Items("DC", 1, 30);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].texto.substr(32, 14), "11000123456789");
  EXPECT_EQ(V(items[0], 26), C(85050));
  EXPECT_EQ(At(20, 67, 11), "     850.50");
  EXPECT_EQ(At(9, 47, 26).find("[1]"), std::string::npos);  // the list closed
}

// ---- DA: the layout of the declarant's region ------------------------------------------

TEST_F(DeductionsTest, RegionalLayoutsWithTheirTexts) {
  struct Case {
    const char* decl;
    int region;     // the family's region for declarant 1
    int header;     // fields after the description
    const char* text;  // row 6
    int sum_row;    // 0: no sum line
    const char* v1_total;  // the summary's V1: the declarant's elements so far
  } cases[] = {
      {"1", 13, 0, "REGION DE MURCIA: deducciones", 16, "     100.00"},
      {"1", 16, 1, "LA RIOJA: deducciones", 14, "     200.00"},
      {"1", 9, 3, "CATALUÑA: deducciones", 18, "     300.00"},
      {"1", 1, 4, "ANDALUCIA: deducciones", 0, "     400.00"},
      {"2", 9, 3, "MADRID: deducciones", 20, "     100.00"},  // the spouse's region, 12
  };
  int shot = 0;
  for (const auto& c : cases) {
    w().s().MCOMUNIDAD = c.region;
    Open("DA", c.decl);
    Keys({"+"});
    Type({"DEDUCCION " + std::to_string(c.region)});
    for (int i = 0; i < c.header; ++i) Type({""});
    Type({"100", "50"});
    Keys({"<F10>"});
    const int region = std::string(c.decl) == "2" ? 12 : c.region;
    const int rest = static_cast<int>(RegionalLayout(region).size()) - 2;
    for (int i = 0; i < rest; ++i) Type({""});
    Keys({"<Enter>", "<F10>", "-", "-", "-"});
    Run();
    const std::string what = std::to_string(c.region) + "/" + c.decl;
    EXPECT_EQ(At(6, 1, 40, shot).find(c.text), 0u) << what << At(6, 1, 40, shot);
    if (c.sum_row > 0) {
      EXPECT_EQ(At(c.sum_row, 56, 22, shot), "SUMA [568]      150.00") << what;
    } else {
      for (int r = 7; r <= 21; ++r) EXPECT_EQ(At(r, 56, 4, shot), "    ") << what << r;
    }
    // The summary shows the sums in the same places.
    EXPECT_EQ(At(7, 67, 11, shot + 1), c.v1_total) << what;
    const int decl = *c.decl - '0';
    auto items = Group(decl, "DA", 30);
    ASSERT_FALSE(items.empty()) << what;
    EXPECT_EQ(items.back().values[1], M(50)) << what;
    shot += 2;
  }
  EXPECT_EQ(RegionalCount(17), 27);
  EXPECT_EQ(RegionalCount(14), 0);
}

// ---- M4 and M5: business deductions on several screens ------------------------------

TEST(BusinessFigures, InvestmentDeductionRate) {
  EXPECT_EQ(InvestmentDeduction(M(10000), '+'), M(250));
  EXPECT_EQ(InvestmentDeduction(M(10000), ' '), M(500));
  EXPECT_EQ(InvestmentDeduction(C(3333), ' '), C(167));
}

TEST_F(DeductionsTest, BusinessDeductionsOnThreeScreens) {
  Open("M4");
  Keys({"+"});
  Type({"INVERSION", "!+", "", "10000", "", "2000", "", "100", "200", "", "", "", "", ""});
  Keys({"<F10>", "<Enter>"});  // shot 0 at ¿ CORRECTO ? of the first screen
  Keys({"<F10>", "+"});        // shot 1: the second screen, shown; "+" edits it
  Type({"300"});
  for (int i = 0; i < 38; ++i) Type({""});
  Keys({"<Enter>"});
  Keys({"<F10>", "<Enter>"});  // shot 2: the third screen, shown and accepted
  LeaveAll();
  Run();
  EXPECT_EQ(At(7, 67, 11, 0), "     250.00");  // 2.5 % of 10,000.00
  EXPECT_EQ(At(8, 67, 11, 0), "      50.00");
  EXPECT_EQ(At(14, 67, 11, 0), "     300.00");
  EXPECT_NE(At(3, 0, 80, 1).find("(2/3)"), std::string::npos) << At(3, 0, 80, 1);
  EXPECT_NE(At(3, 0, 80, 2).find("(3/3)"), std::string::npos) << At(3, 0, 80, 2);
  EXPECT_EQ(At(20, 67, 11, 2), "     300.00");
  auto items = Items("M4", 1, 84);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].texto.substr(16, 1), "+");
  EXPECT_EQ(V(items[0], 82), M(250));
  EXPECT_EQ(V(items[0], 83), M(50));
  EXPECT_EQ(V(items[0], 10), M(300));
  // The summary: deductions, balances 1 and 2, the others, the total.
  EXPECT_EQ(At(7, 67, 11), "     300.00");
  EXPECT_EQ(At(9, 67, 11), "     300.00");
  EXPECT_EQ(At(10, 67, 11), "     300.00");
  EXPECT_EQ(At(11, 67, 11), "     900.00");
}

TEST_F(DeductionsTest, NewBusinessItemAbandonedShowsNoFurtherScreen) {
  Open("M4");
  Keys({"+", "NADA", "<Enter>", "<Esc>", "<F10>"});
  LeaveAll();
  Run();
  EXPECT_TRUE(Items("M4").empty());
  EXPECT_EQ(At(3, 0, 80, 0).find("(2/3)"), std::string::npos);
  EXPECT_EQ(At(5, 11, 8), " NINGUNO");
}

TEST_F(DeductionsTest, CanaryBalancesAndTheInvestmentClass) {
  Open("M5");
  Keys({"+"});
  Type({"RESERVA INVERSIONES", "100", "200", "", "", "", "", "", "40"});
  Keys({"<Enter>", "+"});  // the second screen, edited
  Type({"", ""});
  Keys({"6", "<F10>", "2"});  // 6 refused: shot 0
  Type({"500", "200", "", "", "", "", ""});
  Keys({"<F10>", "<Enter>"});  // shot 1
  LeaveAll();
  Run();
  EXPECT_EQ(At(8, 63, 1, 0), "6");  // still in the field, not taken
  EXPECT_EQ(At(9, 67, 11, 1), "     300.00");
  EXPECT_EQ(At(5, 18, 19, 1), "RESERVA INVERSIONES");
  auto items = Items("M5", 1, 30);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].texto.substr(54, 1), "2");
  EXPECT_EQ(V(items[0], 21), M(500));
  EXPECT_EQ(V(items[0], 26), M(200));
  EXPECT_EQ(At(7, 67, 11), "     300.00");
  EXPECT_EQ(At(8, 67, 11), "      40.00");
  EXPECT_EQ(At(9, 67, 11), "     340.00");
}

// ---- What the computation makes of them ---------------------------------------------

// The JSON of the calc command for declarant `decl`.
std::string CalcJson(const std::string& dir, int family, const char* decl) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* out = open_memstream(&buf, &len);
  EXPECT_NE(out, nullptr);
  const int rc = calc::CalcCommand(dir, {std::to_string(family), decl}, out, stderr);
  std::fclose(out);
  std::string json(buf, len);
  std::free(buf);
  EXPECT_EQ(rc, 0) << json;
  return json;
}

// The value of slot `n` of A_LIQUI in the JSON of the calc command.
Money Slot(const std::string& json, int n) {
  size_t at = json.find("\"A_LIQUI\":[");
  EXPECT_NE(at, std::string::npos);
  std::istringstream in(json.substr(at + 11));
  std::string item;
  for (int i = 1; i <= n; ++i) std::getline(in, item, ',');
  Money m;
  EXPECT_TRUE(Money::Parse(item, &m)) << item;
  return m;
}

// A declarant with 40,000.00 of work income who typed at the screens:
//   plans 9,000.00 and 600.00 of earlier excesses: the general limit 8,000.00
//   (30 % of the net work income is more); the spouse's plan 3,000.00: 2,500.00
//   a maternity deduction 1,200.00 with 1,200.00 received in advance and
//   1,000.00 for the nursery: the result goes down by 1,000.00
//   a donation of 100.00 under line 12: 80.00; a dwelling base of 9,040.00
//   a regional amount of 150.00 (region 9)
//   a complementary return whose earlier self-assessment was 850.50
TEST_F(DeductionsTest, TheComputationAppliesWhatWasTyped) {
  Keys({"A", "<Enter>", "1", "+"});
  Type({"EMPRESA", "", "", "", "", "40000"});
  for (int i = 0; i < 15; ++i) Type({""});
  Keys({"<Enter>", "-", "-"});
  const std::string before_deductions = [&] {
    Keys({"-"});
    Run();
    EXPECT_TRUE(areas().FlushAll(true).ok());
    return CalcJson(dir_.path(), kFamily, "1");
  }();
  Open("I1");
  Keys({"+"});
  Type({"PLAN", "", "9000", "100", "100", "100", "100", "200"});
  Type({""});
  Skip(4);
  Type({"3000", ""});
  Skip(5);
  Type({""});
  Skip(5);
  Type({""});
  Skip(4);
  Type({""});
  Skip(5);
  Keys({"<Enter>", "-", "-"});
  Open("I4");
  Keys({"+"});
  Type({"MATERNIDAD", "!1", "1200", "1200", "", "1000", "", "", "", "", "", "", ""});
  Keys({"<Enter>", "-", "-"});
  Open("OD");
  Keys({"+"});
  Type({"DONATIVO", "", "", "", "", "", ""});       // header
  Type({"", "9040", "", "", "", "", "", "", ""});  // V1..V6, V9..V11
  Type({"", "100", "", ""});                       // V27, V12, V28, V13
  Keys({"<Enter>", "-", "-"});
  Open("DA");
  Keys({"+"});
  Type({"ALQUILER", "", "", "", "150"});
  for (int i = 0; i < 10; ++i) Type({""});
  Keys({"<Enter>", "-", "-"});
  Open("DC");
  Keys({"+"});
  Type({"COMPLEMENTARIA", "", ""});
  for (int i = 0; i < 20; ++i) Type({""});
  Keys({"1", "850.50", "<Enter>", "<Enter>", "-", "-", "-"});
  Run();
  ASSERT_EQ(Items("J1", 1, 35).size(), 1u);
  ASSERT_EQ(Items("DC", 1, 30).size(), 1u);
  EXPECT_TRUE(areas().FlushAll(true).ok());
  const std::string json = CalcJson(dir_.path(), kFamily, "1");
  EXPECT_EQ(Slot(json, 30), M(8000));     // general plans at their limit
  EXPECT_EQ(Slot(json, 148), M(2500));    // the spouse's plan at 2,500.00
  EXPECT_EQ(Slot(json, 155), M(1200));    // maternity: the deduction,
  EXPECT_EQ(Slot(json, 159), M(1200));    // the advance payments,
  EXPECT_EQ(Slot(json, 245), M(1000));    // the nursery increase
  EXPECT_EQ(Slot(json, 220), Slot(json, 88) - M(1000));
  EXPECT_EQ(Slot(json, 122), C(135600));  // dwelling: 15 % of 9,040.00
  EXPECT_EQ(Slot(json, 67), M(80));       // donation: 80 % up to 150.00
  EXPECT_EQ(Slot(json, 90), M(150));      // the regional deduction
  EXPECT_EQ(Slot(json, 143), C(85050));   // the earlier self-assessment
  // The base went down by the reductions.
  EXPECT_EQ(Slot(before_deductions, 33) - Slot(json, 33), M(8000 + 2500));
}

}  // namespace
}  // namespace declarix::income
