// Indexes through the table: built when missing, rebuilt when damaged, kept
// current by every append, key write and deletion.
#include <gtest/gtest.h>

#include <functional>

#include "platform/table/dbf.h"
#include "platform/table/table_support.h"

namespace declarix::table {
namespace {

using testing::AddItem;
using testing::ExpectIndexesMatchRecords;
using testing::ItemIndexes;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Each test starts from 120 items with the three item indexes. The field values cycle with periods
// of 7, 3, 2 and 5, so many records share keys.
class IndexFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    specs_ = ItemIndexes(dir_);
    auto t = testing::CreateAndOpen(dir_.File("ITEMS.DBF"), testing::ItemsStructure());
    ASSERT_TRUE(t->OpenIndexes(specs_).ok());
    for (int i = 0; i < 120; ++i)
      AddItem(*t, {i % 7 + 1, i % 3, i % 2 ? "A " : "B ", i % 5 ? "  " : "01", "T"});
  }
  // The report may be null, as in BadExpressionsAndOrders.
  std::unique_ptr<Table> Reopen(IndexReport* report) {
    std::unique_ptr<Table> t;
    EXPECT_TRUE(Table::Open(dir_.File("ITEMS.DBF"), OpenMode::kShared, &t).ok());
    Status s = t->OpenIndexes(specs_, report);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return t;
  }
  TempDir dir_;
  std::vector<IndexFile> specs_;
};

// Only the deleted first index may be written. The byte compares prove that the other two files
// were left alone.
TEST_F(IndexFiles, OnlyTheMissingFileIsBuilt) {
  ASSERT_EQ(std::remove(specs_[0].path.c_str()), 0);
  const std::string second = ReadBytes(specs_[1].path);
  const std::string third = ReadBytes(specs_[2].path);
  IndexReport report;
  auto t = Reopen(&report);
  EXPECT_EQ(report.built_missing, std::vector<std::string>{specs_[0].path});
  EXPECT_TRUE(report.rebuilt_damaged.empty());
  EXPECT_EQ(ReadBytes(specs_[1].path), second);
  EXPECT_EQ(ReadBytes(specs_[2].path), third);
  EXPECT_EQ(t->Order(), 1);
  ExpectIndexesMatchRecords(*t);
}

// The last two damages leave an index file that is sound but built from another expression. It
// must still be found not to match its spec and be rebuilt.
TEST_F(IndexFiles, DamagedFilesAreRebuiltAndReported) {
  struct Damage {
    const char* name;
    std::function<void(const std::string&)> apply;
  };
  const Damage damages[] = {
      {"garbage", [](const std::string& p) { WriteBytes(p, std::string(4096, 'x')); }},
      {"empty", [](const std::string& p) { WriteBytes(p, ""); }},
      {"cut header", [](const std::string& p) { WriteBytes(p, ReadBytes(p).substr(0, 100)); }},
      {"bad signature",
       [](const std::string& p) {
         std::string b = ReadBytes(p);
         b[0] = 0x55;
         WriteBytes(p, b);
       }},
      {"index of a shorter key",
       [&](const std::string& p) {
         std::unique_ptr<Table> t;
         ASSERT_TRUE(Table::Open(dir_.File("ITEMS.DBF"), OpenMode::kShared, &t).ok());
         ASSERT_TRUE(t->BuildIndex(p, "CLAVE").ok());
       }},
      {"index of another key of the same length",
       [&](const std::string& p) {
         std::unique_ptr<Table> t;
         ASSERT_TRUE(Table::Open(dir_.File("ITEMS.DBF"), OpenMode::kShared, &t).ok());
         ASSERT_TRUE(t->BuildIndex(p, testing::kKeyFamDeclSec).ok());
       }},
  };
  // Every damage is applied to the file that the previous round rebuilt, so each round starts from
  // a good index.
  for (const Damage& d : damages) {
    d.apply(specs_[1].path);
    IndexReport report;
    auto t = Reopen(&report);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(report.built_missing.empty()) << d.name;
    EXPECT_EQ(report.rebuilt_damaged, std::vector<std::string>{specs_[1].path}) << d.name;
    ASSERT_EQ(t->IndexCount(), 3);
    ExpectIndexesMatchRecords(*t);
  }
}

TEST_F(IndexFiles, EveryWriteKeepsAllIndexesCurrent) {
  IndexReport report;
  auto t = Reopen(&report);
  ASSERT_TRUE(report.built_missing.empty() && report.rebuilt_damaged.empty());
  // A fixed pseudo-random mix of appends, key changes and deletions.
  uint32_t seed = 12345;
  // A linear congruential step that uses the high bits. The fixed seed repeats the same sequence
  // on every run.
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 400; ++step) {
    uint32_t what = next(4);
    if (what == 0) {
      ASSERT_TRUE(t->Append().ok());
      ASSERT_TRUE(t->PutNumber("RENTANUM", next(20) + 1).ok());
      ASSERT_TRUE(t->PutString("APARTADO", next(2) ? "C1" : "A ").ok());
      continue;  // committed by the next move
    }
    // The record is picked from 1 up to the current count, including records appended earlier in
    // the loop.
    ASSERT_TRUE(t->GoTo(next(t->RecCount()) + 1).ok());
    // The table is open shared, so each write needs the record lock first.
    ASSERT_TRUE(t->LockRecord().ok());
    Status s = what == 1   ? t->PutNumber("DECLANUM", next(9))
               : what == 2 ? t->PutString("CLAVE", next(2) ? "02" : "  ")
                           : (next(2) ? t->Delete() : t->Recall());
    ASSERT_TRUE(s.ok()) << s.ToString();
    ASSERT_TRUE(t->PutString("TEXTO", "changed").ok());  // no key: no index work
  }
  ASSERT_TRUE(t->Unlock().ok());
  ExpectIndexesMatchRecords(*t);
  // A blank appended record is indexed with its blank keys.
  ASSERT_TRUE(t->Append().ok());
  ASSERT_TRUE(t->Commit().ok());
  // A blank record's key in the current order is found at the last record number, which shows the
  // blank record was indexed.
  ASSERT_TRUE(t->Seek("  00  ").ok());
  EXPECT_TRUE(t->Found());
  EXPECT_EQ(t->RecNo(), t->RecCount());
  ExpectIndexesMatchRecords(*t);
}

// Order 4 is past the three open indexes, and -1 is refused, while order 3 is accepted.
TEST_F(IndexFiles, BadExpressionsAndOrders) {
  auto t = Reopen(nullptr);
  EXPECT_TRUE(t->BuildIndex(dir_.File("X.NDX"), "NOSUCH").IsInvalidArgument());
  EXPECT_TRUE(t->OpenIndexes({{dir_.File("Y.NDX"), "str(CLAVE,2)"}}).IsInvalidArgument());
  EXPECT_TRUE(t->SetOrder(4).IsInvalidArgument());
  EXPECT_TRUE(t->SetOrder(-1).IsInvalidArgument());
  ASSERT_TRUE(t->SetOrder(3).ok());
  EXPECT_EQ(t->Order(), 3);
  // An index opened without an expression uses the one in its header.
  std::unique_ptr<Table> other;
  ASSERT_TRUE(Table::Open(dir_.File("ITEMS.DBF"), OpenMode::kShared, &other).ok());
  // With no expression given, the index takes the expression stored in its file.
  ASSERT_TRUE(other->OpenIndex(specs_[1].path).ok());
  EXPECT_EQ(other->IndexKey(1)->text(), testing::kKeyFamSecDecl);
  // The same key written another way is the same index.
  ASSERT_TRUE(other->OpenIndex(specs_[2].path, "STR(RENTANUM, 3) + STR(DECLANUM, 1) + clave").ok());
  EXPECT_EQ(other->IndexCount(), 2);
}

}  // namespace
}  // namespace declarix::table
