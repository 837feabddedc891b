// The element engine through the in-memory console, on a small section
// described only by its tables (as every income section is): adding,
// viewing, revising, abandoning and deleting elements, the totals, the
// group's first record, the marks on the head record and the import.
#include "shell/element.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/os/fault.h"

#include <fstream>
#include <sstream>

#include "income/income_fixture.h"
#include "platform/os/file.h"

namespace declarix::shell {
namespace {

using console::key::kF10;
using testing::IncomeTest;

// A section of two text pieces and three amounts: the description and V1
// in the first group, a note, V2 and V3 in the last.
constexpr store::TextPiece kText[] = {{1, 1, 20}, {2, 21, 10}};
constexpr ElementField kFields[] = {
    {.group = 1, .row = 8, .col = 3, .piece = 1, .mask = "@!", .help = u8"En blanco anula"},
    {.group = 1, .row = 8, .col = 30, .amount = 1},
    {.group = 2, .row = 10, .col = 3, .piece = 2, .mask = "@!"},
    {.group = 2, .row = 10, .col = 30, .amount = 2},
    {.group = 2, .row = 10, .col = 50, .amount = 3},
};

void ShowTotals(Shell& sh, ElementState& st) {
  for (auto [i, row, col] : {std::tuple{1, 8, 30}, {2, 10, 30}, {3, 10, 50}})
    Say(sh, row, col, console::Transform(st.A_SUM.at(i), "9999,999.99"));
}

const SectionOps kOps = [] {
  SectionOps o;
  o.amounts = 3;
  o.number_col = 11;
  o.text = kText;
  o.fields = kFields;
  o.show_totals = ShowTotals;
  return o;
}();

void Routine(Shell& sh, ElementState& st) { RunElementScreen(sh, st, kOps); }

// An activity section in the layout of the direct regime: name, epigraph,
// carried text, flags; 33 amounts of which two are on screen.
constexpr store::TextPiece kActivityText[] = {{1, 1, 27}, {2, 28, 6}, {3, 34, 24}, {6, 58, 1},
                                              {5, 59, 1}, {4, 60, 1}, {7, 61, 1}};
constexpr ElementField kActivityFields[] = {
    {.group = 1, .row = 5, .col = 15, .piece = 1, .mask = "@!"},
    {.group = 2, .row = 8, .col = 27, .amount = 1},
    {.group = 2, .row = 9, .col = 27, .amount = 2},
};
const SectionOps kActivityOps = [] {
  SectionOps o;
  o.amounts = 33;
  o.text = kActivityText;
  o.fields = kActivityFields;
  return o;
}();
void ActivityRoutine(Shell& sh, ElementState& st) { RunElementScreen(sh, st, kActivityOps); }

class ElementEngineTest : public IncomeTest {
 protected:
  void SetUp() override {
    IncomeTest::SetUp();
    AddFamily({{0, "PEREZ PEREZ ANA"}, {1, "PEREZ PEREZ ANA"}});
    ChooseFamily();
  }

  // Opens declarant 1's group of `apartado` on a blank entry screen.
  void Open(const char* apartado = "Z1") {
    Shell& sh = w().sh();
    st_.MAPARTADO = apartado;
    w().s().MDECLAR = "1";
    sh.con.Restore(sh.MPANTAMENU);
    sh.MPANTAENTR = sh.con.Save(console::Rect{2, 0, 24, 79});
    OpenElementGroup(sh, st_);
  }
  // Runs the element loop over the keys given (ending with "-" at the
  // element prompt).
  void Run(std::initializer_list<std::string> keys, ElementRoutine r = Routine,
           bool import = false) {
    Keys(keys);
    RunElementLoop(w().sh(), st_, r, import);
    EXPECT_EQ(w().con().pending_keys(), 0u) << w().con().Dump();
  }
  // Adds an element through the keyboard: description, V1; note, V2, V3.
  void Add(const std::string& text, const std::string& v1, const std::string& v2 = "",
           const std::string& v3 = "") {
    Open();
    Run({"+", text, "<Enter>", v1, "<Enter>", "<Enter>", v2, "<Enter>", v3, "<Enter>",
         "<Enter>", "-"});
  }
  std::vector<store::ItemRecord> Items() { return Group(1, "Z1", 3); }
  // Runs the loop; *second is the screen at the second F10 (pressed before
  // the keys `then`).
  void RunElementLoopUntil(std::string& second, std::initializer_list<std::string> then) {
    int presses = 0;
    SetKey(w().sh(), kF10, [&](Shell&, console::Form&) {
      (++presses == 1 ? snapshot_ : second) = w().con().Dump();
    });
    Keys({"<F10>"});
    Keys(then);
    RunElementLoop(w().sh(), st_, Routine, false);
  }
  // The totals as a fresh pass over the table finds them.
  std::vector<Money> FreshTotals() {
    ElementState fresh;
    fresh.MAPARTADO = "Z1";
    OpenElementGroup(w().sh(), fresh);
    F_SUMAS(w().sh(), fresh, 3);
    return fresh.A_SUM.values();
  }
  // Snapshot of the screen taken when F10 is pressed inside a form.
  void SnapshotOnF10() {
    SetKey(w().sh(), kF10, [this](Shell&, console::Form&) {
      snapshot_ = w().con().Dump();
      number_ = w().At(5, 11, 3);
    });
  }
  std::string FileBytes(const char* name) {
    std::string b;
    EXPECT_TRUE(os::ReadWholeFile(dir_.File(name), &b).ok());
    return b;
  }

  ElementState st_;
  std::string snapshot_;
  std::string number_;  // the element number on row 5 at the snapshot
};

TEST_F(ElementEngineTest, NewElementsAreNumberedAndSummed) {
  Add("BANCO UNO", "100", "5");
  Add("banco dos", "50.5", "", "7");
  auto items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].elemento, 1);
  EXPECT_EQ(items[1].elemento, 2);
  EXPECT_EQ(items[1].texto.substr(0, 20), "BANCO DOS           ");  // "@!": upper case
  EXPECT_EQ(items[1].values, (std::vector<Money>{Money::FromCents(5050), Money(), Money::Units(7)}));
  Open();
  Run({"-"});
  EXPECT_EQ(st_.A_SUM.values(),
            (std::vector<Money>{Money::FromCents(15050), Money::Units(5), Money::Units(7)}));
  EXPECT_EQ(w().At(5, 11, 17), " RESUMEN DE TODOS");
  EXPECT_EQ(w().At(8, 30, 11), "     150.50");
  EXPECT_EQ(st_.MNUEVOELE, 2);
}

// A disk that refuses the element's record: the screen says so, nothing is
// stored (no blank record either) and the totals stay what the file holds.
TEST_F(ElementEngineTest, AFailedSaveIsSaidAndStoresNothing) {
  Add("BANCO UNO", "100", "5");
  for (int nth : {1, 2, 3}) {
    {
      os::fault::Armed fail(os::fault::Op::kWrite, nth, EIO);
      Add("BANCO DOS", "50", "1");
    }
    // The element prompt after the failed save says it (cut at the frame:
    // the prompt and the message are longer than the row).
    EXPECT_NE(w().Row(23).find("¡ NO SE HA PODIDO GRABAR"), std::string::npos)
        << nth << ": " << w().Row(23);
    const auto items = Items();
    ASSERT_EQ(items.size(), 1u) << nth;
    EXPECT_EQ(items[0].texto.substr(0, 9), "BANCO UNO");
    EXPECT_EQ(FreshTotals(), (std::vector<Money>{Money::Units(100), Money::Units(5), Money()}));
  }
}

TEST_F(ElementEngineTest, DeletingTheOnlyElementLeavesTheGroupEmpty) {
  Add("BANCO", "100");
  Open();
  ASSERT_NE(w().s().MREGIS, 0u);
  // View element 1, revise, blank the description: the blanked element is
  // shown again for the confirmation, which deletes it.
  Run({"1", "<Enter>", "+", "<Del>", "<Del>", "<Del>", "<Del>", "<Del>", "<Enter>", "<Enter>",
       "-"});
  EXPECT_TRUE(Items().empty());
  EXPECT_EQ(w().s().MREGIS, 0u);
  EXPECT_EQ(w().At(5, 11, 8), " NINGUNO");
  EXPECT_EQ(st_.A_SUM.at(1), Money());
  EXPECT_EQ(st_.MGUARDA, "+");
}

TEST_F(ElementEngineTest, DeletingTheFirstElementMovesTheGroupStart) {
  Add("UNO", "1");
  Add("DOS", "20");
  Add("TRES", "300");
  Open();
  const uint32_t first = w().s().MREGIS;
  Run({"1", "<Enter>", "+", "<Del>", "<Del>", "<Del>", "<Enter>", "<Enter>", "-"});
  auto items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].elemento, 2);
  EXPECT_NE(w().s().MREGIS, first);
  EXPECT_EQ(w().s().MREGIS, store::FirstOfGroup(*areas().At(store::kAreaRenta),
                                                store::GroupPrefix(kFamily, 1, "Z1")));
  EXPECT_EQ(st_.A_SUM.values(), FreshTotals());
  EXPECT_EQ(st_.A_SUM.at(1), Money::Units(320));
  // Element 2 is found from the new first record; 1 no longer exists.
  Open();
  SnapshotOnF10();
  Run({"1", "<Enter>", "<F10>", "2", "<Enter>", "<Enter>", "-"});
  EXPECT_NE(snapshot_.find("(+) Alta ¡ NO EXISTE !"), std::string::npos) << snapshot_;
  EXPECT_EQ(w().At(8, 3, 3), "   ");  // back on the summary
}

TEST_F(ElementEngineTest, ViewingAndConfirmingWithABlankWritesNothing) {
  Add("UNO", "10");
  Add("DOS", "20");
  const std::string items = FileBytes("RENTA18.DBF"), lista = FileBytes("LISTA18.DBF");
  Open();
  Run({"-"});
  const std::vector<Money> before = st_.A_SUM.values();
  ASSERT_EQ(before.size(), 3u);
  SnapshotOnF10();
  Run({"2", "<Enter>", "<F10>", "<Enter>", "-"});
  // The element was shown, not read: its values on screen, the question at once.
  EXPECT_NE(snapshot_.find("DOS"), std::string::npos);
  EXPECT_NE(snapshot_.find("¿ CORRECTO ?"), std::string::npos);
  EXPECT_EQ(FileBytes("RENTA18.DBF"), items);
  EXPECT_EQ(FileBytes("LISTA18.DBF"), lista);
  EXPECT_EQ(st_.A_SUM.values(), before);
  EXPECT_EQ(st_.MGUARDA, "-");
}

TEST_F(ElementEngineTest, AnEditChangesTheTotalsByTheDifference) {
  Add("UNO", "100", "5");
  Add("DOS", "50", "1");
  Open();
  Run({"-"});
  ASSERT_EQ(st_.A_SUM.at(1), Money::Units(150));
  // Revise element 2: V1 50 -> 80.25 (the field is left once full), V3 0 -> 2.
  Run({"2", "<Enter>", "+", "<Enter>", "80.25", "<Enter>", "<Enter>", "2", "<Enter>", "<Enter>",
       "-"});
  EXPECT_EQ(st_.A_SUM.values(), (std::vector<Money>{Money::FromCents(18025), Money::Units(6),
                                                    Money::Units(2)}));
  EXPECT_EQ(st_.A_SUM.values(), FreshTotals());
  EXPECT_EQ(w().At(8, 30, 11), "     180.25");
  // Revising and then discarding the changes ("-") leaves totals and file.
  const std::string items = FileBytes("RENTA18.DBF");
  Run({"1", "<Enter>", "+", "<Enter>", "999", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "-",
       "-"});
  EXPECT_EQ(st_.A_SUM.at(1), Money::FromCents(18025));
  EXPECT_EQ(FileBytes("RENTA18.DBF"), items);
}

TEST_F(ElementEngineTest, EscapeInANewElementWritesNothingAndTheNumberComesAgain) {
  Add("UNO", "1");
  const std::string items = FileBytes("RENTA18.DBF");
  Open();
  SnapshotOnF10();
  // Escape in the second group of a new element: abandoned.
  Run({"+", "<F10>", "NUEVO", "<Enter>", "77", "<Enter>", "<Esc>", "-"});
  EXPECT_EQ(number_, "  2");
  EXPECT_EQ(FileBytes("RENTA18.DBF"), items);
  EXPECT_EQ(st_.A_SUM.at(1), Money::Units(1));
  // The next new element gets number 2, as the abandoned one would have.
  number_.clear();
  Run({"+", "<F10>", "OTRO", "<Enter>", "2", "<Enter>", "<Enter>", "<Enter>", "<Enter>",
       "<Enter>", "-"});
  EXPECT_EQ(number_, "  2");
  auto all = Items();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].elemento, 2);
  EXPECT_EQ(all[1].texto.substr(0, 4), "OTRO");
}

TEST_F(ElementEngineTest, ANewElementWithoutDescriptionIsNeverWritten) {
  const std::string items = FileBytes("RENTA18.DBF");
  Open();
  // The amounts typed, then revised and the description blanked.
  Run({"+", "X", "<Enter>", "500", "<Enter>", "<Enter>", "9", "<Enter>", "<Enter>", "+", "<Del>",
       "<Enter>", "<Enter>", "-"});
  EXPECT_EQ(FileBytes("RENTA18.DBF"), items);
  EXPECT_EQ(st_.A_SUM.values(), (std::vector<Money>{Money(), Money(), Money()}));
  // Only blanks typed in the description: nothing either.
  Run({"+", "<Enter>", "<Enter>", "-"});
  EXPECT_EQ(FileBytes("RENTA18.DBF"), items);
}

TEST_F(ElementEngineTest, SavingMarksTheWealthReturnInPreparation) {
  struct Case {
    const char* before;
    const char* after;
  };
  // The elements of this section are no wealth items (CLAVE blank).
  const Case cases[] = {{"- ", "  "}, {"+1", "  "}, {"0 ", "0 "}, {"  ", "  "}};
  for (const auto& c : cases) {
    ASSERT_TRUE(store::SeekFamily(areas(), kFamily));
    table::Table* head = areas().At(store::kAreaLista);
    ASSERT_TRUE(head->LockRecord().ok());
    ASSERT_TRUE(head->PutString("PATIMPRES", c.before).ok());
    ASSERT_TRUE(head->Commit().ok());
    Add("ALGO", "1");
    // After the save work area 5 is on the declarant's record.
    int64_t decl = -1;
    EXPECT_TRUE(areas().At(store::kAreaLista)->GetNumber("DECLANUM", &decl).ok());
    EXPECT_EQ(decl, 1);
    EXPECT_EQ(Head("PATIMPRES"), c.after) << c.before;
    EXPECT_EQ(Head("CARACTER"), "R ");  // the reservation stays
  }
}

TEST_F(ElementEngineTest, ElementListFivePerPage) {
  Open();
  SnapshotOnF10();
  Run({".", "<F10>", "-"});
  EXPECT_NE(snapshot_.find("(+) Alta ¡ NO TIENE ! "), std::string::npos) << snapshot_;
  for (const char* name : {"UNO", "DOS", "TRES", "CUATRO", "CINCO", "SEIS"}) Add(name, "1");
  Open();
  std::string first_page;
  SetKey(w().sh(), kF10, [&](Shell&, console::Form&) {
    if (first_page.empty()) first_page = w().con().Dump();
    else snapshot_ = w().con().Dump();
  });
  // The list asks before its second page; the window stays until the prompt.
  Keys({".", "<F10>"});
  Keys({" ", "<F10>", "-"});
  RunElementLoop(w().sh(), st_, Routine, false);
  EXPECT_NE(first_page.find("LOCALIZACION DE ELEMENTOS"), std::string::npos);
  EXPECT_NE(first_page.find("¿ CONTINUAR ?"), std::string::npos) << first_page;
  EXPECT_NE(first_page.find("  5 CINCO"), std::string::npos);
  EXPECT_EQ(first_page.find("SEIS"), std::string::npos);
  EXPECT_NE(snapshot_.find("  6 SEIS"), std::string::npos) << snapshot_;
  EXPECT_EQ(snapshot_.find("UNO"), std::string::npos);
  EXPECT_TRUE(w().sh().A_VENTANA.empty());
}

// A damaged amount in the file (the "*" fill of an overflow) is reported
// at the element prompt; the element cannot be opened and nothing is
// written.
TEST_F(ElementEngineTest, ADamagedElementIsReportedAndNeverRewritten) {
  Add("UNO", "1");
  Add("DOS", "2");
  auto items = Items();
  ASSERT_EQ(items.size(), 2u);
  {
    std::string bytes = FileBytes("RENTA18.DBF");
    const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
    const size_t reclen = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
    size_t valor1 = 1;
    for (int i = 0; i < store::kRentaValorBase; ++i) valor1 += store::Renta18Structure()[i].width;
    // The second record of the table is element 2 (written in place, as
    // another program would).
    std::fstream f(dir_.File("RENTA18.DBF"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(header + reclen + valor1));
    f << std::string(store::kValorWidth, '*');
  }
  const std::string damaged = FileBytes("RENTA18.DBF");
  Open();
  SnapshotOnF10();
  std::string second;
  Keys({"<F10>", "2", "<Enter>"});
  RunElementLoopUntil(second, {"-"});
  EXPECT_NE(snapshot_.find("HAY ELEMENTOS DA"), std::string::npos) << snapshot_;
  EXPECT_NE(second.find("ELEMENTO DA"), std::string::npos) << second;
  EXPECT_EQ(FileBytes("RENTA18.DBF"), damaged);
  EXPECT_EQ(st_.A_SUM.at(1), Money::Units(1));  // the damaged amount counts as 0
}

// ---- Import of an activity from the export of another program ----------------

class ElementImportTest : public ElementEngineTest {
 protected:
  void WriteExport(const char* file, const std::vector<std::pair<std::string, std::string>>& recs,
                   const std::vector<int64_t>& cents) {
    table::WorkAreas& a = areas();
    ASSERT_TRUE(a.Use(store::kAreaExport, dir_.File(file), "", table::OpenMode::kExclusive).ok());
    table::Table* t = a.Current();
    for (const auto& [numero, texto] : recs) {
      ASSERT_TRUE(t->Append().ok());
      ASSERT_TRUE(t->PutString("NUMERO", numero).ok());
      ASSERT_TRUE(t->PutString("TEXTO", texto).ok());
      std::string v[3];
      for (size_t i = 0; i < cents.size(); ++i) {
        std::string s = Money::FromCents(cents[i]).ToString();
        v[i < 10 ? 0 : i < 20 ? 1 : 2] += std::string(13 - s.size(), ' ') + s;
      }
      ASSERT_TRUE(t->PutString("VALOR1", v[0]).ok());
      ASSERT_TRUE(t->PutString("VALOR2", v[1]).ok());
      ASSERT_TRUE(t->PutString("VALOR3", v[2]).ok());
    }
    ASSERT_TRUE(a.Close(store::kAreaExport).ok());
    a.Select(store::kAreaRenta);
  }
};

TEST_F(ElementImportTest, AnUnknownNumberSaysSoAndAKnownOneBecomesANewElement) {
  std::vector<int64_t> cents(33, 0);
  cents[0] = 1234567;   // V1 12,345.67
  cents[1] = 100;       // V2 1.00
  cents[32] = 99;       // V33 0.99
  std::string name = "CARPINTERIA PEREZ";
  name.resize(27, ' ');
  WriteExport("EMPDN18.DBF", {{"   3", name + "85122    LIBRE"}, {"  15", "OTRA"}}, cents);
  Open("D1");
  SnapshotOnF10();
  Run({"<Ins>", "12", "<Enter>", "<F10>", "3", "<Enter>",  // 12 is not there, 3 is
       "<Enter>", "<Enter>", "<Enter>",                      // name, V1, V2 as imported
       "<Enter>", "-"},
      ActivityRoutine, true);
  EXPECT_NE(snapshot_.find("IMPORTAR DATOS"), std::string::npos) << snapshot_;
  std::istringstream rows(snapshot_);
  std::string row13;
  for (int i = 0; i <= 13; ++i) std::getline(rows, row13);
  EXPECT_EQ(row13.substr(0, 3), "13|");
  EXPECT_NE(row13.find("¡ NO EXISTE !"), std::string::npos) << row13;
  auto items = Group(1, "D1", 33);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].elemento, 1);
  EXPECT_EQ(items[0].texto.substr(0, 27), name);
  EXPECT_EQ(items[0].texto.substr(27, 6), "851.22");
  EXPECT_EQ(items[0].texto.substr(33, 5), "LIBRE");
  EXPECT_EQ(items[0].values[0], Money::FromCents(1234567));
  EXPECT_EQ(items[0].values[32], Money::FromCents(99));
  // The imported amounts are in the totals at once.
  EXPECT_EQ(st_.A_SUM.at(1), Money::FromCents(1234567));
  EXPECT_EQ(st_.A_SUM.at(33), Money::FromCents(99));
  EXPECT_TRUE(w().sh().A_VENTANA.empty());
}

TEST_F(ElementImportTest, LeavingTheImportOrAMissingTableImportsNothing) {
  ASSERT_TRUE(os::RemoveFile(dir_.File("EMPDS18.DBF")).ok());
  const std::string items = FileBytes("RENTA18.DBF");
  Open("D2");
  // Missing table: the message waits for a key; then a blank new element,
  // abandoned with Escape.
  Run({"<Ins>", "x", "<Esc>", "-"}, ActivityRoutine, true);
  Open("D1");
  Run({"<Ins>", "-", "<Esc>", "-"}, ActivityRoutine, true);
  EXPECT_EQ(FileBytes("RENTA18.DBF"), items);
  EXPECT_TRUE(w().sh().A_VENTANA.empty());
  EXPECT_EQ(areas().At(store::kAreaExport), nullptr);
}

}  // namespace
}  // namespace declarix::shell
