// Rebuilding the indexes of a table that another workstation has open: the
// other workstation must go on with the new tree, not with the file it had
// open before.
#include <gtest/gtest.h>

#include "platform/table/dbf.h"
#include "table_support.h"

namespace declarix::table::testing {
namespace {

TEST(ReindexTest, AnotherWorkstationWithTheTableOpenUsesTheRebuiltIndexes) {
  TempDir dir;
  const std::string path = dir.File("ITEMS.DBF");
  ASSERT_TRUE(Table::Create(path, ItemsStructure()).ok());
  std::unique_ptr<Table> a, b;
  ASSERT_TRUE(Table::Open(path, OpenMode::kShared, &a).ok());
  ASSERT_TRUE(a->OpenIndexes(ItemIndexes(dir)).ok());
  for (int f = 1; f <= 30; ++f) AddItem(*a, {f, 1, "A ", "  ", "X", f});
  ASSERT_TRUE(a->Unlock().ok());
  ASSERT_TRUE(Table::Open(path, OpenMode::kShared, &b).ok());
  ASSERT_TRUE(b->OpenIndexes(ItemIndexes(dir)).ok());
  ASSERT_TRUE(b->Seek("  7").ok());
  ASSERT_TRUE(b->Found());

  // Maintenance rebuilds every index while the other workstation has them
  // open; then both keep appending.
  ASSERT_TRUE(a->LockTable().ok());
  ASSERT_TRUE(a->Reindex().ok());
  ASSERT_TRUE(a->Unlock().ok());
  AddItem(*b, {31, 1, "A ", "  ", "Y", 31});
  ASSERT_TRUE(b->Unlock().ok());
  AddItem(*a, {32, 1, "A ", "  ", "Z", 32});
  ASSERT_TRUE(a->Unlock().ok());

  for (Table* t : {a.get(), b.get()}) {
    ExpectIndexesMatchRecords(*t);
    for (int f : {7, 31, 32}) {
      std::string key = std::to_string(f);
      key.insert(0, 3 - key.size(), ' ');
      ASSERT_TRUE(t->Seek(key).ok());
      EXPECT_TRUE(t->Found()) << "family " << f;
    }
  }
}

TEST(ReindexTest, DamagedIndexIsRebuiltInPlace) {
  TempDir dir;
  const std::string path = dir.File("ITEMS.DBF");
  ASSERT_TRUE(Table::Create(path, ItemsStructure()).ok());
  std::unique_ptr<Table> a;
  ASSERT_TRUE(Table::Open(path, OpenMode::kShared, &a).ok());
  ASSERT_TRUE(a->OpenIndexes(ItemIndexes(dir)).ok());
  for (int f = 1; f <= 5; ++f) AddItem(*a, {f, 1, "B ", "  ", "X", f});
  ASSERT_TRUE(a->Unlock().ok());
  const std::string ix = ItemIndexes(dir)[0].path;
  std::string bytes = ReadBytes(ix);
  bytes[4] = 0x7F;  // root pointer off a page boundary
  WriteBytes(ix, bytes);
  ASSERT_TRUE(a->LockTable().ok());
  ASSERT_TRUE(a->Reindex().ok());
  ASSERT_TRUE(a->Unlock().ok());
  ExpectIndexesMatchRecords(*a);
}

}  // namespace
}  // namespace declarix::table::testing
