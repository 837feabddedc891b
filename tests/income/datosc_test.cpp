// Capital income ("C1" savings, "C2" general) through the income menu and
// the keyboard: the income lines, the 19 % window and the records.
#include "income/datosc.h"

#include <gtest/gtest.h>

#include "income/property_fixture.h"

namespace declarix::income {
namespace {

using testing::C;
using testing::M;
using testing::PropertyTest;

TEST(CapitalLines, NineAndFiveIncomeLines) {
  shell::Amounts v;
  v.Reset(26);
  for (int i = 1; i <= 26; ++i) v[i] = M(i);
  // C1: withholdings V1..V7 + V18 + V20; income V8..V14 + V19 + V21; net
  // less V23 + V24; final less V15.
  const CapitalLines c1 = CapitalC1Lines(v);
  EXPECT_EQ(c1.withheld, M(28 + 18 + 20));
  EXPECT_EQ(c1.income, M(77 + 19 + 21));
  EXPECT_EQ(c1.net, M(117 - 47));
  EXPECT_EQ(c1.final_net, M(70 - 15));
  const CapitalLines c2 = CapitalC2Lines(v);
  EXPECT_EQ(c2.withheld, M(28));
  EXPECT_EQ(c2.income, M(77));
  EXPECT_EQ(c2.final_net, M(77 - 47 - 15));
  EXPECT_EQ(Withholding19(C(123456)), C(23457));
  EXPECT_EQ(Withholding19(C(50)), C(10));  // 0.095 rounds half away
}

// Savings capital income: Ins computes 19 % of the income typed in the
// window, on the right rows; Escape there changes nothing.
TEST_F(PropertyTest, SavingsIncomeWithTheNineteenPercentWindow) {
  Open("B1");
  NewCapital(true, "CUENTA NOMINA BANCO UNO",
             {{1, "19"},
              {8, "100"},
              {4, "<Ins> 1234.56 <Enter>"},
              {2, "<Ins> 500 <F10> <Enter>"},
              {5, "<Ins> <F10> <Esc> <Enter>"},
              {25, "12"},
              {18, "<Ins> <Enter>"},  // V18: Ins only recomputes
              {19, "40"},
              {23, "30"},
              {15, "10"}});
  NewCapital(true, "FONDO DOS", {{8, "1000"}, {1, "190"}});
  LeaveAll();
  Run();
  auto items = Group(1, "C1", 25);
  ASSERT_EQ(items.size(), 2u);
  const auto& r = items[0];
  EXPECT_EQ(r.clave, "  ");
  EXPECT_EQ(r.texto, "CUENTA NOMINA BANCO UNO" + std::string(47, ' '));
  auto v = [&r](int i) { return r.values[static_cast<size_t>(i - 1)]; };
  EXPECT_EQ(v(11), C(123456));
  EXPECT_EQ(v(4), C(23457));
  EXPECT_EQ(v(9), M(500));
  EXPECT_EQ(v(2), M(95));
  EXPECT_EQ(v(5), M(0));  // Escape in the window
  EXPECT_EQ(v(12), M(0));
  EXPECT_EQ(v(25), M(12));
  EXPECT_EQ(v(19), M(40));
  // The income of V2's window goes back to row 9 (V9), not to row 8 (V10).
  EXPECT_EQ(Snap(0, 9, 67, 11), "     500.00");
  EXPECT_EQ(Snap(0, 8, 67, 11), "       0.00");
  // In the " INGRESOS " window of V5.
  EXPECT_NE(Snap(1, 6, 63, 17).find("INGRESOS"), std::string::npos) << Snap(1, 6, 63, 17);
  EXPECT_EQ(Snap(1, 10, 70, 8), "x19.0% =");
  // Summary: withholdings 19 + 234.57 + 95 + 190, income 100 + 1,234.56 +
  // 500 + 40 + 1,000; net less the expenses 30, final less 10.
  EXPECT_EQ(At(16, 51, 11), "     538.57");
  EXPECT_EQ(At(16, 67, 11), "   2,874.56");
  EXPECT_EQ(At(18, 67, 11), "      30.00");
  EXPECT_EQ(At(19, 67, 11), "   2,844.56");
  EXPECT_EQ(At(21, 67, 11), "   2,834.56");
  EXPECT_EQ(At(8, 39, 11), "      12.00");
}

TEST_F(PropertyTest, GeneralIncomeAuthorsFlagAndDeletion) {
  Open("B2");
  NewCapital(false, "DERECHOS AUTOR",
             {{2, "<Ins> 2000 <Enter>"}, {26, "2 7 1"}, {10, "300"}, {23, "100"}, {15, "50"}});
  // Revised: the description blanked deletes the element.
  NewCapital(false, "ALQUILER MAQUINA", {{12, "800"}});
  Keys({"2", "<Enter>", "+", "<Enter>"});
  for (int i = 0; i < 16; ++i) Keys({"<Del>"});
  Keys({"<Enter>", "<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "C2", 26);
  ASSERT_EQ(items.size(), 1u);
  const auto& v = items[0].values;
  EXPECT_EQ(v[26 - 1], M(1));  // only 0 and 1 are accepted
  EXPECT_EQ(v[9 - 1], M(2000));
  EXPECT_EQ(v[2 - 1], M(380));
  EXPECT_EQ(v[10 - 1], M(300));
  // Summary: income 2,300, expenses on row 14, net 2,200, final 2,150.
  EXPECT_EQ(At(12, 51, 11), "     380.00");
  EXPECT_EQ(At(12, 67, 11), "   2,300.00");
  EXPECT_EQ(At(14, 67, 11), "     100.00");
  EXPECT_EQ(At(15, 67, 11), "   2,200.00");
  EXPECT_EQ(At(17, 67, 11), "   2,150.00");
}

// Amounts the mask cannot hold are refused and the field kept.
TEST_F(PropertyTest, CapitalAmountAboveTheFieldIsRefused) {
  Open("B1");
  Keys({"+", "<Enter>", "DEPOSITO", "<Enter>"});
  Keys({"<Enter>"});  // V1
  // V8: the calculator makes 9,999,999 x 10; refused, then 2,500.
  Keys({"+", "9999999", "*", "10", "<Enter>", "<Enter>", "2500", "<Enter>"});
  testing::PropertyTest::Amounts({25, 3, 10, 2, 9, 4, 11, 5, 12, 16, 17, 6, 13, 7, 14, 18, 19, 20,
                                  21, 23, 15},
                                 {});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "C1", 25);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].values[8 - 1], M(2500));
}

}  // namespace
}  // namespace declarix::income
