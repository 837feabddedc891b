// Crash safety of index files: a change cut short leaves the update mark,
// so the file reads as damaged (never as a sound tree that lost entries)
// until it is rebuilt in place; and every walk by Next or Prev ends on a
// damaged tree (keys out of order, an entry twice among equal keys).
#include <gtest/gtest.h>

#include <functional>

#include "platform/ntx/ntx.h"
#include "platform/ntx/ntx_support.h"

namespace declarix::table {
namespace {

using ntxtest::RawIndex;

const NtxKeyDef kKey{"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", 6, 0};

std::vector<IndexEntry> Entries(int families) {
  std::vector<IndexEntry> out;
  uint32_t recno = 0;
  for (int f = 1; f <= families; ++f)
    for (int d = 0; d <= 3; ++d) out.push_back({ntxtest::RentaKey(f, d, "A "), ++recno});
  return out;
}

TEST(NtxCrashTest, ChangeCutShortReadsAsDamagedUntilRebuiltInPlace) {
  ntxtest::ScratchDir dir;
  const std::string path = dir.File("RENTA18.NDX");
  const std::vector<IndexEntry> entries = Entries(300);
  ASSERT_TRUE(NtxIndex::Build(path, kKey, entries, nullptr).ok());
  std::unique_ptr<NtxIndex> reader, writer;
  ASSERT_TRUE(NtxIndex::Open(path, &reader).ok());
  ASSERT_TRUE(NtxIndex::Open(path, &writer).ok());

  // A writer that dies after its mark and some pages: enough inserts to
  // split pages, written as far as the mark, then given up.
  ASSERT_TRUE(writer->BeginUpdate().ok());
  for (uint32_t r = 0; r < 200; ++r) ASSERT_TRUE(writer->Insert(ntxtest::RentaKey(150, 9, "Z "), 5000 + r).ok());
  writer->AbortUpdate();
  EXPECT_EQ(RawIndex(ntxtest::ReadBytes(path)).U16(278) >> 8, 1) << "update mark set";

  std::optional<IndexEntry> e;
  Status s = reader->SeekGE("  5", &e);
  EXPECT_TRUE(s.IsCorruption()) << s.ToString();
  std::unique_ptr<NtxIndex> late;
  EXPECT_TRUE(NtxIndex::Open(path, &late).IsCorruption());
  EXPECT_TRUE(reader->Insert("  1", 1).IsCorruption()) << "nothing is written into a damaged tree";

  // Rebuilt in place: the reader that had the file open sees the new tree.
  std::unique_ptr<NtxIndex> fixer;
  ASSERT_TRUE(NtxIndex::OpenForRepair(path, kKey, &fixer).ok());
  bool rebuilt = false;
  auto gather = [&entries](std::vector<IndexEntry>* out) {
    *out = entries;
    return Status::OK();
  };
  ASSERT_TRUE(fixer->Rebuild(gather, /*only_if_damaged=*/true, &rebuilt).ok());
  EXPECT_TRUE(rebuilt);
  std::vector<IndexEntry> got;
  ASSERT_TRUE(reader->Scan(&got).ok());
  EXPECT_EQ(got, entries);
  ASSERT_TRUE(reader->Verify().ok());
  // A second repair finds it sound and keeps it.
  ASSERT_TRUE(fixer->Rebuild(gather, /*only_if_damaged=*/true, &rebuilt).ok());
  EXPECT_FALSE(rebuilt);
}

TEST(NtxCrashTest, AnEmptyFileIsRebuiltAsAMissingOne) {
  ntxtest::ScratchDir dir;
  const std::string path = dir.File("LISTA18.NDX");
  ntxtest::WriteBytes(path, "");
  std::unique_ptr<NtxIndex> ix;
  EXPECT_TRUE(NtxIndex::Open(path, &ix).IsCorruption());
  ASSERT_TRUE(NtxIndex::OpenForRepair(path, {"RENTANUM", 3, 0}, &ix).ok());
  bool rebuilt = false;
  ASSERT_TRUE(ix->Rebuild(
                    [](std::vector<IndexEntry>* out) {
                      *out = {{"001", 1}, {"002", 2}};
                      return Status::OK();
                    },
                    true, &rebuilt)
                  .ok());
  EXPECT_TRUE(rebuilt);
  std::optional<IndexEntry> e;
  ASSERT_TRUE(ix->SeekGE("002", &e).ok());
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->recno, 2u);
}

struct WalkCase {
  const char* name;
  std::function<void(RawIndex&)> damage;
};

// Walks forward by Next and backward by Prev from every end: each must end
// (at the end of the index or with Corruption) within as many steps as the
// index has entries.
TEST(NtxCrashTest, EveryWalkEndsOnADamagedTree) {
  ntxtest::ScratchDir dir;
  const std::string path = dir.File("IMPRE18.NDX");
  // Equal keys: four entries per family, so runs of equal keys span pages.
  std::vector<IndexEntry> entries;
  for (int f = 1; f <= 120; ++f)
    for (uint32_t i = 0; i < 4; ++i) entries.push_back({ntxtest::RentaKey(f, 1, "A "), static_cast<uint32_t>(f * 10 + i)});
  ASSERT_TRUE(NtxIndex::Build(path, kKey, entries, nullptr).ok());
  const std::string good = ntxtest::ReadBytes(path);
  const uint32_t leaf = RawIndex(good).LeftmostPath().back();
  const uint32_t last = RawIndex(good).RightmostPath().back();
  const std::vector<WalkCase> cases = {
      {"leaf keys reversed",
       [last](RawIndex& r) {
         int n = r.count(last);
         std::vector<uint16_t> s;
         for (int i = 0; i < n; ++i) s.push_back(r.U16(r.slot_pos(last, i)));
         for (int i = 0; i < n; ++i) r.Put16(r.slot_pos(last, i), s[n - 1 - i]);
       }},
      {"an entry twice among equal keys",
       [leaf](RawIndex& r) {
         // Entry 5 (a copy of entry 1: same key, same record) makes the run
         // of family 2 hold record 20 twice.
         r.Put16(r.slot_pos(leaf, 6), r.U16(r.slot_pos(leaf, 4)));
       }},
      {"a key far below its neighbours",
       [last](RawIndex& r) { r.bytes.replace(r.item(last, 10) + 8, 6, "  0000"); }},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    RawIndex raw(good);
    c.damage(raw);
    ntxtest::WriteBytes(path, raw.bytes);
    std::unique_ptr<NtxIndex> ix;
    ASSERT_TRUE(NtxIndex::Open(path, &ix).ok());
    EXPECT_TRUE(ix->Verify().IsCorruption());
    for (bool forward : {true, false}) {
      std::optional<IndexEntry> e;
      Status s = forward ? ix->First(&e) : ix->Last(&e);
      size_t steps = 0;
      while (s.ok() && e && steps <= entries.size()) {
        s = forward ? ix->Next(*e, &e) : ix->Prev(*e, &e);
        ++steps;
      }
      EXPECT_LE(steps, entries.size()) << (forward ? "forward" : "backward") << " walk goes round";
    }
    // The batched walk of the table engine ends too.
    std::vector<IndexEntry> batch;
    std::optional<IndexEntry> e;
    Status s = ix->First(&e);
    size_t steps = 0;
    while (s.ok() && e && steps <= entries.size()) {
      s = ix->NextEntries(*e, 24, &batch);
      if (!s.ok() || batch.empty()) break;
      e = batch.back();
      steps += batch.size();
    }
    EXPECT_LE(steps, entries.size()) << "batched walk goes round";
  }
}

}  // namespace
}  // namespace declarix::table
