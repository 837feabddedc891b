// Moving through a table: natural and index order, deleted records hidden or
// visible, seek by key prefix in the three item orders, equal keys, locate.
#include <gtest/gtest.h>

#include "platform/table/dbf.h"
#include "platform/table/table_support.h"

namespace declarix::table {
namespace {

using testing::AddItem;
using testing::CreateAndOpen;
using testing::Item;
using testing::Str;
using testing::TempDir;
using testing::WalkBackward;
using testing::WalkForward;

std::string Text(const Table& t) {
  std::string s = Str(t, "TEXTO");
  return s.substr(0, s.find(' '));
}

// Texts met reading forward from a seek while the key begins with `prefix`.
std::vector<std::string> Group(Table& t, const std::string& prefix) {
  std::vector<std::string> out;
  EXPECT_TRUE(t.Seek(prefix).ok());
  while (!t.Eof() && t.CurrentKey().compare(0, prefix.size(), prefix) == 0) {
    out.push_back(Text(t));
    EXPECT_TRUE(t.Skip(1).ok());
  }
  return out;
}

class ItemsTable : public ::testing::Test {
 protected:
  void SetUp() override {
    t_ = CreateAndOpen(dir_.File("ITEMS.DBF"), testing::ItemsStructure());
    ASSERT_TRUE(t_->OpenIndexes(testing::ItemIndexes(dir_)).ok());
  }
  TempDir dir_;
  std::unique_ptr<Table> t_;
};

TEST_F(ItemsTable, DeletedRecordsAreHiddenUnlessVisible) {
  // Records 1..6; 2 and 5 deleted. Keys put record 6 first and 1 last.
  const int families[] = {9, 3, 4, 5, 6, 1};
  for (int i = 0; i < 6; ++i) AddItem(*t_, {families[i], 1, "A ", "  ", "R" + std::to_string(i + 1)});
  for (uint32_t r : {2u, 5u}) {
    ASSERT_TRUE(t_->GoTo(r).ok());
    ASSERT_TRUE(t_->Delete().ok());
  }
  ASSERT_TRUE(t_->Commit().ok());
  struct Case {
    int order;
    bool visible;
    std::vector<uint32_t> forward;
    uint32_t count;
  };
  const Case cases[] = {
      {0, false, {1, 3, 4, 6}, 4},
      {0, true, {1, 2, 3, 4, 5, 6}, 6},
      {1, false, {6, 3, 4, 1}, 4},
      {1, true, {6, 2, 3, 4, 5, 1}, 6},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(t_->SetOrder(c.order).ok());
    t_->SetDeletedVisible(c.visible);
    EXPECT_EQ(WalkForward(*t_), c.forward) << "order " << c.order << " visible " << c.visible;
    std::vector<uint32_t> back(c.forward.rbegin(), c.forward.rend());
    EXPECT_EQ(WalkBackward(*t_), back) << "order " << c.order << " visible " << c.visible;
    uint32_t n = 0;
    ASSERT_TRUE(t_->Count(&n).ok());
    EXPECT_EQ(n, c.count);
    EXPECT_EQ(t_->RecCount(), 6u);  // the file still holds all six
  }
  // GoTo reaches a deleted record whatever the switch says.
  t_->SetDeletedVisible(false);
  ASSERT_TRUE(t_->GoTo(5).ok());
  EXPECT_EQ(t_->RecNo(), 5u);
  EXPECT_TRUE(t_->Deleted());
  // Recall brings it back into every walk.
  ASSERT_TRUE(t_->Recall().ok());
  ASSERT_TRUE(t_->SetOrder(1).ok());
  EXPECT_EQ(WalkForward(*t_), (std::vector<uint32_t>{6, 3, 4, 5, 1}));
}

TEST_F(ItemsTable, EdgesOfTheFile) {
  // Empty table: top is end and beginning of file at once.
  for (int order : {0, 1}) {
    ASSERT_TRUE(t_->SetOrder(order).ok());
    ASSERT_TRUE(t_->GoTop().ok());
    EXPECT_TRUE(t_->Eof());
    EXPECT_TRUE(t_->Bof());
    EXPECT_EQ(t_->RecNo(), 1u);
  }
  for (int i = 1; i <= 5; ++i) AddItem(*t_, {i, 1, "A ", "  ", "R" + std::to_string(i)});
  for (int order : {0, 1}) {
    ASSERT_TRUE(t_->SetOrder(order).ok());
    ASSERT_TRUE(t_->GoTop().ok());
    ASSERT_TRUE(t_->Skip(3).ok());
    EXPECT_EQ(t_->RecNo(), 4u);
    ASSERT_TRUE(t_->Skip(-2).ok());
    EXPECT_EQ(t_->RecNo(), 2u);
    ASSERT_TRUE(t_->Skip(-5).ok());  // before the first: stays on it
    EXPECT_TRUE(t_->Bof());
    EXPECT_FALSE(t_->Eof());
    EXPECT_EQ(t_->RecNo(), 1u);
    ASSERT_TRUE(t_->Skip(10).ok());
    EXPECT_TRUE(t_->Eof());
    EXPECT_EQ(t_->RecNo(), 6u);
    EXPECT_EQ(Str(*t_, "TEXTO"), std::string(70, ' '));  // blank record at end of file
    ASSERT_TRUE(t_->Skip(-1).ok());
    EXPECT_EQ(t_->RecNo(), 5u);
    ASSERT_TRUE(t_->GoTo(0).ok());
    EXPECT_TRUE(t_->Eof());
    ASSERT_TRUE(t_->GoTo(99).ok());
    EXPECT_TRUE(t_->Eof());
  }
}

TEST_F(ItemsTable, SeekByPrefixInTheThreeOrders) {
  // Family 5 and the families whose keys are nearest to it.
  const Item items[] = {
      {51, 1, "A ", "  ", "F51D1A"},  {5, 1, "A ", "  ", "F5D1A_1"},  {15, 1, "A ", "  ", "F15D1A"},
      {5, 2, "A ", "01", "F5D2A"},    {5, 1, "B ", "  ", "F5D1B"},    {5, 1, "A ", "03", "F5D1A_2"},
      {5, 0, "C1", "  ", "F5D0C1"},   {1, 5, "A ", "  ", "F1D5A"},    {5, 1, "  ", "01", "F5D1W01"},
      {5, 1, "A ", "  ", "F5D1A_3"},  {50, 1, "A ", "  ", "F50D1A"},  {998, 8, "DC", "  ", "F998"},
  };
  for (const Item& it : items) AddItem(*t_, it);
  struct Case {
    int order;
    std::string prefix;
    std::vector<std::string> texts;
    bool found;
  };
  const Case cases[] = {
      {1, "  51A", {"F5D1A_1", "F5D1A_2", "F5D1A_3"}, true},
      {1, "  51B", {"F5D1B"}, true},
      {1, "  5", {"F5D0C1", "F5D1W01", "F5D1A_1", "F5D1A_2", "F5D1A_3", "F5D1B", "F5D2A"}, true},
      {1, "  52", {"F5D2A"}, true},
      {1, "  53", {}, false},
      {2, "  5A ", {"F5D1A_1", "F5D1A_2", "F5D1A_3", "F5D2A"}, true},
      {2, "  5C1", {"F5D0C1"}, true},
      {3, "  5101", {"F5D1W01"}, true},
      {3, "  51  ", {"F5D1A_1", "F5D1B", "F5D1A_3"}, true},
      {3, "  51", {"F5D1A_1", "F5D1B", "F5D1A_3", "F5D1W01", "F5D1A_2"}, true},
      {1, " 51", {"F51D1A"}, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(t_->SetOrder(c.order).ok());
    EXPECT_EQ(Group(*t_, c.prefix), c.texts) << "order " << c.order << " \"" << c.prefix << "\"";
    ASSERT_TRUE(t_->Seek(c.prefix).ok());
    EXPECT_EQ(t_->Found(), c.found) << c.prefix;
  }
  // Not found lands on the next key; nothing greater: end of file.
  ASSERT_TRUE(t_->SetOrder(1).ok());
  ASSERT_TRUE(t_->Seek(" 16").ok());
  EXPECT_FALSE(t_->Found());
  EXPECT_EQ(Text(*t_), "F50D1A");
  ASSERT_TRUE(t_->Seek("999").ok());
  EXPECT_FALSE(t_->Found());
  EXPECT_TRUE(t_->Eof());

  // A deleted item is passed over by the seek; visible again on request.
  ASSERT_TRUE(t_->Seek("  51A").ok());
  ASSERT_TRUE(t_->Delete().ok());
  EXPECT_EQ(Group(*t_, "  51A"), (std::vector<std::string>{"F5D1A_2", "F5D1A_3"}));
  t_->SetDeletedVisible(true);
  EXPECT_EQ(Group(*t_, "  51A"), (std::vector<std::string>{"F5D1A_1", "F5D1A_2", "F5D1A_3"}));
  ASSERT_TRUE(t_->SetOrder(0).ok());
  EXPECT_TRUE(t_->Seek("  5").IsInvalidArgument());
}

TEST_F(ItemsTable, EqualKeysKeepInsertionOrderAcrossPages) {
  // 300 items of one group interleaved with another group, more than one
  // index page holds; then one item moves into the group and goes last.
  for (int i = 0; i < 300; ++i) {
    AddItem(*t_, {7, 1, "A ", "  ", "A" + std::to_string(i)});
    AddItem(*t_, {7, 1, "B ", "  ", "B" + std::to_string(i)});
  }
  std::vector<uint32_t> expect;
  for (uint32_t r = 1; r <= 600; r += 2) expect.push_back(r);
  std::vector<uint32_t> got;
  ASSERT_TRUE(t_->Seek("  71A").ok());
  while (!t_->Eof() && t_->CurrentKey() == "  71A ") {
    got.push_back(t_->RecNo());
    ASSERT_TRUE(t_->Skip(1).ok());
  }
  EXPECT_EQ(got, expect);
  // Backward through the same group.
  ASSERT_TRUE(t_->Seek("  71B").ok());
  ASSERT_TRUE(t_->Skip(-1).ok());
  std::vector<uint32_t> back;
  while (!t_->Bof() && t_->CurrentKey() == "  71A ") {
    back.push_back(t_->RecNo());
    ASSERT_TRUE(t_->Skip(-1).ok());
  }
  EXPECT_EQ(back, std::vector<uint32_t>(expect.rbegin(), expect.rend()));

  ASSERT_TRUE(t_->GoTo(2).ok());  // "B0" becomes an A item
  ASSERT_TRUE(t_->PutString("APARTADO", "A ").ok());
  ASSERT_TRUE(t_->Commit().ok());
  ASSERT_TRUE(t_->Seek("  71B").ok());
  ASSERT_TRUE(t_->Skip(-1).ok());
  EXPECT_EQ(t_->RecNo(), 2u);
  // A rebuild orders equal keys by record number.
  ASSERT_TRUE(t_->Reindex().ok());
  ASSERT_TRUE(t_->Seek("  71A").ok());
  ASSERT_TRUE(t_->Skip(1).ok());
  EXPECT_EQ(t_->RecNo(), 2u);
}

TEST_F(ItemsTable, KeyChangeMovesTheCurrentRecordInTheOrder) {
  for (int f : {1, 2, 3, 4}) AddItem(*t_, {f, 1, "A ", "  ", "F" + std::to_string(f)});
  ASSERT_TRUE(t_->Seek("  2").ok());
  ASSERT_TRUE(t_->PutNumber("RENTANUM", 9).ok());
  ASSERT_TRUE(t_->Skip(-1).ok());  // from the new place: after family 4
  EXPECT_EQ(Text(*t_), "F4");
  EXPECT_EQ(WalkForward(*t_), (std::vector<uint32_t>{1, 3, 4, 2}));
}

TEST_F(ItemsTable, LocateFromTopAndFromCurrent) {
  for (int i = 0; i < 10; ++i) AddItem(*t_, {10 - i, 1, "A ", "  ", "R" + std::to_string(i), i});
  auto even = [](const Table& t) { return testing::Num(t, "VALOR1") % 2 == 0; };
  // Order 1 runs by family: record 10 (family 1) first.
  ASSERT_TRUE(t_->Locate(even).ok());
  EXPECT_TRUE(t_->Found());
  EXPECT_EQ(t_->RecNo(), 9u);  // family 2, VALOR1 8
  ASSERT_TRUE(t_->Skip(1).ok());
  ASSERT_TRUE(t_->Locate(even, Table::From::kCurrent).ok());
  EXPECT_EQ(t_->RecNo(), 7u);
  ASSERT_TRUE(t_->SetOrder(0).ok());
  ASSERT_TRUE(t_->Locate(even).ok());
  EXPECT_EQ(t_->RecNo(), 1u);
  ASSERT_TRUE(t_->Locate([](const Table& t) { return testing::Num(t, "VALOR1") > 50; }).ok());
  EXPECT_FALSE(t_->Found());
  EXPECT_TRUE(t_->Eof());
  uint32_t n = 0;
  ASSERT_TRUE(t_->Count(&n, even).ok());
  EXPECT_EQ(n, 5u);
}

TEST(NumericKey, SeekNumberOnABareNumericField) {
  TempDir dir;
  auto t = CreateAndOpen(dir.File("LISTA.DBF"),
                         {{"RENTANUM", 'N', 3, 0}, {"DECLANUM", 'N', 1, 0}, {"NOMBRE", 'C', 10, 0}});
  ASSERT_TRUE(t->OpenIndexes({{dir.File("LISTA.NDX"), "RENTANUM"}}).ok());
  for (int f : {12, 5, 998, 50, 5}) {
    ASSERT_TRUE(t->Append().ok());
    ASSERT_TRUE(t->PutNumber("RENTANUM", f).ok());
  }
  ASSERT_TRUE(t->SeekNumber(5).ok());
  EXPECT_TRUE(t->Found());
  EXPECT_EQ(t->RecNo(), 2u);  // the first added of family 5
  EXPECT_EQ(t->CurrentKey(), "005");
  ASSERT_TRUE(t->Seek("50").ok());
  EXPECT_TRUE(t->Found());
  EXPECT_EQ(t->RecNo(), 4u);
  ASSERT_TRUE(t->SeekNumber(6).ok());
  EXPECT_FALSE(t->Found());
  EXPECT_EQ(t->RecNo(), 1u);  // lands on 12
  EXPECT_EQ(WalkForward(*t), (std::vector<uint32_t>{2, 5, 1, 4, 3}));
  EXPECT_TRUE(t->SeekNumber(1000).IsInvalidArgument());
}

}  // namespace
}  // namespace declarix::table
