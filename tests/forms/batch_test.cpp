// The batch preparation through the screen (main-menu option 2, option 6):
// selection, quantity, confirmation, marking, families open elsewhere, the
// batch lock between workstations, and the submission files it leaves.

#include "forms/batch.h"

#include <gtest/gtest.h>

#include <fstream>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "forms/forms_fixture.h"
#include "forms/submission_format.h"
#include "platform/os/fault.h"
#include "platform/os/file.h"
#include "platform/table/reclock.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/select.h"
#include "shell/shell_fixture.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::forms {
namespace {

using console::key::kEnter;
using testing::InstallDelivered;
using testing::TempDir;
using testing::Workstation;

// A finished family as finishing leaves it: head record with the state,
// one record per declarant with its class and printed state, and one work
// income item per declarant.
struct Finished {
  int number;
  char state;          // ELEDECLAR: "I", "S" or "C"
  int declarants = 1;  // 1, or 2 with a spouse
  const char* caracter = "  ";
  const char* renimpres = "- ";
};

// Types a key script: "\r" is Enter, every other byte its own key.
void Script(Workstation& w, const std::string& keys) {
  for (char c : keys) {
    if (c == '\r') {
      w.con().Press(kEnter);
    } else {
      w.Type(std::string(1, c));
    }
  }
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDelivered(dir_.path());
    std::filesystem::create_directories(dir_.path() + "/data");
    // The data directory is a folder of the temporary root.
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      if (e.is_regular_file())
        std::filesystem::rename(e.path(), dir_.path() + "/data/" + e.path().filename().string());
    w_ = Start();
  }

  std::unique_ptr<Workstation> Start() {
    auto w = std::make_unique<Workstation>(dir_.path() + "/data");
    w->Type("-");
    w->con().Press(kEnter);
    EXPECT_TRUE(shell::RedStartUp(w->sh()));
    return w;
  }

  Workstation& w() { return *w_; }

  void Add(const Finished& f) {
    table::WorkAreas& areas = w().areas();
    auto record = [&](int decl, const std::string& name) {
      areas.Select(store::kAreaLista);
      ASSERT_TRUE(table::ADDREC(areas, 0).ok());
      table::Table* t = areas.Current();
      ASSERT_TRUE(t->PutNumber("RENTANUM", f.number).ok());
      ASSERT_TRUE(t->PutNumber("DECLANUM", decl).ok());
      ASSERT_TRUE(t->PutString("DECLANOM", name).ok());
      ASSERT_TRUE(t->PutNumber("COMUNIDAD", 9).ok());
      ASSERT_TRUE(t->PutDate("PERIODO", "20181231").ok());
      ASSERT_TRUE(t->PutNumber("DIAS", 365).ok());
      ASSERT_TRUE(t->PutString("TIPDECLAR", "O").ok());
      ASSERT_TRUE(t->PutString("RENIMPRES", f.renimpres).ok());
      if (decl == 0) {
        ASSERT_TRUE(t->PutString("CARACTER", f.caracter).ok());
        ASSERT_TRUE(t->PutString("ELEDECLAR", std::string(1, f.state)).ok());
        ASSERT_TRUE(t->PutString("PATIMPRES", "0 ").ok());
        if (f.declarants == 2) ASSERT_TRUE(t->PutString("CONYUCLA", "+").ok());
      }
      ASSERT_TRUE(t->Commit().ok());
    };
    const std::string name = "FAMILIA " + std::to_string(f.number);
    record(0, name);
    for (int d = 1; d <= f.declarants; ++d) record(d, name + " " + std::to_string(d));
    for (int d = 1; d <= f.declarants; ++d) {
      areas.Select(store::kAreaRenta);
      ASSERT_TRUE(table::ADDREC(areas, 0).ok());
      table::Table* t = areas.Current();
      ASSERT_TRUE(t->PutNumber("RENTANUM", f.number).ok());
      ASSERT_TRUE(t->PutNumber("DECLANUM", d).ok());
      ASSERT_TRUE(t->PutString("APARTADO", "A ").ok());
      ASSERT_TRUE(t->PutString("TEXTO", "EMPRESA").ok());
      ASSERT_TRUE(t->PutNumber(store::kRentaValorBase + 4, 2000000 + 100000 * d).ok());
      ASSERT_TRUE(t->PutNumber(store::kRentaValorBase + 2, 300000).ok());
      ASSERT_TRUE(t->Commit().ok());
    }
    EXPECT_TRUE(areas.UnlockAll().ok());
    areas.Select(store::kAreaLista);
  }

  std::string Field(int family, int decl, const char* field) {
    table::WorkAreas& areas = w().areas();
    areas.Select(store::kAreaLista);
    std::string v;
    if (store::GotoDeclarant(areas, family, decl) || (decl == 0 && store::SeekFamily(areas, family)))
      EXPECT_TRUE(areas.Current()->GetString(field, &v).ok());
    return v;
  }

  std::string File(int family, int decl) {
    return dir_.path() + "/AEAT/100/" + SubmissionFileName(family, decl);
  }

  // Writes a number that does not read into DIAS of the declarant's record.
  void DamageDays(int family, int decl) {
    ASSERT_TRUE(store::GotoDeclarant(w().areas(), family, decl));
    const uint32_t recno = w().areas().At(store::kAreaLista)->RecNo();
    size_t offset = 1;
    for (const table::FieldDef& f : store::Lista18Structure()) {
      if (f.name == "DIAS") break;
      offset += static_cast<size_t>(f.width);
    }
    std::fstream file(dir_.path() + "/data/LISTA18.DBF",
                      std::ios::in | std::ios::out | std::ios::binary);
    unsigned char h[12];
    file.read(reinterpret_cast<char*>(h), sizeof h);
    const size_t header = h[8] | (h[9] << 8), length = h[10] | (h[11] << 8);
    file.seekp(static_cast<std::streamoff>(header + (recno - 1) * length + offset));
    file.write("3x5", 3);
    ASSERT_TRUE(file.good());
  }

  // Main menu option 2 with a key script, from its menu.
  void Run(const std::string& keys) {
    Script(w(), keys);
    ENTRAIMP(w().sh());
  }

  TempDir dir_;
  std::unique_ptr<Workstation> w_;
  ScopedPageCatalogue stand_ins_{fixture::WithStandIns};
};

// Keys: option 6, limits 0 to 999 (Enter, Enter), quantity and Enter,
// "Borrar" blank, the confirmation, the marking, then "-" leaves the menu.
// One-key answers need no Enter.
std::string Keys(const std::string& quantity, const std::string& confirm, const std::string& mark) {
  return "6\r\r" + quantity + "\r " + confirm + mark + "-";
}

TEST_F(BatchTest, QuantityTwoOfFiveWritesAndMarksOnlyTwo) {
  for (int n = 1; n <= 5; ++n) Add({n, 'I'});
  Run(Keys("2", " ", "+"));
  EXPECT_TRUE(os::FileExists(File(1, 1)));
  EXPECT_TRUE(os::FileExists(File(2, 1)));
  for (int n = 3; n <= 5; ++n) EXPECT_FALSE(os::FileExists(File(n, 1))) << n;
  EXPECT_EQ(Field(1, 1, "RENIMPRES"), "+ ");
  EXPECT_EQ(Field(2, 1, "RENIMPRES"), "+ ");
  for (int n = 3; n <= 5; ++n) EXPECT_EQ(Field(n, 1, "RENIMPRES"), "- ") << n;
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(Field(n, 0, "CARACTER"), "  ") << n;
  // The next run takes the three left.
  Run(Keys("", " ", "+"));
  for (int n = 3; n <= 5; ++n) EXPECT_TRUE(os::FileExists(File(n, 1))) << n;
}

TEST_F(BatchTest, CountsJointAndSeparateReturnsAndRecordsTheClass) {
  Add({1, 'C', 2});
  Add({2, 'S', 2});
  Add({3, 'I', 1, "  ", "+O"});  // already printed
  w().s().mem.MMEMHACI = "+";
  Script(w(), "6\r\r");
  Script(w(), "\r  ");  // quantity as counted, no deletion, go
  Script(w(), "+-");
  ENTRAIMP(w().sh());
  EXPECT_TRUE(os::FileExists(File(1, 0)));
  EXPECT_TRUE(os::FileExists(File(2, 1)));
  EXPECT_TRUE(os::FileExists(File(2, 2)));
  EXPECT_FALSE(os::FileExists(File(3, 1)));
  EXPECT_EQ(Field(1, 0, "RENIMPRES"), "+O");
  EXPECT_EQ(Field(1, 1, "RENIMPRES"), "- ");
  EXPECT_EQ(Field(2, 2, "RENIMPRES"), "+O");
}

TEST_F(BatchTest, MinusAtTheConfirmationWritesNothingAndStillAsksTheMarking) {
  for (int n = 1; n <= 3; ++n) Add({n, 'I', 1, "  ", "  "});
  Script(w(), "6\r\r2\r -");
  Script(w(), "-");  // marking: processed, not printed
  Script(w(), "-");
  ENTRAIMP(w().sh());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/AEAT/100"));
  EXPECT_EQ(Field(1, 1, "RENIMPRES"), "- ");
  EXPECT_EQ(Field(2, 1, "RENIMPRES"), "- ");
  EXPECT_EQ(Field(3, 1, "RENIMPRES"), "  ");  // beyond the quantity
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(Field(n, 0, "CARACTER"), "  ") << n;
}

TEST_F(BatchTest, AFamilyOpenElsewhereIsNeitherCountedNorSelected) {
  Add({1, 'I'});
  Add({2, 'I'});
  Add({3, 'S', 2});
  std::unique_ptr<Workstation> editing = Start();
  ASSERT_TRUE(store::SeekFamily(editing->areas(), 2));
  bool stale = false;
  ASSERT_TRUE(store::TakeFamily(*editing->areas().At(store::kAreaLista), &stale).ok());
  // The head record stays locked by its workstation: the run passes the
  // family over at once instead of waiting for the lock.
  Script(w(), "6\r\r");
  const auto started = std::chrono::steady_clock::now();
  ENTRAIMP(w().sh());  // stops at the quantity prompt: the script ends
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
  EXPECT_TRUE(w().Shows("Cantidad para imprimir entre límites :   3")) << w().con().Dump();
  EXPECT_EQ(Field(2, 0, "CARACTER"), "R ");
  // Unanswered prompts clear the selection again.
  EXPECT_EQ(Field(1, 0, "CARACTER"), "  ");
  EXPECT_TRUE(editing->areas().UnlockAll().ok()); // the mark stays live without the record lock
  std::unique_ptr<Workstation> next = Start();
  Script(*next, "6\r\r\r  +-");
  ENTRAIMP(next->sh());
  EXPECT_FALSE(os::FileExists(File(2, 1)));
  EXPECT_EQ(Field(2, 1, "RENIMPRES"), "- ");
  EXPECT_EQ(Field(3, 2, "RENIMPRES"), "+ ");
}

// A batch killed after its count leaves "I" on the families it selected;
// nobody holds those marks any more. A later run over other limits neither
// takes them nor is blocked by them; a run whose limits include them
// clears them, takes the families and says so; a workstation meeting one
// opens the family.
TEST_F(BatchTest, AKilledRunsMarksNeitherBlockNorLeakIntoAnotherRange) {
  for (int n = 1; n <= 4; ++n) Add({n, 'I', 1, "I "});
  for (int n = 10; n <= 12; ++n) Add({n, 'I'});
  Script(w(), "6" "10\r20\r" "\r  +-");
  ENTRAIMP(w().sh());
  for (int n = 10; n <= 12; ++n) EXPECT_TRUE(os::FileExists(File(n, 1))) << n;
  for (int n = 1; n <= 4; ++n) {
    EXPECT_FALSE(os::FileExists(File(n, 1))) << n;
    EXPECT_EQ(Field(n, 1, "RENIMPRES"), "- ") << n;
    EXPECT_EQ(Field(n, 0, "CARACTER"), "I ") << n;  // outside the limits: not met
  }
  // A run over 1-2 takes its two families back and says the marks were old.
  std::unique_ptr<Workstation> next = Start();
  Script(*next, "6" "1\r2\r");
  ENTRAIMP(next->sh());  // the script ends at the quantity
  EXPECT_TRUE(next->Shows("Cantidad para imprimir entre límites :   2 ¡ RESERVA ANTERIOR LIBERADA !"))
      << next->con().Dump();
  EXPECT_EQ(Field(1, 0, "CARACTER"), "  ");  // cleared with the unanswered prompt
  EXPECT_EQ(Field(3, 0, "CARACTER"), "I ");
  // A workstation choosing family 3 gets it.
  std::unique_ptr<Workstation> desk = Start();
  desk->s().MMENSAJE = "";
  desk->Type("3");
  desk->con().Press(kEnter);
  EXPECT_EQ(shell::F_RENTA(desk->sh()), desk->s().MOPCION);
  EXPECT_EQ(Field(3, 0, "CARACTER"), "R ");
}

// A selection held by a run that is still going (another workstation's
// live marks) is never taken by a second run, even inside its limits.
TEST_F(BatchTest, LiveMarksOfAnotherRunAreNotTaken) {
  for (int n = 1; n <= 3; ++n) Add({n, 'I'});
  std::unique_ptr<Workstation> other = Start();
  int count = 0;
  const RecordLock lock = [&]() { return table::RECLOCK(other->areas(), 0); };
  ASSERT_TRUE(CountAndSelect(other->s(), 2, 2, lock, &count).ok());
  ASSERT_EQ(count, 1);
  std::vector<BatchReturn> mine;
  ASSERT_TRUE(SelectedReturns(w().s(), 999, 99, &mine).ok());
  EXPECT_TRUE(mine.empty());  // nothing selected by this workstation
  Script(w(), "6\r\r\r  +-");
  ENTRAIMP(w().sh());
  EXPECT_TRUE(os::FileExists(File(1, 1)));
  EXPECT_FALSE(os::FileExists(File(2, 1)));
  EXPECT_TRUE(os::FileExists(File(3, 1)));
  EXPECT_EQ(Field(2, 0, "CARACTER"), "I ");
  std::vector<BatchReturn> theirs;
  ASSERT_TRUE(SelectedReturns(other->s(), 999, 99, &theirs).ok());
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_EQ(theirs[0].family, 2);
  ASSERT_TRUE(ClearSelection(other->s(), 999, lock).ok());
  EXPECT_EQ(Field(2, 0, "CARACTER"), "  ");
}

TEST_F(BatchTest, RevisingTheLimitsUndoesTheFirstSelection) {
  for (int n = 1; n <= 4; ++n) Add({n, 'I'});
  // First limits 1-4, revised to 3-4: families 1 and 2 must not be taken.
  Script(w(), "6\r\r\r +");
  Script(w(), "3\r4\r\r  +-");
  ENTRAIMP(w().sh());
  EXPECT_FALSE(os::FileExists(File(1, 1)));
  EXPECT_FALSE(os::FileExists(File(2, 1)));
  EXPECT_TRUE(os::FileExists(File(3, 1)));
  EXPECT_TRUE(os::FileExists(File(4, 1)));
  EXPECT_EQ(Field(1, 1, "RENIMPRES"), "- ");
}

TEST_F(BatchTest, ReversedLimitsAreAskedAgainAndAnEmptyRangeSaysSo) {
  Add({5, 'I'});
  Script(w(), "6" "9\r1\r" "6\r9\r");
  ENTRAIMP(w().sh());
  EXPECT_TRUE(w().Shows("¡ NO HAY RENTAS ENTRE LOS LIMITES !")) << w().con().Dump();
  EXPECT_GE(w().con().bells(), 2);
}

TEST_F(BatchTest, DisabledOptionsTakeNoInput) {
  Script(w(), "1234578-");
  ENTRAIMP(w().sh());
  EXPECT_TRUE(w().Shows("Desactivada"));
  EXPECT_FALSE(w().Shows("PREPARAR DECLARACIONES PARA INTERNET"));
}

TEST_F(BatchTest, ASecondWorkstationIsRefused) {
  Add({1, 'I'});
  std::unique_ptr<Workstation> other = Start();
  ASSERT_TRUE(TakeBatchLock(other->areas()).ok());
  Script(w(), "6");  // the message waits for a key: none comes
  ENTRAIMP(w().sh());
  EXPECT_TRUE(w().Shows("¡ HAY OTRO USUARIO IMPRIMIENDO RENTAS CONTINUAS !")) << w().con().Dump();
  EXPECT_EQ(Field(1, 0, "CARACTER"), "  ");
  // Released by the other one, the run goes on.
  EXPECT_TRUE(other->areas().UnlockAll().ok());
  std::unique_ptr<Workstation> again = Start();
  Script(*again, "6\r\r\r  +-");
  ENTRAIMP(again->sh());
  EXPECT_TRUE(os::FileExists(File(1, 1)));
}

// A fault of the lock system on the batch lock runs nothing: no file, no
// mark, no family left reserved; it is said as the fault it is, not as
// another user printing.
TEST_F(BatchTest, ALockSystemFaultOnTheBatchLockRunsNothing) {
  Add({1, 'I'});
  {
    os::fault::Armed fail(os::fault::Op::kLock, 1, ENOLCK);
    Script(w(), "6");  // the message waits for a key: none comes
    ENTRAIMP(w().sh());
  }
  EXPECT_TRUE(w().Shows("IOError")) << w().con().Dump();
  EXPECT_FALSE(w().Shows("HAY OTRO USUARIO")) << w().con().Dump();
  {
    os::fault::Armed fail(os::fault::Op::kLock, 1, ENOLCK);
    EXPECT_TRUE(TakeBatchLock(w().areas()).IsIOError());
  }
  EXPECT_FALSE(os::FileExists(File(1, 1)));
  EXPECT_EQ(Field(1, 1, "RENIMPRES"), "- ");
  EXPECT_EQ(Field(1, 0, "CARACTER"), "  ");
}

// A file the disk refuses is not marked printed; the other returns of the
// run are written and marked.
TEST_F(BatchTest, AReturnWhoseFileFailedIsNotMarkedPrinted) {
  for (int n = 1; n <= 2; ++n) Add({n, 'I'});
  {
    os::fault::Armed fail(os::fault::Op::kRename, 1, EIO);
    Run(Keys("", " ", " +"));  // a key for the "NO PREPARADA" message, then the marking
  }
  EXPECT_FALSE(os::FileExists(File(1, 1)));
  EXPECT_EQ(Field(1, 1, "RENIMPRES"), "- ");
  EXPECT_TRUE(os::FileExists(File(2, 1)));
  EXPECT_EQ(Field(2, 1, "RENIMPRES"), "+ ");
  for (int n = 1; n <= 2; ++n) EXPECT_EQ(Field(n, 0, "CARACTER"), "  ") << n;
}

// A declarant record whose number field does not read (a damaged file) is
// not filed as zero: that return is not prepared nor marked, the others are.
TEST_F(BatchTest, ADamagedRecordIsNotFiledAsZero) {
  for (int n = 1; n <= 2; ++n) Add({n, 'I'});
  DamageDays(1, 1);
  Run(Keys("", " ", " +"));  // a key for the "NO PREPARADA" message, then the marking
  EXPECT_FALSE(os::FileExists(File(1, 1)));
  EXPECT_EQ(Field(1, 1, "RENIMPRES"), "- ");
  EXPECT_TRUE(os::FileExists(File(2, 1)));
  EXPECT_EQ(Field(2, 1, "RENIMPRES"), "+ ");
}

// The run as the command line makes it, with `builders` threads building
// the lines: each written file's name and bytes in the order written, and
// the returns refused.
struct RunResult {
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> refused;
};
RunResult PrepareWith(Session& s, table::WorkAreas& areas, int builders) {
  RunResult out;
  const RecordLock lock = [&areas]() { return table::RECLOCK(areas, 2); };
  int count = 0;
  EXPECT_TRUE(CountAndSelect(s, 0, 999, lock, &count).ok());
  std::vector<BatchReturn> returns;
  EXPECT_TRUE(SelectedReturns(s, 999, count, &returns).ok());
  BatchOutcome outcome;
  EXPECT_TRUE(PrepareReturns(s, returns, true, nullptr, &outcome, nullptr, builders).ok());
  for (const std::string& path : outcome.written) {
    std::string bytes;
    EXPECT_TRUE(os::ReadWholeFile(path, &bytes).ok());
    out.files.emplace_back(std::filesystem::path(path).filename().string(), bytes);
  }
  for (const auto& [r, why] : outcome.failed)
    out.refused.push_back(ReturnLabel(r) + ": " + why.message());
  EXPECT_TRUE(ClearSelection(s, 999, lock).ok());
  return out;
}

// Builders finish out of order; the files, their order and the refusals
// are those of one builder, a refused return in the middle of the run
// included; and the same without any builder thread.
TEST_F(BatchTest, ManyBuildersWriteWhatOneWritesInTheSameOrder) {
  for (int n = 1; n <= 9; ++n) Add({n, 'I', n % 3 == 0 ? 2 : 1});
  DamageDays(5, 1);
  const RunResult one = PrepareWith(w().s(), w().areas(), 1);
  ASSERT_EQ(one.files.size(), 11u);
  ASSERT_EQ(one.refused.size(), 1u);
  EXPECT_NE(one.refused[0].find("005/1"), std::string::npos) << one.refused[0];
  EXPECT_EQ(one.files.front().first, SubmissionFileName(1, 1));
  EXPECT_EQ(one.files.back().first, SubmissionFileName(9, 2));
  for (int builders : {2, 5, -1}) {  // -1: no thread, the run's own builds
    const RunResult many = PrepareWith(w().s(), w().areas(), builders);
    EXPECT_EQ(many.refused, one.refused) << builders;
    ASSERT_EQ(many.files.size(), one.files.size()) << builders;
    for (size_t i = 0; i < one.files.size(); ++i) {
      EXPECT_EQ(many.files[i].first, one.files[i].first) << builders << " " << i;
      EXPECT_TRUE(many.files[i].second == one.files[i].second) << builders << " " << one.files[i].first;
    }
  }
}

}  // namespace
}  // namespace declarix::forms
