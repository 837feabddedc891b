// Real-estate income through the income menu and the keyboard: the
// element's fields, windows and computed amounts, and what reaches RENTA18.
#include "income/datosb.h"

#include <gtest/gtest.h>

#include "income/property_fixture.h"

namespace declarix::income {
namespace {

using testing::C;
using testing::M;
using testing::PropertyTest;

// The letting's derived amounts, case by case.
TEST(RealEstateLines, PendingExpensesInterestAndMinimumYield) {
  struct Case {
    const char* what;
    std::map<int, Money> in;
    bool reduction_left;
    std::map<int, Money> out;
  } cases[] = {
      {"pending above the income: nothing deducted this year, all carried",
       {{9, M(10000)}, {22, M(12000)}, {10, M(3000)}},
       false,
       {{22, M(10000)}, {19, M(0)}, {12, M(0)}, {11, M(3000)}}},
      {"interest and repairs capped at what the pending leave",
       {{9, M(10000)}, {22, M(2000)}, {10, M(9000)}},
       false,
       {{12, M(8000)}, {11, M(1000)}, {19, M(0)}}},
      {"minimum yield raises the net",
       {{9, M(1000)}, {14, M(3000)}},
       false,
       {{15, M(2000)}, {19, M(3000)}}},
      {"the 30 % reduction is recomputed only when its base was left",
       {{9, M(5000)}, {17, C(123457)}, {18, M(1)}},
       true,
       {{18, C(37037)}, {19, C(462963)}}},
      {"other expenses and further deduction",
       {{9, M(8000)}, {13, M(500)}, {16, M(250)}, {17, M(1000)}, {18, M(300)}},
       false,
       {{19, M(6950)}, {15, M(0)}}},
  };
  for (const auto& c : cases) {
    shell::Amounts v;
    v.Reset(33);
    for (const auto& [i, m] : c.in) v[i] = m;
    F_INMO2Compute(v, c.reduction_left);
    for (const auto& [i, m] : c.out) EXPECT_EQ(v[i], m) << c.what << ": V" << i;
  }
}

TEST(RealEstateLines, ImputationByKey) {
  struct Case {
    Money value, percent;
    int days, key;
    Money expected;
  } cases[] = {
      {M(100000), M(100), 365, 1, M(2000)},
      {M(100000), M(100), 182, 2, C(54849)},  // ROUND(1,100.00 x 182 / 365, 2)
      {M(100000), M(50), 365, 2, M(550)},
      {M(100000), M(100), 365, 3, M(550)},    // purchase price: half of it at 1.1 %
      {C(8765432), C(3333), 100, 1, C(16008)},  // 87,654.32 x 33.33 % x 2 % = 584.30; x 100/365
      {M(100000), M(100), 365, 0, M(0)},      // the habitual dwelling imputes nothing
  };
  for (const auto& c : cases)
    EXPECT_EQ(ImputedIncome(c.value, c.percent, c.days, c.key), c.expected)
        << c.value.ToString() << " key " << c.key << " days " << c.days;
}

// A let property typed at the keyboard: the record on disk, then a second
// one, and the group's totals on the summary.
TEST_F(PropertyTest, LetPropertyRecordAndTotals) {
  Open("C");
  NewProperty("1234567AB1234C0001", "PISO CALLE MAYOR 1",
              {{4, "50"}, {5, "1"}, {8, "1900"}, {9, "10000"}, {30, "1500"}, {33, "500"},
               {10, "5000"}, {24, "300"}, {27, "200"}, {17, "1000"}, {14, "3000"}},
              {{5, {"12345678Z", "<Enter>"}}});
  NewProperty("9876543CD", "LOCAL", {{5, "2"}, {9, "6000"}});
  LeaveAll();
  Run();
  auto items = Group(1, "B ", 33);
  ASSERT_EQ(items.size(), 2u);
  const auto& r = items[0];
  EXPECT_EQ(r.clave, "  ");
  EXPECT_EQ(r.texto.substr(0, 2), "P ");
  EXPECT_EQ(r.texto.substr(2, 20), "1234567AB1234C0001  ");
  EXPECT_EQ(r.texto.substr(22, 35), "PISO CALLE MAYOR 1" + std::string(17, ' '));
  EXPECT_EQ(r.texto.substr(57, 3), "   ");
  EXPECT_EQ(r.texto.substr(60, 10), " 12345678Z");  // the tenant's NIF
  auto v = [&r](int i) { return r.values[static_cast<size_t>(i - 1)]; };
  // New-element defaults and what was typed.
  EXPECT_EQ(v(3), M(365));
  EXPECT_EQ(v(20), M(100));
  EXPECT_EQ(v(7), M(1));
  EXPECT_EQ(v(21), M(1));
  EXPECT_EQ(v(4), M(50));
  EXPECT_EQ(v(5), M(1));
  EXPECT_EQ(v(8), M(1900));
  // Pending 2,000 applied; 5,000 of this year's interest and repairs fit
  // in the 8,000 left; other expenses 500; reduction 300; the minimum
  // yield 3,000 raises the net 2,200 by 800.
  EXPECT_EQ(v(22), M(2000));
  EXPECT_EQ(v(12), M(5000));
  EXPECT_EQ(v(11), M(0));
  EXPECT_EQ(v(13), M(500));
  EXPECT_EQ(v(18), M(300));
  EXPECT_EQ(v(15), M(800));
  EXPECT_EQ(v(19), M(3000));
  EXPECT_EQ(items[1].values[19 - 1], M(6000));
  EXPECT_EQ(items[1].texto.substr(60, 10), std::string(10, ' '));  // use 2: no NIF asked
  // The summary of both.
  EXPECT_EQ(At(5, 11, 17), " RESUMEN DE TODOS");
  EXPECT_EQ(At(12, 51, 11), "   1,900.00");
  EXPECT_EQ(At(12, 67, 11), "  16,000.00");
  EXPECT_EQ(At(13, 27, 11), "   2,000.00");
  EXPECT_EQ(At(13, 67, 11), "   7,000.00");
  EXPECT_EQ(At(16, 67, 11), "   8,500.00");  // 16,000 - (2,000 + 5,000 + 500)
  EXPECT_EQ(At(20, 67, 11), "   9,000.00");
  EXPECT_EQ(At(21, 67, 11), "   9,000.00");
}

// Every field refuses what it must and keeps the cursor until a good value
// is typed: the good one is what is stored.
TEST_F(PropertyTest, FieldsRefuseBadValues) {
  Open("C");
  NewProperty("R1", "CASA",
              {{4, "150 80"},     // ownership above 100 %
               {23, "101 25"},    // usufruct above 100 %
               {7, "0 6 3"},      // situation 1 to 5
               {21, "0 3 2"},     // nature 1 or 2
               {5, "9 8"},        // use 0 to 8; 8 asks the former spouse's NIF
               {6, "5 3"}},       // dwelling 0 to 4; 3 asks the landlord's NIF
              {{5, {"<F10>", "12345678Z", "<Enter>"}}, {6, {"12345678Z", "<Enter>"}}});
  LeaveAll();
  Run();
  auto items = Group(1, "B ", 33);
  ASSERT_EQ(items.size(), 1u);
  const auto& v = items[0].values;
  EXPECT_EQ(v[4 - 1], M(80));
  EXPECT_EQ(v[23 - 1], M(25));
  EXPECT_EQ(v[7 - 1], M(3));
  EXPECT_EQ(v[21 - 1], M(2));
  EXPECT_EQ(v[5 - 1], M(8));
  EXPECT_EQ(v[6 - 1], M(3));
  EXPECT_EQ(items[0].texto.substr(60, 10), " 12345678Z");
}

TEST_F(PropertyTest, UseKeyWindowsAndTheFormerSpousesNif) {
  Open("C");
  Keys({"+", "<Enter>", "R2", "<Enter>", "PISO", "<Enter>"});
  // V4, V23, V7, V21 kept; the use key's window is open while it is read.
  Keys({"<Enter>", "<Enter>", "<Enter>", "<Enter>", "<F10>"});
  Keys({"8"});  // the NIF window opens
  Keys({"<F10>", "12345678Z", "<Enter>"});
  Keys({"<F10>"});  // back on the screen: the NIF shown on row 9
  Amounts({6, 1, 8, 9, 30, 31, 32, 33, 10, 24, 25, 26, 27, 28, 29, 16, 17, 18, 14, 15}, {});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  EXPECT_NE(Snap(0, 13, 46, 34).find("CLAVES DE USO"), std::string::npos) << Snap(0, 13, 46, 34);
  EXPECT_EQ(Snap(0, 15, 47, 21), "[0] Vivienda habitual");
  EXPECT_EQ(Snap(0, 23, 47, 30), "[8] Viv.hijos/cónyuge separado");
  EXPECT_NE(Snap(1, 7, 61, 19).find("NIF EXCONYUGE"), std::string::npos) << Snap(1, 7, 61, 19);
  EXPECT_EQ(Snap(1, 10, 63, 15), "si es residente");
  EXPECT_EQ(Snap(2, 9, 63, 15), "NIF:  12345678Z");
  EXPECT_EQ(Group(1, "B ", 33).at(0).texto.substr(60, 10), " 12345678Z");
}

// Ins in the imputed income opens the calculation; its value becomes the
// element's wealth value and its key V2.
TEST_F(PropertyTest, InsComputesTheImputation) {
  Open("C");
  NewProperty("R3", "APARTAMENTO",
              {{5, "2"}, {1, "<Ins> 100000 <Enter> <Enter> 1"}, {14, "<Ins> <Enter> <Enter> =182 =2 <Enter>"}});
  LeaveAll();
  Run();
  auto items = Group(1, "B ", 33);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].valor, M(100000));
  EXPECT_EQ(items[0].values[1 - 1], M(2000));
  EXPECT_EQ(items[0].values[14 - 1], C(54849));  // minimum yield: key 2, 182 days
  EXPECT_EQ(items[0].values[2 - 1], M(2));
  EXPECT_EQ(items[0].values[3 - 1], M(182));
}

// The rent raised at a revision, the expense windows left with Escape: the
// pending expenses once capped at the lower rent are applied whole again.
TEST_F(PropertyTest, RevisedRentReappliesThePendingExpenses) {
  Open("C");
  NewProperty("R5", "NAVE", {{5, "2"}, {9, "1000"}, {30, "3000"}});
  Keys({"1", "<Enter>", "+", "<Enter>", "<Enter>", "<Enter>"});  // revise: class, reference, name
  Amounts({4, 23, 7, 21, 5, 6, 1, 8, 9}, {{9, "5000"}});
  Keys({"<Esc>", "<Esc>"});  // both windows
  Amounts({16, 17, 18, 14, 15}, {});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "B ", 33);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].values[22 - 1], M(3000));
  EXPECT_EQ(items[0].values[19 - 1], M(2000));
  EXPECT_EQ(At(12, 67, 11), "   5,000.00");  // the totals follow the revision
  EXPECT_EQ(At(20, 67, 11), "   2,000.00");
}

// An existing property revised with its reference blanked is shown cleared
// and, confirmed, deleted: the group is empty again.
TEST_F(PropertyTest, BlankedReferenceDeletesTheProperty) {
  Open("C");
  NewProperty("R001", "GARAJE", {{9, "1200"}});
  Keys({"1", "<Enter>", "+", "<Enter>", "<Del>", "<Del>", "<Del>", "<Del>", "<Enter>"});
  Keys({"<F10>", "<Enter>"});  // the cleared element, confirmed
  LeaveAll();
  Run();
  EXPECT_EQ(Snap(0, 12, 67, 11), "       0.00");
  EXPECT_TRUE(Group(1, "B ", 33).empty());
  EXPECT_EQ(At(5, 11, 8), " NINGUNO");
}

}  // namespace
}  // namespace declarix::income
