#include "shell/startup_files.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "store/delivered.h"
#include "store/schema.h"
#include "support/tempdir.h"

namespace declarix::shell {
namespace {

using os::FileExists;
using table::OpenMode;
using table::Table;

class StartupFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store::BuildDelivered(std::string(DX_SOURCE_DIR) + "/data", dir_.path()).ok());
  }
  std::string F(const char* n) { return dir_.File(n); }
  std::string Content(const char* n) {
    std::string s;
    EXPECT_TRUE(os::ReadWholeFile(F(n), &s).ok()) << n;
    return s;
  }
  // A family register of an older structure with two named people.
  void WriteOldRegister(const char* name) {
    table::Structure old = {{"RENTANUM", 'N', 3, 0}, {"DECLANUM", 'N', 1, 0},
                            {"DECLANOM", 'C', 35, 0}, {"OBSOLETO", 'C', 4, 0}};
    ASSERT_TRUE(Table::Create(F(name), old).ok());
    std::unique_ptr<Table> t;
    ASSERT_TRUE(Table::Open(F(name), OpenMode::kExclusive, &t).ok());
    for (int i = 1; i <= 2; ++i) {
      ASSERT_TRUE(t->Append().ok());
      ASSERT_TRUE(t->PutNumber("RENTANUM", 7).ok());
      ASSERT_TRUE(t->PutNumber("DECLANUM", i - 1).ok());
      ASSERT_TRUE(t->PutString("DECLANOM", i == 1 ? "GARCIA PEREZ" : "LOPEZ RUIZ").ok());
      ASSERT_TRUE(t->Commit().ok());
    }
    ASSERT_TRUE(t->Close().ok());
  }
  testing::TempDir dir_;
};

TEST_F(StartupFilesTest, FirstStartTurnsTheTemplatesIntoTheTables) {
  ASSERT_TRUE(InstallSettingsTemplate(dir_.path()).ok());
  Rotation r;
  ASSERT_TRUE(RotateYearFiles(dir_.path(), &r).ok());
  EXPECT_EQ(r, Rotation::kFirstInstall);
  for (const char* n : {"LISTA18.DBF", "RENTA18.DBF", "RENMEMOR.MEM"}) EXPECT_TRUE(FileExists(F(n)));
  for (const char* n : {"LISTA18.RES", "RENTA18.RES", "RENMEMOR.RES"}) EXPECT_FALSE(FileExists(F(n)));
  // A second start finds nothing to do.
  ASSERT_TRUE(RotateYearFiles(dir_.path(), &r).ok());
  EXPECT_EQ(r, Rotation::kNothing);
}

TEST_F(StartupFilesTest, CarryOverKeepsThreeGenerationsAndEveryRecord) {
  WriteOldRegister("LISTA18.DBF");
  ASSERT_TRUE(os::WriteWholeFile(F("LISTA18.DB1"), "gen1").ok());
  ASSERT_TRUE(os::WriteWholeFile(F("LISTA18.DB2"), "gen2").ok());
  ASSERT_TRUE(os::WriteWholeFile(F("LISTA18.DB3"), "gen3").ok());
  ASSERT_TRUE(os::WriteWholeFile(F("LISTA18.PAI"), "").ok());
  ASSERT_TRUE(os::WriteWholeFile(F("LISTA18.NDX"), "stale").ok());
  ASSERT_TRUE(os::RenameFile(F("RENTA18.RES"), F("RENTA18.DBF")).ok());
  std::string old_register = Content("LISTA18.DBF");

  Rotation r;
  ASSERT_TRUE(RotateYearFiles(dir_.path(), &r).ok());
  EXPECT_EQ(r, Rotation::kCarriedOver);
  EXPECT_EQ(Content("LISTA18.DB3"), "gen2");
  EXPECT_EQ(Content("LISTA18.DB2"), "gen1");
  EXPECT_EQ(Content("LISTA18.DB1"), old_register);
  for (const char* n : {"LISTA18.PAI", "LISTA18.NDX", "LISTA18.RES"}) EXPECT_FALSE(FileExists(F(n)));

  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::Open(F("LISTA18.DBF"), OpenMode::kShared, &t).ok());
  EXPECT_EQ(t->FieldCount(), static_cast<int>(store::Lista18Structure().size()));
  ASSERT_EQ(t->RecCount(), 2u);
  std::string name;
  ASSERT_TRUE(t->GoTo(2).ok());
  ASSERT_TRUE(t->GetString("DECLANOM", &name).ok());
  EXPECT_EQ(name.substr(0, 10), "LOPEZ RUIZ");
}

TEST_F(StartupFilesTest, TemplatesBesideCurrentTablesAreDropped) {
  ASSERT_TRUE(os::CopyFile(F("LISTA18.RES"), F("LISTA18.DBF")).ok());
  ASSERT_TRUE(os::CopyFile(F("RENTA18.RES"), F("RENTA18.DBF")).ok());
  Rotation r;
  ASSERT_TRUE(RotateYearFiles(dir_.path(), &r).ok());
  EXPECT_EQ(r, Rotation::kTemplatesDropped);
  EXPECT_FALSE(FileExists(F("LISTA18.RES")));
  EXPECT_FALSE(FileExists(F("RENTA18.RES")));
  EXPECT_TRUE(FileExists(F("LISTA18.DBF")));
}

TEST_F(StartupFilesTest, OlderStructureIsSetAsideAndTheYearStartsEmpty) {
  WriteOldRegister("LISTA18.DBF");
  ASSERT_TRUE(os::WriteWholeFile(F("RENTA18.DBF"), "old items").ok());
  ASSERT_TRUE(os::WriteWholeFile(F("LISTA18.PDF"), "older still").ok());
  std::string old_register = Content("LISTA18.DBF");
  Rotation r;
  ASSERT_TRUE(RotateYearFiles(dir_.path(), &r).ok());
  EXPECT_EQ(r, Rotation::kOlderSetAside);
  EXPECT_EQ(Content("LISTA18.PDF"), old_register);
  EXPECT_EQ(Content("RENTA18.PDF"), "old items");
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::Open(F("LISTA18.DBF"), OpenMode::kShared, &t).ok());
  EXPECT_EQ(t->RecCount(), 0u);
  EXPECT_GE(t->FieldCount(), store::kListaCurrentFieldCount);
}

TEST_F(StartupFilesTest, ResidenceCorrectionClearsEveryFlagOnceAnswered) {
  ASSERT_TRUE(RotateYearFiles(dir_.path()).ok());
  {
    std::unique_ptr<Table> t;
    ASSERT_TRUE(Table::Open(F("LISTA18.DBF"), OpenMode::kExclusive, &t).ok());
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(t->Append().ok());
      for (const char* f : {"DECLABOR", "CONYUBOR", "HIJO1BOR", "HIJO6BOR"})
        ASSERT_TRUE(t->PutString(f, "+").ok());
      if (i == 1) ASSERT_TRUE(t->Delete().ok());
      ASSERT_TRUE(t->Commit().ok());
    }
  }
  ASSERT_TRUE(os::WriteWholeFile(F("LISTA18.NDX"), "x").ok());
  EXPECT_TRUE(ResidenceQuestionPending(dir_.path()));
  ASSERT_TRUE(ClearNonResidentFlags(dir_.path()).ok());
  ASSERT_TRUE(MarkResidenceAnswered(dir_.path()).ok());
  EXPECT_FALSE(ResidenceQuestionPending(dir_.path()));
  EXPECT_FALSE(FileExists(F("LISTA18.NDX")));
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::Open(F("LISTA18.DBF"), OpenMode::kShared, &t).ok());
  t->SetDeletedVisible(true);
  for (uint32_t r = 1; r <= 3; ++r) {
    ASSERT_TRUE(t->GoTo(r).ok());
    for (const char* f : {"DECLABOR", "CONYUBOR", "HIJO1BOR", "HIJO6BOR"}) {
      std::string v;
      ASSERT_TRUE(t->GetString(f, &v).ok());
      EXPECT_EQ(v, " ") << f << " of record " << r;
    }
  }
}

TEST_F(StartupFilesTest, AnsweredResidenceQuestionStaysAnsweredWithoutTheMarker) {
  ASSERT_TRUE(os::RemoveFile(F("RENRESID.NEG")).ok());
  ASSERT_TRUE(MarkResidenceAnswered(dir_.path()).ok());
  EXPECT_FALSE(ResidenceQuestionPending(dir_.path()));
}

TEST_F(StartupFilesTest, ImportOptionFollowsTheExportTextFiles) {
  EXPECT_FALSE(ImportFilesPresent(dir_.path()));
  ASSERT_TRUE(os::WriteWholeFile(F("EMPEM18.TXT"), "x").ok());
  EXPECT_TRUE(ImportFilesPresent(dir_.path()));
}

}  // namespace
}  // namespace declarix::shell
