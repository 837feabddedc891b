#include "store/delivered.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "store/schema.h"
#include "store/store.h"
#include "support/tempdir.h"

namespace declarix::store {
namespace {

using table::OpenMode;
using table::Table;

std::string TextOf(const std::string& path, uint32_t recno) {
  std::unique_ptr<Table> t;
  EXPECT_TRUE(Table::Open(path, OpenMode::kShared, &t).ok());
  std::string text;
  EXPECT_TRUE(t->GoTo(recno).ok());
  EXPECT_TRUE(t->GetString("TEXTO", &text).ok());
  return text;
}

// A new release brings new screen texts into an office's data directory
// and keeps what belongs to the office: the family counter and fee lines.
TEST(DeliveredTest, RefreshKeepsTheOfficesRecordsAndTakesTheNewTexts) {
  testing::TempDir release, office;
  ASSERT_TRUE(BuildDelivered(std::string(DX_SOURCE_DIR) + "/data", release.path()).ok());
  for (const char* f : {"RENTEXTO.DBF", "RENTABLA.DBF"})
    ASSERT_TRUE(os::CopyFile(release.File(f), office.File(f)).ok());
  const std::string texto = office.File("RENTEXTO.DBF");
  {
    std::unique_ptr<Table> t;
    ASSERT_TRUE(Table::Open(texto, OpenMode::kExclusive, &t).ok());
    ASSERT_TRUE(WriteFamilyCounter(*t, 42).ok());
    ASSERT_TRUE(t->GoTo(2).ok());
    ASSERT_TRUE(t->PutString("TEXTO", "HONORARIOS PROPIOS").ok());
    ASSERT_TRUE(t->GoTo(t->RecCount()).ok());  // a template line of an older release
    ASSERT_TRUE(t->PutString("TEXTO", "TEXTO ANTIGUO").ok());
    ASSERT_TRUE(t->Commit().ok());
  }
  ASSERT_TRUE(os::WriteWholeFile(office.File("RENTEXTO.NDX"), "stale").ok());

  ASSERT_TRUE(RefreshProgramTables(release.path(), office.path()).ok());
  EXPECT_EQ(TextOf(texto, 1).substr(60, 3), " 42");
  EXPECT_EQ(TextOf(texto, 2).substr(0, 18), "HONORARIOS PROPIOS");
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::Open(texto, OpenMode::kShared, &t).ok());
  const uint32_t last = t->RecCount();
  EXPECT_EQ(TextOf(texto, last), TextOf(release.File("RENTEXTO.DBF"), last));
  EXPECT_FALSE(os::FileExists(office.File("RENTEXTO.NDX")));
  for (const auto& e : std::filesystem::directory_iterator(office.path()))
    EXPECT_EQ(e.path().string().find('~'), std::string::npos) << e.path();
}

}  // namespace
}  // namespace declarix::store
