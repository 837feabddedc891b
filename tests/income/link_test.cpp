// The wealth link of income elements: one RENTA18 record is both the income
// element and the wealth item. Linking at the element, taking over a free
// wealth item, unlinking and deleting, also with a second process changing
// the record in between; and what the computations read from it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "calc/calc_command.h"
#include "income/property_fixture.h"
#include "wealth/patri.h"

namespace declarix::income {
namespace {

using testing::C;
using testing::M;
using testing::PropertyTest;

constexpr int kFamily = 7;  // the fixture's family

// Runs `change` in a second process with its own tables on the data
// directory (another workstation), and waits for it.
void InOtherProcess(const std::string& dir, const std::function<bool(table::Table&)>& change) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    table::WorkAreas areas;
    int rc = store::OpenPermanentTables(dir, areas).ok() ? 0 : 2;
    if (rc == 0 && !change(*areas.At(store::kAreaRenta))) rc = 3;
    EXPECT_TRUE(areas.CloseAll().ok());
    ::_exit(rc);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The record `rec` changed under its lock: TEXTO and VALOR (as the wealth
// screens of another workstation write them), or deleted.
std::function<bool(table::Table&)> Rewrite(uint32_t rec, std::string texto, Money valor,
                                           bool remove = false) {
  return [rec, texto, valor, remove](table::Table& t) {
    if (!t.GoTo(rec).ok() || !t.LockRecord().ok()) return false;
    Status s = remove ? t.Delete() : t.PutString("TEXTO", texto);
    if (s.ok() && !remove) s = t.PutNumberScaled("VALOR", 2, valor.cents());
    if (s.ok()) s = t.Commit();
    EXPECT_TRUE(t.Unlock().ok());
    return s.ok();
  };
}

std::string Json(bool wealth, const std::string& dir, int decl) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const std::vector<std::string> args = {std::to_string(kFamily), std::to_string(decl)};
  const int rc = wealth ? calc::CalcWealthCommand(dir, args, out, err)
                        : calc::CalcCommand(dir, args, out, err);
  EXPECT_EQ(rc, 0);
  std::string text;
  std::rewind(out);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, n);
  std::fclose(out);
  std::fclose(err);
  return text;
}

// The value of a JSON key (number, quoted string or array).
std::string JsonValue(const std::string& json, const std::string& key) {
  const std::string k = "\"" + key + "\":";
  const size_t at = json.find(k);
  if (at == std::string::npos) return "";
  size_t b = at + k.size(), e = b;
  if (json[b] == '[') {
    e = json.find(']', b) + 1;
  } else {
    while (e < json.size() && json[e] != ',' && json[e] != '}') ++e;
  }
  return json.substr(b, e - b);
}

// Entry `slot` (from 1) of a JSON array of numbers.
std::string Slot(const std::string& array, int slot) {
  size_t b = 1;
  for (int i = 1; i < slot; ++i) b = array.find(',', b) + 1;
  const size_t e = array.find_first_of(",]", b);
  return array.substr(b, e - b);
}

class LinkTest : public PropertyTest {
 protected:
  // A free wealth item of declarant 1 written by the wealth screens.
  uint32_t AddFreeItem(const char* clave, const std::string& texto, Money valor, Money valorant) {
    areas().Select(store::kAreaRenta);
    EXPECT_TRUE(table::ADDREC(areas(), 0).ok());
    table::Table* t = areas().Current();
    EXPECT_TRUE(t->PutNumber("RENTANUM", kFamily).ok());
    EXPECT_TRUE(t->PutNumber("DECLANUM", 1).ok());
    EXPECT_TRUE(t->PutString("APARTADO", "  ").ok());
    EXPECT_TRUE(t->PutString("CLAVE", clave).ok());
    EXPECT_TRUE(t->PutString("TEXTO", texto).ok());
    EXPECT_TRUE(t->PutNumberScaled("VALOR", 2, valor.cents()).ok());
    EXPECT_TRUE(t->PutNumberScaled("VALORANT", 2, valorant.cents()).ok());
    EXPECT_TRUE(t->Commit().ok());
    const uint32_t rec = t->RecNo();
    EXPECT_TRUE(areas().UnlockAll().ok());
    return rec;
  }
  void F9() { w().con().Press(console::FunctionKey(9)); }
  uint32_t RecCount() { return areas().At(store::kAreaRenta)->RecCount(); }
  store::ItemRecord Record(uint32_t rec, int n = 33) {
    table::Table* t = areas().At(store::kAreaRenta);
    store::ItemRecord r;
    EXPECT_TRUE(t->GoTo(rec).ok());
    EXPECT_TRUE(store::ReadItem(*t, store::kRentaValorBase, n, &r).ok());
    return r;
  }
  std::string Field(uint32_t rec, const char* name) {
    table::Table* t = areas().At(store::kAreaRenta);
    std::string v;
    EXPECT_TRUE(t->GoTo(rec).ok());
    EXPECT_TRUE(t->GetString(name, &v).ok());
    return v;
  }
  // The class "A" wealth line of a property: ownership, use, reference,
  // situation, valuation basis, value.
  void UrbanLine(const std::string& ref, const std::string& where, const std::string& value) {
    Keys({"A", "<Enter>"});       // class prompt
    Keys({"P", "V"});             // ownership, use (one key each)
    Keys({ref, "<Enter>", where, "<Enter>", "V"});
    Keys({value, "<Enter>"});     // wealth value
    Keys({"<Enter>"});            // ¿ CORRECTO ? of the wealth line
  }
  // The class "E" (accounts) wealth line.
  void AccountLine(const std::string& entity, const std::string& value) {
    Keys({"E", "<Enter>", entity, "<Enter>", "<Enter>", value, "<Enter>", "<Enter>"});
  }
};

// A let property linked to a new urban wealth item and a bank account
// linked to a new account item: each is one record, the computations read
// the income and count the wealth once.
TEST_F(LinkTest, NewElementsLinkedToNewWealthItems) {
  Open("C");
  Keys({"+"});
  UrbanLine("1234567AB1234C0001", "CALLE MAYOR 1 MADRID", "200000");
  // No reference or description fields: the element's text is the wealth
  // item's. Use 1 (let) asks the tenant's NIF.
  Keys({"<F10>"});
  Amounts(testing::kRealEstateOrder,
          {{21, "2"}, {5, "1"}, {8, "1140"}, {9, "12000"}, {10, "2000"}, {24, "1000"}},
          {{5, {"12345678Z", "<Enter>"}}});
  Keys({"<Enter>", "-", "-"});
  Open("B1");
  Keys({"+"});
  AccountLine("BANCO UNO CTA 0001", "10000");
  Amounts(testing::kC1Order, {{1, "<Ins> 150 <Enter>"}});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  EXPECT_EQ(Snap(0, 5, 15, 2), "A ");
  EXPECT_EQ(Snap(0, 5, 18, 20), "PV1234567AB1234C0001");
  EXPECT_EQ(RecCount(), 2u);
  auto b = Group(1, "B ", 33);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].clave, "A ");
  EXPECT_EQ(b[0].valor, M(200000));
  EXPECT_EQ(b[0].texto.substr(0, 22), "PV1234567AB1234C0001  ");
  EXPECT_EQ(b[0].texto.substr(22, 20), "CALLE MAYOR 1 MADRID");
  EXPECT_EQ(b[0].texto[59], 'V');                       // valuation basis
  EXPECT_EQ(b[0].texto.substr(60, 10), " 12345678Z");  // the tenant, beside it
  EXPECT_EQ(b[0].values[21 - 1], M(1));  // urban whatever was typed
  auto c1 = Group(1, "C1", 25);
  ASSERT_EQ(c1.size(), 1u);
  EXPECT_EQ(c1[0].clave, "D ");  // class E is kept as "D "
  EXPECT_EQ(c1[0].texto.substr(0, 18), "BANCO UNO CTA 0001");
  EXPECT_EQ(c1[0].values[8 - 1], M(150));
  EXPECT_EQ(c1[0].values[1 - 1], C(2850));
  EXPECT_EQ(Head("PATIMPRES"), "  ");  // the wealth return is activated

  EXPECT_TRUE(areas().CloseAll().ok());
  // Income: let 12,000 less 2,000 interest and 1,000 other expenses; 150
  // of savings capital income; withholdings 1,140 and 28.50.
  const std::string income = Json(false, dir_.path(), 1);
  const std::string liqui = JsonValue(income, "A_LIQUI");
  EXPECT_EQ(Slot(liqui, 103), "9000.00") << liqui;   // net of the letting (V19)
  EXPECT_EQ(Slot(liqui, 102), "12000.00");           // rental income (V9)
  EXPECT_EQ(Slot(liqui, 81), "1140.00");             // real-estate withholdings
  EXPECT_EQ(Slot(liqui, 80), "28.50");               // capital withholdings
  EXPECT_EQ(Slot(liqui, 10), "150.00");              // C1 gross
  // Wealth: the two items once each.
  const std::string wealth = Json(true, dir_.path(), 1);
  EXPECT_EQ(JsonValue(wealth, "MTOTBIE"), "210000.00") << wealth;
}

// A family typed through the three screens; the computation gives what is
// worked out by hand.
TEST_F(LinkTest, IncomeOfAFamilyTypedAtTheScreens) {
  Open("C");
  // Let flat: rent 9,000; 1,000 pending from 2014 applied first; 2,000 of
  // this year's interest fit in the 8,000 left (none carried); other
  // expenses 500; 30 % of 2,000 reduced: net 9,000 - 1,000 - 2,000 - 500
  // - 600 = 4,900.
  NewProperty("R1", "PISO", {{5, "1"}, {9, "9000"}, {30, "1000"}, {10, "2000"}, {24, "500"},
                             {17, "2000"}},
              {{5, {"12345678Z", "<Enter>"}}});
  // A house not let, held in usufruct for half: 2 % of a cadastral value of
  // 80,000 on a computable 50 %: 800 imputed.
  NewProperty("R2", "CHALET", {{4, "0"}, {23, "50"}, {5, "2"},
                               {1, "<Ins> 80000 50 <Enter> 1"}});
  // A third let property whose pending expenses exceed its rent: nothing of
  // this year's 700 deducted, all carried forward.
  NewProperty("R3", "TRASTERO", {{5, "2"}, {9, "600"}, {31, "900"}, {10, "700"}});
  Keys({"-", "-"});
  Open("B1");
  NewCapital(true, "CUENTA", {{1, "<Ins> 300 <Enter>"}});  // 300 of interest, 57 withheld
  Keys({"-", "-"});
  Open("B2");
  NewCapital(false, "ALQUILER EQUIPO", {{3, "<Ins> 1200 <Enter>"}, {23, "200"}});
  LeaveAll();
  Run();
  auto b = Group(1, "B ", 33);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[1].values[23 - 1], M(50));  // the usufruct share kept
  EXPECT_EQ(b[1].values[1 - 1], M(800));
  EXPECT_EQ(b[2].values[22 - 1], M(600));
  EXPECT_EQ(b[2].values[11 - 1], M(700));
  EXPECT_EQ(b[2].values[19 - 1], M(0));
  EXPECT_TRUE(areas().CloseAll().ok());
  const std::string liqui = JsonValue(Json(false, dir_.path(), 1), "A_LIQUI");
  EXPECT_EQ(Slot(liqui, 101), "800.00") << liqui;  // imputed (not let)
  EXPECT_EQ(Slot(liqui, 102), "9600.00");          // rents
  EXPECT_EQ(Slot(liqui, 103), "4900.00");          // net of the lettings
  EXPECT_EQ(Slot(liqui, 80), "285.00");            // 57 + 228 withheld
  EXPECT_EQ(Slot(liqui, 10), "300.00");            // savings capital, gross
  EXPECT_EQ(Slot(liqui, 11), "300.00");            // and net
  EXPECT_EQ(Slot(liqui, 12), "1200.00");           // general capital, gross
  EXPECT_EQ(Slot(liqui, 13), "1000.00");           // less 200 of expenses
}

// A property linked to a rural wealth item is rural whatever was typed;
// a wrong ownership key of the wealth line is refused.
TEST_F(LinkTest, PropertyLinkedToARuralItemIsRural) {
  Open("C");
  Keys({"+", "B", "<Enter>"});
  // Ownership (X refused), reference, municipality, polygon, plot, basis,
  // value; ¿ CORRECTO ?
  Keys({"X", "N", "RUSTICA0001", "<Enter>", "VILLAVIEJA", "<Enter>", "3", "<Enter>", "7",
        "<Enter>", "V", "50000", "<Enter>", "<Enter>"});
  Amounts(testing::kRealEstateOrder, {{21, "1"}, {5, "2"}});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto b = Group(1, "B ", 33);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].clave, "B ");
  EXPECT_EQ(b[0].texto.substr(0, 12), "NRUSTICA0001");
  EXPECT_EQ(b[0].texto.substr(21, 10), "VILLAVIEJA");
  EXPECT_EQ(b[0].values[21 - 1], M(2));
  EXPECT_EQ(b[0].valor, M(50000));
}

// "+" takes over a free wealth item: for a new element the free record
// becomes the element (nothing appended); for an existing element the free
// record is deleted and the element carries the item.
TEST_F(LinkTest, FreeItemTakenOverByNewAndExistingElements) {
  const uint32_t free1 = AddFreeItem("D ", "CAJA UNO LIBRETA", M(5000), M(4000));
  Open("B1");
  Keys({"+", "+"});              // new element; "+" at the class prompt
  Keys({"<F10>", "9", "<Enter>"});  // not a free item of this declarant
  Keys({"<F10>", std::to_string(free1), "<Enter>"});
  Keys({"<Enter>"});             // the class prompt now holds "E "
  Keys({"<Enter>", "<Enter>"});  // the wealth line as taken over
  Keys({"<Ins>", "<Enter>"});    // last year's value into the value
  Keys({"<Enter>", "<Enter>"});  // the value left; ¿ CORRECTO ? of the line
  Amounts(testing::kC1Order, {{8, "60"}});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  EXPECT_NE(Snap(0, 5, 0, 80).find("ASIGNACION DE PATRIMONIO LIBRE"), std::string::npos);
  EXPECT_EQ(Snap(0, 9, 1, 5), "    1");
  EXPECT_EQ(Snap(0, 9, 7, 16), "CAJA UNO LIBRETA");
  EXPECT_EQ(Snap(0, 9, 67, 12), "    5,000.00");
  EXPECT_NE(Snap(1, 21, 0, 80).find("¡ NO VALIDO !"), std::string::npos) << Snap(1, 21, 0, 80);
  EXPECT_EQ(RecCount(), 1u);  // no record appended
  auto r = Record(free1, 25);
  EXPECT_EQ(Field(free1, "APARTADO"), "C1");
  EXPECT_EQ(r.elemento, 1);
  EXPECT_EQ(r.clave, "D ");
  EXPECT_EQ(r.valor, M(4000));  // last year's value taken with Ins
  EXPECT_EQ(r.values[8 - 1], M(60));

  // An existing element without wealth item takes over a second free item.
  Open("B1");
  NewCapital(true, "BONOS", {{8, "70"}});
  const uint32_t free2 = AddFreeItem("E1", "BONOS ESTADO 2025", M(3000), Money());
  const uint32_t element = free2 + 1;  // the keys run after the free item was written
  Keys({"2", "<Enter>", "+", "+", std::to_string(free2), "<Enter>"});
  Keys({"<Enter>", "<Enter>", "<Enter>", "<Enter>"});  // class F1, its line, ¿ CORRECTO ?
  Amounts(testing::kC1Order, {});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  EXPECT_EQ(Field(free2, "TEXTO").substr(0, 17), "BONOS ESTADO 2025");
  EXPECT_TRUE(areas().At(store::kAreaRenta)->GoTo(free2).ok());
  EXPECT_TRUE(areas().At(store::kAreaRenta)->Deleted());  // the free record is gone
  auto e = Record(element, 25);
  EXPECT_EQ(e.clave, "E1");
  EXPECT_EQ(e.texto.substr(0, 17), "BONOS ESTADO 2025");
  EXPECT_EQ(e.valor, M(3000));
  EXPECT_EQ(e.values[8 - 1], M(70));
  EXPECT_EQ(Group(1, "C1", 25).size(), 2u);
}

// Unlinking by a blank class keeps the text; blanking the wealth line and
// then the description deletes the one record, so no wealth item is left.
TEST_F(LinkTest, UnlinkAndDeleteALinkedElement) {
  Open("B1");
  Keys({"+"});
  AccountLine("BANCO TRES", "7000");
  Amounts(testing::kC1Order, {{8, "10"}});
  Keys({"<Enter>"});
  // Revised with a blank class: CLAVE blank, the text stays and the
  // description field is offered with it.
  Keys({"1", "<Enter>", "+", "<Del>", "<Del>", "<Enter>"});
  Keys({"<F10>", "<Enter>"});  // description kept
  Amounts(testing::kC1Order, {});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  auto c1 = Group(1, "C1", 25);
  ASSERT_EQ(c1.size(), 1u);
  EXPECT_EQ(c1[0].clave, "  ");
  EXPECT_EQ(c1[0].texto.substr(0, 10), "BANCO TRES");
  EXPECT_EQ(Snap(0, 5, 18, 10), "BANCO TRES");

  // Linked again, then its wealth line blanked: unlinked with a blank text,
  // and the blank description deletes the element and the item with it.
  Open("B1");
  Keys({"1", "<Enter>", "+"});
  AccountLine("BANCO TRES", "7000");
  Amounts(testing::kC1Order, {});
  Keys({"<Enter>"});
  Keys({"1", "<Enter>", "+", "<Enter>"});  // revise; the class "E " kept
  Keys({"<Del>", "<Del>", "<Del>", "<Del>", "<Del>", "<Del>", "<Del>", "<Del>", "<Del>",
        "<Del>", "<Enter>"});              // the line's key blanked
  Keys({"<Enter>"});                       // ¿ CORRECTO ? of the line
  Keys({"<Enter>"});                       // blank description: deletion
  Keys({"<Enter>"});                       // the cleared element confirmed
  LeaveAll();
  Run();
  EXPECT_TRUE(Group(1, "C1", 25).empty());
  EXPECT_TRUE(areas().CloseAll().ok());
  EXPECT_EQ(JsonValue(Json(true, dir_.path(), 1), "MTOTBIE"), "0.00");
}

// Another workstation changes the linked record while the element is
// being revised: the save is refused and says so; the other's data stay.
TEST_F(LinkTest, RecordChangedByAnotherWorkstationIsNotOverwritten) {
  Open("C");
  Keys({"+"});
  UrbanLine("REF9", "PLAZA 2", "90000");
  Amounts(testing::kRealEstateOrder, {{9, "500"}});
  Keys({"<Enter>"});
  LeaveAll();
  Run();
  const uint32_t rec = Group(1, "B ", 33).empty() ? 0 : 1;
  ASSERT_EQ(rec, 1u);
  const std::string theirs = "PVREF9                PLAZA 2 (REVISADO)";
  shell::SetKey(w().sh(), console::FunctionKey(9), [&](shell::Shell&, console::Form&) {
    InOtherProcess(dir_.path(), Rewrite(rec, theirs, M(95000)));
  });
  Open("C");
  Keys({"1", "<Enter>", "+", "<Enter>"});  // revise; class "A " kept...
  Keys({"<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>"});  // its line
  F9();  // meanwhile the other workstation rewrites the item
  Amounts(testing::kRealEstateOrder, {{9, "800"}});
  Keys({"<Enter>"});  // confirmed: refused
  LeaveAll();
  Run();
  auto r = Record(rec);
  EXPECT_EQ(r.texto.substr(0, theirs.size()), theirs);
  EXPECT_EQ(r.valor, M(95000));
  EXPECT_EQ(r.values[9 - 1], M(500));  // nothing of this revision written
  EXPECT_NE(At(23, 0, 80).find("CAMBIADO EN OTRO PUESTO"), std::string::npos) << At(23, 0, 80);
  EXPECT_EQ(At(12, 67, 11), "     500.00");  // the totals did not move
}

// A free item the other workstation deleted between the list and the
// choice is refused; nothing is taken, nothing lost.
TEST_F(LinkTest, FreeItemDeletedByAnotherWorkstationIsRefused) {
  const uint32_t free1 = AddFreeItem("D ", "CAJA DOS", M(800), Money());
  const uint32_t free2 = AddFreeItem("D ", "CAJA TRES", M(900), Money());
  shell::SetKey(w().sh(), console::FunctionKey(9), [&](shell::Shell&, console::Form&) {
    InOtherProcess(dir_.path(), Rewrite(free1, "", Money(), true));
  });
  Open("B1");
  Keys({"+", "+"});
  F9();
  Keys({std::to_string(free1), "<Enter>", "<F10>", "-"});
  Keys({"<Esc>"});  // the element abandoned at the class prompt
  LeaveAll();
  Run();
  EXPECT_NE(Snap(0, 21, 0, 80).find("CAMBIADO EN OTRO PUESTO"), std::string::npos)
      << Snap(0, 21, 0, 80);
  EXPECT_EQ(Snap(0, 9, 7, 9), "CAJA TRES");  // the list read again
  EXPECT_TRUE(Group(1, "C1", 25).empty());
  EXPECT_EQ(Field(free2, "APARTADO"), "  ");
  EXPECT_EQ(Field(free2, "CLAVE"), "D ");
}

}  // namespace
}  // namespace declarix::income
