// Two NtxIndex objects on one file behave as two workstations: each sees the
// other's changes at its next operation (version counter, page cache dropped),
// every change bumps the counter once, and every operation takes the index
// lock byte: shared to read, exclusive to write, waiting for the other side.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "platform/ntx/ntx.h"
#include "platform/ntx/ntx_support.h"
#include "platform/os/file.h"

namespace declarix::table {
namespace {

using ntxtest::RawIndex;
using ntxtest::RentaKey;

constexpr uint64_t kIndexLockByte = 1'000'000'000;

std::vector<IndexEntry> Sorted(std::multimap<std::string, uint32_t> const& m) {
  std::vector<IndexEntry> v;
  for (auto& [k, r] : m) v.push_back({k, r});
  return v;
}

uint16_t FileVersion(const std::string& path) { return RawIndex(ntxtest::ReadBytes(path)).version(); }

TEST(NtxSharing, TwoWorkstationsSeeEachOthersChanges) {
  ntxtest::ScratchDir dir;
  const std::string path = dir.File("RENTA18.NDX");
  std::multimap<std::string, uint32_t> model;
  std::vector<IndexEntry> initial;
  std::mt19937 rng(42);
  uint32_t recno = 0;
  auto random_key = [&] {
    return RentaKey(1 + static_cast<int>(rng() % 300), static_cast<int>(rng() % 3), rng() % 2 ? "A " : "B ");
  };
  for (int i = 0; i < 2000; ++i) initial.push_back({random_key(), ++recno});
  for (auto& e : initial) model.emplace(e.key, e.recno);
  std::unique_ptr<NtxIndex> a, b;
  ASSERT_TRUE(NtxIndex::Build(path, {"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", 6, 0}, initial, &a).ok());
  ASSERT_TRUE(NtxIndex::Open(path, &b).ok());
  std::vector<IndexEntry> got;
  ASSERT_TRUE(b->Scan(&got).ok());  // b now caches every page
  ASSERT_EQ(got, Sorted(model));

  // Alternating changes: each workstation looks up what the other just did,
  // including changes that touch only one leaf (same root, same file size).
  for (int op = 0; op < 3000; ++op) {
    NtxIndex* writer = rng() % 2 ? a.get() : b.get();
    NtxIndex* reader = writer == a.get() ? b.get() : a.get();
    std::string key;
    if (rng() % 3 == 0 && !model.empty()) {
      auto it = model.begin();
      std::advance(it, static_cast<long>(rng() % model.size()));
      key = it->first;
      ASSERT_TRUE(writer->Remove(it->first, it->second).ok());
      model.erase(it);
    } else {
      key = random_key();
      ASSERT_TRUE(writer->Insert(key, ++recno).ok());
      model.emplace(key, recno);
    }
    std::optional<IndexEntry> seen;
    ASSERT_TRUE(reader->SeekGE(key, &seen).ok());
    auto want = model.lower_bound(key);
    ASSERT_EQ(seen.has_value(), want != model.end());
    if (seen) {
      ASSERT_EQ(*seen, (IndexEntry{want->first, want->second})) << "op " << op;
    }
  }
  for (NtxIndex* ix : {a.get(), b.get()}) {
    ASSERT_TRUE(ix->Scan(&got).ok());
    EXPECT_EQ(got, Sorted(model));
    NtxIndex::Shape shape;
    ASSERT_TRUE(ix->Inspect(&shape).ok());
    EXPECT_EQ(shape.version, FileVersion(path));
    EXPECT_GE(shape.depth, 2);
  }

  // A cursor of one workstation survives the other removing its entry.
  IndexEntry here{model.begin()->first, model.begin()->second};
  auto after = std::next(model.begin());
  ASSERT_TRUE(a->Remove(here.key, here.recno).ok());
  std::optional<IndexEntry> next;
  ASSERT_TRUE(b->Next(here, &next).ok());
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->recno, after->second);
}

TEST(NtxSharing, EveryChangeBumpsTheVersionOnceAndItWraps) {
  ntxtest::ScratchDir dir;
  const std::string path = dir.File("LISTA18.NDX");
  std::unique_ptr<NtxIndex> a, b;
  ASSERT_TRUE(NtxIndex::Build(path, {"RENTANUM", 3, 0}, {{"001", 1}, {"002", 2}}, &a).ok());
  ASSERT_TRUE(NtxIndex::Open(path, &b).ok());
  EXPECT_EQ(FileVersion(path), 0);

  struct Step {
    const char* what;
    std::function<Status()> run;
    int bump;
  };
  std::optional<IndexEntry> e;
  std::vector<IndexEntry> all;
  for (const Step& s : {Step{"insert", [&] { return a->Insert("003", 3); }, 1},
                        Step{"remove", [&] { return b->Remove("001", 1); }, 1},
                        Step{"remove of an absent entry", [&] { return a->Remove("001", 1); }, 0},
                        Step{"seek", [&] { return b->SeekGE("00", &e); }, 0},
                        Step{"scan", [&] { return a->Scan(&all); }, 0},
                        Step{"verify", [&] { return b->Verify(); }, 0}}) {
    uint16_t before = FileVersion(path);
    Status st = s.run();
    EXPECT_TRUE(st.ok() || st.IsNotFound()) << s.what;
    EXPECT_EQ(FileVersion(path), static_cast<uint16_t>(before + s.bump)) << s.what;
  }

  // Counter at 65535: the next change writes 0, and the other workstation
  // still notices it.
  {
    os::File f;
    ASSERT_TRUE(f.Open(path, os::File::Mode::kReadWrite).ok());
    const uint8_t top[2] = {0xFF, 0xFF};
    ASSERT_TRUE(f.WriteAt(2, top, 2).ok());
  }
  ASSERT_TRUE(b->Scan(&all).ok());
  ASSERT_TRUE(a->Insert("004", 4).ok());
  EXPECT_EQ(FileVersion(path), 0);
  ASSERT_TRUE(b->Scan(&all).ok());
  EXPECT_EQ(all, (std::vector<IndexEntry>{{"002", 2}, {"003", 3}, {"004", 4}}));
}

// Another workstation's lock on the index byte: with a shared lock readers
// go on and writers wait; with an exclusive lock both wait; both finish once
// it is released, and no operation keeps the lock afterwards.
TEST(NtxSharing, OperationsWaitForTheIndexLock) {
  ntxtest::ScratchDir dir;
  const std::string path = dir.File("IMPRE18.NDX");
  std::unique_ptr<NtxIndex> ix;
  ASSERT_TRUE(NtxIndex::Build(path, {"CLAVE", 2, 0}, {{"A ", 1}}, &ix).ok());
  // A second object for the reader: one NtxIndex is not used from two
  // threads at once.
  std::unique_ptr<NtxIndex> second;
  ASSERT_TRUE(NtxIndex::Open(path, &second).ok());
  os::File other;
  ASSERT_TRUE(other.Open(path, os::File::Mode::kReadWrite).ok());

  struct Case {
    const char* what;
    os::File::LockKind held;
    bool reader_waits;
  };
  uint32_t recno = 1;
  for (const Case& c : {Case{"shared lock held", os::File::LockKind::kShared, false},
                        Case{"exclusive lock held", os::File::LockKind::kExclusive, true}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(other.Lock(kIndexLockByte, 1, c.held).ok());
    std::atomic<bool> wrote{false}, read{false};
    uint32_t mine = ++recno;
    std::thread writer([&] {
      EXPECT_TRUE(ix->Insert("B ", mine).ok());
      wrote = true;
    });
    std::thread reader([&] {
      std::optional<IndexEntry> e;
      EXPECT_TRUE(second->SeekGE("A", &e).ok());
      read = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(wrote.load()) << "writer did not wait";
    EXPECT_EQ(read.load(), !c.reader_waits);
    ASSERT_TRUE(other.Unlock(kIndexLockByte, 1).ok());
    writer.join();
    reader.join();
    EXPECT_TRUE(wrote.load());
    EXPECT_TRUE(read.load());
    std::optional<IndexEntry> e;
    ASSERT_TRUE(ix->SeekGE("B", &e).ok());
    EXPECT_TRUE(e.has_value());
    // Nothing keeps the lock once operations end.
    EXPECT_TRUE(other.TryLock(kIndexLockByte, 1, os::File::LockKind::kExclusive).ok());
    ASSERT_TRUE(other.Unlock(kIndexLockByte, 1).ok());
  }
}

}  // namespace
}  // namespace declarix::table
