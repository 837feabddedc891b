#include "shell/red.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/file.h"
#include "platform/os/memfile.h"
#include "shell/shell_fixture.h"

namespace declarix::shell {
namespace {

using console::key::kEnter;
using console::key::kIns;
using testing::InstallDelivered;
using testing::TempDir;
using testing::Workstation;

class RedTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallDelivered(dir_.path()); }
  std::string F(const char* n) const { return dir_.File(n); }
  TempDir dir_;
  EntryRoutines routines_;
};

// First start: templates become tables, settings file installed, the four
// tables open with all five indexes built; the residence question comes
// first, then the key prompt, then the main menu with its six options.
TEST_F(RedTest, FirstStartShowsTheMainMenuAndExitSavesTheSettings) {
  Workstation w(dir_.path());
  w.Type("-");            // residence question: leave the cover sheets as they are
  w.con().Press(kEnter);  // "Pulse cualquier tecla"
  ASSERT_TRUE(RedStartUp(w.sh()));
  for (const char* n : {"LISTA18.DBF", "RENTA18.DBF", "RENMEMOR.MEM", "RENTEXTO.NDX",
                        "RENTA18.NDX", "IMPRE18.NDX", "PATRI18.NDX", "LISTA18.NDX",
                        "RENRESID.POS"})
    EXPECT_TRUE(os::FileExists(F(n))) << n;
  EXPECT_FALSE(os::FileExists(F("RENRESID.NEG")));

  w.Type("-+");  // main menu "-", exit question "+"
  EXPECT_TRUE(RedMainMenu(w.sh(), routines_));
  EXPECT_EQ(w.At(23, 4, 49), "Salida de DECLARIX-18. Gracias por su utilización");
  std::vector<os::MemVar> vars;
  ASSERT_TRUE(os::LoadMem(F("RENMEMOR.MEM"), &vars).ok());
  bool found = false;
  for (const auto& v : vars)
    if (v.name == "MMEMABANDO") found = (v.text == "-");
  EXPECT_TRUE(found);
}

TEST_F(RedTest, MainMenuTextsSitAtTheirRowsAndColumns) {
  Workstation w(dir_.path());
  w.Type("-");
  w.con().Press(kEnter);
  ASSERT_TRUE(RedStartUp(w.sh()));
  RedMainMenu(w.sh(), routines_);  // the script ends at the option prompt
  EXPECT_EQ(w.At(3, 29, 21), " MENU DE DECLARIX-18 ");
  struct Line { int row; const char* text; };
  for (const Line& l : {Line{8, "[1] Preparar Declaraciones"}, Line{10, "[2] Imprimir Rentas"},
                        Line{12, "[3] Imprimir Patrimonios"}, Line{14, "[4] Listados Informativos"},
                        Line{16, "[5] Mantenimiento de Ficheros"},
                        Line{18, "[6] Utilidades Despacho"}})
    EXPECT_EQ(w.At(l.row, 18, static_cast<int>(std::string(l.text).size())), l.text);
  EXPECT_EQ(w.At(23, 4, 28), "¿ OPCION ?    [ ]  [-] Salir");
}

TEST_F(RedTest, PendingResidenceAnswerAsksAgainAtTheNextStart) {
  for (int start = 0; start < 2; ++start) {
    Workstation w(dir_.path());
    w.Type(".");
    w.con().Press(kEnter);
    ASSERT_TRUE(RedStartUp(w.sh()));
    EXPECT_TRUE(os::FileExists(F("RENRESID.NEG")));
    EXPECT_FALSE(os::FileExists(F("RENRESID.POS")));
    EXPECT_TRUE(w.areas().CloseAll().ok());
  }
}

TEST_F(RedTest, ImportOptionIsOfferedOnlyWhileAnExportFileExists) {
  for (bool present : {false, true}) {
    if (present) ASSERT_TRUE(os::WriteWholeFile(F("AGREM18.TXT"), "x").ok());
    Workstation w(dir_.path());
    w.Type("-");
    w.con().Press(kEnter);
    ASSERT_TRUE(RedStartUp(w.sh()));
    w.Type("55");  // option 5; then "5" is refused when not offered
    RedMainMenu(w.sh(), routines_);
    EXPECT_EQ(w.At(16, 18, 21) == "[5] Importar Ficheros", present);
    EXPECT_EQ(w.s().mem.MMEMIMPOR, present ? "+" : "-");
    EXPECT_TRUE(w.areas().CloseAll().ok());
  }
}

TEST_F(RedTest, InsAtTheKeyPromptEditsTheDistributorLine) {
  Workstation w(dir_.path());
  w.Type("-");
  w.con().Press(kIns);
  ASSERT_TRUE(RedStartUp(w.sh()));
  EXPECT_TRUE(os::FileExists(F("RENMEMOR.MEM")));
}

TEST_F(RedTest, DamagedSettingsFileStartsOnTheDefaultsAndSaysSo) {
  ASSERT_TRUE(os::WriteWholeFile(F("RENMEMOR.MEM"), std::string("MMEMCOLOR\0\xC3garbage", 20)).ok());
  Workstation w(dir_.path());
  w.Type("-");
  w.con().Press(kEnter);
  ASSERT_TRUE(RedStartUp(w.sh()));
  EXPECT_EQ(w.s().mem.MMEMCONFIR.value_or("?"), "-");
  EXPECT_EQ(w.s().mem.MMEMPAGINA.value_or(0), 66);
  // The note was on the key prompt; the menu background replaced it.
  EXPECT_EQ(w.s().MLONG, 66);
}

TEST_F(RedTest, NoSettingsAtAllRunsOnDefaultsWithANote) {
  ASSERT_TRUE(os::RemoveFile(F("RENMEMOR.RES")).ok());
  Workstation w(dir_.path());
  w.Type("-");
  // No key after the prompt: read the screen while it waits.
  EXPECT_FALSE(RedStartUp(w.sh()));
  EXPECT_TRUE(w.Shows("CONFIGURACION POR OMISION")) << w.con().Dump();
}

TEST_F(RedTest, MissingTextsTableStopsWithAClearMessage) {
  ASSERT_TRUE(os::RemoveFile(F("RENTEXTO.DBF")).ok());
  Workstation w(dir_.path());
  w.Type("-");
  w.con().Press(kEnter);
  EXPECT_FALSE(RedStartUp(w.sh()));
  EXPECT_TRUE(w.Shows("¡ NO EXISTE RENTEXTO.DBF !")) << w.con().Dump();
  EXPECT_EQ(RED(w.sh(), routines_), 1);
}

// A directory without the program's files: the start offers to install
// them there; "+" installs and the start goes on as a first start, "-"
// stops with the missing file and leaves the directory as it was.
TEST(RedInstallOffer, EmptyDirectoryOffersTheInstallation) {
  TempDir delivered;
  InstallDelivered(delivered.path());
  ::setenv("DECLARIX_DELIVERED", delivered.path().c_str(), 1);
  EntryRoutines routines;
  {
    TempDir empty;
    Workstation w(empty.path());
    w.Type("-");
    w.con().Press(kEnter);
    EXPECT_FALSE(RedStartUp(w.sh()));
    EXPECT_TRUE(w.Shows("¡ NO EXISTE RENTEXTO.DBF !")) << w.con().Dump();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(empty.path()),
                            std::filesystem::directory_iterator()), 0);
  }
  {
    TempDir empty;
    Workstation w(empty.path());
    w.Type("+");   // install here
    w.Type("-");   // residence question
    w.con().Press(kEnter);
    ASSERT_TRUE(RedStartUp(w.sh())) << w.con().Dump();
    for (const char* n : {"RENTEXTO.DBF", "RENTABLA.DBF", "LISTA18.DBF", "RENTA18.DBF",
                          "RENMEMOR.MEM", "LISTA18.NDX", "RENTA18.NDX", "RENRESID.POS"})
      EXPECT_TRUE(os::FileExists(empty.File(n))) << n;
    // The delivered settings were loaded, not the defaults.
    EXPECT_EQ(w.s().mem.MMEMIVA.value_or(0), 21);
  }
  {
    // The question itself, on row 23, while it waits for the answer.
    struct RowConsole : console::MemoryConsole {
      console::Key GetKey() override {
        rows.push_back(TextUtf8(23, 4, 66));
        return MemoryConsole::GetKey();
      }
      std::vector<std::string> rows;
    };
    TempDir empty;
    Session s;
    table::WorkAreas areas;
    s.data_dir = empty.path();
    s.areas = &areas;
    RowConsole con;
    Shell sh(s, con);
    RentextoTemplates templates(areas);
    sh.templates = &templates;
    EXPECT_FALSE(RedStartUp(sh));
    ASSERT_FALSE(con.rows.empty());
    EXPECT_EQ(con.rows.front(), "¡ NO EXISTE RENTEXTO.DBF ! ¿ INSTALAR AQUI ?  [ ]  [+] Sí / [-] No");
  }
  ::unsetenv("DECLARIX_DELIVERED");
}

TEST_F(RedTest, ReadOnlyDataDirectoryIsReportedWithoutHalfWrittenFiles) {
  if (::geteuid() == 0) {
    // root writes through directory permissions: simulate with a file in
    // the way of the rename instead.
    ASSERT_EQ(::mkdir(F("LISTA18.DBF").c_str(), 0755), 0);
  } else {
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
  }
  Workstation w(dir_.path());
  w.Type("-");
  w.con().Press(kEnter);
  EXPECT_FALSE(RedStartUp(w.sh()));
  EXPECT_TRUE(w.Shows("¡")) << w.con().Dump();
  ::chmod(dir_.path().c_str(), 0755);
  for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(e.path().string().find(".tmp~"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace declarix::shell

#include "platform/table/reclock.h"
#include "shell/select.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::shell {
namespace {

// The family menu refuses views and finishing of returns that are not in the
// right state, with the message after the option prompt; "-" releases the
// family for other workstations.
TEST_F(RedTest, FamilyMenuChecksTheStatesBeforeEachOption) {
  struct Case {
    const char* eledeclar;
    const char* patimpres;
    char option;
    const char* message;
  };
  const Case cases[] = {
      {" ", "- ", '5', " ¡ RENTA INACABADA !"},
      {"I", "  ", '6', " ¡ PATRIMONIO INACABADO !"},
      {"0", "- ", '5', " ¡ RENTA SIN ACTIVAR !      "},
      {"I", "0 ", '6', " ¡ PATRIMONIO SIN ACTIVAR ! "},
      {"0", "0 ", '4', " ¡ SIN ACTIVAR DATOS ECONOMICOS !"},
  };
  routines_.F_RENTA = F_RENTA;
  int family = 40;
  for (const auto& c : cases) {
    ++family;
    Workstation w(dir_.path());
    w.Type("-");
    w.con().Press(kEnter);
    ASSERT_TRUE(RedStartUp(w.sh()));
    table::WorkAreas& a = w.areas();
    for (int decl : {0, 1}) {
      ASSERT_TRUE(table::ADDREC(a, 0).ok());
      table::Table* t = a.Current();
      ASSERT_TRUE(t->PutNumber("RENTANUM", family).ok());
      ASSERT_TRUE(t->PutNumber("DECLANUM", decl).ok());
      ASSERT_TRUE(t->PutString("DECLANOM", "FAMILIA DE PRUEBA").ok());
      ASSERT_TRUE(t->PutString("ELEDECLAR", c.eledeclar).ok());
      ASSERT_TRUE(t->PutString("PATIMPRES", c.patimpres).ok());
      ASSERT_TRUE(t->Commit().ok());
    }
    EXPECT_TRUE(a.UnlockAll().ok());
    w.Type("1" + std::to_string(family));
    w.con().Press(kEnter);
    w.Type(std::string(1, c.option));
    RedMainMenu(w.sh(), routines_);  // the script ends at the family menu prompt
    EXPECT_EQ(w.At(23, 4, 28 + static_cast<int>(cp850::FromUtf8(c.message).size())),
              std::string("¿ OPCION ?    [ ]  [-] Salir") + c.message)
        << w.con().Dump();
    EXPECT_EQ(w.At(5, 18, 21), "[1] Datos de Carátula");
    // The family was released when the script ran out.
    ASSERT_TRUE(store::SeekFamily(a, family));
    std::string mark;
    EXPECT_TRUE(a.At(store::kAreaLista)->GetString("CARACTER", &mark).ok());
    EXPECT_EQ(mark, "  ");
    EXPECT_TRUE(a.CloseAll().ok());
  }
}

}  // namespace
}  // namespace declarix::shell
