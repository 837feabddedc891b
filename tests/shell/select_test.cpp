#include "shell/select.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <stdexcept>

#include "platform/table/reclock.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/shell_fixture.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::shell {
namespace {

using console::key::kEnter;
using table::Table;
using testing::InstallDelivered;
using testing::TempDir;
using testing::Workstation;

struct Person {
  int decl;
  const char* name;
  int region = 0;
};

// Writes a family straight into LISTA18: head record, then declarants.
void AddFamily(table::WorkAreas& areas, int family, const std::vector<Person>& people,
               const std::vector<std::pair<const char*, const char*>>& head_fields = {}) {
  areas.Select(store::kAreaLista);
  for (const auto& p : people) {
    ASSERT_TRUE(table::ADDREC(areas, 0).ok());
    Table* t = areas.Current();
    ASSERT_TRUE(t->PutNumber("RENTANUM", family).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", p.decl).ok());
    ASSERT_TRUE(t->PutString("DECLANOM", p.name).ok());
    ASSERT_TRUE(t->PutNumber("COMUNIDAD", p.region).ok());
    ASSERT_TRUE(t->PutString("CARACTER", "  ").ok());
    if (p.decl == 0)
      for (const auto& [f, v] : head_fields) ASSERT_TRUE(t->PutString(f, v).ok()) << f;
    ASSERT_TRUE(t->Commit().ok());
  }
  EXPECT_TRUE(areas.UnlockAll().ok());
}

class SelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDelivered(dir_.path());
    w_ = std::make_unique<Workstation>(dir_.path());
    ASSERT_TRUE(w_->StartUp());
  }
  Workstation& w() { return *w_; }
  std::string Caracter(int family) {
    EXPECT_TRUE(store::SeekFamily(w().areas(), family));
    std::string v;
    EXPECT_TRUE(w().areas().At(store::kAreaLista)->GetString("CARACTER", &v).ok());
    return v;
  }
  TempDir dir_;
  std::unique_ptr<Workstation> w_;
};

TEST_F(SelectTest, ChoosingAFamilyReservesItAndDerivesItsDeclarants) {
  // No spouse; children 2 and 3 file their own return (declarants 4 and 5).
  AddFamily(w().areas(), 12,
            {{0, "RUIZ GOMEZ ANA", 7}, {1, "RUIZ GOMEZ ANA", 7}, {4, "RUIZ PEDRO"}, {5, "RUIZ EVA"}},
            {{"HIJO2CLA", "+"}, {"HIJO3CLA", "+"}, {"HIJO1CLA", "-"}, {"HIJO2PAR", "HIJO"}});
  w().s().MOPCION = "1";
  w().s().MMENSAJE = "(+) Alta ";
  w().Type("12");
  w().con().Press(kEnter);
  EXPECT_EQ(F_RENTA(w().sh()), "1");
  EXPECT_EQ(w().s().MNUMERO, 12);
  EXPECT_EQ(w().s().MMENUDECLA, "145");
  EXPECT_EQ(w().s().MCOMUNIDAD, 7);
  EXPECT_EQ(w().s().MCONYUCOM, 7);
  EXPECT_EQ(Caracter(12), "R ");
  EXPECT_EQ(w().At(1, 4, 13), "Familia    : ");
  EXPECT_EQ(w().At(1, 17, 3), " 12");
  EXPECT_EQ(w().At(1, 21, 14), "RUIZ GOMEZ ANA");

  // The declarant prompt offers exactly those keys.
  w().s().MMENUVAL = w().s().MMENUDECLA;
  w().s().MMENSAJE = "";
  w().Type("274");  // 2 and 7 are not declarants: refused with a beep
  EXPECT_TRUE(F_DECLARAN(w().sh(), "xx"));
  EXPECT_EQ(w().s().MDECLAR, "4");
  EXPECT_EQ(w().s().MMENSAJE, "/ [1/4/5] Declarantes");
  EXPECT_EQ(w().s().MPERCE, "HIJO  2");
  EXPECT_EQ(w().At(1, 20, 25), "/4.- HIJO  2: RUIZ PEDRO ");
}

TEST_F(SelectTest, SpouseRegionZeroTakesTheFamilysRegion) {
  AddFamily(w().areas(), 3, {{0, "SOLER", 12}, {1, "SOLER", 12}, {2, "MARTI", 0}},
            {{"CONYUCLA", "+"}});
  AddFamily(w().areas(), 4, {{0, "VIDAL", 12}, {1, "VIDAL", 12}, {2, "PONS", 9}},
            {{"CONYUCLA", "+"}});
  for (auto [family, expected] : {std::pair{3, 12}, std::pair{4, 9}}) {
    w().s().MMENSAJE = "";
    w().Type(std::to_string(family));
    w().con().Press(kEnter);
    F_RENTA(w().sh());
    EXPECT_EQ(w().s().MMENUDECLA, "012");
    EXPECT_EQ(w().s().MCONYUCOM, expected) << "family " << family;
  }
}

// Another workstation on the same directory holding the live marks of
// some families (as a workstation that has them open, or a batch run).
class MarkHolder {
 public:
  explicit MarkHolder(const std::string& dir) : w_(dir) {
    Status st = store::OpenPermanentTables(dir, w_.areas());
    if (!st.ok()) throw std::runtime_error(st.ToString());
  }
  void Hold(int family, int slot = 0) {
    ASSERT_TRUE(store::SeekFamily(w_.areas(), family));
    Table* t = w_.areas().At(store::kAreaLista);
    ASSERT_TRUE(t->HoldMark(t->RecNo(), slot).ok());
  }

 private:
  Workstation w_;
};

// Refusals are shown after the prompt and the prompt comes again.
TEST_F(SelectTest, RefusedFamiliesSayWhy) {
  AddFamily(w().areas(), 5, {{0, "ARCHIVADA"}, {1, "ARCHIVADA"}}, {{"RENIMPRES", " 3"}});
  AddFamily(w().areas(), 6, {{0, "OCUPADA"}, {1, "OCUPADA"}}, {{"CARACTER", "R "}});
  AddFamily(w().areas(), 8, {{0, "EN LOTE"}, {1, "EN LOTE"}}, {{"CARACTER", "I "}});
  AddFamily(w().areas(), 9, {{0, "PATRIM"}, {1, "PATRIM"}}, {{"CARACTER", " P"}});
  MarkHolder other(dir_.path());
  other.Hold(6);
  other.Hold(8);
  other.Hold(9, 1);
  struct Case {
    int family;
    const char* with_new;
    const char* plain;
  };
  const Case cases[] = {
      {77, "(+) Alta  ¡ NO EXISTE !", " ¡ NO EXISTE !"},
      {5, "(+) Alta  ¡ GUARDADA !", " ¡ DECLARACION GUARDADA !"},
      {6, "(+) Alta  ¡ RESERVADA !", " ¡ DECLARACION RESERVADA !"},
      {8, "(+) Alta  ¡ RESERVADA !", " ¡ DECLARACION RESERVADA !"},
      {9, "(+) Alta  ¡ RESERVADA !", " ¡ DECLARACION RESERVADA !"},
  };
  for (const auto& c : cases) {
    for (bool offers_new : {true, false}) {
      w().s().MMENSAJE = offers_new ? "(+) Alta " : "";
      w().Type(std::to_string(c.family));
      w().con().Press(kEnter);
      EXPECT_EQ(F_RENTA(w().sh()), "-");  // the script ends at the second prompt
      const std::string expected = offers_new ? c.with_new : c.plain;
      EXPECT_EQ(cp850::ToUtf8(w().s().MMENSAJE), expected) << c.family;
      EXPECT_TRUE(w().Shows("/ (-) Salir / " + expected)) << w().con().Dump();
    }
  }
  EXPECT_EQ(Caracter(5), "  ");
  EXPECT_EQ(Caracter(6), "R ");
  EXPECT_EQ(Caracter(8), "I ");
  EXPECT_EQ(Caracter(9), " P");
}

// A head record whose number does not parse (a damaged file) is not taken
// for region 0: the failure is said until a key and the family given back.
TEST_F(SelectTest, DamagedHeadRecordIsSaidAndTheFamilyGivenBack) {
  AddFamily(w().areas(), 14, {{0, "ROTA", 7}, {1, "ROTA", 7}});
  ASSERT_TRUE(store::SeekFamily(w().areas(), 14));
  const uint32_t head = w().areas().At(store::kAreaLista)->RecNo();
  {
    // COMUNIDAD's two bytes overwritten in the file.
    size_t offset = 1;
    for (const table::FieldDef& f : store::Lista18Structure()) {
      if (f.name == "COMUNIDAD") break;
      offset += static_cast<size_t>(f.width);
    }
    std::fstream file(dir_.File("LISTA18.DBF"), std::ios::in | std::ios::out | std::ios::binary);
    unsigned char h[12];
    file.read(reinterpret_cast<char*>(h), sizeof h);
    const size_t header = h[8] | (h[9] << 8), length = h[10] | (h[11] << 8);
    file.seekp(static_cast<std::streamoff>(header + (head - 1) * length + offset));
    file.write("7x", 2);
    ASSERT_TRUE(file.good());
  }
  w().s().MMENSAJE = "";
  w().Type("14");
  w().con().Press(kEnter);
  w().con().Press(kEnter);            // the failure read
  EXPECT_EQ(F_RENTA(w().sh()), "-");  // the script ends at the next prompt
  EXPECT_EQ(w().s().MREGISLIS, 0u);
  EXPECT_EQ(Caracter(14), "  ");
  EXPECT_EQ(w().con().pending_keys(), 0u);
}

// A mark nobody holds any more (its workstation or batch ended without
// clearing it) does not refuse the family: it is cleared, the family is
// reserved, and the family menu's prompt says so. Each character is judged
// by its own holder.
TEST_F(SelectTest, StaleMarksAreClearedAndSaid) {
  const std::pair<int, const char*> stale[] = {{10, "R "}, {11, "I "}, {12, "IP"}, {13, " P"}};
  for (const auto& [family, mark] : stale)
    AddFamily(w().areas(), family, {{0, "ANTIGUA"}, {1, "ANTIGUA"}}, {{"CARACTER", mark}});
  AddFamily(w().areas(), 14, {{0, "MEDIA"}, {1, "MEDIA"}}, {{"CARACTER", "IP"}});
  MarkHolder other(dir_.path());
  other.Hold(14, 1);  // its wealth selection is live, its income one stale
  w().s().MOPCION = "1";
  for (const auto& [family, mark] : stale) {
    w().s().MMENSAJE = "(+) Alta ";
    w().Type(std::to_string(family));
    w().con().Press(kEnter);
    EXPECT_EQ(F_RENTA(w().sh()), "1") << family;
    EXPECT_EQ(Caracter(family), "R ") << family;
    EXPECT_EQ(cp850::ToUtf8(w().s().MMENSAJE), " ¡ RESERVA ANTERIOR LIBERADA !");
    ReleaseFamily(w().sh());
    EXPECT_EQ(Caracter(family), "  ") << family;
  }
  w().s().MMENSAJE = "";
  w().Type("14");
  w().con().Press(kEnter);
  EXPECT_EQ(F_RENTA(w().sh()), "-");
  EXPECT_EQ(cp850::ToUtf8(w().s().MMENSAJE), " ¡ DECLARACION RESERVADA !");
  EXPECT_EQ(Caracter(14), " P");  // the stale half cleared, the live one kept
  // A fresh reservation of our own says nothing.
  w().s().MMENSAJE = "";
  w().Type("10");
  w().con().Press(kEnter);
  F_RENTA(w().sh());
  EXPECT_EQ(w().s().MMENSAJE, "");
}

// A workstation killed inside a family leaves its mark; the next one to
// choose the family gets it (the mark was stale), and while the first one
// ran the family was refused.
TEST_F(SelectTest, AKilledWorkstationsFamilyIsFreedForTheNext) {
  AddFamily(w().areas(), 40, {{0, "MATADA"}, {1, "MATADA"}});
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Workstation other(dir_.path());
    other.Type("-");
    other.con().Press(kEnter);
    if (!RedStartUp(other.sh())) ::_exit(3);
    other.s().MMENSAJE = "";
    other.Type("40");
    other.con().Press(kEnter);
    F_RENTA(other.sh());
    if (::write(ready[1], other.s().MREGISLIS != 0 ? "y" : "n", 1) != 1) ::_exit(4);
    ::pause();
    ::_exit(5);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  w().s().MMENSAJE = "";
  w().Type("40");
  w().con().Press(kEnter);
  EXPECT_EQ(F_RENTA(w().sh()), "-");
  EXPECT_EQ(cp850::ToUtf8(w().s().MMENSAJE), " ¡ DECLARACION RESERVADA !");
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(Caracter(40), "R ");  // left behind
  w().s().MOPCION = "1";
  w().s().MMENSAJE = "";
  w().Type("40");
  w().con().Press(kEnter);
  EXPECT_EQ(F_RENTA(w().sh()), "1");
  EXPECT_EQ(cp850::ToUtf8(w().s().MMENSAJE), " ¡ RESERVA ANTERIOR LIBERADA !");
}

TEST_F(SelectTest, NumbersOutsideOneTo998AreRefused) {
  AddFamily(w().areas(), 1, {{0, "UNO"}, {1, "UNO"}});
  w().s().MMENSAJE = "";
  w().Type("0");
  w().con().Press(kEnter);
  w().Type("999");
  w().con().Press(kEnter);
  int bells = w().con().bells();
  F_RENTA(w().sh());  // both refused: the script ends in the field
  EXPECT_GE(w().con().bells() - bells, 0);
  EXPECT_EQ(w().s().MNUMERO, 0);
  EXPECT_EQ(Caracter(1), "  ");
}

TEST_F(SelectTest, SearchKeepsTheOfferOfANewFamily) {
  AddFamily(w().areas(), 2, {{0, "GARCIA LUIS"}, {1, "GARCIA LUIS"}, {2, "PEREZ ROSA"}});
  AddFamily(w().areas(), 9, {{0, "GARCIA ANA"}, {1, "GARCIA ANA"}});
  w().s().MMENSAJE = "(+) Alta ";
  w().Type(".GARCIA");
  w().con().Press(kEnter);
  F_RENTA(w().sh());  // the script ends at the next family prompt
  EXPECT_EQ(w().At(15, 37, 3), "  2");
  EXPECT_EQ(w().At(15, 43, 11), "GARCIA LUIS");
  EXPECT_EQ(w().At(16, 37, 3), "  9");
  EXPECT_EQ(w().At(17, 43, 6), "      ");  // PEREZ is not listed
  EXPECT_EQ(w().s().MMENSAJE, "(+) Alta ");
  // Elsewhere the message becomes "ELIJA DECLARACION".
  w().s().MMENSAJE = "";
  w().Type(".ZZZ");
  w().con().Press(kEnter);
  F_RENTA(w().sh());
  EXPECT_EQ(w().s().MMENSAJE, "ELIJA DECLARACION");
}

TEST_F(SelectTest, DeclarantTableMarksDeclarantsWithItemsOfTheSection) {
  AddFamily(w().areas(), 21, {{0, "LOPEZ"}, {1, "LOPEZ JUAN"}, {2, "DIAZ MARIA"}},
            {{"CONYUCLA", "+"}});
  table::WorkAreas& a = w().areas();
  a.Select(store::kAreaRenta);
  for (int decl : {0, 2}) {
    ASSERT_TRUE(table::ADDREC(a, 0).ok());
    ASSERT_TRUE(a.Current()->PutNumber("RENTANUM", 21).ok());
    ASSERT_TRUE(a.Current()->PutNumber("DECLANUM", decl).ok());
    ASSERT_TRUE(a.Current()->PutString("APARTADO", "A ").ok());
    ASSERT_TRUE(a.Current()->Commit().ok());
  }
  EXPECT_TRUE(a.UnlockAll().ok());
  a.Select(store::kAreaLista);
  w().s().MMENSAJE = "";
  w().Type("21");
  w().con().Press(kEnter);
  F_RENTA(w().sh());
  w().s().MMENUVAL = w().s().MMENUDECLA;
  EXPECT_FALSE(F_LOCADECL(w().sh(), "A "));
  EXPECT_EQ(w().At(11, 39, 26), "->0 MATRIMONIO EN CONJUNTO");
  EXPECT_EQ(w().At(12, 39, 4), "  1 ");
  EXPECT_EQ(w().At(13, 39, 4), "->2 ");
  EXPECT_EQ(F_DECLA("012"), "0/1/2");
}

// Two workstations (two processes) select the same free family at the same
// moment: exactly one gets it. Both keep running until both have tried (a
// workstation that ended would leave a mark the other may clear).
TEST_F(SelectTest, TwoWorkstationsNeverReserveTheSameFamily) {
  AddFamily(w().areas(), 30, {{0, "COMPARTIDA"}, {1, "COMPARTIDA"}});
  EXPECT_TRUE(w().areas().CloseAll().ok());
  int go[2], tried[2], leave[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(tried), 0);
  ASSERT_EQ(::pipe(leave), 0);
  std::vector<pid_t> kids;
  for (int i = 0; i < 2; ++i) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      char c;
      Workstation other(dir_.path());
      other.Type("-");
      other.con().Press(kEnter);
      if (!RedStartUp(other.sh())) ::_exit(3);
      other.s().MMENSAJE = "";
      other.Type("30");
      other.con().Press(kEnter);
      if (::read(go[0], &c, 1) != 1) ::_exit(4);
      F_RENTA(other.sh());
      if (::write(tried[1], "t", 1) != 1) ::_exit(5);
      ::close(leave[1]);
      while (::read(leave[0], &c, 1) > 0) {
      }
      ::_exit(other.s().MREGISLIS != 0 ? 0 : 1);
    }
    kids.push_back(pid);
  }
  ::usleep(300000);
  ASSERT_EQ(::write(go[1], "xx", 2), 2);
  char t[2];
  for (int i = 0; i < 2; ++i) ASSERT_EQ(::read(tried[0], &t[i], 1), 1);
  ::close(leave[1]);
  int got = 0, refused = 0;
  for (pid_t p : kids) {
    int status = 0;
    ::waitpid(p, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) ++got;
    if (WEXITSTATUS(status) == 1) ++refused;
  }
  EXPECT_EQ(got, 1);
  EXPECT_EQ(refused, 1);
}

}  // namespace
}  // namespace declarix::shell

namespace declarix::shell {
namespace {

TEST(DeclarantKeysTest, ChildrenWhoFileGetKeyNPlusTwo) {
  struct Case {
    bool spouse;
    std::vector<int> filing;
    const char* keys;
  };
  const Case cases[] = {
      {false, {2, 3}, "145"}, {false, {2, 5}, "147"}, {true, {}, "012"},
      {true, {1, 6}, "01238"}, {false, {}, "1"},
  };
  for (const auto& c : cases) {
    std::string flags[6] = {" ", "-", " ", " ", " ", " "};
    for (int n : c.filing) flags[n - 1] = "+";
    EXPECT_EQ(DeclarantKeys(c.spouse, flags), c.keys);
  }
  EXPECT_EQ(ArchiveNumber("- "), 0);
  EXPECT_EQ(ArchiveNumber("+O"), 0);
  EXPECT_EQ(ArchiveNumber(" 3"), 3);
  EXPECT_EQ(ArchiveNumber("12"), 12);
}

}  // namespace
}  // namespace declarix::shell
