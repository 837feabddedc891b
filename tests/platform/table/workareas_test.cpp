// Work areas: numbering, aliases, selection, and the operations over all
// open tables.
#include "platform/table/workareas.h"

#include <gtest/gtest.h>

#include "platform/table/reclock.h"
#include "platform/table/table_support.h"

namespace declarix::table {
namespace {

using testing::TempDir;

class Areas : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LISTA18.DBF", "RENTEXTO.DBF", "OTRA.DBF"}) {
      auto t = testing::CreateAndOpen(dir_.File(name), testing::ItemsStructure(1));
      for (int i = 1; i <= 3; ++i) testing::AddItem(*t, {i, 0, "  ", "  ", "X"});
    }
  }
  TempDir dir_;
};

TEST_F(Areas, NumbersAliasesAndSelection) {
  WorkAreas w;
  EXPECT_EQ(w.Current(), nullptr);
  ASSERT_TRUE(w.Use(5, dir_.File("LISTA18.DBF")).ok());
  ASSERT_TRUE(w.Use(2, dir_.File("RENTEXTO.DBF"), "texto").ok());
  EXPECT_EQ(w.CurrentArea(), 2);
  ASSERT_TRUE(w.Use(0, dir_.File("OTRA.DBF")).ok());  // lowest free area
  EXPECT_EQ(w.CurrentArea(), 1);
  EXPECT_EQ(w.Alias(5), "LISTA18");
  EXPECT_EQ(w.Alias(2), "TEXTO");
  ASSERT_TRUE(w.Select("Lista18").ok());
  EXPECT_EQ(w.CurrentArea(), 5);
  EXPECT_EQ(w.Current(), w.At(5));
  EXPECT_EQ(w.ByAlias("TEXTO"), w.At(2));
  EXPECT_TRUE(w.Select("NADA").IsInvalidArgument());
  EXPECT_EQ(w.CurrentArea(), 5);
  // An alias belongs to one area at a time.
  EXPECT_TRUE(w.Use(7, dir_.File("OTRA.DBF"), "TEXTO").IsInvalidArgument());
  EXPECT_EQ(w.At(7), nullptr);
  // Selecting an empty area is allowed; it has no table.
  w.Select(9);
  EXPECT_EQ(w.CurrentArea(), 9);
  EXPECT_EQ(w.Current(), nullptr);
  // A number outside the areas selects none: the next table operation finds
  // no table instead of working on the one selected before.
  for (int bad : {0, -1, WorkAreas::kMaxAreas + 1}) {
    w.Select(5);
    w.Select(bad);
    EXPECT_EQ(w.Current(), nullptr) << bad;
  }
  // A failed open leaves the area empty and selected.
  EXPECT_TRUE(w.Use(2, dir_.File("NOEXISTE.DBF")).IsNotFound());
  EXPECT_EQ(w.At(2), nullptr);
  EXPECT_EQ(w.AreaOf("TEXTO"), 0);
  ASSERT_TRUE(w.Close(5).ok());
  EXPECT_EQ(w.At(5), nullptr);
  ASSERT_TRUE(w.CloseAll().ok());
  EXPECT_EQ(w.At(1), nullptr);
}

TEST_F(Areas, SwitchesAndReleasesReachEveryTable) {
  WorkAreas w, other;
  ASSERT_TRUE(w.Use(2, dir_.File("RENTEXTO.DBF"), "TEXTO").ok());
  ASSERT_TRUE(w.At(2)->GoTo(2).ok());
  ASSERT_TRUE(w.At(2)->LockRecord().ok());
  ASSERT_TRUE(w.At(2)->Delete().ok());
  w.SetDeletedVisible(true);
  ASSERT_TRUE(w.Use(5, dir_.File("LISTA18.DBF")).ok());  // opened after the switch
  EXPECT_TRUE(w.At(5)->DeletedVisible());
  EXPECT_TRUE(w.At(2)->DeletedVisible());
  ASSERT_TRUE(w.At(5)->LockTable().ok());
  ASSERT_TRUE(w.At(5)->PutNumber("VALOR1", 4200).ok());

  ASSERT_TRUE(other.Use(2, dir_.File("RENTEXTO.DBF")).ok());
  ASSERT_TRUE(other.Use(5, dir_.File("LISTA18.DBF")).ok());
  EXPECT_TRUE(other.At(5)->LockTable().IsLocked());
  ASSERT_TRUE(other.At(2)->GoTo(2).ok());
  EXPECT_TRUE(other.At(2)->LockRecord().IsLocked());

  ASSERT_TRUE(w.FlushAll(true).ok());
  ASSERT_TRUE(other.At(5)->GoTo(1).ok());
  EXPECT_EQ(testing::Num(*other.At(5), "VALOR1"), 4200);
  ASSERT_TRUE(other.At(2)->GoTo(2).ok());
  EXPECT_TRUE(other.At(2)->Deleted());

  ASSERT_TRUE(w.UnlockAll().ok());
  EXPECT_TRUE(other.At(5)->LockTable().ok());
  EXPECT_TRUE(other.At(2)->LockRecord().ok());
  // Invisible again: the deleted record is passed over.
  w.SetDeletedVisible(false);
  EXPECT_EQ(testing::WalkForward(*w.At(2)), (std::vector<uint32_t>{1, 3}));
}

}  // namespace
}  // namespace declarix::table
