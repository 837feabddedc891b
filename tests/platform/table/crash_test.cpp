// What a killed workstation or a full disk leaves, as the next one finds it:
// the end of a table left by an append cut short is mended when the table
// is opened; an index left in the middle of a change reads as damaged and
// is rebuilt in place, also under a workstation that already had it open;
// walks over keys out of order end; a failed append leaves the table as it
// was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <cstdio>
#include <unistd.h>

#include "platform/ntx/ntx.h"
#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "table_support.h"

namespace declarix::table::testing {
namespace {

// A table of `n` items with its three indexes, closed.
std::string MakeItems(const TempDir& dir, int n) {
  const std::string path = dir.File("ITEMS.DBF");
  EXPECT_TRUE(Table::Create(path, ItemsStructure()).ok());
  std::unique_ptr<Table> t;
  EXPECT_TRUE(Table::Open(path, OpenMode::kShared, &t).ok());
  EXPECT_TRUE(t->OpenIndexes(ItemIndexes(dir)).ok());
  for (int f = 1; f <= n; ++f) AddItem(*t, {f, 1, "A ", "  ", "ITEM " + std::to_string(f), f});
  EXPECT_TRUE(t->Close().ok());
  return path;
}

uint32_t HeaderCount(const std::string& bytes) {
  return static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8 |
         static_cast<uint8_t>(bytes[6]) << 16 | static_cast<uint8_t>(bytes[7]) << 24;
}

struct EndCase {
  const char* name;
  // The damage, given the file bytes, the header length and record length.
  std::function<void(std::string&, size_t, size_t)> damage;
  bool opens;
  uint32_t records;     // records after the open
  bool mended;          // a repair is reported
  size_t size_change;   // bytes the file ends with beyond header + records + 1
};

TEST(TableEndTest, AppendCutShortIsMendedAtOpen) {
  const std::vector<EndCase> cases = {
      // Killed between the record and its count: the blank record goes.
      {"uncounted blank record",
       [](std::string& b, size_t, size_t rl) { b.insert(b.size() - 1, std::string(rl, ' ')); }, true, 5, true, 0},
      // A full disk cut the record: the part goes.
      {"partial record",
       [](std::string& b, size_t, size_t rl) {
         b.pop_back();
         b += std::string(rl / 2, ' ');
       },
       true, 5, true, 0},
      // Bytes after the end-of-file mark are not part of the table.
      {"stray bytes after the mark", [](std::string& b, size_t, size_t) { b += "0123456789"; }, true, 5, false, 0},
      // No end-of-file mark at all is fine too.
      {"no end-of-file mark", [](std::string& b, size_t, size_t) { b.pop_back(); }, true, 5, false, size_t(-1)},
      // A complete uncounted record with data was not left by an append.
      {"uncounted record with data",
       [](std::string& b, size_t, size_t rl) { b.insert(b.size() - 1, " " + std::string(rl - 1, '7')); }, false, 0,
       false, 0},
      // A count beyond the records.
      {"count beyond the file", [](std::string& b, size_t, size_t) { b[4] = 9; }, false, 0, false, 0},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = MakeItems(dir, 5);
    std::string bytes = ReadBytes(path);
    const size_t hl = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
    const size_t rl = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
    c.damage(bytes, hl, rl);
    WriteBytes(path, bytes);
    std::unique_ptr<Table> t;
    Status s = Table::Open(path, OpenMode::kShared, &t);
    if (!c.opens) {
      EXPECT_TRUE(s.IsCorruption()) << s.ToString();
      EXPECT_NE(s.message().find("ITEMS.DBF"), std::string::npos) << "the file is named";
      EXPECT_EQ(ReadBytes(path), bytes) << "nothing is written";
      continue;
    }
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(t->RecCount(), c.records);
    EXPECT_EQ(!t->TakeOpenRepair().empty(), c.mended);
    ASSERT_TRUE(t->OpenIndexes(ItemIndexes(dir)).ok());
    ExpectIndexesMatchRecords(*t);
    AddItem(*t, {9, 1, "A ", "  ", "AFTER", 9});
    ASSERT_TRUE(t->Close().ok());
    const std::string after = ReadBytes(path);
    EXPECT_EQ(HeaderCount(after), c.records + 1);
    if (c.size_change != size_t(-1)) EXPECT_EQ(after.size(), hl + (c.records + 1) * rl + 1 + c.size_change);
  }
}

// The uncounted blank record may already be seen by a workstation that has
// the table open: it is kept, deleted and counted, not cut off under it.
TEST(TableEndTest, UncountedRecordSeenByAnotherWorkstationIsDeletedNotCut) {
  TempDir dir;
  const std::string path = MakeItems(dir, 3);
  std::string bytes = ReadBytes(path);
  const size_t rl = static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
  bytes.insert(bytes.size() - 1, std::string(rl, ' '));
  // The first opener is the other workstation (it mends too: it is alone);
  // so damage the file again after it opened.
  std::unique_ptr<Table> other, t;
  ASSERT_TRUE(Table::Open(path, OpenMode::kShared, &other).ok());
  {
    os::File f;  // in place: the other workstation has this very file open
    ASSERT_TRUE(f.Open(path, os::File::Mode::kReadWrite).ok());
    ASSERT_TRUE(f.WriteAt(0, bytes.data(), bytes.size()).ok());
  }
  ASSERT_TRUE(Table::Open(path, OpenMode::kShared, &t).ok());
  EXPECT_FALSE(t->TakeOpenRepair().empty());
  EXPECT_EQ(t->RecCount(), 4u);
  ASSERT_TRUE(t->GoTo(4).ok());
  EXPECT_TRUE(t->Deleted());
  uint32_t live = 0;
  ASSERT_TRUE(t->Count(&live).ok());
  EXPECT_EQ(live, 3u);
  EXPECT_EQ(HeaderCount(ReadBytes(path)), 4u);
}

// A full disk: the file may not grow past its size plus a few bytes (the
// limit cuts the record write short, as a full disk does). The append
// fails, and the table and its indexes are as they were.
TEST(TableFullDiskTest, FailedAppendLeavesTheTableAsItWas) {
  TempDir dir;
  const std::string path = MakeItems(dir, 40);
  const std::string before = ReadBytes(path);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    std::unique_ptr<Table> t;
    if (!Table::Open(path, OpenMode::kShared, &t).ok() || !t->OpenIndexes(ItemIndexes(dir)).ok()) ::_exit(3);
    struct rlimit lim;
    lim.rlim_cur = lim.rlim_max = before.size() + 20;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    Status s = t->Append();
    ::_exit(s.ok() ? 4 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the append must fail";
  EXPECT_EQ(ReadBytes(path), before) << "the table as it was";
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::Open(path, OpenMode::kShared, &t).ok());
  EXPECT_TRUE(t->TakeOpenRepair().empty());
  ASSERT_TRUE(t->OpenIndexes(ItemIndexes(dir)).ok());
  ExpectIndexesMatchRecords(*t);
  AddItem(*t, {41, 1, "A ", "  ", "WITH ROOM", 41});
  ExpectIndexesMatchRecords(*t);
}

// An index left with its update mark (a writer killed in the middle of a
// change) is rebuilt in place by the workstation that meets it, which
// reports it; a workstation that had it open goes on with the new tree.
TEST(TableIndexDamageTest, InterruptedChangeIsRebuiltByTheWorkstationThatMeetsIt) {
  TempDir dir;
  const std::string path = MakeItems(dir, 200);
  std::unique_ptr<Table> a, b;
  ASSERT_TRUE(Table::Open(path, OpenMode::kShared, &a).ok());
  ASSERT_TRUE(a->OpenIndexes(ItemIndexes(dir)).ok());
  ASSERT_TRUE(Table::Open(path, OpenMode::kShared, &b).ok());
  ASSERT_TRUE(b->OpenIndexes(ItemIndexes(dir)).ok());
  {
    std::unique_ptr<NtxIndex> killed;
    ASSERT_TRUE(NtxIndex::Open(ItemIndexes(dir)[0].path, &killed).ok());
    ASSERT_TRUE(killed->BeginUpdate().ok());
    ASSERT_TRUE(killed->Insert("999", 1).ok());
    killed->AbortUpdate();  // the process dies: the mark stays
  }
  std::unique_ptr<NtxIndex> probe;
  Status s = NtxIndex::Open(ItemIndexes(dir)[0].path, &probe);
  EXPECT_TRUE(s.IsCorruption()) << s.ToString();

  ASSERT_TRUE(a->Seek(" 77").ok());
  EXPECT_TRUE(a->Found());
  EXPECT_EQ(a->TakeIndexRepairs(), std::vector<std::string>{ItemIndexes(dir)[0].path});
  // The other workstation uses the rebuilt file (no repair of its own).
  AddItem(*b, {201, 1, "A ", "  ", "AFTER", 201});
  ASSERT_TRUE(b->Unlock().ok());
  EXPECT_TRUE(b->TakeIndexRepairs().empty());
  ExpectIndexesMatchRecords(*a);
  ExpectIndexesMatchRecords(*b);
}

// Keys out of order in a leaf: every walk ends (the damage is met, the
// index rebuilt, the walk completed), none goes on for ever.
TEST(TableIndexDamageTest, KeysOutOfOrderEndEveryWalk) {
  TempDir dir;
  const std::string path = MakeItems(dir, 300);
  const std::string ndx = ItemIndexes(dir)[0].path;
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Table::Open(path, OpenMode::kShared, &t).ok());
  ASSERT_TRUE(t->OpenIndexes(ItemIndexes(dir)).ok());
  // Another engine reverses the keys of the leftmost leaf (child 0 of the
  // root) in place and bumps the version, as a writer does.
  std::string bytes = ReadBytes(ndx);
  auto u16 = [&bytes](size_t o) {
    return static_cast<size_t>(static_cast<uint8_t>(bytes[o]) | static_cast<uint8_t>(bytes[o + 1]) << 8);
  };
  auto u32 = [&](size_t o) { return u16(o) | u16(o + 2) << 16; };
  const size_t root = u32(4);
  const size_t page = u32(root + u16(root + 2));
  ASSERT_GT(page, 0u) << "the case needs two levels";
  const size_t n = u16(page);
  ASSERT_GT(n, 4u);
  std::vector<size_t> slots;
  for (size_t i = 0; i < n; ++i) slots.push_back(u16(page + 2 + 2 * i));
  for (size_t i = 0; i < n; ++i) {
    bytes[page + 2 + 2 * i] = static_cast<char>(slots[n - 1 - i] & 0xFF);
    bytes[page + 3 + 2 * i] = static_cast<char>(slots[n - 1 - i] >> 8);
  }
  bytes[2] = static_cast<char>(bytes[2] + 1);
  {
    os::File f;
    ASSERT_TRUE(f.Open(ndx, os::File::Mode::kReadWrite).ok());
    ASSERT_TRUE(f.WriteAt(0, bytes.data(), bytes.size()).ok());
  }
  // The walk meets the damage, the index is rebuilt in place and said, and
  // the walk ends; the rebuilt index gives every record.
  uint32_t count = 0;
  ASSERT_TRUE(t->Count(&count).ok());
  EXPECT_EQ(t->TakeIndexRepairs(), std::vector<std::string>{ndx});
  ASSERT_TRUE(t->Count(&count).ok());
  EXPECT_EQ(count, 300u);
  EXPECT_EQ(WalkBackward(*t).size(), 300u);
  ExpectIndexesMatchRecords(*t);
}

}  // namespace
}  // namespace declarix::table::testing
