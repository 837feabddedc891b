// The state fields of the family records changed through their one owner:
// under the record's lock, only from the state asked for, and a lock the
// lock system refuses writes nothing.
#include "store/family.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "platform/os/fault.h"
#include "platform/os/file.h"
#include "platform/table/reclock.h"
#include "store/delivered.h"
#include "store/schema.h"
#include "store/store.h"
#include "support/tempdir.h"

namespace declarix::store {
namespace {

class FamilyStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BuildDelivered(std::string(DX_SOURCE_DIR) + "/data", dir_.path()).ok());
    ASSERT_TRUE(os::RenameFile(dir_.File("LISTA18.RES"), dir_.File("LISTA18.DBF")).ok());
    ASSERT_TRUE(os::RenameFile(dir_.File("RENTA18.RES"), dir_.File("RENTA18.DBF")).ok());
    ASSERT_TRUE(OpenPermanentTables(dir_.path(), areas_).ok());
    areas_.Select(kAreaLista);
    ASSERT_TRUE(table::ADDREC(areas_, 0).ok());
    table::Table* t = areas_.Current();
    ASSERT_TRUE(t->PutNumber("RENTANUM", 5).ok());
    ASSERT_TRUE(t->PutNumber("DECLANUM", 0).ok());
    ASSERT_TRUE(t->PutString(field::kEledeclar, "0").ok());
    ASSERT_TRUE(t->PutString(field::kPatimpres, "0 ").ok());
    ASSERT_TRUE(t->Commit().ok());
    record_ = t->RecNo();
    ASSERT_TRUE(areas_.UnlockAll().ok());
  }
  void TearDown() override { (void)areas_.CloseAll(); }

  // The field as another workstation reads it from the file.
  std::string Stored(const char* name) {
    std::unique_ptr<table::Table> t;
    EXPECT_TRUE(table::Table::Open(dir_.File("LISTA18.DBF"), table::OpenMode::kShared, &t).ok());
    EXPECT_TRUE(t->GoTo(record_).ok());
    std::string v;
    EXPECT_TRUE(t->GetString(name, &v).ok());
    return v;
  }

  testing::TempDir dir_;
  table::WorkAreas areas_;
  uint32_t record_ = 0;
};

TEST_F(FamilyStateTest, SetOnlyFromTheStateAskedFor) {
  ASSERT_TRUE(SetState(areas_, record_, field::kEledeclar, kIncomeInPreparation, kNotActivated).ok());
  EXPECT_EQ(Stored(field::kEledeclar), " ");
  // Already in preparation: "only from 0" leaves it, an unconditional set writes.
  ASSERT_TRUE(SetState(areas_, record_, field::kEledeclar, "C", kNotActivated).ok());
  EXPECT_EQ(Stored(field::kEledeclar), " ");
  ASSERT_TRUE(SetState(areas_, record_, field::kPatimpres, kWealthPending).ok());
  EXPECT_EQ(Stored(field::kPatimpres), "  ");
  EXPECT_EQ(areas_.Current(), areas_.At(kAreaLista));
}

// A fault of the lock system is reported, and nothing reaches the file; a
// failed write of the record is reported as well.
TEST_F(FamilyStateTest, LockAndWriteFailuresAreReported) {
  {
    // A fault of the lock system is its own error, not another user.
    os::fault::Armed fail(os::fault::Op::kLock, 1, ENOLCK);
    const Status st = SetState(areas_, record_, field::kEledeclar, kIncomeInPreparation);
    EXPECT_TRUE(st.IsIOError()) << st.ToString();
  }
  EXPECT_EQ(Stored(field::kEledeclar), "0");
  {
    os::fault::Armed fail(os::fault::Op::kWrite, 1, EIO);
    const Status st = SetState(areas_, record_, field::kEledeclar, kIncomeInPreparation);
    EXPECT_FALSE(st.ok());
  }
  EXPECT_EQ(SetState(areas_, record_, field::kEledeclar, kIncomeInPreparation).ok(), true);
  EXPECT_EQ(Stored(field::kEledeclar), " ");
}

}  // namespace
}  // namespace declarix::store
