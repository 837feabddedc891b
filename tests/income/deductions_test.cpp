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

}  // namespace
}  // namespace declarix::income
