// The item gatherers and sheet counters over a family read into memory:
// sheets, overflow slots, the couple's shares, owners, filters.
#include "view/gather.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace declarix::view {
namespace {

using namespace money_literals;
using Values = std::vector<std::pair<int, Money>>;

Money ValueOf(const Values& values, int n) {
  for (const auto& [vn, amount] : values) {
    if (vn == n) return amount;
  }
  return Money();
}

class GatherTest : public ::testing::Test {
 protected:
  GatherTest() { family_.family = 4; }
  // An item as the family reader leaves it: text of 70 characters.
  void Item(int decl, const char* apartado, const Values& values, std::string texto = "") {
    calc::Item it;
    it.declarant = decl;
    it.apartado = apartado;
    it.clave = "  ";
    texto.resize(70, ' ');
    it.texto = texto;
    for (const auto& [n, m] : values) it.v[static_cast<size_t>(n - 1)] = m;
    family_.items.push_back(std::move(it));
  }
  // A real-estate item of declarant `decl`: use key V5, a value V1 and a
  // text naming it.
  void Property(int decl, int use, Money v1, const std::string& name) {
    Item(decl, "B ", {{5, Money::Units(use)}, {1, v1}}, name);
  }
  GatherScope Scope(const char* mode = "2") { return GatherScope{family_, menudecla_, mode, &s_}; }

  calc::FamilyData family_;
  std::string menudecla_ = "012";
  Session s_;
  SlotSheet sheet_;
};

// Two properties a sheet and five let properties: sheet 1 holds items 1
// and 2 and sums 3 to 5 into the overflow slot 3; sheet 3 holds item 5
// alone; three sheets in all.
TEST_F(GatherTest, SheetsAndTheOverflowSlot) {
  for (int i = 1; i <= 5; ++i) Property(1, 1, Money::Units(100 * i), "PISO " + std::to_string(i));
  Property(1, 0, 9999.00_eur, "VIVIENDA HABITUAL");  // use 0: not let, filter "1" leaves it out
  EXPECT_EQ(F_CONTAELE(Scope(), "1", "B ", 2, "1"), 3);

  F_IMPRLIN(Scope(), "1", "B ", 2, "1", 1, &sheet_);
  EXPECT_EQ(sheet_.MLISTAELE, 5);
  EXPECT_EQ(sheet_.Elem(1, 1), 100.00_eur);
  EXPECT_EQ(sheet_.Elem(2, 1), 200.00_eur);
  EXPECT_EQ(sheet_.Elem(9, 1), 1200.00_eur);  // 300 + 400 + 500
  EXPECT_EQ(sheet_.A_TEXTO[1].substr(0, 6), "PISO 1");
  EXPECT_EQ(sheet_.A_REGIM[3], "00");
  EXPECT_EQ(sheet_.A_DECLA[3], "RESUM.");
  EXPECT_EQ(sheet_.A_TEXTO[3], "RESUMEN DE RESTANTES" + std::string(40, ' '));

  F_IMPRLIN(Scope(), "1", "B ", 2, "1", 3, &sheet_);
  EXPECT_EQ(sheet_.Elem(1, 1), 500.00_eur);
  EXPECT_EQ(sheet_.A_TEXTO[1].substr(0, 6), "PISO 5");
  EXPECT_EQ(sheet_.A_REGIM[2], "  ");
  EXPECT_FALSE(sheet_.Used(2));
  EXPECT_EQ(sheet_.Elem(2, 1), Money());
  EXPECT_EQ(sheet_.Elem(9, 1), Money());
}

// The overflow slot of each kind of section (a table of cases): where the
// items after the sheet are summed, and which slot says "RESUMEN".
TEST_F(GatherTest, OverflowAccumulatorAndSummarySlotBySection) {
  struct Case {
    const char* apartado;
    int slots;
    int accumulator;
    int summary;
  } cases[] = {
      {"A ", 2, 6, 2}, {"B ", 2, 9, 3}, {"B ", 1, 3, 2}, {"D1", 2, 6, 3}, {"F1", 2, 9, 3},
      {"F3", 3, 6, 4}, {"C1", 2, 3, 2}, {"OD", 2, 3, 2}, {"J4", 1, 6, 2},
  };
  for (const Case& c : cases) {
    family_.items.clear();
    for (int i = 1; i <= c.slots + 2; ++i) Item(1, c.apartado, {{1, Money::Units(i)}}, "X");
    F_IMPRLIN(Scope(), "1", c.apartado, c.slots, c.apartado, 1, &sheet_);
    Money expected;
    for (int i = c.slots + 1; i <= c.slots + 2; ++i) expected += Money::Units(i);
    EXPECT_EQ(sheet_.Elem(c.accumulator, 1), expected) << c.apartado << " slots " << c.slots;
    EXPECT_EQ(sheet_.A_REGIM[static_cast<size_t>(c.summary)], "00") << c.apartado;
  }
}

// One slot and three items: the slot is the summary and A_ELEM3 the sum.
// Work income with four slots: item 4 on sums into A_ELEM6, and the slot
// keeps the first 31 characters of its text.
TEST_F(GatherTest, SingleSheetSummaries) {
  for (int i = 1; i <= 3; ++i) Item(1, "C1", {{8, Money::Units(10 * i)}, {1, Money::Units(i)}}, "BANCO");
  F_VISULIN(Scope(), "1", "C1", 1, "C1", &sheet_);
  EXPECT_EQ(sheet_.MLISTAELE, 3);
  EXPECT_EQ(sheet_.A_TEXTO[1].substr(0, 20), "RESUMEN DE RESTANTES");
  EXPECT_EQ(sheet_.Elem(3, 8), 60.00_eur);
  EXPECT_EQ(sheet_.Elem(3, 1), 6.00_eur);

  const std::string payer = std::string(30, 'P') + "1";  // kind of income at 31
  for (int i = 1; i <= 5; ++i) Item(2, "A ", {{4, Money::Units(1000 * i)}}, payer);
  F_VISULIN(Scope(), "2", "A ", 4, "A ", &sheet_);
  EXPECT_EQ(sheet_.Elem(1, 4), 1000.00_eur);
  EXPECT_EQ(sheet_.Elem(3, 4), 3000.00_eur);
  EXPECT_EQ(sheet_.Elem(4, 4), Money());
  EXPECT_EQ(sheet_.Elem(6, 4), 9000.00_eur);  // items 4 and 5
  EXPECT_EQ(sheet_.A_TEXTO[4], payer + "RESUMEN DE RESTO" + std::string(13, ' '));
  EXPECT_EQ(sheet_.A_REGIM[4], "00");
}

// The couple's common real estate seen from one spouse: amounts at half,
// codes, percentages and counts whole (values 3, 5, 6, 7, 20, 21); the
// joint return takes them whole. Owners by declarant number. The viewer's
// gatherer keeps its own list (F3 17 to 19, OD 24).
TEST_F(GatherTest, CommonItemsOfTheCoupleHalvedForOneSpouse) {
  const Values values = {{1, 3000.01_eur}, {3, 365.00_eur}, {4, 100.00_eur}, {5, 1.00_eur},
                         {6, 1.00_eur},    {7, 1.00_eur},   {8, 15.25_eur},  {9, 6000.00_eur},
                         {20, 100.00_eur}, {21, 1.00_eur}};
  for (int i = 0; i < 3; ++i) Item(0, "B ", values, "COMUN");
  Item(2, "B ", {{1, 10.00_eur}, {5, 1.00_eur}}, "DE ELLA");

  F_IMPRLIN(Scope(), "1", "B ", 3, "1", 1, &sheet_);
  EXPECT_EQ(sheet_.MLISTAELE, 3);  // the spouse's own item is not the declarant's
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(sheet_.Elem(k, 1), 1500.01_eur) << k;  // 1500.005 rounded half away from zero
    EXPECT_EQ(sheet_.Elem(k, 4), 50.00_eur) << k;
    EXPECT_EQ(sheet_.Elem(k, 8), 7.63_eur) << k;
    EXPECT_EQ(sheet_.Elem(k, 9), 3000.00_eur) << k;
    for (int n : {3, 5, 6, 7, 20, 21}) EXPECT_EQ(sheet_.Elem(k, n), ValueOf(values, n)) << "value " << n;
    EXPECT_EQ(sheet_.A_DECLA[static_cast<size_t>(k)], "DECLAR");
  }

  F_IMPRLIN(Scope(), "012", "B ", 4, "1", 1, &sheet_);
  EXPECT_EQ(sheet_.MLISTAELE, 4);
  EXPECT_EQ(sheet_.Elem(1, 1), 3000.01_eur);
  EXPECT_EQ(sheet_.A_DECLA[1], "COMUN ");
  EXPECT_EQ(sheet_.A_DECLA[4], "CONYUG");
  F_IMPRLIN(Scope("6"), "012", "B ", 4, "1", 1, &sheet_);  // a form: codes instead of words
  EXPECT_EQ(sheet_.A_DECLA[1], "1");
  EXPECT_EQ(sheet_.A_DECLA[4], "3");

  family_.items.clear();
  Item(0, "F3", {{1, 10.00_eur}, {19, 3.00_eur}, {20, 4.00_eur}});
  Item(0, "OD", {{24, 2.00_eur}, {25, 2.00_eur}});
  F_VISULIN(Scope(), "1", "F3", 2, "F3", &sheet_);
  EXPECT_EQ(sheet_.Elem(1, 1), 5.00_eur);
  EXPECT_EQ(sheet_.Elem(1, 19), 3.00_eur);
  EXPECT_EQ(sheet_.Elem(1, 20), 2.00_eur);  // whole in the form pages only
  F_IMPRLIN(Scope(), "1", "F3", 2, "", 1, &sheet_);
  EXPECT_EQ(sheet_.Elem(1, 20), 4.00_eur);
  F_VISULIN(Scope(), "1", "OD", 2, "OD", &sheet_);
  EXPECT_EQ(sheet_.Elem(1, 24), 2.00_eur);
  EXPECT_EQ(sheet_.Elem(1, 25), 1.00_eur);
}

// One slot per declarant: each declarant's passing items (the couple's at
// half, under the spouse being gathered) add into its slot.
TEST_F(GatherTest, OneSlotPerDeclarant) {
  menudecla_ = "0123";
  Item(0, "F2", {{12, 100.00_eur}, {19, 5.00_eur}}, "PREMIO COMUN");
  Item(1, "F2", {{12, 40.00_eur}}, "PREMIO 1");
  Item(1, "F2", {{19, 7.00_eur}}, "OTRA 1");  // filter "1" leaves it out
  Item(3, "F2", {{15, 30.00_eur}}, "HIJO");
  EXPECT_EQ(F_CONTADEC(Scope(), "0123", "F2", 2, "1"), 2);  // three declarants, two a sheet

  F_IMPRDEC(Scope(), "0123", "F2", 2, "1", 1, &sheet_);
  EXPECT_EQ(sheet_.Elem(1, 12), 90.00_eur);  // 50 common + 40 own
  EXPECT_EQ(sheet_.Elem(1, 19), 2.50_eur);
  EXPECT_EQ(sheet_.Elem(2, 12), 50.00_eur);
  EXPECT_EQ(sheet_.A_DECLA[1], "DECLAR");
  EXPECT_EQ(sheet_.A_DECLA[2], "CONYUG");
  EXPECT_EQ(sheet_.A_TEXTO[2].substr(0, 12), "PREMIO COMUN");

  F_IMPRDEC(Scope(), "0123", "F2", 2, "1", 2, &sheet_);
  EXPECT_EQ(sheet_.Elem(1, 15), 30.00_eur);
  EXPECT_EQ(sheet_.A_DECLA[1], "HIJO 1");
  EXPECT_EQ(sheet_.Elem(2, 15), Money());
}

// Every filter of every section, over one mixed family: each item written
// once, and for each section and filter the items the filter takes (by
// their number in the case table).
TEST_F(GatherTest, EveryFilterOfEverySection) {
  const std::string k = std::string(30, ' ');
  struct ItemCase {
    const char* apartado;
    Values values;
    std::string text;  // character 31 (and 32) are the kinds
  } items[] = {
      /*0*/ {"B ", {{5, 6.00_eur}, {6, 1.00_eur}}, ""},
      /*1*/ {"B ", {{5, 7.00_eur}}, ""},
      /*2*/ {"B ", {{5, 2.00_eur}, {30, 5.00_eur}}, ""},
      /*3*/ {"B ", {{5, 2.00_eur}, {30, 5.00_eur}, {22, 5.00_eur}}, ""},
      /*4*/ {"B ", {{5, 4.00_eur}, {11, 1.00_eur}}, ""},
      /*5*/ {"F3", {{19, 1.00_eur}}, k + "0"},
      /*6*/ {"F3", {{19, 2.00_eur}, {30, 1.00_eur}, {15, 1.00_eur}}, k + "D"},
      /*7*/ {"F3", {{15, 1.00_eur}}, k + "9"},
      /*8*/ {"F3", {{19, 5.00_eur}}, k + "8"},
      /*9*/ {"F3", {}, k + "1"},
      /*10*/ {"J4", {{2, 1.00_eur}}, k + "4"},
      /*11*/ {"J4", {{3, 1.00_eur}}, k + "5"},
      /*12*/ {"J4", {{1, 1.00_eur}}, k + "3"},
      /*13*/ {"J4", {{1, 1.00_eur}, {3, 1.00_eur}}, k + "7"},
      /*14*/ {"DC", {}, k + " X"},
      /*15*/ {"DC", {}, k + "X "},
      /*16*/ {"F4", {{3, 1.00_eur}, {7, 1.00_eur}, {24, 1.00_eur}}, ""},
      /*17*/ {"F4", {{5, 1.00_eur}, {6, 1.00_eur}, {2, 1.00_eur}, {12, 1.00_eur}, {18, 1.00_eur}, {28, 1.00_eur}}, ""},
      /*18*/ {"F1", {{5, 1.00_eur}}, ""},
      /*19*/ {"F1", {{2, 1.00_eur}}, ""},
      /*20*/ {"C1", {{17, 1.00_eur}}, ""},
      /*21*/ {"C1", {{1, 1.00_eur}}, ""},
      /*22*/ {"F2", {{16, 1.00_eur}, {23, 1.00_eur}}, ""},
      /*23*/ {"F2", {{26, 1.00_eur}}, ""},
      /*24*/ {"F5", {{3, 1.00_eur}}, ""},
      /*25*/ {"F5", {{10, 1.00_eur}, {14, 1.00_eur}}, ""},
      /*26*/ {"J1", {{4, 1.00_eur}, {16, 1.00_eur}}, ""},
      /*27*/ {"J1", {{9, 1.00_eur}, {22, 1.00_eur}, {27, 1.00_eur}, {33, 1.00_eur}}, ""},
  };
  // Each item is its own declarant's (1 to 8 cycling is not needed: the
  // counters count items, and F_IMPRDEC is asked about one declarant).
  for (const ItemCase& c : items) Item(1, c.apartado, c.values, c.text);
  menudecla_ = "1";

  struct FilterCase {
    const char* apartado;
    const char* filter;
    bool by_declarant;  // F_CONTADEC (one declarant: 1 when any item passes)
    std::vector<int> taken;
  } cases[] = {
      {"B ", "1", false, {2, 3, 4}}, {"B ", "2", false, {0}},        {"B ", "3", false, {0, 4}},
      {"B ", "4", false, {1}},       {"B ", "5", false, {2, 4}},     {"B ", "x", false, {0, 1, 2, 3, 4}},
      {"F3", "1", false, {5}},       {"F3", "2", false, {7, 9}},     {"F3", "3", false, {5}},
      {"F3", "4", false, {9}},       {"F3", "5", false, {8}},        {"F3", "6", false, {7}},
      {"F3", "7", false, {6}},       {"F3", "8", false, {6}},        {"J4", "1", false, {10}},
      {"J4", "2", false, {}},        {"J4", "3", false, {12}},       {"J4", "4", false, {}},
      {"J4", "5", false, {11}},      {"J4", "6", false, {13}},       {"DC", "1", false, {15}},
      {"DC", "2", false, {14}},      {"F4", "1", false, {17}},       {"F4", "2", false, {17}},
      {"F4", "3", false, {17}},      {"F4", "4", false, {16}},       {"F4", "5", false, {16}},
      {"F1", "1", false, {19}},      {"F1", "2", false, {18}},       {"C1", "C1", false, {20, 21}},
      {"C1", "1", true, {20}},       {"F2", "1", true, {22}},        {"F2", "2", true, {22}},
      {"F2", "3", true, {23}},       {"F3", "6", true, {7}},         {"F3", "1", true, {6, 7}},
      {"F4", "6", true, {16}},       {"F4", "7", true, {17}},        {"F4", "8", true, {17}},
      {"F4", "9", true, {17}},       {"F5", "1", true, {24}},        {"F5", "2", true, {25}},
      {"F5", "3", true, {25}},       {"J1", "4", true, {26}},        {"J1", "7", true, {27}},
      {"J1", "9", true, {26}},       {"J1", "P", true, {27}},        {"J1", "0", true, {27}},
      {"J1", "M", true, {27}},
  };
  for (const FilterCase& c : cases) {
    const std::string where = std::string(c.apartado) + " filter " + c.filter;
    if (c.by_declarant) {
      EXPECT_EQ(F_CONTADEC(Scope(), "1", c.apartado, 1, c.filter), c.taken.empty() ? 0 : 1) << where;
      if (c.taken.empty()) continue;
      // The declarant's slot sums exactly the items taken.
      F_IMPRDEC(Scope(), "1", c.apartado, 1, c.filter, 1, &sheet_);
      Money want, got;
      for (int i : c.taken)
        for (const auto& [n, m] : items[i].values) want += m;
      for (int n = 1; n <= SlotSheet::kValues; ++n) got += sheet_.Elem(1, n);
      EXPECT_EQ(got, want) << where;
      continue;
    }
    EXPECT_EQ(F_CONTAELE(Scope(), "1", c.apartado, 1, c.filter), static_cast<int>(c.taken.size()))
        << where;
    // The items land in their slots in the order they were written.
    F_IMPRLIN(Scope(), "1", c.apartado, 8, c.filter, 1, &sheet_);
    EXPECT_EQ(sheet_.MLISTAELE, static_cast<int>(c.taken.size())) << where;
    for (size_t j = 0; j < c.taken.size() && j < 8; ++j) {
      Money want;
      for (const auto& [n, m] : items[c.taken[j]].values) want += m;
      Money got;
      for (int n = 1; n <= SlotSheet::kValues; ++n) got += sheet_.Elem(static_cast<int>(j) + 1, n);
      EXPECT_EQ(got, want) << where << " slot " << j + 1;
    }
  }
  // A plan reduction of the declarant alone makes "J1" filter "4" take it.
  family_.items.clear();
  Item(1, "J1", {{30, 1.00_eur}});
  EXPECT_EQ(F_CONTADEC(Scope(), "1", "J1", 1, "4"), 0);
  s_.A_PLAN1 = {5.00_eur};
  EXPECT_EQ(F_CONTADEC(Scope(), "1", "J1", 1, "4"), 1);

  // Sections sharing a prefix: a list of codes read two characters at a time.
  family_.items.clear();
  Item(1, "D1", {});
  Item(1, "D2", {});
  Item(1, "D4", {});
  Item(1, "DC", {}, k + "X");
  EXPECT_EQ(F_CONTAELE(Scope(), "1", "D", 1, "D1D2"), 2);
  EXPECT_EQ(F_CONTAELE(Scope(), "1", "D", 1, "1D"), 0);
  EXPECT_EQ(F_CONTAELE(Scope(), "1", "E", 1, "E2"), 0);  // a section without items
}

// Gathering by prefix: the overflow of each item's own section (D1, D2 in
// A_ELEM6, summary after the sheet), never slot 3 of the sheet.
TEST_F(GatherTest, PrefixKeepsEachItemsOverflow) {
  for (int i = 1; i <= 5; ++i) Item(1, i % 2 ? "D1" : "D2", {{1, Money::Units(i)}}, "ACTIVIDAD");
  F_IMPRLIN(Scope(), "1", "D", 3, "D1D2", 1, &sheet_);
  // Section order: the D1 items (1, 3, 5) fill the sheet, the D2 items
  // (2, 4) overflow; slot 3 keeps its own item.
  EXPECT_EQ(sheet_.Elem(3, 1), Money::Units(5));
  EXPECT_EQ(sheet_.A_REGIM[3], "D1");
  EXPECT_EQ(sheet_.Elem(6, 1), Money::Units(6));
  EXPECT_EQ(sheet_.A_REGIM[4], "00");
}

// Filter "5" on real estate counts every property of the scan, taken or
// not, for the number of properties of a form page.
TEST_F(GatherTest, RealEstateCountOfFilterFive) {
  Property(1, 2, 10.00_eur, "ALQUILADO SIN GASTOS");
  Property(1, 0, 10.00_eur, "HABITUAL");
  Property(0, 2, 10.00_eur, "COMUN");
  F_IMPRLIN(Scope(), "1", "B ", 2, "5", 1, &sheet_);
  EXPECT_EQ(sheet_.M_NUMINM, 3);
  EXPECT_EQ(sheet_.MLISTAELE, 0);
}

}  // namespace
}  // namespace declarix::view
