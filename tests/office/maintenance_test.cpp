#include "office/maintenance.h"

#include <gtest/gtest.h>

#include "platform/os/fault.h"
#include "platform/table/reclock.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/shell_fixture.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {
namespace {

using console::key::kEnter;
using table::Table;
using testing::InstallDelivered;
using testing::TempDir;
using testing::Workstation;

class MaintenanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDelivered(dir_.path());
    w_ = Start();
    for (auto [family, mark] : {std::pair{1, "R "}, std::pair{2, "I "}, std::pair{3, "  "}}) {
      AddPerson(family, 0, mark);
      AddPerson(family, 1, "  ");
      AddItem(family, 1, "A ");
      AddItem(family, 1, "C1");
    }
    EXPECT_TRUE(w_->areas().UnlockAll().ok());
  }
  std::unique_ptr<Workstation> Start() {
    auto w = std::make_unique<Workstation>(dir_.path());
    EXPECT_TRUE(w->StartUp());
    return w;
  }
  void AddPerson(int family, int decl, const char* mark) {
    table::WorkAreas& a = w_->areas();
    a.Select(store::kAreaLista);
    ASSERT_TRUE(table::ADDREC(a, 0).ok());
    ASSERT_TRUE(a.Current()->PutNumber("RENTANUM", family).ok());
    ASSERT_TRUE(a.Current()->PutNumber("DECLANUM", decl).ok());
    ASSERT_TRUE(a.Current()->PutString("CARACTER", mark).ok());
    ASSERT_TRUE(a.Current()->Commit().ok());
  }
  void AddItem(int family, int decl, const char* section) {
    table::WorkAreas& a = w_->areas();
    a.Select(store::kAreaRenta);
    ASSERT_TRUE(table::ADDREC(a, 0).ok());
    ASSERT_TRUE(a.Current()->PutNumber("RENTANUM", family).ok());
    ASSERT_TRUE(a.Current()->PutNumber("DECLANUM", decl).ok());
    ASSERT_TRUE(a.Current()->PutString("APARTADO", section).ok());
    ASSERT_TRUE(a.Current()->Commit().ok());
    a.Select(store::kAreaLista);
  }
  std::string Mark(Workstation& w, int family) {
    EXPECT_TRUE(store::SeekFamily(w.areas(), family));
    std::string v;
    EXPECT_TRUE(w.areas().At(store::kAreaLista)->GetString("CARACTER", &v).ok());
    return v;
  }
  int Items(Workstation& w, int family) {
    int n = 0;
    EXPECT_TRUE(store::ForEachWithPrefix(*w.areas().At(store::kAreaRenta), store::FamilyKey(family),
                                         [&](Table&) { ++n; return true; })
                    .ok());
    return n;
  }
  TempDir dir_;
  std::unique_ptr<Workstation> w_;
};

TEST_F(MaintenanceTest, RestoringIndexesClearsEveryReservation) {
  w_->s().MOPCION = "1";
  w_->Type("+");
  ENTRAMAN(w_->sh());
  EXPECT_TRUE(w_->Shows("5.1.- RESTAURAR INDICES"));
  for (int f : {1, 2, 3}) EXPECT_EQ(Mark(*w_, f), "  ") << f;
  EXPECT_EQ(Items(*w_, 2), 2);
  EXPECT_EQ(w_->areas().CurrentArea(), store::kAreaLista);
  // Nothing is locked afterwards: another workstation can start and lock
  // every table.
  auto other = Start();
  for (int area = store::kAreaTexto; area <= store::kAreaLista; ++area)
    EXPECT_TRUE(other->areas().At(area)->LockTable().ok()) << area;
}

TEST_F(MaintenanceTest, AnswerMinusRebuildsNothing) {
  w_->s().MOPCION = "1";
  w_->Type("-");
  ENTRAMAN(w_->sh());
  EXPECT_EQ(Mark(*w_, 1), "R ");
}

// Any other workstation running (even at its main menu, holding no lock)
// stops the options that need everyone out; a workstation inside a family
// all the more. Once they have left, the option runs.
TEST_F(MaintenanceTest, AnotherWorkstationRunningStopsMaintenance) {
  auto other = Start();
  for (const char* option : {"1", "2", "3", "5"}) {
    w_->s().MOPCION = option;
    w_->con().Press(kEnter);  // the key after the message
    ENTRAMAN(w_->sh());
    EXPECT_EQ(w_->At(23, 4, 46), "¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR ") << option;
    EXPECT_EQ(Mark(*w_, 1), "R ");
    EXPECT_EQ(Items(*w_, 3), 2);
  }
  // The other workstation opens family 3 (its reservation is live).
  ASSERT_TRUE(store::SeekFamily(other->areas(), 3));
  bool stale = false;
  ASSERT_TRUE(store::TakeFamily(*other->areas().At(store::kAreaLista), &stale).ok());
  w_->s().MOPCION = "3";
  w_->Type("3");
  w_->con().Press(kEnter);
  w_->Type("+");
  ENTRAMAN(w_->sh());
  EXPECT_EQ(w_->At(23, 4, 46), "¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR ");
  EXPECT_TRUE(store::SeekFamily(w_->areas(), 3));
  EXPECT_EQ(Items(*w_, 3), 2);
  // Nobody else can start while maintenance runs, and after it the
  // tables are shared again.
  EXPECT_TRUE(other->areas().CloseAll().ok());
  other.reset();
  ASSERT_TRUE(table::LockMaintenanceTables(w_->areas()).ok());
  Workstation late(dir_.path());
  EXPECT_TRUE(store::OpenPermanentTables(dir_.path(), late.areas()).IsLocked());
  table::EndMaintenance(w_->areas());
  EXPECT_TRUE(store::OpenPermanentTables(dir_.path(), late.areas()).ok());
  EXPECT_TRUE(late.areas().CloseAll().ok());
  // With everyone out, the family's mark was stale: it can be deleted.
  w_->s().MOPCION = "3";
  w_->Type("3");
  w_->con().Press(kEnter);
  w_->Type("+");
  ENTRAMAN(w_->sh());
  EXPECT_FALSE(store::SeekFamily(w_->areas(), 3));
  EXPECT_EQ(Items(*w_, 3), 0);
}

// A fault of the lock system is said as what it is, not as another user;
// nothing is rebuilt and every table is shared again.
TEST_F(MaintenanceTest, LockSystemFaultIsNotAnotherUser) {
  w_->s().MOPCION = "1";
  w_->con().Press(kEnter);  // the key after the message
  {
    os::fault::Armed fail(os::fault::Op::kLock, 1, ENOLCK);
    ENTRAMAN(w_->sh());
  }
  EXPECT_TRUE(w_->Shows("IOError")) << w_->con().Dump();
  EXPECT_FALSE(w_->Shows("HAY OTRO USUARIO"));
  EXPECT_EQ(Mark(*w_, 1), "R ");
  EXPECT_EQ(Items(*w_, 2), 2);
  for (int area = store::kAreaTexto; area <= store::kAreaLista; ++area)
    EXPECT_FALSE(w_->areas().At(area)->InExclusiveUse()) << area;
}

TEST_F(MaintenanceTest, DeletingAFamilyKeepsItsNumberTaken) {
  w_->s().MOPCION = "3";
  w_->Type("7");  // not in the register
  w_->con().Press(kEnter);
  w_->Type("3");
  w_->con().Press(kEnter);
  w_->Type("+");
  ENTRAMAN(w_->sh());
  EXPECT_FALSE(store::SeekFamily(w_->areas(), 3));
  EXPECT_EQ(Items(*w_, 3), 0);
  EXPECT_EQ(Items(*w_, 2), 2);
  EXPECT_TRUE(store::SeekFamily(w_->areas(), 2));
  // The records stay in the files, deleted: the number remains taken.
  w_->areas().SetDeletedVisible(true);
  EXPECT_TRUE(store::SeekFamily(w_->areas(), 3));
  EXPECT_TRUE(w_->areas().At(store::kAreaLista)->Deleted());
  w_->areas().SetDeletedVisible(false);
}

TEST_F(MaintenanceTest, DeletingAsksAgainForAnArchivedFamily) {
  table::WorkAreas& a = w_->areas();
  ASSERT_TRUE(store::SeekFamily(a, 2));
  ASSERT_TRUE(table::RECLOCK(a, 0).ok());
  ASSERT_TRUE(a.Current()->PutString("RENIMPRES", " 4").ok());
  ASSERT_TRUE(a.Current()->Commit().ok());
  EXPECT_TRUE(a.UnlockAll().ok());
  w_->s().MOPCION = "3";
  w_->Type("2");
  w_->con().Press(kEnter);
  ENTRAMAN(w_->sh());  // the script ends at the next family prompt
  EXPECT_TRUE(w_->Shows("Está en el disquete con A:RENTA_4.DBF")) << w_->con().Dump();
  EXPECT_TRUE(store::SeekFamily(a, 2));
}

}  // namespace
}  // namespace declarix::office

#include "platform/os/file.h"
#include "shell/context.h"

namespace declarix::office {
namespace {

TEST_F(MaintenanceTest, ConfigurationIsSavedAndTheSoloMarkerFollowsIt) {
  w_->s().MOPCION = "4";
  w_->Type("+");  // revise
  // Printer: a device path; date, Windows printing, path: unchanged; then
  // printer check "-", page 72, sound "-", confirm "+", cursor 3, invoice
  // "+", file name "+", one at a time "+", copy "-", language "C" (full
  // fields move on by themselves).
  w_->Type("/dev/usb/lp0");
  w_->con().Press({kEnter, kEnter, kEnter, kEnter});
  w_->Type("-72-+3+++-C");
  w_->Type(" ");  // accept at the next "¿ CORRECTO ?"
  ENTRAMAN(w_->sh());
  const Settings& m = w_->s().mem;
  EXPECT_EQ(m.MMEMIMPRE, "-");
  EXPECT_EQ(w_->s().MLONG, 72);
  EXPECT_EQ(m.MMEMAVISO.value_or("?"), "");
  EXPECT_EQ(m.MMEMCONFIR.value_or("?"), "+");
  EXPECT_EQ(m.MMEMCURSOR.value_or(0), 3);
  EXPECT_EQ(m.MMEMFACTUR, "+");
  EXPECT_EQ(m.MMEMSOLO1, "+");
  EXPECT_EQ(m.MMEMLENGU, "C");
  EXPECT_EQ(m.MMEMPUERTO, "/dev/usb/lp0");
  EXPECT_TRUE(os::FileExists(dir_.File("RENSOLO1.POS")));
  Settings loaded;
  ASSERT_TRUE(shell::LoadSettings(dir_.File("RENMEMOR.MEM"), &loaded).ok());
  EXPECT_EQ(loaded.MMEMPAGINA.value_or(0), 72);
  EXPECT_EQ(loaded.MMEMCONFIR.value_or("?"), "+");
  EXPECT_EQ(loaded.MMEMPUERTO, "/dev/usb/lp0");
}

}  // namespace
}  // namespace declarix::office

#include <filesystem>

#include "store/schema.h"

namespace declarix::office {
namespace {

// Last year's tables in <root>/RENTA17: two families and four items.
void WriteLastYear(const std::string& folder) {
  std::filesystem::create_directories(folder);
  const std::string lista = folder + "/LISTA17.DBF", renta = folder + "/RENTA17.DBF";
  ASSERT_TRUE(Table::Create(lista, store::Lista18Structure()).ok());
  ASSERT_TRUE(Table::Create(renta, store::Renta18Structure()).ok());
  std::unique_ptr<Table> l, r;
  ASSERT_TRUE(Table::Open(lista, table::OpenMode::kExclusive, &l).ok());
  for (auto [family, decl] : {std::pair{5, 0}, std::pair{5, 1}, std::pair{12, 0}, std::pair{12, 1}}) {
    ASSERT_TRUE(l->Append().ok());
    ASSERT_TRUE(l->PutNumber("RENTANUM", family).ok());
    ASSERT_TRUE(l->PutNumber("DECLANUM", decl).ok());
    ASSERT_TRUE(l->PutString("ELEDECLAR", "I").ok());
    ASSERT_TRUE(l->PutString("CARACTER", "R ").ok());
    ASSERT_TRUE(l->PutNumber("CUOTA", 123456).ok());
    ASSERT_TRUE(l->PutString("DECLANOM", "ANTIGUO").ok());
    ASSERT_TRUE(l->Commit().ok());
  }
  ASSERT_TRUE(Table::Open(renta, table::OpenMode::kExclusive, &r).ok());
  struct Old { const char* apartado; const char* clave; int64_t valor; };
  for (const Old& o : {Old{"B ", "  ", 100000}, Old{"A ", "  ", 0}, Old{"  ", "01", 500000},
                       Old{"  ", "BA", 0}}) {
    ASSERT_TRUE(r->Append().ok());
    ASSERT_TRUE(r->PutNumber("RENTANUM", 5).ok());
    ASSERT_TRUE(r->PutNumber("DECLANUM", 1).ok());
    ASSERT_TRUE(r->PutString("APARTADO", o.apartado).ok());
    ASSERT_TRUE(r->PutString("CLAVE", o.clave).ok());
    ASSERT_TRUE(r->PutNumber("VALOR", o.valor).ok());
    ASSERT_TRUE(r->PutNumber("VALOR1", 30000).ok());  // income of last year
    ASSERT_TRUE(r->PutNumber("VALOR2", 5000).ok());   // a property's share
    ASSERT_TRUE(r->PutNumber("VALOR20", 7).ok());
    ASSERT_TRUE(r->Commit().ok());
  }
}

TEST_F(MaintenanceTest, RecoveryBringsLastYearsFamiliesIntoAnEmptyYear) {
  TempDir root;
  WriteLastYear(root.path() + "/RENTA17");
  w_->s().root_dir = root.path();
  w_->s().MOPCION = "2";
  w_->con().Press(console::key::kEnter);  // directory RENTA17 as offered
  w_->Type("+");
  ENTRAMAN(w_->sh());
  table::WorkAreas& a = w_->areas();
  EXPECT_FALSE(store::SeekFamily(a, 1));  // this year's families are gone
  ASSERT_TRUE(store::SeekFamily(a, 12));
  Table* l = a.At(store::kAreaLista);
  std::string v;
  EXPECT_TRUE(l->GetString("ELEDECLAR", &v).ok());
  EXPECT_EQ(v, "0");
  EXPECT_TRUE(l->GetString("CARACTER", &v).ok());
  EXPECT_EQ(v, "  ");
  EXPECT_TRUE(l->GetString("PATIMPRES", &v).ok());
  EXPECT_EQ(v, "0 ");
  int64_t n = -1;
  EXPECT_TRUE(l->GetNumber("CUOTA", &n).ok());
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(l->GetNumber("DIAS", &n).ok());
  EXPECT_EQ(n, 365);
  // Items: the property, the wealth item and the bank account; the plain
  // income item is not carried over.
  Table* r = a.At(store::kAreaRenta);
  ASSERT_TRUE(r->SetOrder(0).ok());
  ASSERT_TRUE(r->GoTop().ok());
  std::vector<std::string> kept;
  for (bool ok = true; ok && !r->Eof(); ok = r->Skip(1).ok()) {
    std::string ap, cl;
    int64_t valor, ant, v1, v2, v20;
    EXPECT_TRUE(r->GetString("APARTADO", &ap).ok());
    EXPECT_TRUE(r->GetString("CLAVE", &cl).ok());
    EXPECT_TRUE(r->GetNumber("VALOR", &valor).ok());
    EXPECT_TRUE(r->GetNumber("VALORANT", &ant).ok());
    EXPECT_TRUE(r->GetNumber("VALOR1", &v1).ok());
    EXPECT_TRUE(r->GetNumber("VALOR2", &v2).ok());
    EXPECT_TRUE(r->GetNumber("VALOR20", &v20).ok());
    kept.push_back(ap + "/" + cl);
    EXPECT_EQ(valor, 0);
    EXPECT_EQ(v1, 0);
    if (ap == "B ") {
      EXPECT_EQ(ant, 100000);
      EXPECT_EQ(v2, 5000);
      EXPECT_EQ(v20, 7);
    } else {
      EXPECT_EQ(v2, 0);
    }
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"B /  ", "  /01", "  /BA"}));
  // A new family continues after the highest number brought over.
  int counter = 0;
  ASSERT_TRUE(store::ReadFamilyCounter(*a.At(store::kAreaTexto), &counter).ok());
  EXPECT_EQ(counter, 12);
  EXPECT_EQ(w_->s().mem.MMEMDIRANT, "RENTA17");
}

TEST_F(MaintenanceTest, RecoveryWithoutLastYearsFilesChangesNothing) {
  TempDir root;
  w_->s().root_dir = root.path();
  w_->s().MOPCION = "2";
  w_->Type("../X");  // not a plain folder name either
  w_->con().Press({console::key::kEnter, console::key::kEnter});
  ENTRAMAN(w_->sh());
  EXPECT_TRUE(w_->Shows("¡ NO ESTAN LOS FICHEROS EN EL DIRECTORIO")) << w_->con().Dump();
  EXPECT_TRUE(store::SeekFamily(w_->areas(), 1));
}

TEST_F(MaintenanceTest, ImportSkipsAnExportWithoutItsTable) {
  ASSERT_TRUE(os::RemoveFile(dir_.File("EMPDS18.DBF")).ok());
  std::string line = "0012" + std::string(64, 'X') + std::string(130 + 130 + 169, ' ');
  ASSERT_TRUE(os::WriteWholeFile(dir_.File("EMPDN18.TXT"), line + "\r\n" + line + "\r\n").ok());
  ASSERT_TRUE(os::WriteWholeFile(dir_.File("EMPDS18.TXT"), line + "\r\n").ok());
  w_->s().MOPCION = "5";
  w_->Type("+");
  ENTRAMAN(w_->sh());
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::Open(dir_.File("EMPDN18.DBF"), table::OpenMode::kShared, &t).ok());
  EXPECT_EQ(t->RecCount(), 2u);
  EXPECT_FALSE(os::FileExists(dir_.File("EMPDS18.DBF")));
}

}  // namespace
}  // namespace declarix::office
