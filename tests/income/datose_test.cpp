// Attributed income and imputations typed at the keyboard: the figures
// computed on the screen and what reaches RENTA18.
#include "income/datose.h"

#include <gtest/gtest.h>

#include "income/datosd6.h"
#include "income/section_screen.h"

namespace declarix::income {
namespace {

using testing::C;
using testing::M;
using testing::SectionScreenTest;

class ImputationsTest : public SectionScreenTest {
 protected:
  Money V(const store::ItemRecord& r, int i) { return r.values[static_cast<size_t>(i - 1)]; }
};

TEST(ImputationFigures, F_E3) {
  struct Case {
    int kind;
    Money v1, v2, v7, v8;
    int target;
    Money expected;
  } cases[] = {
      {3, M(1100), M(1000), {}, {}, 3, M(150)},    // 15 % of V2 is more than 100.00
      {3, M(1300), M(1000), {}, {}, 3, M(300)},    // the difference
      {3, M(1000), C(33333), {}, {}, 3, C(66667)},
      {3, M(100), C(33333), {}, {}, 3, C(5000)},   // ROUND(333.33 x 0.15) = 50.00
      {2, M(400), M(1000), {}, {}, 3, M(-600)},    // E3 may be negative
      {1, {}, {}, M(70), M(30), 9, M(100)},        // E2: V9 = V7 + V8
  };
  for (const auto& c : cases) {
    shell::Amounts v;
    v.Reset(13);
    v[1] = c.v1;
    v[2] = c.v2;
    v[7] = c.v7;
    v[8] = c.v8;
    F_E3(v, c.kind);
    EXPECT_EQ(v[c.target], c.expected) << c.kind << " " << c.v1.ToString();
  }
}

TEST_F(ImputationsTest, TaxHavenFundsAtLeastFifteenPercent) {
  Open("F4");
  Keys({"+", "<Enter>"});  // no wealth item
  Type({"FONDO CAIMAN", "1100", "1000"});
  Keys({"<F10>"});  // in V3, as computed
  Type({""});
  Keys({"<Enter>", "+", "<Enter>"});
  Type({"FONDO JERSEY", "1300", "1000", ""});
  Keys({"<Enter>", "+", "<Enter>"});
  Type({"FONDO MAN", "1300", "1000", "500"});  // typed over: stands
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  EXPECT_EQ(At(11, 67, 11, 0), "     150.00");
  auto items = Group(1, "E5", 13);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(V(items[0], 3), M(150));
  EXPECT_EQ(V(items[1], 3), M(300));
  EXPECT_EQ(V(items[2], 3), M(500));
  EXPECT_EQ(items[0].texto.substr(0, 12), "FONDO CAIMAN");
  EXPECT_EQ(At(11, 67, 11), "     950.00");  // the summary
}

TEST_F(ImputationsTest, TransparencyMayBeNegative) {
  Open("F2");
  Keys({"+", "<Enter>"});
  Type({"SOCIEDAD PANAMA", "400", "1000"});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "E3", 13);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(V(items[0], 3), M(-600));
  EXPECT_EQ(At(11, 67, 11), "    -600.00");
}

// E2: the kind of imputation only 1 or 2; V11 always 4; V9 = V7 + V8.
TEST_F(ImputationsTest, GroupingOfEconomicInterest) {
  Open("F1");
  Keys({"+", "<Enter>"});
  Type({"AIE SOLAR", "A12345678"});
  Keys({"<F10>"});                             // in V10: a one-key answer
  Type({"!0", "!3", "!2", "5000"});            // V10: 0 and 3 refused; V1
  Type({"10", "20", "30", "40"});              // V2..V5
  Type({"750"});                               // V7
  Keys({"<Enter>"});
  // The same element revised: V11 typed nowhere stays 4.
  Keys({"1", "<Enter>", "+", "<Enter>"});
  Type({"", "", "", "", "", "", "", "", ""});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "E2", 13);
  ASSERT_EQ(items.size(), 1u);
  const auto& r = items[0];
  EXPECT_EQ(r.texto.substr(0, 55), std::string("AIE SOLAR") + std::string(36, ' ') + "A12345678 ");
  EXPECT_EQ(V(r, 10), M(2));
  EXPECT_EQ(V(r, 1), M(5000));
  EXPECT_EQ(V(r, 5), M(40));
  EXPECT_EQ(V(r, 7), M(750));
  EXPECT_EQ(V(r, 9), M(750));
  EXPECT_EQ(V(r, 11), M(4));
  EXPECT_EQ(At(15, 67, 11), "     750.00");
  EXPECT_EQ(At(23, 4, 45, 0), "[1] Aprobación cuentas /[2] Cierre ejercicio ");
}

// Imputations of groupings, transparency and tax-haven funds may be wealth
// items: the wealth link comes first; image rights are not.
TEST_F(ImputationsTest, TheWealthLinkComesFirstWhereAnItemMayBeWealth) {
  const struct {
    const char* menu;
    bool linkable;
  } cases[] = {{"F1", true}, {"F2", true}, {"F3", false}, {"F4", true}};
  for (const auto& c : cases) {
    Open(c.menu);
    Keys({"+", "<F10>", "<Esc>", "-", "-"});  // Escape abandons the new element
  }
  Keys({"-"});
  Run();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const bool prompt = At(5, 0, 80, static_cast<int>(i)).find("PATRIMONIO :") != std::string::npos;
    EXPECT_EQ(prompt, cases[i].linkable) << cases[i].menu << At(5, 0, 80, static_cast<int>(i));
  }
  for (const char* ap : {"E2", "E3", "E4", "E5"}) EXPECT_TRUE(Group(1, ap, 13).empty()) << ap;
}

TEST_F(ImputationsTest, ImageRightsKeepBothNames) {
  Open("F3");
  Keys({"+"});
  Type({"CESIONARIO SL", "CLUB DEPORTIVO", "9000", "1000", "1710"});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "E4", 13);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].texto.substr(0, 44), "CESIONARIO SL                 CLUB DEPORTIVO");
  EXPECT_EQ(V(items[0], 3), M(1710));
  EXPECT_EQ(At(10, 67, 11), "   9,000.00");
}

// Field by field: what each field of D6 refuses and takes. A negative
// amount comes from the calculator (5 - 10); only the computed figures
// that may be typed over take one.
TEST_F(ImputationsTest, AttributedIncomeGoodAndBadValues) {
  const std::vector<std::string> minus5 = {"+", "5", "-", "10", "<Enter>", "<Enter>"};
  struct Step {
    const char* field;
    std::vector<std::string> keys;  // typed as they are: bad values first, then the good
  } steps[] = {
      {"name", {"ENTIDAD EXTRANJERA", "<Enter>"}},
      {"NIF (blank: foreign)", {"<Enter>"}},
      {"V1", {"12.5", "<Enter>"}},
      {"V27 refuses -5", {}},
      {"V28", {"<Enter>"}},
      {"V2..V4", {"100", "<Enter>", "<Enter>", "<Enter>"}},
      {"V5 takes -5", {}},
      {"V6 V7 V8", {"<Enter>", "<Enter>", "<Enter>"}},
      {"V9 and its window", {"<Enter>", "<Enter>", "<Enter>"}},
      {"V11 takes -5", {}},
      {"cash flag", {"x", "1", "+"}},
      {"V12, V13 and its window", {"<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>"}},
      {"V15..V24, V23", {"<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>",
                         "<Enter>", "<Enter>", "<Enter>", "<Enter>"}},
      {"V25 takes -5, V29 follows", {}},
      {"V29", {"<Enter>"}},
      {"V30 refuses -5", {}},
  };
  Open("E6");
  Keys({"+"});
  for (const auto& step : steps) {
    std::vector<std::string> keys = step.keys;
    const std::string f = step.field;
    if (f.find("-5") != std::string::npos) {
      keys = minus5;
      if (f.find("refuses") != std::string::npos) {
        keys.push_back("7");
        keys.push_back("<Enter>");
      }
    }
    for (const auto& k : keys) Keys({k});
  }
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "D6", 35);
  ASSERT_EQ(items.size(), 1u);
  const auto& r = items[0];
  EXPECT_EQ(r.texto.substr(27, 10), std::string(9, ' ') + "+");
  EXPECT_EQ(V(r, 1), C(1250));
  EXPECT_EQ(V(r, 27), M(7));
  EXPECT_EQ(V(r, 2), M(100));
  EXPECT_EQ(V(r, 5), M(-5));    // typed over the computed 100.00
  EXPECT_EQ(V(r, 11), M(-5));
  EXPECT_EQ(V(r, 25), M(-5));
  EXPECT_EQ(V(r, 29), M(-5));
  EXPECT_EQ(V(r, 30), M(7));
}

// F4 and F5 take amounts only, never below 0; F5 computes nothing.
TEST_F(ImputationsTest, BalancesAndOtherGainsRefuseNegativeAmounts) {
  Open("G3");
  Keys({"+", "SALDOS", "<Enter>", "+", "5", "-", "10", "<Enter>", "<Enter>", "250", "<Enter>"});
  for (int i = 0; i < 20; ++i) Keys({"<Enter>"});
  Keys({"<Enter>", "-", "-"});
  Open("G4");
  Keys({"+", "OTRAS", "<Enter>"});
  for (const char* v : {"1", "13", "2", "14", "3", "15", "4", "16", "5", "17", "7", "8", "9", "10",
                        "11", "12"})
    Keys({v, "<Enter>"});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto f4 = Group(1, "F4", 30);
  ASSERT_EQ(f4.size(), 1u);
  EXPECT_EQ(V(f4[0], 2), M(250));
  auto f5 = Group(1, "F5", 30);
  ASSERT_EQ(f5.size(), 1u);
  for (int i : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) EXPECT_EQ(V(f5[0], i), M(i)) << i;
  EXPECT_EQ(V(f5[0], 6), Money());
  EXPECT_EQ(At(20, 67, 11), "      12.00");  // the summary
}

// ---- D6 ----------------------------------------------------------------------

TEST(AttributedFigures, NetIncomesAndReducedGain) {
  shell::Amounts v;
  v.Reset(35);
  v[2] = M(1000);
  v[3] = M(100);
  v[4] = M(50);
  v[8] = M(5000);
  v[9] = M(1000);
  v[10] = M(200);
  v[14] = M(100);
  v[12] = M(800);
  v[13] = M(100);
  v[31] = M(10);
  v[34] = M(20);
  AttributedNets(v, 0);
  EXPECT_EQ(v[5], M(850));
  EXPECT_EQ(v[11], M(3700));
  EXPECT_EQ(v[15], M(670));
  v[18] = M(10000);
  v[21] = M(2000);
  v[22] = M(1000);
  v[35] = M(500);
  v[24] = M(1500);
  AttributedGain(v, 18);
  EXPECT_EQ(v[25], M(5000));
  EXPECT_EQ(v[29], M(5000));
  v[25] = M(4000);  // typed into V25: carried into V29
  AttributedGain(v, 25);
  EXPECT_EQ(v[25], M(4000));
  EXPECT_EQ(v[29], M(4000));
}

// Escape in the reductions window leaves the window with what was typed,
// also right after the calculator: the element is still saved.
TEST_F(ImputationsTest, EscapeAfterTheCalculatorLeavesOnlyTheWindow) {
  Open("E6");
  Keys({"+"});
  Type({"COMUNIDAD", "", "", "", "", "", "", "", "", "", "", "5000", "1000"});  // .. V8, V9
  Keys({"+", "150", "+", "50", "<Enter>", "<Esc>"});  // V10 = 200 by the calculator; Escape
  for (int i = 0; i < 22; ++i) Keys({"<Enter>"});       // V11 .. V30 (and the activity window)
  Keys({"<Enter>"});                                  // ¿ CORRECTO ?
  LeaveAll();
  Run();
  auto items = Group(1, "D6", 35);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(V(items[0], 10), M(200));
  EXPECT_EQ(V(items[0], 11), M(3800));
}

// The hand-worked cases typed: V5 850.00; the real-estate reductions window
// with 200.00 and 100.00 gives V11 3,700.00 and 300.00 beside it; the
// reduced gain 5,000.00 goes on into V29.
TEST_F(ImputationsTest, AttributedIncomeWithTheReductionsWindow) {
  Open("E6");
  Keys({"+"});
  Type({"COMUNIDAD BIENES PEREZ", "!E12345678", "25", "30", "12"});  // name, NIF, V1, V27, V28
  Type({"1000", "100", "50", "", "", ""});                          // V2 V3 V4 V5 V6 V7
  Type({"5000", "1000", "200", "100"});                             // V8 V9, window V10 V14
  Keys({"<F10>"});                                                  // in V11
  Type({"", "!+", "800", "100", "10", "", "", "20", ""});           // V11, cash flag, V12 V13, window, V15
  Type({"", ""});                                                   // V16 V17
  Type({"10000", "2000", "500", "", "1000", "", "1500", ""});       // V18 V21 V35 V19 V22 V20 V24 V23
  Keys({"<F10>"});                                                  // in V25
  Type({"", "", "77"});                                             // V25 V29 V30
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  EXPECT_EQ(At(8, 67, 11, 0), "     850.00");
  EXPECT_EQ(At(11, 51, 11, 0), "     300.00");
  EXPECT_EQ(At(11, 67, 11, 0), "   3,700.00");
  EXPECT_EQ(At(19, 51, 11, 1), "   5,000.00");
  EXPECT_EQ(At(20, 67, 11, 1), "   5,000.00");
  auto items = Group(1, "D6", 35);
  ASSERT_EQ(items.size(), 1u);
  const auto& r = items[0];
  EXPECT_EQ(r.texto.substr(0, 37), "COMUNIDAD BIENES PEREZ     E12345678+");
  EXPECT_EQ(V(r, 1), M(25));
  EXPECT_EQ(V(r, 5), M(850));
  EXPECT_EQ(V(r, 10), M(200));
  EXPECT_EQ(V(r, 14), M(100));
  EXPECT_EQ(V(r, 11), M(3700));
  EXPECT_EQ(V(r, 31), M(10));
  EXPECT_EQ(V(r, 34), M(20));
  EXPECT_EQ(V(r, 15), M(670));
  EXPECT_EQ(V(r, 25), M(5000));
  EXPECT_EQ(V(r, 29), M(5000));
  EXPECT_EQ(V(r, 30), M(77));
  EXPECT_EQ(At(12, 51, 11), "      30.00");  // the summary's activity reductions
}

}  // namespace
}  // namespace declarix::income
