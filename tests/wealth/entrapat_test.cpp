// The wealth entry: the class menu and the state of the wealth return, the
// line editor of the classes (keys, checks, movement), the items it writes
// and the complementary data of a declarant.
#include "wealth/entrapat.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "income/income_fixture.h"
#include "platform/os/fault.h"
#include "platform/os/file.h"

namespace declarix::wealth {
namespace {

namespace key = console::key;

class EntrapatTest : public testing::IncomeTest {
 protected:
  void SetUp() override {
    IncomeTest::SetUp();
    shell::SetKey(w().sh(), key::kF10, [this](shell::Shell&, console::Form&) {
      for (int r = 0; r < 25; ++r) rows_[r] = w().con().Row(r);
    });
  }
  void Run() {
    ENTRAPAT(w().sh());
    EXPECT_EQ(w().con().pending_keys(), 0u) << w().con().Dump();
    EXPECT_EQ(areas().CurrentArea(), store::kAreaLista);
  }
  std::string Shot(int row) const { return cp850::ToUtf8(rows_[row]); }
  std::string FileBytes(const char* name) {
    std::string b;
    EXPECT_TRUE(os::ReadWholeFile(dir_.File(name), &b).ok());
    return b;
  }
  // Keys with the navigation keys of the line editor.
  void Nav(std::initializer_list<std::string> tokens) {
    for (const auto& k : tokens) {
      if (k == "<Down>") w().con().Press(key::kDown);
      else if (k == "<PgUp>") w().con().Press(key::kPgUp);
      else Keys({k});
    }
  }

  struct Wealth {
    uint32_t recno;
    int decl;
    std::string apartado, clave, texto;
    int64_t valor;
  };
  // Every live item of the family, in record order.
  std::vector<Wealth> Items() {
    std::vector<Wealth> out;
    table::Table* t = areas().At(store::kAreaRenta);
    for (uint32_t r = 1;; ++r) {
      if (!t->GoTo(r).ok() || t->Eof()) break;
      if (t->Deleted()) continue;
      Wealth i;
      i.recno = r;
      int64_t v = 0;
      EXPECT_TRUE(t->GetNumber("DECLANUM", &v).ok());
      i.decl = static_cast<int>(v);
      EXPECT_TRUE(t->GetString("APARTADO", &i.apartado).ok());
      EXPECT_TRUE(t->GetString("CLAVE", &i.clave).ok());
      EXPECT_TRUE(t->GetString("TEXTO", &i.texto).ok());
      EXPECT_TRUE(t->GetNumberScaled("VALOR", 2, &i.valor).ok());
      out.push_back(i);
    }
    return out;
  }
  void AddWealth(int decl, const char* clave, const std::string& texto, int64_t cents,
                 const char* apartado = "  ", int64_t valorant = 0) {
    areas().Select(store::kAreaRenta);
    ASSERT_TRUE(table::ADDREC(areas(), 0).ok());
    table::Table* t = areas().Current();
    EXPECT_TRUE(t->PutNumber("RENTANUM", kFamily).ok());
    EXPECT_TRUE(t->PutNumber("DECLANUM", decl).ok());
    EXPECT_TRUE(t->PutString("APARTADO", apartado).ok());
    EXPECT_TRUE(t->PutNumber("ELEMENTO", std::string(apartado) == "  " ? 0 : 4).ok());
    EXPECT_TRUE(t->PutString("CLAVE", clave).ok());
    EXPECT_TRUE(t->PutString("TEXTO", texto).ok());
    EXPECT_TRUE(t->PutNumberScaled("VALOR", 2, cents).ok());
    EXPECT_TRUE(t->PutNumberScaled("VALORANT", 2, valorant).ok());
    ASSERT_TRUE(t->Commit().ok());
    EXPECT_TRUE(areas().UnlockAll().ok());
    areas().Select(store::kAreaLista);
  }
  std::string rows_[25];
};

std::string Texto(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string t(70, ' ');
  for (const auto& [pos, s] : parts) t.replace(static_cast<size_t>(pos - 1), s.size(), s);
  return t;
}

TEST_F(EntrapatTest, MenuLettersBecomeStoredCodesAndEveryKeyHasAClass) {
  const std::pair<const char*, const char*> cases[] = {
      {"D ", "C3"}, {"E ", "D "}, {"H1", "F6"}, {"H2", "F5"}, {"M ", "K "},
      {"A ", "A "}, {"C2", "C2"}, {"G4", "F4"}, {"Q ", "O "}, {"DE", "DE"}};
  for (const auto& [letter, stored] : cases) {
    EXPECT_EQ(store::F_ADAPPA(letter), stored) << letter;
    const WealthClass* c = FindWealthClass(stored);
    ASSERT_NE(c, nullptr) << stored;
    EXPECT_STREQ(c->letter, letter);
  }
  const std::string keys = kWealthMenuKeys;
  for (size_t i = 2; i + 2 <= keys.size(); i += 2) {
    const std::string k = keys.substr(i, 2);
    if (k != "DC") EXPECT_NE(FindWealthClass(store::F_ADAPPA(k)), nullptr) << k;
  }
  EXPECT_EQ(WealthClasses().size(), 24u);
}

TEST_F(EntrapatTest, TextLayoutsRoundTripAndCarryWhatNoPartCovers) {
  // Real estate: the positions 61-70 are carried, 58-59 blanked.
  const std::string a = Texto({{1, "PH"}, {3, "1234567AB1234C0001XY"}, {23, "CALLE MAYOR 5"},
                               {58, "ZZ"}, {60, "V"}, {61, "0123456789"}});
  WealthLine l = SplitLine("A ", a);
  ASSERT_EQ(l.var.size(), 5u);
  EXPECT_EQ(l.var[1], "H");
  EXPECT_EQ(l.var[4], "V");
  std::string expect = a;
  expect.replace(57, 2, "  ");
  EXPECT_EQ(BuildTexto("A ", l), expect);
  // Numbers in text: right-aligned with two decimals, blank when zero; a
  // damaged number reads as zero.
  WealthLine h = SplitLine("H ", Texto({{1, "PENSION"}, {41, "V"}, {42, "   1200.5"}}));
  EXPECT_EQ(h.num[2], Money::FromCents(120050));
  h.num[2] = Money::FromCents(700);
  EXPECT_EQ(BuildTexto("H ", h).substr(41, 10), "      7.00");
  h.num[2] = Money();
  EXPECT_EQ(BuildTexto("H ", h).substr(41, 10), std::string(10, ' '));
  WealthLine bad = SplitLine("F5", Texto({{1, "SOC"}, {48, "1X.00"}, {54, " 50.00"}}));
  EXPECT_EQ(bad.num[1], Money());
  EXPECT_EQ(bad.num[2], Money::Units(50));
  // Business assets keep the epigraph in 28-33 first.
  WealthLine c = SplitLine("C2", Texto({{1, "NAVE"}, {28, "851.22"}, {34, "U"}}));
  EXPECT_EQ(c.var[0], "851.22");
  EXPECT_EQ(c.var[1], "U");
  EXPECT_EQ(c.var[3].substr(0, 4), "NAVE");
}

TEST_F(EntrapatTest, WindowMovement) {
  struct Case {
    int key, num, pos, len;
    int want_num, want_pos;
    bool redraw;
  };
  const Case cases[] = {
      {key::kPgDn, 3, 3, 25, 10, 1, true},   // the window starts at line 10
      {key::kPgUp, 15, 1, 25, 6, 1, true},   // 15 - 9
      {key::kPgUp, 10, 1, 25, 1, 1, true},
      {key::kPgUp, 4, 4, 25, 1, 1, true},    // never before line 1
      {key::kPgDn, 22, 1, 25, 25, 1, true},  // never beyond the last line
      {key::kUp, 1, 1, 25, 1, 1, false},
      {key::kUp, 11, 1, 25, 10, 0, false},   // scrolls down
      {key::kDown, 10, 10, 25, 11, 11, false},
      {0, 25, 10, 25, 26, 11, false},        // past the end: a new line
  };
  for (const auto& c : cases) {
    int num = c.num, pos = c.pos;
    bool redraw = false;
    MoveLine(c.key, c.len, &num, &pos, &redraw);
    EXPECT_EQ(num, c.want_num) << c.key << " " << c.num;
    EXPECT_EQ(pos, c.want_pos) << c.key << " " << c.num;
    EXPECT_EQ(redraw, c.redraw);
  }
}

TEST_F(EntrapatTest, OpeningActivatesTheWealthReturnAndAnEmptyClassWritesNothing) {
  AddCouple();
  ChooseFamily();
  ASSERT_EQ(Head("PATIMPRES"), "0 ");
  const std::string items = FileBytes("RENTA18.DBF");
  // Bank accounts of the spouse: no lines, so the editor opens at once;
  // a blank key ends the line, "-" on the next one ends the editor.
  Keys({"ZZ", "E ", "2", "<F10>", "<Enter>", "-", " ", "-", "-"});
  Run();
  EXPECT_EQ(Head("PATIMPRES"), "  ");
  EXPECT_EQ(FileBytes("RENTA18.DBF"), items);
  EXPECT_NE(Shot(3).find(" E.- CUENTAS CORRIENTES, AHORRO Y PLAZO "), std::string::npos);
  EXPECT_EQ(rows_[19].substr(62, 2), "05");
  EXPECT_NE(Shot(21).find("Movimiento Pantalla : [Flechas : Arr./Aba.] / [Av.Pág.] / [Re.Pág.]"),
            std::string::npos);
  EXPECT_NE(Shot(23).find("En blanco borra. [-] Salir"), std::string::npos) << Shot(23);
  EXPECT_NE(w().Row(3).find(" DATOS DE PATRIMONIO 2018 - CLASES DE BIENES "), std::string::npos);
  EXPECT_EQ(w().At(23, 4, 15), "¿ OPCION ?    [");
  EXPECT_EQ(w().At(23, 21, 33), "]  [. ] Marcar Datos / [- ] Salir");
}

TEST_F(EntrapatTest, AFinishedWealthReturnIsOnlyPutBackInPreparationByASave) {
  AddCouple({{"PATIMPRES", "C "}});
  ChooseFamily();
  AddWealth(1, "D ", Texto({{1, "BANCO UNO"}}), 150000);
  // Looking and discarding changes nothing.
  Keys({"E ", "1", "-", "-", "-"});
  Run();
  EXPECT_EQ(Head("PATIMPRES"), "C ");
  // Accepting does.
  Keys({"E ", "1", " ", "-", "-"});
  Run();
  EXPECT_EQ(Head("PATIMPRES"), "  ");
}

TEST_F(EntrapatTest, RealEstateLinesAreCheckedAndStoredWithTheirParts) {
  AddCouple();
  ChooseFamily();
  // Ownership "X" and use "Z" are refused (the cursor stays), then a line
  // in full: owner, use, reference, address, basis, value.
  Keys({"A ", "0", "X", "P", "Z", "H", "1234567AB1234C0001XY", "CALLE MAYOR 5", "<Enter>", "Q",
        "V", "250000", "<Enter>", "<F10>", "-", " ", "-", "-"});
  const int bells = w().con().bells();
  Run();
  EXPECT_GE(w().con().bells() - bells, 3);
  auto items = Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].decl, 0);
  EXPECT_EQ(items[0].clave, "A ");
  EXPECT_EQ(items[0].apartado, "  ");
  EXPECT_EQ(items[0].texto, Texto({{1, "PH1234567AB1234C0001XY"}, {23, "CALLE MAYOR 5"},
                                   {60, "V"}}));
  EXPECT_EQ(items[0].valor, 25000000);
  // The line and its total as shown after it was read.
  EXPECT_EQ(rows_[8].substr(2, 3), "P H");
  EXPECT_EQ(rows_[19].substr(65, 13), "   250,000.00");
  EXPECT_NE(Shot(19).find("Sin Renta Asignada"), std::string::npos);
  EXPECT_EQ(Head("PATIMPRES"), "  ");
}

TEST_F(EntrapatTest, ALineOfEachLayoutIsStoredUnderTheClassCode) {
  AddCouple();
  ChooseFamily();
  struct Case {
    const char* letter;
    std::vector<std::string> keys;  // one line, value last
    const char* clave;
    std::string texto;
  };
  const Case cases[] = {
      {"D ", {"851.22", "U", "TALLER", "<Enter>", "NAVE", "<Enter>", "V", "10", "<Enter>"}, "C3",
       Texto({{1, "NAVE"}, {28, "851.22UTALLER"}, {60, "V"}})},
      {"E ", {"BANCO UNO", "<Enter>", "ES12", "<Enter>", "10", "<Enter>"}, "D ",
       Texto({{1, "BANCO UNO"}, {39, "ES12"}})},
      {"H1", {"SOC", "<Enter>", "50", "<Enter>", "7.5", "<Enter>", "10", "<Enter>"}, "F6",
       Texto({{1, "SOC"}, {48, " 50.00  7.50"}})},
      {"M ", {"U", "CASA", "<Enter>", "PLAYA", "<Enter>", "C", "100", "<Enter>", "10", "<Enter>"},
       "K ", Texto({{1, "UCASA"}, {22, "PLAYA"}, {47, "    100.00"}, {60, "C"}})},
      {"C1", {"659.1", "<Enter>", "COMERCIO", "<Enter>", "EXISTENCIAS", "<Enter>", "10", "<Enter>"},
       "C1", Texto({{1, "EXISTENCIAS"}, {28, "659.1 COMERCIO"}})},
  };
  for (const auto& c : cases) {
    Keys({c.letter, "1"});
    for (const auto& k : c.keys) Keys({k});
    Keys({"-", " ", "-", "-"});
    Run();
    auto items = Items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().clave, c.clave) << c.letter;
    EXPECT_EQ(items.back().texto, c.texto) << c.letter;
    EXPECT_EQ(items.back().valor, 1000) << c.letter;
  }
}

TEST_F(EntrapatTest, EditingDeletingAndUnlinkingExistingLines) {
  AddCouple();
  ChooseFamily();
  AddWealth(1, "D ", Texto({{1, "BANCO UNO"}, {39, "ES12"}}), 100000);
  AddWealth(1, "D ", Texto({{1, "BANCO DOS"}}), 200000, "B2", 180000);  // also an income item
  AddWealth(1, "D ", Texto({{1, "BANCO TRES"}}), 300000);
  AddWealth(2, "D ", Texto({{1, "BANCO CUATRO"}}), 400000);  // another declarant
  // View, "+" revise: line 1 gets a new value, line 2 and 3 are blanked.
  Keys({"E ", "1", "<F10>"});
  Keys({"+", "<Enter>", "<Enter>", "1500", "<Enter>", "<F10>", std::string(38, ' '),
        std::string(38, ' '), "<Enter>", "-", " ", "-", "-"});
  Run();
  // On line 2, the income item it also is.
  EXPECT_EQ(rows_[19].substr(4, 16), "Apart.Renta : B2");
  EXPECT_EQ(rows_[19].substr(21, 14), "Elemento :   4");
  EXPECT_EQ(rows_[19].substr(65, 13), "     6,500.00");  // line 1 now 1,500.00
  EXPECT_EQ(rows_[9].substr(2, 9), "BANCO DOS");
  auto items = Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].texto, Texto({{1, "BANCO UNO"}, {39, "ES12"}}));
  EXPECT_EQ(items[0].valor, 150000);
  // The income item stays, without its class.
  EXPECT_EQ(items[1].apartado, "B2");
  EXPECT_EQ(items[1].clave, "  ");
  EXPECT_EQ(items[1].texto, Texto({{1, "BANCO DOS"}}));
  EXPECT_EQ(items[2].decl, 2);
}

TEST_F(EntrapatTest, ALineChangedElsewhereSinceItWasLoadedIsNotOverwritten) {
  AddCouple();
  ChooseFamily();
  AddWealth(1, "D ", Texto({{1, "BANCO UNO"}}), 100000, "B1");
  AddWealth(1, "D ", Texto({{1, "BANCO DOS"}}), 200000);
  // While the class is shown, another workstation takes the first line out
  // of the class.
  shell::SetKey(w().sh(), console::FunctionKey(9), [this](shell::Shell&, console::Form&) {
    table::Table* t = areas().At(store::kAreaRenta);
    const uint32_t at = t->RecNo();
    ASSERT_TRUE(t->GoTo(1).ok());
    ASSERT_TRUE(t->LockRecord().ok());
    EXPECT_TRUE(t->PutString("CLAVE", "  ").ok());
    ASSERT_TRUE(t->Commit().ok());
    EXPECT_TRUE(t->Unlock().ok());
    EXPECT_TRUE(t->GoTo(at).ok());
  });
  Keys({"E ", "1"});
  w().con().Press(console::FunctionKey(9));
  Keys({"+", "<Enter>", "<Enter>", "5", "<Enter>", "<Enter>", "<Enter>", "7", "<Enter>", "-", " ",
        "<F10>", "-", "-"});
  Run();
  auto items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].clave, "  ");
  EXPECT_EQ(items[0].valor, 100000);
  EXPECT_EQ(items[1].valor, 700);
  EXPECT_NE(Shot(23).find("[-] Salir  ¡ LINEAS NO GUARDADAS !"), std::string::npos)
      << Shot(23);
}

// A line whose write fails is said on row 23 with the failure, the other
// lines are stored, and the class on the screen is the class as stored (the
// failed line with its old value, the total of what is stored).
TEST_F(EntrapatTest, AFailedLineSaveIsSaidAndTheScreenShowsWhatIsStored) {
  AddCouple({{"PATIMPRES", "  "}});  // already activated: opening writes nothing
  ChooseFamily();
  AddWealth(1, "D ", Texto({{1, "BANCO UNO"}}), 100000);
  AddWealth(1, "D ", Texto({{1, "BANCO DOS"}}), 200000);
  // New values 5.00 and 7.00, accepted; the script ends at the key the
  // failure waits for, so the screen stays as the failure left it.
  Keys({"E ", "1", "+", "<Enter>", "<Enter>", "5", "<Enter>", "<Enter>", "<Enter>", "7", "<Enter>",
        "-", " "});
  {
    os::fault::Armed fail(os::fault::Op::kWrite, 1, EIO);  // the first line's record
    ENTRAPAT(w().sh());
  }
  const std::string row23 = cp850::ToUtf8(w().con().Row(23));
  EXPECT_NE(row23.find("¡ LINEAS NO GUARDADAS ! IOError"), std::string::npos) << row23;
  const auto items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].valor, 100000);
  EXPECT_EQ(items[1].valor, 700);
  EXPECT_EQ(w().con().Row(8).substr(2, 9), "BANCO UNO");
  EXPECT_EQ(w().con().Row(8).substr(65, 13), "     1,000.00");
  EXPECT_EQ(w().con().Row(9).substr(65, 13), "         7.00");
  EXPECT_EQ(w().con().Row(19).substr(65, 13), "     1,007.00");
  // Nothing half-written stays in the buffer for a later move to store.
  EXPECT_TRUE(areas().UnlockAll().ok());
  EXPECT_EQ(Items()[0].valor, 100000);
}

// A linked line whose text or value the income screens of another
// workstation changed since it was loaded is not overwritten either.
TEST_F(EntrapatTest, ALinkedLineRevisedAtTheIncomeScreensMeanwhileIsNotOverwritten) {
  AddCouple();
  ChooseFamily();
  AddWealth(1, "D ", Texto({{1, "BANCO UNO"}}), 100000, "C1");
  AddWealth(1, "D ", Texto({{1, "BANCO DOS"}}), 200000);
  shell::SetKey(w().sh(), console::FunctionKey(9), [this](shell::Shell&, console::Form&) {
    table::Table* t = areas().At(store::kAreaRenta);
    const uint32_t at = t->RecNo();
    ASSERT_TRUE(t->GoTo(1).ok());
    ASSERT_TRUE(t->LockRecord().ok());
    EXPECT_TRUE(t->PutString("TEXTO", Texto({{1, "BANCO UNO NUEVA CUENTA"}})).ok());
    EXPECT_TRUE(t->PutNumberScaled("VALOR", 2, 110000).ok());
    ASSERT_TRUE(t->Commit().ok());
    EXPECT_TRUE(t->Unlock().ok());
    EXPECT_TRUE(t->GoTo(at).ok());
  });
  Keys({"E ", "1"});
  w().con().Press(console::FunctionKey(9));
  // Both lines blanked: the second (free) is deleted, the first kept as the
  // other workstation left it, still linked.
  Keys({"+", std::string(38, ' '), std::string(38, ' '), "<Enter>", "-", " ", "<F10>", "-", "-"});
  Run();
  auto items = Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].clave, "D ");
  EXPECT_EQ(items[0].texto, Texto({{1, "BANCO UNO NUEVA CUENTA"}}));
  EXPECT_EQ(items[0].valor, 110000);
  EXPECT_NE(Shot(23).find("¡ LINEAS NO GUARDADAS !"), std::string::npos) << Shot(23);
}

TEST_F(EntrapatTest, EscapeAbandonsEveryChangeOfTheClass) {
  AddCouple();
  ChooseFamily();
  AddWealth(1, "G ", Texto({{1, "SEGURO VIDA"}}), 500000);
  const std::string items = FileBytes("RENTA18.DBF");
  Keys({"I ", "1", "+", "OTRO SEGURO", "<Enter>", "7", "<Esc>", "-", "-"});
  Run();
  EXPECT_EQ(FileBytes("RENTA18.DBF"), items);
}

TEST_F(EntrapatTest, AnnuityKindIsRequiredAndPreviousYearValueIsRecovered) {
  AddCouple();
  ChooseFamily();
  AddWealth(1, "H ", Texto({{1, "PENSION"}, {41, "V"}, {42, "    600.00"}}), 0, "  ", 987654);
  // A blank kind is refused; then "T", amount 1200 and Ins for the value.
  Keys({"J ", "1", "+", "<Enter>", " ", "<Enter>", "T", "1200", "<Enter>", "<Ins>", "<Enter>",
        "<Enter>", "-", " ", "-", "-"});
  const int bells = w().con().bells();
  Run();
  EXPECT_GE(w().con().bells() - bells, 1);
  auto items = Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].texto, Texto({{1, "PENSION"}, {41, "T"}, {42, "   1200.00"}}));
  EXPECT_EQ(items[0].valor, 987654);
}

TEST_F(EntrapatTest, PagingOverManyLinesAndTheBigTotal) {
  AddCouple();
  ChooseFamily();
  for (int i = 1; i <= 25; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "JOYA %02d", i);
    AddWealth(1, "I ", Texto({{1, name}}), i == 25 ? 999999000 : 100);
  }
  // Line 3 in the third row: PgDn shows line 10 in the first row.
  Keys({"K ", "1", "+", "<Enter>", "<Enter>", "<Enter>", "<Enter>"});
  Nav({"<PgDn>", "<F10>", "-", "-", "-", "-"});
  Run();
  EXPECT_EQ(rows_[8].substr(2, 7), "JOYA 10");
  EXPECT_EQ(rows_[17].substr(2, 7), "JOYA 19");
  // 9,999,990.00 + 24 x 1.00 is above 9,999,999.99: the wider mask.
  EXPECT_EQ(rows_[19].substr(65, 13), " 10000,014.00");
}

TEST_F(EntrapatTest, ComplementaryDataOfADeclarant) {
  AddCouple({{"ELEDECLAR", "C"}});
  ChooseFamily();
  // The joint income return: the head record's IRPF figures, read-only.
  areas().Select(store::kAreaLista);
  ASSERT_TRUE(store::SeekFamily(areas(), kFamily));
  table::Table* t = areas().Current();
  ASSERT_TRUE(table::RECLOCK(areas(), 0).ok());
  EXPECT_TRUE(t->PutNumberScaled("PATGENER", 2, 4000000).ok());
  EXPECT_TRUE(t->PutNumberScaled("PATCUOTR", 2, 900000).ok());
  ASSERT_TRUE(t->Commit().ok());
  EXPECT_TRUE(areas().UnlockAll().ok());
  // "0" is not offered; a negative amount is refused.
  Keys({"DC", "0", "1", "<F10>", "+", "100", "<Enter>", "200", "<Enter>", "300", "<Enter>",
        "-5", "<Enter>", "5", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>", "<Enter>",
        "<Enter>", "<Enter>", " ", "-", "-"});
  Run();
  EXPECT_NE(Shot(5).find("CONJUNTA"), std::string::npos) << Shot(5);
  EXPECT_EQ(rows_[8].substr(65, 13), "    40,000.00");
  ASSERT_TRUE(store::GotoDeclarant(areas(), kFamily, 1));
  auto get = [&](const char* f) {
    int64_t v = 0;
    EXPECT_TRUE(areas().At(store::kAreaLista)->GetNumberScaled(f, 2, &v).ok());
    return v;
  };
  EXPECT_EQ(get("PATGENER"), 0);  // not written for a finished income return
  EXPECT_EQ(get("PATDIVIR"), 10000);
  EXPECT_EQ(get("BASAHORRO"), 20000);
  EXPECT_EQ(get("CUOAHORRO"), 30000);
  EXPECT_EQ(get("CUOTAEXT"), 500);
}

TEST_F(EntrapatTest, MarkingTheClassesThatHoldData) {
  AddCouple();
  ChooseFamily();
  AddWealth(0, "A ", Texto({{1, "P"}}), 100);
  AddWealth(2, "F5", Texto({{1, "SOC"}}), 100);
  AddWealth(1, "DE", Texto({{1, "PRESTAMO"}}), 100);
  Keys({".", "<F10>", "-"});
  Run();
  EXPECT_EQ(rows_[8].substr(1, 2), "->");     // A
  EXPECT_EQ(rows_[9].substr(38, 2), "->");    // H2
  EXPECT_EQ(rows_[19].substr(38, 2), "->");   // DE
  EXPECT_EQ(rows_[20].substr(38, 2), "->");   // DC: A and H2 hold data
  EXPECT_NE(rows_[10].substr(1, 2), "->");
  // A class typed after the marks is taken.
  Keys({".", "DC", "<F10>", "-", "-"});
  Run();
  EXPECT_NE(cp850::ToUtf8(rows_[3]).find(" DATOS COMPLEMENTARIOS DEL PATRIMONIO "), std::string::npos)
      << cp850::ToUtf8(rows_[3]);
}

}  // namespace
}  // namespace declarix::wealth
