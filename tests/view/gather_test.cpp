// The item gatherers and sheet counters over items written in RENTA18:
// sheets, overflow slots, the couple's shares, owners, filters.
#include "view/gather.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/family_fixture.h"

namespace declarix::view {
namespace {

using namespace money_literals;
using calc::fixture::DataDir;
using calc::fixture::Values;

Money ValueOf(const Values& values, int n) {
  for (const auto& [vn, amount] : values) {
    if (vn == n) return amount;
  }
  return Money();
}

class GatherTest : public ::testing::Test {
 protected:
  GatherTest() {
    s_.areas = &dir_.areas();
    s_.MNUMERO = 4;
    s_.MMENUDECLA = "012";
    s_.MOPCION = "2";
  }
  // A real-estate item of declarant `decl`: use key V5, a value V1 and a
  // text naming it.
  void Property(int decl, int use, Money v1, const std::string& name) {
    dir_.Item(4, decl, "B ", {{5, Money::Units(use)}, {1, v1}}, name);
  }
  DataDir dir_;
  Session s_;
};

// Two properties a sheet and five let properties: sheet 1 holds items 1
// and 2 and sums 3 to 5 into the overflow slot 3; sheet 3 holds item 5
// alone; three sheets in all.
TEST_F(GatherTest, SheetsAndTheOverflowSlot) {
  for (int i = 1; i <= 5; ++i) Property(1, 1, Money::Units(100 * i), "PISO " + std::to_string(i));
  Property(1, 0, 9999.00_eur, "VIVIENDA HABITUAL");  // use 0: not let, filter "1" leaves it out
  EXPECT_EQ(F_CONTAELE(s_, "1", "B ", 2, "1"), 3);

  ASSERT_TRUE(F_IMPRLIN(s_, "1", "B ", 2, "1", 1).ok());
  EXPECT_EQ(s_.MLISTAELE, 5);
  EXPECT_EQ(s_.A_ELEM1[1], 100.00_eur);
  EXPECT_EQ(s_.A_ELEM2[1], 200.00_eur);
  EXPECT_EQ(s_.A_ELEM9[1], 1200.00_eur);  // 300 + 400 + 500
  EXPECT_EQ(s_.A_TEXTO[1].substr(0, 6), "PISO 1");
  EXPECT_EQ(s_.A_REGIM[3], "00");
  EXPECT_EQ(s_.A_DECLA[3], "RESUM.");
  EXPECT_EQ(s_.A_TEXTO[3], "RESUMEN DE RESTANTES" + std::string(40, ' '));

  ASSERT_TRUE(F_IMPRLIN(s_, "1", "B ", 2, "1", 3).ok());
  EXPECT_EQ(s_.A_ELEM1[1], 500.00_eur);
  EXPECT_EQ(s_.A_TEXTO[1].substr(0, 6), "PISO 5");
  EXPECT_EQ(s_.A_REGIM[2], "  ");
  EXPECT_EQ(s_.A_ELEM2[1], Money());
  EXPECT_EQ(s_.A_ELEM9[1], Money());
}

// One slot and three items: the slot is the summary and A_ELEM3 the sum.
// Work income with four slots: item 4 on sums into A_ELEM6, and the slot
// keeps the first 31 characters of its text.
TEST_F(GatherTest, SingleSheetSummaries) {
  for (int i = 1; i <= 3; ++i) {
    dir_.Item(4, 1, "C1", {{8, Money::Units(10 * i)}, {1, Money::Units(i)}}, "BANCO");
  }
  ASSERT_TRUE(F_VISULIN(s_, "1", "C1", 1, "C1").ok());
  EXPECT_EQ(s_.MLISTAELE, 3);
  EXPECT_EQ(s_.A_TEXTO[1].substr(0, 20), "RESUMEN DE RESTANTES");
  EXPECT_EQ(s_.A_ELEM3[8], 60.00_eur);
  EXPECT_EQ(s_.A_ELEM3[1], 6.00_eur);

  const std::string payer = std::string(30, 'P') + "1";  // kind of income at 31
  for (int i = 1; i <= 5; ++i) dir_.Item(4, 2, "A ", {{4, Money::Units(1000 * i)}}, payer);
  ASSERT_TRUE(F_VISULIN(s_, "2", "A ", 4, "A ").ok());
  EXPECT_EQ(s_.A_ELEM1[4], 1000.00_eur);
  EXPECT_EQ(s_.A_ELEM3[4], 3000.00_eur);
  EXPECT_EQ(s_.A_ELEM4[4], Money());
  EXPECT_EQ(s_.A_ELEM6[4], 9000.00_eur);  // items 4 and 5
  EXPECT_EQ(s_.A_TEXTO[4], payer + "RESUMEN DE RESTO" + std::string(13, ' '));
  EXPECT_EQ(s_.A_REGIM[4], "00");
}

// The couple's common real estate seen from one spouse: amounts at half,
// codes, percentages and counts whole (values 3, 5, 6, 7, 20, 21); the
// joint return takes them whole. Owners by declarant number.
TEST_F(GatherTest, CommonItemsOfTheCoupleHalvedForOneSpouse) {
  const Values values = {{1, 3000.01_eur}, {3, 365.00_eur}, {4, 100.00_eur}, {5, 1.00_eur},
                         {6, 1.00_eur},    {7, 1.00_eur},   {8, 15.25_eur},  {9, 6000.00_eur},
                         {20, 100.00_eur}, {21, 1.00_eur}};
  for (int i = 0; i < 3; ++i) dir_.Item(4, 0, "B ", values, "COMUN");
  dir_.Item(4, 2, "B ", {{1, 10.00_eur}, {5, 1.00_eur}}, "DE ELLA");

  ASSERT_TRUE(F_IMPRLIN(s_, "1", "B ", 3, "1", 1).ok());
  EXPECT_EQ(s_.MLISTAELE, 3);  // the spouse's own item is not the declarant's
  for (int k = 1; k <= 3; ++k) {
    const Slots<Money, 35>& e = A_ELEM(s_, k);
    EXPECT_EQ(e[1], 1500.01_eur) << k;  // 1500.005 rounded half away from zero
    EXPECT_EQ(e[4], 50.00_eur) << k;
    EXPECT_EQ(e[8], 7.63_eur) << k;
    EXPECT_EQ(e[9], 3000.00_eur) << k;
    for (int n : {3, 5, 6, 7, 20, 21}) {
      EXPECT_EQ(e[static_cast<size_t>(n)], ValueOf(values, n)) << "value " << n;
    }
    EXPECT_EQ(s_.A_DECLA[static_cast<size_t>(k)], "DECLAR");
  }

  ASSERT_TRUE(F_IMPRLIN(s_, "012", "B ", 4, "1", 1).ok());
  EXPECT_EQ(s_.MLISTAELE, 4);
  EXPECT_EQ(s_.A_ELEM1[1], 3000.01_eur);
  EXPECT_EQ(s_.A_DECLA[1], "COMUN ");
  EXPECT_EQ(s_.A_DECLA[4], "CONYUG");
  s_.MOPCION = "6";  // a form being written: codes instead of words
  ASSERT_TRUE(F_IMPRLIN(s_, "012", "B ", 4, "1", 1).ok());
  EXPECT_EQ(s_.A_DECLA[1], "1");
  EXPECT_EQ(s_.A_DECLA[4], "3");
}

// One slot per declarant: each declarant's passing items (the couple's at
// half, under the spouse being gathered) add into its slot.
TEST_F(GatherTest, OneSlotPerDeclarant) {
  s_.MMENUDECLA = "0123";
  dir_.Item(4, 0, "F2", {{12, 100.00_eur}, {19, 5.00_eur}}, "PREMIO COMUN");
  dir_.Item(4, 1, "F2", {{12, 40.00_eur}}, "PREMIO 1");
  dir_.Item(4, 1, "F2", {{19, 7.00_eur}}, "OTRA 1");  // filter "1" leaves it out
  dir_.Item(4, 3, "F2", {{15, 30.00_eur}}, "HIJO");
  EXPECT_EQ(F_CONTADEC(s_, "0123", "F2", 2, "1"), 2);  // three declarants, two a sheet

  ASSERT_TRUE(F_IMPRDEC(s_, "0123", "F2", 2, "1", 1).ok());
  EXPECT_EQ(s_.A_ELEM1[12], 90.00_eur);  // 50 common + 40 own
  EXPECT_EQ(s_.A_ELEM1[19], 2.50_eur);
  EXPECT_EQ(s_.A_ELEM2[12], 50.00_eur);
  EXPECT_EQ(s_.A_DECLA[1], "DECLAR");
  EXPECT_EQ(s_.A_DECLA[2], "CONYUG");
  EXPECT_EQ(s_.A_TEXTO[2].substr(0, 12), "PREMIO COMUN");

  ASSERT_TRUE(F_IMPRDEC(s_, "0123", "F2", 2, "1", 2).ok());
  EXPECT_EQ(s_.A_ELEM1[15], 30.00_eur);
  EXPECT_EQ(s_.A_DECLA[1], "HIJO 1");
  EXPECT_EQ(s_.A_ELEM2[15], Money());
}

// The filter table, one item at a time: how many sheets of one slot each
// filter finds among the items written.
TEST_F(GatherTest, Filters) {
  struct Case {
    const char* apartado;
    Values values;
    std::string text;  // character 31 is the kind
    const char* filters;
    const char* passing;  // the filters (one character each) the item passes
  } cases[] = {
      {"B ", {{5, 6.00_eur}, {6, 1.00_eur}}, "", "12345", "23"},
      {"B ", {{5, 7.00_eur}}, "", "12345", "4"},
      {"B ", {{5, 2.00_eur}, {30, 5.00_eur}}, "", "12345", "15"},
      {"B ", {{5, 2.00_eur}, {30, 5.00_eur}, {22, 5.00_eur}}, "", "12345", "1"},
      {"F3", {{19, 1.00_eur}}, std::string(30, ' ') + "0", "12345678", "13"},
      {"F3", {{19, 2.00_eur}, {30, 1.00_eur}}, std::string(30, ' ') + "D", "12345678", "78"},
      {"F3", {}, std::string(30, ' ') + "9", "12345678", "26"},
      {"J4", {{2, 1.00_eur}}, std::string(30, ' ') + "4", "123456", "1"},
      {"J4", {{3, 1.00_eur}}, std::string(30, ' ') + "5", "123456", "5"},
      {"J4", {{1, 1.00_eur}}, std::string(30, ' ') + "3", "123456", "3"},
      {"DC", {}, std::string(31, ' ') + "X", "12", "2"},
      {"F4", {{3, 1.00_eur}, {7, 1.00_eur}}, "", "12345", "45"},
      {"F1", {{5, 1.00_eur}}, "", "12", "2"},
  };
  int family = 10;
  for (const Case& c : cases) {
    s_.MNUMERO = ++family;
    dir_.Item(family, 1, c.apartado, c.values, c.text);
    for (const char* f = c.filters; *f; ++f) {
      const bool expected = std::string(c.passing).find(*f) != std::string::npos;
      EXPECT_EQ(F_CONTAELE(s_, "1", c.apartado, 1, std::string(1, *f)), expected ? 1 : 0)
          << c.apartado << " filter " << *f << " family " << family;
    }
    // Any other filter takes every item; other sections take a list of codes.
    EXPECT_EQ(F_CONTAELE(s_, "1", c.apartado, 1, "x"), 1) << c.apartado;
  }
  s_.MNUMERO = ++family;
  dir_.Item(family, 1, "D1", {});
  dir_.Item(family, 1, "D2", {});
  dir_.Item(family, 1, "D4", {});
  dir_.Item(family, 1, "DC", {}, std::string(30, ' ') + "X");  // shares the prefix "D"
  EXPECT_EQ(F_CONTAELE(s_, "1", "D", 1, "D1D2"), 2);
  EXPECT_EQ(F_CONTAELE(s_, "1", "D", 1, "1D"), 0);  // codes are read two characters at a time
  EXPECT_EQ(F_CONTAELE(s_, "1", "E", 1, "E2"), 0);  // a section without items
}

// Filter "5" on real estate counts every property of the scan, taken or
// not, for the number of properties of a form page.
TEST_F(GatherTest, RealEstateCountOfFilterFive) {
  Property(1, 2, 10.00_eur, "ALQUILADO SIN GASTOS");
  Property(1, 0, 10.00_eur, "HABITUAL");
  Property(0, 2, 10.00_eur, "COMUN");
  s_.M_NUMINM = 0;
  ASSERT_TRUE(F_IMPRLIN(s_, "1", "B ", 2, "5", 1).ok());
  EXPECT_EQ(s_.M_NUMINM, 3);
  EXPECT_EQ(s_.MLISTAELE, 0);
}

}  // namespace
}  // namespace declarix::view
