// The register as several workstations and damaged indexes leave it:
// workstations started together on a directory without indexes all write
// into the same index files; a family number is free only when the table
// agrees, so a damaged index never lets a number be handed out twice.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "platform/ntx/ntx.h"
#include "platform/os/file.h"
#include "platform/table/reclock.h"
#include "store/delivered.h"
#include "store/schema.h"
#include "store/store.h"
#include "support/tempdir.h"

namespace declarix::store {
namespace {

using table::Table;
using table::WorkAreas;

class RegisterCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BuildDelivered(std::string(DX_SOURCE_DIR) + "/data", dir_.path()).ok());
    ASSERT_TRUE(os::RenameFile(dir_.File("LISTA18.RES"), dir_.File("LISTA18.DBF")).ok());
    ASSERT_TRUE(os::RenameFile(dir_.File("RENTA18.RES"), dir_.File("RENTA18.DBF")).ok());
  }

  static bool AddHead(WorkAreas& areas, int family) {
    areas.Select(kAreaLista);
    if (!table::ADDREC(areas, 0).ok()) return false;
    Table* t = areas.Current();
    return t->PutNumber("RENTANUM", family).ok() && t->PutNumber("DECLANUM", 0).ok() && t->Commit().ok() &&
           t->Unlock().ok();
  }

  testing::TempDir dir_;
};

// Eight workstations start at once on a directory where no index exists
// yet; each builds what is missing and adds five families. Every family is
// found through the index afterwards, and every index equals a rebuild.
TEST_F(RegisterCrashTest, EightWorkstationsStartingTogetherWithoutIndexes) {
  constexpr int kStations = 8, kEach = 5;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> pids;
  for (int w = 0; w < kStations; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(go[1]);
      char c;
      if (::read(go[0], &c, 1) != 0) ::_exit(5);  // all start when the pipe closes
      WorkAreas areas;
      if (!OpenPermanentTables(dir_.path(), areas).ok()) ::_exit(3);
      for (int i = 0; i < kEach; ++i)
        if (!AddHead(areas, w * kEach + i + 1)) ::_exit(4);
      ::_exit(areas.CloseAll().ok() ? 0 : 6);
    }
    pids.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  WorkAreas areas;
  table::IndexReport report;
  ASSERT_TRUE(OpenPermanentTables(dir_.path(), areas, &report).ok());
  EXPECT_TRUE(report.built_missing.empty());
  EXPECT_TRUE(report.rebuilt_damaged.empty());
  for (int f = 1; f <= kStations * kEach; ++f) EXPECT_TRUE(SeekFamily(areas, f)) << "family " << f;
  for (int a : {kAreaTexto, kAreaRenta, kAreaLista}) {
    Table* t = areas.At(a);
    for (int o = 1; o <= t->IndexCount(); ++o) {
      std::vector<table::IndexEntry> have;
      ASSERT_TRUE(t->Index(o)->Verify().ok());
      ASSERT_TRUE(t->Index(o)->Scan(&have).ok());
      EXPECT_EQ(have.size(), t->RecCount()) << t->Index(o)->path();
    }
  }
}

// An index that lost a family (it reads as sound): the number is not free.
// The table is asked, the index rebuilt and the loss reported.
TEST_F(RegisterCrashTest, FamilyLostByTheIndexIsNotFree) {
  WorkAreas areas;
  ASSERT_TRUE(OpenPermanentTables(dir_.path(), areas).ok());
  for (int f = 1; f <= 60; ++f) ASSERT_TRUE(AddHead(areas, f));
  Table* lista = areas.At(kAreaLista);
  // Another engine's damage: family 34's entry gone from LISTA18.NDX.
  {
    std::unique_ptr<table::NtxIndex> ix;
    ASSERT_TRUE(table::NtxIndex::Open(dir_.File("LISTA18.NDX"), &ix).ok());
    ASSERT_TRUE(ix->Remove("034", 34).ok());
  }
  EXPECT_FALSE(SeekFamily(areas, 34));
  bool exists = false;
  ASSERT_TRUE(FindFamily(areas, 34, &exists).ok());
  EXPECT_TRUE(exists);
  const std::vector<std::string> notes = RepairNotes(areas);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("LISTA18.NDX"), std::string::npos);
  EXPECT_TRUE(SeekFamily(areas, 34));
  // A number nobody has is free, and costs no rebuild.
  ASSERT_TRUE(FindFamily(areas, 61, &exists).ok());
  EXPECT_FALSE(exists);
  EXPECT_TRUE(lista->TakeIndexRepairs().empty());
}

// An index damaged beyond reading is rebuilt by the seek and said; the
// family is found.
TEST_F(RegisterCrashTest, UnreadableIndexIsRebuiltBeforeAnyAnswer) {
  WorkAreas areas;
  ASSERT_TRUE(OpenPermanentTables(dir_.path(), areas).ok());
  for (int f = 1; f <= 30; ++f) ASSERT_TRUE(AddHead(areas, f));
  std::string bytes;
  ASSERT_TRUE(os::ReadWholeFile(dir_.File("LISTA18.NDX"), &bytes).ok());
  for (size_t i = 1024; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xFF);
  bytes[2] = static_cast<char>(bytes[2] + 1);  // a change, as every writer says
  {
    os::File f;
    ASSERT_TRUE(f.Open(dir_.File("LISTA18.NDX"), os::File::Mode::kReadWrite).ok());
    ASSERT_TRUE(f.WriteAt(0, bytes.data(), bytes.size()).ok());
  }
  bool exists = false;
  ASSERT_TRUE(FindFamily(areas, 17, &exists).ok());
  EXPECT_TRUE(exists);
  EXPECT_EQ(RepairNotes(areas).size(), 1u);
}

TEST(DamageTextTest, NamesTheFileAndTheWayOut) {
  EXPECT_EQ(DamageText(Status::Corruption("/x/LISTA18.NDX: keys out of order")),
            "\xAD LISTA18.NDX DA\xA5" "ADO ! Restaurar \xD6ndices");
  EXPECT_EQ(DamageText(Status::Corruption("/x/RENTA18.DBF: record count")),
            "\xAD RENTA18.DBF DA\xA5" "ADO ! Restaure una copia de seguridad");
}

}  // namespace
}  // namespace declarix::store
