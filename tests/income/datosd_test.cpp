// Economic activities through the income menu and the keyboard: the four
// regimes, the module table of the 2018 order, the import of an activity
// from another program's export, and what the computation makes of the
// elements entered.
#include "income/datosd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "calc/calc_command.h"
#include "income/entraren.h"
#include "income/income_fixture.h"
#include "platform/os/file.h"
#include "store/tabla.h"

namespace declarix::income {
namespace {

using testing::IncomeTest;
using namespace cp850_literals;

Money C(int64_t cents) { return Money::FromCents(cents); }

class ActivityTest : public IncomeTest {
 protected:
  void SetUp() override {
    IncomeTest::SetUp();
    AddCouple();
    ChooseFamily();
    shell::SetKey(w().sh(), console::key::kF10, [this](shell::Shell&, console::Form&) {
      for (int r = 0; r < 25; ++r) rows_[r] = w().con().Row(r);
    });
  }
  // The income menu, section `key` ("E1" ...), declarant 1.
  void Open(const char* key) { Keys({key, "1"}); }
  void Enters(int n) {
    for (int i = 0; i < n; ++i) Keys({"<Enter>"});
  }
  // An amount typed and left.
  void Amount(const std::string& v) { Keys({v, "<Enter>"}); }
  void LeaveAll() { Keys({"<F10>", "-", "-", "-"}); }
  void Run() {
    ENTRAREN(w().sh());
    EXPECT_EQ(w().con().pending_keys(), 0u) << w().con().Dump();
  }
  std::string At(int row, int col, int len) const {
    return cp850::ToUtf8(rows_[row].substr(col, len));
  }
  // Keys of a new D4 element of epigraph 673.2 with the given units of its
  // modules; every computed yield is accepted as shown.
  void ModulesElement(const std::vector<std::string>& units) {
    Keys({"+", "BAR PEPE", "<Enter>", "6732", "<Enter>", "<Enter>"});  // name, epigraph, cash
    Amount("");                                                       // V28
    for (const auto& u : units) {
      Amount(u);   // units
      Amount("");  // the yield, as computed
    }
  }
  Money V(const store::ItemRecord& r, int n) { return r.values[static_cast<size_t>(n - 1)]; }
  std::string rows_[25];
};

// ---- The 2018 module data ---------------------------------------------------------

// Figures of Orden HFP/1159/2017 (BOE-A-2017-13896), Annex II (yield per
// unit before depreciation, amount for the excess index) and Annex I (net
// yield indices), as delivered in RENTABLA. Each case names where the
// figures were read (the orders of 2019 and 2020 keep the 2018 amounts).
TEST_F(ActivityTest, DeliveredTablesHoldTheOrdersFigures) {
  table::Table* t = areas().At(store::kAreaTabla);
  ASSERT_NE(t, nullptr);
  struct Case {
    const char* epigraph;
    Money exceso;
    std::vector<Money> per_unit;
  } cases[] = {
      // 673.2 Otros cafés y bares (AEAT Manual práctico Renta 2023):
      // salaried, non-salaried, kW, tables, bar metres, machines A and B.
      {"673.2", C(1908478),
       {C(164393), C(1141308), C(9448), C(11967), C(16376), C(80623), C(294775)}},
      // 721.2 Transporte por autotaxis (Manual 2021): no excess index.
      {"721.2", Money(), {C(134627), C(765689), C(4508)}},
      // 722 Transporte de mercancías por carretera (Manual 2020).
      {"722", C(3364086), {C(272859), C(1009099), C(12621)}},
      // 972.1 Peluquería de señora y caballero (Manual 2023).
      {"972.1", C(1805181), {C(316190), C(964947), C(9448), C(8188)}},
      // 673.1 Cafés y bares de categoría especial (Manuals 2020 and 2022).
      {"673.1", C(3058603),
       {C(405630), C(1553866), C(32123), C(23304), C(37162), C(95739), C(290366)}},
      // 671.5 Restaurantes de un tenedor (Manual 2021): salaried,
      // non-salaried, kW, tables, machines A and B; no bar module.
      {"671.5", C(3808138), {C(360280), C(1617482), C(12597), C(22045), C(107706), C(381065)}},
      // 644.1 Pan, pastelería, leche (Manual 2023): seven modules, the
      // manufacturing staff and premises apart from the rest.
      {"644.1", C(4360526),
       {C(624822), C(105817), C(1453089), C(4913), C(3401), C(12597), C(62986)}},
      // 642.5 Huevos, aves, conejos, caza (Manual 2022): kWh before the
      // independent and non-independent premises.
      {"642.5", C(2013665), {C(338236), C(1133749), C(2519), C(2708), C(5857)}},
      // 672.2 Cafeterías, the table of 672.1, 2 and 3 (secondary
      // transcription of the 2018 annex; excess amount as in the orders'
      // excess list).
      {"672.2", C(3907026), {C(144868), C(1374356), C(47869), C(37792), C(95739), C(374767)}},
  };
  for (const auto& c : cases) {
    store::ModuleRow row;
    ASSERT_TRUE(store::FindModuleRow(*t, c.epigraph, &row).ok()) << c.epigraph;
    EXPECT_EQ(row.exceso, c.exceso) << c.epigraph;
    ASSERT_EQ(row.modules.size(), c.per_unit.size()) << c.epigraph;
    for (size_t k = 0; k < c.per_unit.size(); ++k)
      EXPECT_EQ(row.modules[k].per_unit, c.per_unit[k]) << c.epigraph << " module " << k + 1;
  }
  store::ModuleRow row;
  EXPECT_TRUE(store::FindModuleRow(*t, "999.9", &row).IsNotFound());
  EXPECT_TRUE(store::FindModuleRow(*t, "   ", &row).IsNotFound());
  // Building works (501.3) left the modules of this tax in 2016.
  EXPECT_TRUE(store::FindModuleRow(*t, "501.3", &row).IsNotFound());
  EXPECT_EQ(store::ModuleKey(" 314.2"), "314.");
  EXPECT_EQ(store::ModuleKey("722"), "722   ");

  // Annex I (Manual 2020, table by product code): codes 1 to 4 (pig meat,
  // sugar beet, meat cattle and poultry, forestry over 30 years) 0.13,
  // transformed 0.23; code 5 (dairy cattle) 0.20, transformed 0.30; code 6
  // (cereals, citrus, ...) 0.26, transformed 0.36.
  std::vector<Money> natural, transformed;
  ASSERT_TRUE(store::ReadProductIndices(*t, false, 17, &natural).ok());
  ASSERT_TRUE(store::ReadProductIndices(*t, true, 17, &transformed).ok());
  for (size_t code = 1; code <= 4; ++code) {
    EXPECT_EQ(natural[code - 1], C(13)) << code;
    EXPECT_EQ(transformed[code - 1], C(23)) << code;
  }
  EXPECT_EQ(natural[4], C(20));
  EXPECT_EQ(transformed[4], C(30));
  EXPECT_EQ(natural[5], C(26));
  EXPECT_EQ(transformed[5], C(36));
}

// Every module row is the one its own epigraph finds (no second row of the
// same epigraph, which the look-up would never reach), lists at least one
// module, and its module names fit the 16 columns the screen gives them
// before the amount.
TEST_F(ActivityTest, EveryDeliveredModuleRowIsReachableAndFitsTheScreen) {
  table::Table* t = areas().At(store::kAreaTabla);
  ASSERT_NE(t, nullptr);
  std::vector<std::string> epigraphs;
  ASSERT_TRUE(t->GoTop().ok());
  while (!t->Eof()) {
    std::string clave, iae;
    ASSERT_TRUE(t->GetString(1, &clave).ok());
    ASSERT_TRUE(t->GetString(2, &iae).ok());
    while (!iae.empty() && iae.back() == ' ') iae.pop_back();
    if (clave.substr(0, 1) == "3") epigraphs.push_back(iae);
    ASSERT_TRUE(t->Skip(1).ok());
  }
  ASSERT_GT(epigraphs.size(), 60u);
  std::set<std::string> seen;
  for (const auto& e : epigraphs) {
    EXPECT_TRUE(seen.insert(e).second) << "two rows for " << e;
    store::ModuleRow row;
    ASSERT_TRUE(store::FindModuleRow(*t, e, &row).ok()) << e;
    EXPECT_EQ(row.iae, e) << "row " << e << " is hidden behind " << row.iae;
    EXPECT_FALSE(row.modules.empty()) << e;
    for (const auto& m : row.modules) {
      EXPECT_FALSE(m.name.empty()) << e;
      EXPECT_LE(m.name.size(), 16u) << e << " " << m.name;
    }
  }
}

TEST(ReductionForIncomes, Brackets) {
  struct {
    int64_t sum, want;
  } cases[] = {{800000, 162000}, {1000000, 81000}, {1200000, 0}, {1200001, 0},
               {0, 0},           {100, 162000},    {900000, 121500}};
  for (const auto& c : cases)
    EXPECT_EQ(ReductionForIncomes(C(c.sum)), C(c.want)) << c.sum;
}

// ---- D4: modules ------------------------------------------------------------------

TEST_F(ActivityTest, ModulesYieldsAndTheExcessIncrease) {
  Open("E4");
  // Two salaried, one non-salaried, 10 kW, 4 tables, 5 m of bar, no A
  // machine, one B machine.
  ModulesElement({"2", "1", "10", "4", "5", "0", "1"});
  Enters(2);   // V19, V20
  Enters(5);   // V18, V8, V9, V10, V22
  Enters(7);   // V31, V23, V27, V25, V26, V24, V29
  Keys({"<Enter>"});  // ¿ CORRECTO ?
  LeaveAll();
  Run();
  auto items = Group(1, "D4", kActivityAmounts);
  ASSERT_EQ(items.size(), 1u);
  const auto& r = items[0];
  EXPECT_EQ(r.texto.substr(0, 33), "BAR PEPE                   673.2 ");
  // Yield = units x amount per unit of the epigraph.
  EXPECT_EQ(V(r, 1), Money::Units(2));
  EXPECT_EQ(V(r, 11), C(328786));   // 2 x 1,643.93
  EXPECT_EQ(V(r, 12), C(1141308));  // 1 x 11,413.08
  EXPECT_EQ(V(r, 13), C(94480));    // 10 x 94.48
  EXPECT_EQ(V(r, 14), C(47868));    // 4 x 119.67
  EXPECT_EQ(V(r, 15), C(81880));    // 5 x 163.76
  EXPECT_EQ(V(r, 16), Money());
  EXPECT_EQ(V(r, 17), C(294775));
  // Sum 19,890.97 is over the 19,084.78 of the epigraph: + 30 % of 806.19.
  EXPECT_EQ(V(r, 22), C(2013283));
  EXPECT_EQ(V(r, 21), C(100664));   // 5 %
  EXPECT_EQ(V(r, 30), C(1912619));
  // Indices stored as 1.
  EXPECT_EQ(V(r, 18), Money::Units(1));
  EXPECT_EQ(V(r, 8), Money::Units(1));
  EXPECT_EQ(V(r, 9), Money::Units(1));
  EXPECT_EQ(V(r, 10), Money::Units(1));
  EXPECT_EQ(At(5, 11, 17), " RESUMEN DE TODOS");
  EXPECT_EQ(At(18, 68, 11), "  19,126.19");
}

TEST_F(ActivityTest, ModulesIndicesAndTypedYields) {
  Open("E4");
  Keys({"+", "BAR", "<Enter>", "6732", "<Enter>", "<Enter>"});
  Amount("");      // V28
  Amount("1");     // one salaried person: 1,643.93
  Amount("");
  Amount("1");     // one non-salaried person
  Amount("5000");  // its yield typed over
  for (int k = 3; k <= 7; ++k) {
    Amount("");
    Amount("");
  }
  Enters(2);  // V19, V20
  // V18 0.50, V8 (small size) 0.80, so no excess increase; V9 (season)
  // 0.90 forces V10 to 1: 0.75 is refused there, 0.70 accepted and then
  // replaced.
  Keys({"0.50", "0.80", "0.90", "0.75"});
  w().con().Press(console::key::kHome);
  Keys({"0.70"});
  Enters(1);  // V22
  Enters(7);
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "D4", kActivityAmounts);
  ASSERT_EQ(items.size(), 1u);
  const auto& r = items[0];
  EXPECT_EQ(V(r, 11), C(164393));
  EXPECT_EQ(V(r, 12), Money::Units(5000));
  EXPECT_EQ(V(r, 18), C(50));
  EXPECT_EQ(V(r, 8), C(80));
  EXPECT_EQ(V(r, 9), C(90));
  EXPECT_EQ(V(r, 10), Money::Units(1));
  // (1,643.93 + 5,000) x 0.50 x 0.80 x 0.90 = 2,391.8148.
  EXPECT_EQ(V(r, 22), C(239181));
  EXPECT_EQ(V(r, 21), C(11959));
  EXPECT_EQ(V(r, 30), C(227222));
}

TEST_F(ActivityTest, ModulesUnknownEpigraphIsNotSaved) {
  Open("E4");
  Keys({"+", "NADA", "<Enter>", "9999", "<Enter>", "<Enter>"});
  Keys({"x"});  // the key the warning waits for
  LeaveAll();
  Run();
  EXPECT_TRUE(Group(1, "D4", kActivityAmounts).empty());
  EXPECT_EQ(At(5, 11, 8), " NINGUNO");
}

// A stored element with indices the screen does not accept is shown with
// them as 1: V18 0, V8 0, V9 0 and V10 0.50 (not a new-activity index).
TEST_F(ActivityTest, ModulesIndicesShownAsOne) {
  areas().Select(store::kAreaRenta);
  ASSERT_TRUE(table::ADDREC(areas(), 0).ok());
  table::Table* t = areas().Current();
  ASSERT_TRUE(t->PutNumber("RENTANUM", kFamily).ok());
  ASSERT_TRUE(t->PutNumber("DECLANUM", 1).ok());
  ASSERT_TRUE(t->PutString("APARTADO", "D4").ok());
  ASSERT_TRUE(t->PutNumber("ELEMENTO", 1).ok());
  ASSERT_TRUE(t->PutString("TEXTO", "TAXI                       721.2").ok());
  ASSERT_TRUE(t->PutNumberScaled(store::kRentaValorBase + 3, 2, 5000).ok());   // 50 thousand km
  ASSERT_TRUE(t->PutNumberScaled(store::kRentaValorBase + 10, 2, 50).ok());    // V10 0.50
  ASSERT_TRUE(t->Commit().ok());
  EXPECT_TRUE(areas().UnlockAll().ok());
  Open("E4");
  Keys({"1", "<Enter>", "<F10>", "-", "-", "-", "-"});
  Run();
  EXPECT_EQ(At(18, 6, 4), "1.00");
  EXPECT_EQ(At(18, 17, 4), "1.00");
  EXPECT_EQ(At(18, 28, 4), "1.00");
  EXPECT_EQ(At(19, 28, 4), "1.00");
  // The taxi's modules: no excess amount, and the distance module listed.
  EXPECT_EQ(At(9, 1, 26), "Distancia 1000km    45.08x");
  EXPECT_EQ(At(19, 6, 9), "     0.00");
  // Nothing was written: the element was only looked at.
  EXPECT_EQ(Group(1, "D4", kActivityAmounts)[0].values[18 - 1], Money());
}

// ---- D1 and D2 -----------------------------------------------------------------------

TEST_F(ActivityTest, DirectEstimationSimplifiedProvisionAndReductions) {
  struct Case {
    const char* name;
    const char* key;
    const char* author;
    const char* income;
    const char* expenses;
    const char* v24;
    Money v21, v30;
  } cases[] = {
      // 50,000 net: 5 % is 2,500, limited to 2,000.
      {"LIMITE", "1", " ", "60000", "10000", "", Money::Units(2000), Money::Units(48000)},
      // Key 2 with author's rights: 10 % of 10,000.
      {"DIEZ", "2", "+", "15000", "5000", "", Money::Units(1000), Money::Units(9000)},
      // V24 positive: no provision; the reduction is taken from the net.
      {"CONV24", "1", " ", "15000", "5000", "300", Money(), Money::Units(9700)},
      // Loss: no provision and no reductions.
      {"PERDIDA", "1", " ", "1000", "5000", "300", Money(), Money::Units(-4000)},
  };
  Open("E2");
  for (const auto& c : cases) {
    Keys({"+", c.name, "<Enter>", c.key, "6732", "<Enter>", "<Enter>", c.author});
    Enters(2);                        // V27, V28
    Amount(c.income);                 // V1
    Enters(3);                        // V2, V3, V31
    Amount(c.expenses);               // V5
    Enters(9);                        // rest of group 2
    Enters(8);                        // V13..V19, V21
    Enters(2);                        // V25, V26
    Amount(c.v24);                    // V24
    Enters(2);                        // V23, V29
    Keys({"<Enter>"});
  }
  LeaveAll();
  Run();
  auto items = Group(1, "D2", kActivityAmounts);
  ASSERT_EQ(items.size(), std::size(cases));
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(V(items[i], 21), cases[i].v21);
    EXPECT_EQ(V(items[i], 30), cases[i].v30);
  }
  EXPECT_EQ(items[1].texto.substr(57, 3), "+ 2");  // author, cash basis, key
  EXPECT_EQ(items[1].texto.substr(27, 6), "673.2 ");
}

TEST_F(ActivityTest, DirectEstimationNormalWithTheSumOfIncomesWindow) {
  Open("E1");
  Keys({"+", "ABOGADO", "<Enter>", "5", "<Enter>", "<Enter>", "<Enter>"});
  Amount("100");   // V27
  Amount("200");   // V28
  Amount("30000"); // V1
  Enters(3);
  Amount("4000");  // V5
  Enters(9);
  Enters(7);
  Amount("1000");  // V20 (normal mode only)
  Amount("10000"); // V25: long generation, V26 = 3,000
  Enters(1);       // V26
  Enters(1);       // V24
  // V23: Insert opens the window; 10,000 of other incomes gives 810.00.
  Keys({"<Ins>", "10000", "<Enter>", "<Enter>"});
  Enters(1);       // V29
  Keys({"<Enter>"});
  // A second one where the window is left with Escape: V23 stays 0.
  Keys({"+", "OTRO", "<Enter>", "3", "<Enter>", "<Enter>", "<Enter>"});
  Enters(2);
  Amount("5000");
  Enters(3 + 10 + 8 + 3);
  Keys({"<Ins>", "<Esc>", "<Enter>"});
  Enters(1);
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "D1", kActivityAmounts);
  ASSERT_EQ(items.size(), 2u);
  const auto& r = items[0];
  EXPECT_EQ(V(r, 26), Money::Units(3000));
  EXPECT_EQ(V(r, 23), Money::Units(810));
  EXPECT_EQ(V(r, 21), Money());  // no provision in the normal mode
  // 30,000 - 4,000 - 1,000 - 3,000 - 810.
  EXPECT_EQ(V(r, 30), Money::Units(21190));
  EXPECT_EQ(V(items[1], 23), Money());
  EXPECT_EQ(V(items[1], 30), Money::Units(5000));
  // The summary: withholdings, instalments and the net of both.
  EXPECT_EQ(At(7, 3, 11), "     100.00");
  EXPECT_EQ(At(21, 68, 11), "  26,190.00");
}

// An element whose activity is blanked is deleted after the confirmation;
// Escape abandons a new one.
TEST_F(ActivityTest, BlankActivityDeletesAndEscapeAbandons) {
  Open("E1");
  Keys({"+", "X", "<Enter>", "1", "<Enter>", "<Enter>", "<Enter>"});
  Amount("");
  Amount("");
  Amount("700");
  for (int g = 0; g < 4; ++g) Keys({"<PgDn>"});
  Keys({"<Enter>"});
  Keys({"+", "NUEVA", "<Enter>", "<Esc>"});
  // Escape on the reduction field, whose Insert opens the sum-of-incomes
  // window: afterwards Insert is no longer the window's.
  Keys({"+", "OTRA", "<Enter>", "1", "<Enter>", "<Enter>", "<Enter>"});
  for (int g = 0; g < 3; ++g) Keys({"<PgDn>"});
  Keys({"<Enter>", "<Enter>", "<Enter>", "<Esc>", "<Ins>"});
  Keys({"-", "-"});
  Open("E1");
  Keys({"<F10>"});
  Keys({"1", "<Enter>", "+", "<Del>", "<Enter>", "<Enter>", "-", "-", "-"});
  Run();
  EXPECT_EQ(At(12, 27, 11), "     700.00");  // the summary before the deletion
  EXPECT_TRUE(Group(1, "D1", kActivityAmounts).empty());
}

// ---- D5: agriculture ----------------------------------------------------------------

TEST_F(ActivityTest, AgricultureGroupsIndicesAndLaw1995) {
  Open("E5");
  Keys({"+", "GRANJA", "<Enter>", "<Enter>", "1", "<Enter>", "<Enter>"});  // name, cash, class, transf., flag
  Enters(2);            // V27, V28
  Amount("10000");      // V1: pig meat, 0.13
  Enters(3);
  Amount("20000");      // V5: dairy cattle, 0.20
  Enters(11);
  Enters(2);            // V18 (5,300.00), V19
  // Indices: hired means 1; salaried staff 0.50 refused, then 0.90; the
  // rest 1.
  Keys({"<Enter>", "050"});
  w().con().Press(console::key::kHome);
  Keys({"090"});
  Enters(5);
  Enters(1);            // V20
  Keys({"20"});         // V23 20 is refused
  w().con().Press(console::key::kHome);
  Keys({"25"});
  Enters(5);            // V29, V22, V25, V26, V31
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "D5", kActivityAmounts);
  ASSERT_EQ(items.size(), 1u);
  const auto& r = items[0];
  EXPECT_EQ(V(r, 18), Money::Units(5300));   // 10,000 x 0.13 + 20,000 x 0.20
  EXPECT_EQ(V(r, 20), Money::Units(4770));   // x 0.90
  EXPECT_EQ(V(r, 17), C(23850));             // 5 %
  EXPECT_EQ(V(r, 23), Money::Units(25));
  EXPECT_EQ(V(r, 29), C(113288));            // 25 % of 4,531.50
  EXPECT_EQ(V(r, 30), C(339862));
  // The index parts: shown as 1.00, salaried staff 0.90.
  EXPECT_EQ(r.texto.substr(34, 8), "1.000.90");
  EXPECT_EQ(r.texto.substr(19, 8), "1.001.00");
  EXPECT_EQ(r.texto.substr(27, 1), "1");  // class
}

TEST_F(ActivityTest, AgricultureTransformedAndModifiedCoefficient) {
  Open("E5");
  // Transformation: the second index of each group.
  Keys({"+", "QUESERIA", "<Enter>", "<Enter>", "2", "+"});
  Enters(2);
  Enters(4);
  Amount("10000");  // V5: dairy cattle transformed, 0.30
  Enters(11);
  Enters(2 + 7 + 7);
  Keys({"<Enter>"});
  // Coefficients reduced: every group takes the modified coefficient.
  Keys({"+", "REDUCIDA", "<Enter>", "<Enter>", "1", "<Enter>", "+", "010"});
  Enters(2);
  Amount("10000");  // V1 x 0.10
  Enters(15);
  Enters(2 + 7 + 7);
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto items = Group(1, "D5", kActivityAmounts);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(V(items[0], 18), Money::Units(3000));
  EXPECT_EQ(V(items[0], 30), Money::Units(2850));
  EXPECT_EQ(V(items[1], 18), Money::Units(1000));
  EXPECT_EQ(items[1].texto.substr(54, 4), "0.10");
}

// A group the tax table has no index for: its income is refused with a
// message instead of adding nothing to the net.
TEST_F(ActivityTest, AgricultureGroupWithoutIndexIsRefused) {
  std::vector<std::string> row23;
  shell::SetKey(w().sh(), console::key::kF10, [this, &row23](shell::Shell&, console::Form&) {
    row23.push_back(cp850::ToUtf8(w().con().Row(23)));
  });
  Open("E5");
  Keys({"+", "HUERTA", "<Enter>", "<Enter>", "1", "<Enter>", "<Enter>"});
  Enters(2);            // V27, V28
  Amount("10000");      // V1: 0.13
  Enters(6);            // V2..V7
  Keys({"5000", "<Enter>", "<F10>"});  // V8: no index in the table
  w().con().Press(console::key::kHome);   // cleared
  for (int i = 0; i < 8; ++i) w().con().Press(console::key::kDel);
  Enters(1);
  Enters(8);            // V9..V16
  Enters(2 + 7 + 7);
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  ASSERT_FALSE(row23.empty());
  EXPECT_NE(row23[0].find("PRODUCTO SIN \xc3\x8dNDICE DE RENDIMIENTO"), std::string::npos) << row23[0];
  auto items = Group(1, "D5", kActivityAmounts);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(V(items[0], 8), Money());
  EXPECT_EQ(V(items[0], 18), Money::Units(1300));
}

// ---- Import -------------------------------------------------------------------------

// One export line: number, text (64), 33 amounts of 13 characters.
std::string ExportLine(int number, const std::string& text, const std::vector<std::pair<int, std::string>>& amounts) {
  char num[8];
  std::snprintf(num, sizeof num, "%4d", number);
  std::string line = num + text;
  line.resize(4 + 64, ' ');
  std::string values(33 * 13, ' ');
  for (const auto& [i, v] : amounts) {
    std::string slice = std::string(13 - v.size(), ' ') + v;
    values.replace(static_cast<size_t>((i - 1) * 13), 13, slice);
  }
  return line + values;
}

TEST_F(ActivityTest, ImportFromEachExportAndABadLine) {
  struct Case {
    const char* key;
    const char* apartado;
    const char* file;
    std::string text;
    int amount;  // the value checked after the import
  } cases[] = {
      {"E1", "D1", "EMPDN18", "DESPACHO PROFESIONAL       85122    ", 1},
      {"E2", "D2", "EMPDS18", "TIENDA                     65110    ", 1},
      {"E4", "D4", "EMPEM18", "BAR IMPORTADO              6732     ", 28},
      {"E5", "D5", "AGREM18", "HUERTA            X        1", 1},
  };
  for (const auto& c : cases) {
    const std::string good = ExportLine(12, c.text, {{1, "1000.00"}, {28, "55.00"}});
    const std::string bad = ExportLine(13, c.text, {{1, "12X4.00"}});
    ASSERT_EQ(good.size(), 497u);
    ASSERT_TRUE(os::WriteWholeFile(dir_.File(std::string(c.file) + ".TXT"), good + "\r\n" + bad + "\r\n").ok());
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::Open(dir_.File(std::string(c.file) + ".DBF"), table::OpenMode::kExclusive, &t).ok());
    ASSERT_TRUE(t->AppendFromSdf(dir_.File(std::string(c.file) + ".TXT")).ok());
    EXPECT_TRUE(t->Close().ok());
  }
  w().s().mem.MMEMIMPOR = "+";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.apartado);
    Open(c.key);
    // The bad line: refused with a message, nothing imported; leaving the
    // window goes on with a new, empty element, abandoned with Escape.
    Keys({"<Ins>", "13", "<Enter>", "<F10>", "-", "<Esc>"});
    // The good one: taken as a new element and saved as it comes (each
    // group of fields passed with PgDn).
    Keys({"<Ins>", "12", "<Enter>"});
    const int groups = c.apartado == std::string("D5") ? 7 : c.apartado == std::string("D4") ? 6 : 5;
    for (int g = 0; g < groups; ++g) Keys({"<PgDn>"});
    Keys({"<Enter>", "-", "-", "-"});
    Run();
    EXPECT_NE(rows_[13].find(u8"¡ DATOS ERRONEOS !"_cp), std::string::npos);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.apartado);
    auto items = Group(1, c.apartado, kActivityAmounts);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(V(items[0], 1), Money::Units(1000));
  }
  EXPECT_EQ(Group(1, "D1", kActivityAmounts)[0].texto.substr(27, 6), "851.22");
  EXPECT_EQ(Group(1, "D4", kActivityAmounts)[0].texto.substr(27, 6), "673.2 ");
  EXPECT_EQ(V(Group(1, "D4", kActivityAmounts)[0], 28), Money::Units(55));
  EXPECT_EQ(Group(1, "D5", kActivityAmounts)[0].texto[18], ' ');
}

// ---- The computation -----------------------------------------------------------------

// A family with one activity of each regime entered here: `declarix calc`
// gives the net income worked out by hand for each.
TEST_F(ActivityTest, CalcGivesTheNetOfEachRegime) {
  // D1: 20,000 income, 5,000 expenses: 15,000.
  Open("E1");
  Keys({"+", "CONSULTOR", "<Enter>", "5", "<Enter>", "<Enter>", "<Enter>"});
  Enters(2);
  Amount("20000");
  Enters(3);
  Amount("5000");
  Enters(9 + 8 + 5);
  Keys({"<Enter>", "-", "-"});
  // D2: 12,000 - 2,000 = 10,000; provision 5 % = 500: 9,500.
  Open("E2");
  Keys({"+", "COMERCIO", "<Enter>", "1", "<Enter>", "<Enter>", "<Enter>"});
  Enters(2);
  Amount("12000");
  Enters(3);
  Amount("2000");
  Enters(9 + 8 + 5);
  Keys({"<Enter>", "-", "-"});
  // D4: 673.2 with one non-salaried person: 11,413.08, 5 % 570.65: 10,842.43.
  Open("E4");
  ModulesElement({"0", "1", "0", "0", "0", "0", "0"});
  Enters(2 + 5 + 7);
  Keys({"<Enter>", "-", "-"});
  // D5: 40,000 of cereals x 0.26 = 10,400; 5 % 520: 9,880.
  Open("E5");
  Keys({"+", "CEREAL", "<Enter>", "<Enter>", "1", "<Enter>", "<Enter>"});
  Enters(2 + 5);
  Amount("40000");
  Enters(10 + 2 + 7 + 7);
  Keys({"<Enter>", "-", "-", "-"});
  Run();
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  ASSERT_EQ(calc::CalcCommand(dir_.path(), {"7", "1"}, out, err), 0);
  std::rewind(out);
  std::string json;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) json.append(buf, n);
  std::fclose(out);
  std::fclose(err);
  // Slots of A_LIQUI: 15 direct estimation (D1 + D2), 20 modules, 22 agriculture.
  const size_t from = json.find("\"A_LIQUI\":[") + 11;
  std::vector<std::string> slots;
  std::string cur;
  for (size_t i = from; i < json.size() && json[i] != ']'; ++i) {
    if (json[i] == ',') {
      slots.push_back(cur);
      cur.clear();
    } else {
      cur += json[i];
    }
  }
  slots.push_back(cur);
  ASSERT_GT(slots.size(), 22u);
  EXPECT_EQ(slots[15 - 1], "24500.00");
  EXPECT_EQ(slots[20 - 1], "10842.43");
  EXPECT_EQ(slots[22 - 1], "9880.00");
  EXPECT_EQ(slots[21 - 1], "40000.00");
}

}  // namespace
}  // namespace declarix::income
