// Damaged index files: a three-level index, damaged byte by byte in its
// header or along its rightmost path, gives Corruption (at Open, or at the
// first operation that reaches the damage), never a crash or a hang, and
// nothing is written. A build that fails leaves the old file and no
// temporary file behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>

#include "platform/ntx/ntx.h"
#include "platform/ntx/ntx_support.h"

namespace declarix::table {
namespace {

using ntxtest::RawIndex;

constexpr int kKeyLength = 6;

class NtxDamageTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int family = 1; family <= 998; ++family) {
      for (int decl = 0; decl <= 8; ++decl) {
        for (const char* sec : {"A ", "B "}) entries_.push_back({ntxtest::RentaKey(family, decl, sec), ++recno_});
      }
    }
    path_ = dir_.File("RENTA18.NDX");
    ASSERT_TRUE(NtxIndex::Build(path_, {"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", kKeyLength, 0}, entries_,
                                nullptr).ok());
    original_ = ntxtest::ReadBytes(path_);
    RawIndex raw(original_);
    ASSERT_EQ(raw.RightmostPath().size(), 3u) << "the cases need three levels";
  }

  ntxtest::ScratchDir dir_;
  std::string path_;
  std::vector<IndexEntry> entries_;
  uint32_t recno_ = 0;
  std::string original_;
};

struct DamageCase {
  const char* name;
  std::function<void(RawIndex&)> damage;
  const char* message;  // part of the Corruption message
  bool open_fails;
};

TEST_F(NtxDamageTest, GivesCorruptionAndWritesNothing) {
  RawIndex good(original_);
  const std::vector<uint32_t> right = good.RightmostPath();
  const uint32_t root = right[0], inner = right[1], leaf = right[2];
  const uint32_t size = static_cast<uint32_t>(original_.size());
  const int m = good.max_keys();
  // The last child of a page (its pointer-only slot).
  auto last_child = [](RawIndex& r, uint32_t page) { return r.item(page, r.count(page)); };

  const std::vector<DamageCase> cases = {
      // Header.
      {"bad signature", [](RawIndex& r) { r.Put16(0, 0x42); }, "not an index file", true},
      {"signature 7, FOR condition", [](RawIndex& r) { r.Put16(0, 7); }, "FOR condition", true},
      {"signature 0x0E, temporary index", [](RawIndex& r) { r.Put16(0, 0x0E); }, "temporary index", true},
      {"item size not key length + 8", [](RawIndex& r) { r.Put16(12, 15); }, "item size", true},
      {"key length 0", [](RawIndex& r) { r.Put16(14, 0); }, "key length", true},
      {"m too large for the page", [](RawIndex& r) { r.Put16(18, 200); }, "do not fit", true},
      {"m below 2", [](RawIndex& r) { r.Put16(18, 1); }, "do not fit", true},
      {"unique flag", [](RawIndex& r) { r.bytes[278] = 1; }, "unique", true},
      {"root beyond the end", [&](RawIndex& r) { r.Put32(4, size + 8 * 1024); }, "outside the file", true},
      {"root not on a page boundary", [&](RawIndex& r) { r.Put32(4, root + 100); }, "page boundary", true},
      {"root is the header page", [](RawIndex& r) { r.Put32(4, 0); }, "outside the file", true},
      {"header truncated", [](RawIndex& r) { r.bytes.resize(500); }, "truncated", true},
      {"file cut inside the root page", [](RawIndex& r) { r.bytes.resize(r.bytes.size() - 300); },
       "outside the file", true},
      // Root page (read by Open).
      {"root N > m", [&](RawIndex& r) { r.Put16(root, static_cast<uint16_t>(m + 1)); }, "more than", true},
      {"root slot outside the page", [&](RawIndex& r) { r.Put16(r.slot_pos(root, 0), 1020); },
       "outside the page", true},
      // Rightmost path below the root (read by the first operation there).
      {"child pointer beyond the end", [&](RawIndex& r) { r.Put32(last_child(r, inner), size + 4096); },
       "outside the file", false},
      {"child pointer not on a page boundary", [&](RawIndex& r) { r.Put32(last_child(r, inner), leaf + 10); },
       "page boundary", false},
      {"child pointer back to the root", [&](RawIndex& r) { r.Put32(last_child(r, inner), root); },
       "depth", false},
      {"child pointer to its own page", [&](RawIndex& r) { r.Put32(last_child(r, root), root); }, "", false},
      {"interior page where a leaf belongs", [&](RawIndex& r) { r.Put32(last_child(r, inner), inner); },
       "depth", false},
      {"leaf N > m", [&](RawIndex& r) { r.Put16(leaf, static_cast<uint16_t>(m + 7)); }, "more than", false},
      {"leaf slot outside the page", [&](RawIndex& r) { r.Put16(r.slot_pos(leaf, 1), 1023); },
       "outside the page", false},
      {"leaf item with a child pointer", [&](RawIndex& r) { r.Put32(r.item(leaf, 0), 1024); }, "mixes", false},
      {"empty page below the root", [&](RawIndex& r) { r.Put16(leaf, 0); }, "no keys", false},
  };

  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    RawIndex bad(original_);
    c.damage(bad);
    ntxtest::WriteBytes(path_, bad.bytes);

    std::unique_ptr<NtxIndex> ix;
    Status open = NtxIndex::Open(path_, &ix);
    if (c.open_fails) {
      EXPECT_TRUE(open.IsCorruption()) << open.ToString();
      EXPECT_NE(open.message().find(c.message), std::string::npos) << open.ToString();
      EXPECT_NE(open.message().find(path_), std::string::npos) << "names the file";
    } else {
      ASSERT_TRUE(open.ok()) << open.ToString();
      // Every operation that reaches the rightmost path fails the same way.
      const IndexEntry last = entries_.back();
      std::optional<IndexEntry> e;
      std::vector<IndexEntry> all;
      const std::vector<std::pair<const char*, std::function<Status()>>> ops = {
          {"Verify", [&] { return ix->Verify(); }},
          {"Scan", [&] { return ix->Scan(&all); }},
          {"Last", [&] { return ix->Last(&e); }},
          {"SeekGE", [&] { return ix->SeekGE("998", &e); }},
          {"Prev", [&] { return ix->Prev(last, &e); }},
          {"Insert", [&] { return ix->Insert("~~~~~~", recno_ + 1); }},
          {"Remove", [&] { return ix->Remove(last.key, last.recno); }},
      };
      for (const auto& [what, op] : ops) {
        Status s = op();
        EXPECT_TRUE(s.IsCorruption()) << what << ": " << s.ToString();
        EXPECT_NE(s.message().find(c.message), std::string::npos) << what << ": " << s.ToString();
      }
      // The undamaged part stays readable.
      EXPECT_TRUE(ix->First(&e).ok());
      EXPECT_EQ(e, (IndexEntry{entries_.front()}));
    }
    EXPECT_EQ(ntxtest::ReadBytes(path_), bad.bytes) << "the file was written";
  }
}

// The older signature 3 reads like 6.
TEST_F(NtxDamageTest, OlderSignatureIsRead) {
  RawIndex old(original_);
  old.Put16(0, 3);
  ntxtest::WriteBytes(path_, old.bytes);
  std::unique_ptr<NtxIndex> ix;
  ASSERT_TRUE(NtxIndex::Open(path_, &ix).ok());
  std::vector<IndexEntry> all;
  ASSERT_TRUE(ix->Scan(&all).ok());
  EXPECT_EQ(all, entries_);
}

// Pages shared by two parents: a full walk stops instead of walking the
// shared part again (Scan, Verify), and stepping along equal keys through
// such a tree ends (a budget of entries the file can hold).
TEST(NtxDamage, SharedPagesEndEveryWalk) {
  ntxtest::ScratchDir dir;
  const std::string path = dir.File("SAME.NDX");
  const int k = 250;  // m = 2: a deep tree
  std::vector<IndexEntry> entries;
  for (uint32_t r = 1; r <= 3000; ++r) entries.push_back({std::string(k, 'A'), r});
  ASSERT_TRUE(NtxIndex::Build(path, {"K", k, 0}, entries, nullptr).ok());
  RawIndex raw(ntxtest::ReadBytes(path));
  // Every child of every interior page on the leftmost path -> its child 0.
  for (uint32_t page : raw.LeftmostPath()) {
    uint32_t first = raw.child(page, 0);
    if (first == 0) break;
    for (int i = 1; i <= raw.count(page); ++i) raw.Put32(raw.item(page, i), first);
  }
  ntxtest::WriteBytes(path, raw.bytes);
  std::unique_ptr<NtxIndex> ix;
  ASSERT_TRUE(NtxIndex::Open(path, &ix).ok());
  std::vector<IndexEntry> all;
  Status s = ix->Scan(&all);
  EXPECT_TRUE(s.IsCorruption()) << s.ToString();
  EXPECT_TRUE(ix->Verify().IsCorruption());
  std::optional<IndexEntry> e;
  s = ix->Next({std::string(k, 'A'), 999999}, &e);  // walks all equal keys
  EXPECT_TRUE(s.ok() || s.IsCorruption()) << s.ToString();
}

// A build that fails leaves the file that was there and no temporary file.
TEST(NtxBuildFailure, LeavesTheOldFileAndNoTemporary) {
  ntxtest::ScratchDir dir;
  const std::string path = dir.File("LISTA18.NDX");
  ASSERT_TRUE(NtxIndex::Build(path, {"RENTANUM", 3, 0}, {{"001", 1}, {"002", 2}}, nullptr).ok());
  const std::string before = ntxtest::ReadBytes(path);
  std::vector<IndexEntry> big;
  for (uint32_t r = 1; r <= 100000; ++r) big.push_back({NtxNumericKey(std::to_string(r % 998), 3, 0), r});

  // A file size limit makes the write fail half-way (EFBIG instead of SIGXFSZ).
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Status s = NtxIndex::Build(path, {"RENTANUM", 3, 0}, big, nullptr);
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_TRUE(s.IsIOError()) << s.ToString();
  EXPECT_EQ(ntxtest::ReadBytes(path), before);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"LISTA18.NDX"});
  // Into a directory that does not exist: an error, nothing created.
  s = NtxIndex::Build(dir.File("missing/X.NDX"), {"RENTANUM", 3, 0}, big, nullptr);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"LISTA18.NDX"});
}

}  // namespace
}  // namespace declarix::table
