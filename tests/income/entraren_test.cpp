// The income section menu: its keys, the declarants it offers, the states
// it sets on the family's head record, the marks of the sections that hold
// data and the regional texts.
#include "income/entraren.h"

#include <gtest/gtest.h>

#include "income/income_fixture.h"
#include "platform/os/file.h"

namespace declarix::income {
namespace {

using testing::IncomeTest;

class EntrarenTest : public IncomeTest {
 protected:
  void SetUp() override {
    IncomeTest::SetUp();
    shell::SetKey(w().sh(), console::key::kF10, [this](shell::Shell&, console::Form&) {
      for (int r = 0; r < 25; ++r) rows_[r] = w().con().Row(r);
    });
  }
  void Run() {
    ENTRAREN(w().sh());
    EXPECT_EQ(w().con().pending_keys(), 0u) << w().con().Dump();
  }
  // The screen at the last F10.
  std::string Shot(int row) const { return cp850::ToUtf8(rows_[row]); }
  std::string FileBytes(const char* name) {
    std::string b;
    EXPECT_TRUE(os::ReadWholeFile(dir_.File(name), &b).ok());
    return b;
  }
  void AddItem(int decl, const char* apartado, int64_t valor1_cents) {
    areas().Select(store::kAreaRenta);
    ASSERT_TRUE(table::ADDREC(areas(), 0).ok());
    table::Table* t = areas().Current();
    ASSERT_TRUE(t->PutNumber("RENTANUM", kFamily).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", decl).ok());
    ASSERT_TRUE(t->PutString("APARTADO", apartado).ok());
    ASSERT_TRUE(t->PutNumber("ELEMENTO", 1).ok());
    ASSERT_TRUE(t->PutString("TEXTO", "DATO").ok());
    ASSERT_TRUE(t->PutNumberScaled(store::kRentaValorBase + 1, 2, valor1_cents).ok());
    ASSERT_TRUE(t->Commit().ok());
    EXPECT_TRUE(areas().UnlockAll().ok());
  }
  std::string rows_[25];
};

TEST_F(EntrarenTest, EveryMenuKeyHasItsRoutineAndStoredCode) {
  struct Case {
    const char* key;
    const char* routine;
    const char* stored;
  };
  const Case cases[] = {
      {"A ", "DATOSA", "A "},  {"B1", "DATOSC1", "C1"}, {"B2", "DATOSC2", "C2"},
      {"C ", "DATOSB", "B "},  {"E1", "DATOSD", "D1"},  {"E5", "DATOSD", "D5"},
      {"E6", "DATOSD6", "D6"}, {"F1", "DATOSE", "E2"},  {"F4", "DATOSE", "E5"},
      {"G1", "DATOSH", "F2"},  {"G4", "DATOSH", "F5"},  {"I1", "DATOSJ1", "J1"},
      {"I3", "DATOSJ2", "J3"}, {"I4", "DATOSJ4", "J4"}, {"M5", "DATOSM5", "M5"},
      {"OD", "DATOSOD", "OD"}, {"DC", "DATOSOD", "DC"}, {"DA", "DATOSOD", "DA"},
  };
  for (const auto& c : cases) {
    const SectionEntry* e = FindIncomeSection(c.key);
    ASSERT_NE(e, nullptr) << c.key;
    EXPECT_STREQ(e->routine, c.routine);
    EXPECT_STREQ(e->apartado, c.stored);
  }
  // Every key the menu accepts (but "-") leads somewhere, and back.
  const std::string keys = kIncomeMenuKeys;
  for (size_t i = 2; i + 2 <= keys.size(); i += 2)
    EXPECT_NE(FindIncomeSection(keys.substr(i, 2)), nullptr) << keys.substr(i, 2);
  for (const auto& e : IncomeSections()) EXPECT_NE(keys.find(e.key), std::string::npos);
  EXPECT_EQ(IncomeSections().size(), 26u);
  EXPECT_NE(FindSectionRoutine("DATOSA"), nullptr);
}

TEST_F(EntrarenTest, OpeningActivatesTheIncomeReturnAndWorkIncomeNeverOffersTheCouple) {
  AddCouple();
  ChooseFamily();
  ASSERT_EQ(Head("ELEDECLAR"), "0");
  // An unknown key and "0" at the declarant prompt are refused.
  Keys({"ZZ", "A ", "0", "<F10>", "-", "-"});
  Run();
  EXPECT_EQ(Head("ELEDECLAR"), " ");  // even though nothing was entered
  EXPECT_EQ(w().s().MMENUVAL, "123");
  // The "0" typed stays refused in the field.
  EXPECT_NE(Shot(23).find("¿DECLARANTE?  [0]  [.] Buscar /[-] Salir / [1/2/3] Declarantes"),
            std::string::npos)
      << Shot(23);
  EXPECT_NE(Shot(3).find(" A.- RENDIMIENTOS DEL TRABAJO "), std::string::npos);
  // The menu itself: title, keys, prompt.
  EXPECT_NE(w().Row(3).find(" DATOS DE RENTA 2018 - APARTADOS "), std::string::npos);
  EXPECT_EQ(w().At(8, 4, 30), "[A ] Rendimientos del trabajo ");
  EXPECT_EQ(w().At(20, 41, 28), "[DA] Deducciones autonómicas");
  EXPECT_EQ(w().At(23, 4, 15), "¿ OPCION ?    [");
  EXPECT_EQ(w().At(23, 21, 32), "]  [. ] Marcar Datos /[- ] Salir");
  EXPECT_EQ(areas().CurrentArea(), store::kAreaLista);
}

// Every key of the menu leads to its screen; a visit that only looks at a
// section writes nothing.
TEST_F(EntrarenTest, EveryKeyHasItsScreenAndLookingWritesNothing) {
  for (const auto& e : income::IncomeSections())
    EXPECT_NE(income::FindSectionRoutine(e.routine), nullptr) << e.key;
  AddCouple({{"ELEDECLAR", " "}});
  ChooseFamily();
  const std::string items = FileBytes("RENTA18.DBF"), lista = FileBytes("LISTA18.DBF");
  Keys({"M4", "1", "<F10>", "-", "-", "-"});
  Run();
  EXPECT_EQ(Shot(23).find("AUN NO DISPONIBLE"), std::string::npos) << Shot(23);
  EXPECT_NE(Shot(5).find("NINGUNO"), std::string::npos) << Shot(5);
  EXPECT_EQ(FileBytes("RENTA18.DBF"), items);
  EXPECT_EQ(FileBytes("LISTA18.DBF"), lista);
}

TEST_F(EntrarenTest, SavingAnElementPutsAFinishedReturnBackInPreparation) {
  AddCouple({{"ELEDECLAR", "C"}, {"PATIMPRES", "- "}});
  ChooseFamily();
  // A visit that only looks changes nothing.
  Keys({"A", "<Enter>", "2", "-", "-", "-"});
  Run();
  EXPECT_EQ(Head("ELEDECLAR"), "C");
  EXPECT_EQ(Head("PATIMPRES"), "- ");
  // A visit that saves an element of the spouse.
  Keys({"A", "<Enter>", "2", "+", "EMPRESA", "<Enter>"});
  for (int i = 0; i < 20; ++i) Keys({"<Enter>"});
  Keys({"<Enter>", "-", "-", "-"});
  Run();
  EXPECT_EQ(Group(2, "A ").size(), 1u);
  EXPECT_EQ(Head("ELEDECLAR"), " ");
  EXPECT_EQ(Head("PATIMPRES"), "  ");
  EXPECT_EQ(Head("CARACTER"), "R ");
}

TEST_F(EntrarenTest, DotMarksTheSectionsThatHoldData) {
  AddCouple();
  AddItem(1, "A ", 100000);
  AddItem(2, "J2", 50000);  // the spouse's compensatory pension
  AddItem(1, "DA", 10000);
  AddItem(0, "C1", 10000);  // the couple's common capital income
  ChooseFamily();
  Keys({".", "-"});
  Run();
  // Left column at column 1, right column at column 38, rows 8 to 20.
  for (int row = 8; row <= 20; ++row) {
    const bool left = row == 8 || row == 9;        // A, B1 (C1)
    const bool right = row == 13 || row == 20;     // I2 (J2), DA
    EXPECT_EQ(w().At(row, 1, 2), left ? "->" : "  ") << row;
    EXPECT_EQ(w().At(row, 38, 2), right ? "->" : "  ") << row;
  }
  EXPECT_EQ(w().s().A_APARTADO[1], Money());  // the flags are cleared again
}

TEST_F(EntrarenTest, RegionalTextsAreThoseOfTheDeclarantsRegion) {
  AddCouple();  // the family in region 9, the spouse in region 12
  // The delivered block "ca".
  ChooseFamily();
  ASSERT_EQ(w().s().MCOMUNIDAD, 9);
  ASSERT_EQ(w().s().MCONYUCOM, 12);
  struct Case {
    const char* decl;
    const char* first;  // row 6
    const char* last;   // the last line shown
    int last_row;
  };
  const Case cases[] = {
      {"2", "MADRID: d", "Otras ded", 19},     // region 12: 14 lines
      {"1", "CATALUÑA:", "Otras ded", 17},     // region 9: 12 lines
  };
  for (const auto& c : cases) {
    w().con().Clear();
    for (int r = 5; r <= 21; ++r) w().con().Say(r, 1, std::string(78, 'x'));
    w().s().MDECLAR = c.decl;
    F_PANTACOM(w().sh());
    EXPECT_EQ(w().At(6, 1, 9), c.first) << c.decl;
    EXPECT_EQ(w().At(6, 44, 4), "  xx");  // the first line is cut to 45 characters
    EXPECT_EQ(w().At(c.last_row, 1, 9), c.last) << c.decl;
    EXPECT_EQ(w().At(c.last_row + 1, 1, 5), "     ") << c.decl;
    EXPECT_EQ(w().At(21, 1, 5), "     ") << c.decl;
    EXPECT_EQ(w().sh().MPANTAENTR.rect, (console::Rect{2, 0, 24, 79}));
  }
  // Regions without texts.
  EXPECT_EQ(RegionalTexts(14).lines, 0);
  EXPECT_EQ(RegionalTexts(17).skip, 187);
}

}  // namespace
}  // namespace declarix::income
