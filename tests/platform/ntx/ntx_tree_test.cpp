// The B-tree against a model: random inserts, removals, seeks and steps
// compared with a std::multimap (which, like the index, puts a new key after
// all equal keys), for key lengths from 6 (m = 62) to 250 (m = 2, a level
// per two keys), so that splits, borrows, merges and root changes happen
// across many levels. Also the exact split of formats.md 2.4, the shape and
// header of a bulk build, and prefix seeks on the program's item keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "platform/ntx/ntx.h"
#include "platform/ntx/ntx_support.h"

namespace declarix::table {
namespace {

using ntxtest::RawIndex;
using ntxtest::ScratchDir;

std::string Pad(std::string s, int k) {
  s.resize(static_cast<size_t>(k), ' ');
  return s;
}

// The model: key order, equal keys in insertion order.
class Model {
 public:
  explicit Model(int k) : k_(k) {}
  void Insert(const std::string& key, uint32_t recno) { map_.emplace(key, recno); }
  bool Remove(const std::string& key, uint32_t recno) {
    auto it = Find(key, recno);
    if (it == map_.end()) return false;
    map_.erase(it);
    return true;
  }
  std::vector<IndexEntry> All() const {
    std::vector<IndexEntry> v;
    for (auto& [k, r] : map_) v.push_back({k, r});
    return v;
  }
  size_t size() const { return map_.size(); }
  IndexEntry At(size_t i) const {
    auto it = map_.begin();
    std::advance(it, static_cast<long>(i));
    return {it->first, it->second};
  }
  std::optional<IndexEntry> SeekGE(const std::string& prefix) const {
    return Entry(map_.lower_bound(prefix.substr(0, static_cast<size_t>(k_))));
  }
  std::optional<IndexEntry> Next(const IndexEntry& from) const {
    auto [lo, hi] = map_.equal_range(from.key);
    for (auto it = lo; it != hi; ++it) {
      if (it->second == from.recno) return Entry(std::next(it));
    }
    for (auto it = lo; it != hi; ++it) {
      if (it->second > from.recno) return Entry(it);
    }
    return Entry(hi);
  }
  std::optional<IndexEntry> Prev(const IndexEntry& from) const {
    auto [lo, hi] = map_.equal_range(from.key);
    for (auto it = lo; it != hi; ++it) {
      if (it->second == from.recno) return it == map_.begin() ? std::nullopt : Entry(std::prev(it));
    }
    std::optional<IndexEntry> last_below;
    for (auto it = lo; it != hi; ++it) {
      if (it->second < from.recno) last_below = Entry(it);
    }
    if (last_below) return last_below;
    return lo == map_.begin() ? std::nullopt : Entry(std::prev(lo));
  }

 private:
  using Map = std::multimap<std::string, uint32_t>;
  std::optional<IndexEntry> Entry(Map::const_iterator it) const {
    if (it == map_.end()) return std::nullopt;
    return IndexEntry{it->first, it->second};
  }
  Map::iterator Find(const std::string& key, uint32_t recno) {
    auto [lo, hi] = map_.equal_range(key);
    for (auto it = lo; it != hi; ++it) {
      if (it->second == recno) return it;
    }
    return map_.end();
  }
  int k_;
  Map map_;
};

struct ModelCase {
  const char* name;
  int key_length;
  int distinct_keys;  // few distinct keys = long runs of equal keys
  int grow;           // entries after the first phase
  bool start_from_build;
};
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class NtxModelTest : public testing::TestWithParam<ModelCase> {};

TEST_P(NtxModelTest, MatchesMultimapThroughGrowthChurnAndShrink) {
  const ModelCase& tc = GetParam();
  const int k = tc.key_length;
  ScratchDir dir;
  std::mt19937 rng(20180101u + static_cast<uint32_t>(k));
  auto random_key = [&] {
    // Keys with a blank-padded number inside, like the program's keys.
    int v = static_cast<int>(rng() % static_cast<uint32_t>(tc.distinct_keys));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%4d", v);
    return Pad(buf, k);
  };
  Model model(k);
  uint32_t next_recno = 1;
  std::vector<IndexEntry> initial;
  if (tc.start_from_build) {
    for (int i = 0; i < tc.grow / 2; ++i) initial.push_back({random_key(), next_recno++});
    for (auto& e : initial) model.Insert(e.key, e.recno);
  }
  std::unique_ptr<NtxIndex> ix;
  ASSERT_TRUE(NtxIndex::Build(dir.File("T.NDX"), {"KEY", k, 0}, initial, &ix).ok());

  // Verifies the tree and compares every entry; returns the depth.
  auto check_all = [&](const char* phase) -> int {
    SCOPED_TRACE(phase);
    NtxIndex::Shape shape;
    Status s = ix->Inspect(&shape);
    EXPECT_TRUE(s.ok()) << s.ToString();
    std::vector<IndexEntry> got;
    EXPECT_TRUE(ix->Scan(&got).ok());
    EXPECT_EQ(got, model.All());
    EXPECT_EQ(shape.entries, model.size());
    return shape.depth;
  };
  auto check_queries = [&](int rounds) {
    for (int q = 0; q < rounds; ++q) {
      std::optional<IndexEntry> got;
      // Prefix seek of random length.
      std::string prefix = random_key().substr(0, 1 + rng() % 5);
      ASSERT_TRUE(ix->SeekGE(prefix, &got).ok());
      ASSERT_EQ(got, model.SeekGE(prefix)) << "SeekGE '" << prefix << "'";
      if (model.size() == 0) continue;
      // Steps from a present entry and from one that is gone.
      IndexEntry from = model.At(rng() % model.size());
      IndexEntry gone{random_key(), static_cast<uint32_t>(rng() % (next_recno + 5) + 1)};
      for (const IndexEntry& e : {from, gone}) {
        ASSERT_TRUE(ix->Next(e, &got).ok());
        ASSERT_EQ(got, model.Next(e)) << "Next '" << e.key << "' " << e.recno;
        ASSERT_TRUE(ix->Prev(e, &got).ok());
        ASSERT_EQ(got, model.Prev(e)) << "Prev '" << e.key << "' " << e.recno;
        // A run of Next steps read under one lock.
        std::vector<IndexEntry> run, want;
        ASSERT_TRUE(ix->NextEntries(e, 7, &run).ok());
        for (std::optional<IndexEntry> n = model.Next(e); n && want.size() < 7; n = model.Next(*n)) {
          want.push_back(*n);
        }
        ASSERT_EQ(run, want) << "NextEntries '" << e.key << "' " << e.recno;
      }
    }
  };

  // Phase 1: growth to several levels.
  while (model.size() < static_cast<size_t>(tc.grow)) {
    std::string key = random_key();
    ASSERT_TRUE(ix->Insert(key, next_recno).ok());
    model.Insert(key, next_recno++);
  }
  int grown_depth = check_all("grown");
  EXPECT_GE(grown_depth, 3);
  check_queries(300);

  // Phase 2: churn, removals of random entries mixed with inserts.
  for (int op = 0; op < tc.grow; ++op) {
    if (rng() % 2 == 0 && model.size() > 0) {
      IndexEntry e = model.At(rng() % model.size());
      ASSERT_TRUE(ix->Remove(e.key, e.recno).ok()) << e.key << " " << e.recno;
      model.Remove(e.key, e.recno);
    } else {
      std::string key = random_key();
      ASSERT_TRUE(ix->Insert(key, next_recno).ok());
      model.Insert(key, next_recno++);
    }
  }
  check_all("churned");
  check_queries(300);

  // Removing an entry that is not there changes nothing.
  std::string before = ntxtest::ReadBytes(dir.File("T.NDX"));
  EXPECT_TRUE(ix->Remove(random_key(), next_recno + 100).IsNotFound());
  EXPECT_EQ(ntxtest::ReadBytes(dir.File("T.NDX")), before);

  // Phase 3: shrink to a handful, then to nothing; the root comes down.
  while (model.size() > 5) {
    IndexEntry e = model.At(rng() % model.size());
    ASSERT_TRUE(ix->Remove(e.key, e.recno).ok());
    model.Remove(e.key, e.recno);
  }
  EXPECT_LT(check_all("shrunk"), grown_depth);
  check_queries(50);
  while (model.size() > 0) {
    IndexEntry e = model.At(0);
    ASSERT_TRUE(ix->Remove(e.key, e.recno).ok());
    model.Remove(e.key, e.recno);
  }
  EXPECT_EQ(check_all("emptied"), 1);
  std::optional<IndexEntry> got;
  ASSERT_TRUE(ix->First(&got).ok());
  EXPECT_FALSE(got.has_value());
  ASSERT_TRUE(ix->Last(&got).ok());
  EXPECT_FALSE(got.has_value());

  // Phase 4: grows again from the emptied file; pages are never freed.
  for (int i = 0; i < 200; ++i) {
    std::string key = random_key();
    ASSERT_TRUE(ix->Insert(key, next_recno).ok());
    model.Insert(key, next_recno++);
  }
  check_all("regrown");
  RawIndex raw(ntxtest::ReadBytes(dir.File("T.NDX")));
  EXPECT_EQ(raw.free_list(), 0u);
  EXPECT_EQ(raw.bytes.size() % 1024, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    KeyLengths, NtxModelTest,
    testing::Values(ModelCase{"item_keys_m62", 6, 400, 6000, false},
                    ModelCase{"from_build_m62", 6, 50, 6000, true},
                    ModelCase{"long_keys_m20", 36, 300, 2500, false},
                    ModelCase{"m6_many_equal", 120, 40, 1200, true},
                    ModelCase{"m2_deep_tree", 250, 60, 400, false}),
    [](const testing::TestParamInfo<ModelCase>& i) { return std::string(i.param.name); });

// formats.md 2.4: of the m + 1 keys of an overflowing page, the first
// floor((m + 1) / 2) go to a new page at the end of the file, the next is
// promoted into a new root, the rest stay in the old page; the new root's
// pointer-only slot names the old page.
struct SplitCase {
  const char* name;
  int key_length;
  enum Order { kAscending, kDescending, kEqual } order;
};

class NtxSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(NtxSplitTest, RootSplitFollowsTheFormat) {
  const SplitCase& tc = GetParam();
  const int k = tc.key_length;
  const int m = NtxIndex::MaxKeysPerPage(k);
  ScratchDir dir;
  std::unique_ptr<NtxIndex> ix;
  ASSERT_TRUE(NtxIndex::Build(dir.File("S.NDX"), {"K", k, 0}, {}, &ix).ok());
  std::vector<IndexEntry> inserted;
  for (int i = 1; i <= m + 1; ++i) {
    int v = tc.order == SplitCase::kAscending ? i : tc.order == SplitCase::kDescending ? m + 2 - i : 7;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%05d", v);
    inserted.push_back({Pad(buf, k), static_cast<uint32_t>(i)});
    ASSERT_TRUE(ix->Insert(inserted.back().key, inserted.back().recno).ok());
  }
  std::stable_sort(inserted.begin(), inserted.end(),
                   [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
  const size_t moved = static_cast<size_t>(m + 1) / 2;

  RawIndex raw(ntxtest::ReadBytes(dir.File("S.NDX")));
  ASSERT_EQ(raw.bytes.size(), 4u * 1024);  // header, old root, new page, new root
  const uint32_t old_root = 1024, fresh = 2048, new_root = 3072;
  EXPECT_EQ(raw.root(), new_root);
  ASSERT_EQ(raw.count(new_root), 1);
  EXPECT_EQ(raw.child(new_root, 0), fresh);
  EXPECT_EQ(raw.child(new_root, 1), old_root);
  EXPECT_EQ(raw.recno(new_root, 1), 0u);
  EXPECT_EQ(raw.PageEntries(new_root), std::vector<IndexEntry>{inserted[moved]});
  EXPECT_EQ(raw.PageEntries(fresh),
            std::vector<IndexEntry>(inserted.begin(), inserted.begin() + static_cast<long>(moved)));
  EXPECT_EQ(raw.PageEntries(old_root),
            std::vector<IndexEntry>(inserted.begin() + static_cast<long>(moved) + 1, inserted.end()));
  for (uint32_t leaf : {fresh, old_root}) {
    for (int i = 0; i <= raw.count(leaf); ++i) EXPECT_EQ(raw.child(leaf, i), 0u);
    EXPECT_EQ(raw.recno(leaf, raw.count(leaf)), 0u) << "pointer-only slot of a leaf";
  }
  // Every version counter step: one per insert, from 0 after the build.
  EXPECT_EQ(raw.version(), m + 1);
  EXPECT_TRUE(ix->Verify().ok());
}

INSTANTIATE_TEST_SUITE_P(
    Orders, NtxSplitTest,
    testing::Values(SplitCase{"ascending_m62", 6, SplitCase::kAscending},
                    SplitCase{"descending_m62", 6, SplitCase::kDescending},
                    SplitCase{"equal_keys_m62", 6, SplitCase::kEqual},
                    SplitCase{"equal_keys_m20", 36, SplitCase::kEqual},
                    SplitCase{"descending_m2", 250, SplitCase::kDescending}),
    [](const testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

// Header fields and shape of a bulk build, for the program's key lengths.
struct BuildCase {
  int key_length;
  int m;  // as formats.md lists it
  int decimals;
  const char* expression;
};
void PrintTo(const BuildCase& c, std::ostream* os) { *os << "k=" << c.key_length << " " << c.expression; }

class NtxBuildTest : public testing::TestWithParam<BuildCase> {};

TEST_P(NtxBuildTest, HeaderAndCompactBalancedTree) {
  const BuildCase& tc = GetParam();
  ASSERT_EQ(NtxIndex::MaxKeysPerPage(tc.key_length), tc.m);
  ScratchDir dir;
  std::mt19937 rng(7);
  for (uint64_t n : {uint64_t{0}, uint64_t{1}, uint64_t(tc.m), uint64_t(tc.m) + 1,
                     uint64_t(tc.m + 1) * (tc.m + 1) - 1, uint64_t(tc.m + 1) * (tc.m + 1), uint64_t{30000}}) {
    SCOPED_TRACE(n);
    std::vector<IndexEntry> entries;
    for (uint64_t i = 0; i < n; ++i) {
      std::string key(static_cast<size_t>(tc.key_length), ' ');
      for (char& c : key) c = static_cast<char>('0' + rng() % 3);  // many equal keys when short
      entries.push_back({key, static_cast<uint32_t>(i + 1)});
    }
    std::unique_ptr<NtxIndex> ix;
    NtxKeyDef keydef{tc.expression, tc.key_length, tc.decimals};
    ASSERT_TRUE(NtxIndex::Build(dir.File("B.NDX"), keydef, entries, &ix).ok());
    NtxIndex::Shape shape;
    Status s = ix->Inspect(&shape);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(shape.depth, ntxtest::MinimalDepth(n, tc.m));
    // Scan order = stable sort of the input (record-number order for equal keys).
    std::stable_sort(entries.begin(), entries.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
    std::vector<IndexEntry> got;
    ASSERT_TRUE(ix->Scan(&got).ok());
    EXPECT_EQ(got, entries);

    RawIndex raw(ntxtest::ReadBytes(dir.File("B.NDX")));
    EXPECT_EQ(raw.signature(), 6);
    EXPECT_EQ(raw.free_list(), 0u);
    EXPECT_EQ(raw.item_size(), tc.key_length + 8);
    EXPECT_EQ(raw.key_length(), tc.key_length);
    EXPECT_EQ(raw.decimals(), tc.decimals);
    EXPECT_EQ(raw.max_keys(), tc.m);
    EXPECT_EQ(raw.half_page(), tc.m / 2);
    EXPECT_EQ(raw.expression(), tc.expression);
    EXPECT_EQ(raw.bytes[278], 0) << "unique flag";
    EXPECT_EQ(raw.bytes[280], 0) << "descending flag";
    // Compact: every page reachable, leaves nearly full.
    EXPECT_EQ(raw.bytes.size(), (1u + shape.pages) * 1024);
    if (n >= 30000) {
      EXPECT_GE(static_cast<double>(n) / shape.pages, tc.m - 1.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ProgramKeys, NtxBuildTest,
                         testing::Values(BuildCase{2, 84, 0, "CLAVE"}, BuildCase{3, 76, 0, "RENTANUM"},
                                         BuildCase{6, 62, 0, "str(RENTANUM,3)+str(DECLANUM,1)+APARTADO"},
                                         BuildCase{36, 20, 0, "DECLANOM+str(DECLANUM,1)"},
                                         BuildCase{6, 62, 2, "VALOR"}));

// Reading a group: seek the prefix family + declarant + trimmed section and
// read forward while the key still begins with it.
TEST(NtxPrefixSeek, GroupReadStopsAtTheGroupAndNeverStraysIntoOtherFamilies) {
  ScratchDir dir;
  const std::vector<std::string> sections = {"A ", "B ", "C1", "C2", "A1"};
  std::vector<IndexEntry> records;
  uint32_t recno = 0;
  std::mt19937 rng(5);
  for (int family : {1, 5, 15, 50, 51, 52, 55, 150, 151, 515, 998}) {
    for (int decl = 0; decl <= 3; ++decl) {
      for (const std::string& sec : sections) {
        int items = static_cast<int>(rng() % 4);
        for (int i = 0; i < items; ++i) records.push_back({ntxtest::RentaKey(family, decl, sec), ++recno});
      }
    }
  }
  std::shuffle(records.begin(), records.end(), rng);  // record order is not key order
  std::unique_ptr<NtxIndex> built;
  ASSERT_TRUE(NtxIndex::Build(dir.File("RENTA18.NDX"), {"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", 6, 0},
                              {}, &built).ok());
  for (const IndexEntry& e : records) ASSERT_TRUE(built->Insert(e.key, e.recno).ok());

  auto group = [&](const std::string& prefix) {
    std::vector<uint32_t> got;
    std::optional<IndexEntry> e;
    EXPECT_TRUE(built->SeekGE(prefix, &e).ok());
    while (e && e->key.compare(0, prefix.size(), prefix) == 0) {
      got.push_back(e->recno);
      EXPECT_TRUE(built->Next(*e, &e).ok());
    }
    return got;
  };
  auto expected = [&](auto pred) {
    std::vector<IndexEntry> in_order = records;
    std::stable_sort(in_order.begin(), in_order.end(), [](const IndexEntry& a, const IndexEntry& b) {
      return a.key != b.key ? a.key < b.key : false;
    });
    // Equal keys: insertion order, which is the shuffled order above.
    std::vector<uint32_t> out;
    for (const IndexEntry& e : in_order) {
      if (pred(e.key)) out.push_back(e.recno);
    }
    return out;
  };
  struct Case {
    const char* what;
    std::string prefix;
  };
  for (const Case& c : {Case{"family 5, declarant 1, section A", "  51A"},
                        Case{"family 5, declarant 1, section A blank-padded", "  51A "},
                        Case{"family 5, declarant 1", "  51"}, Case{"family 5", "  5"},
                        Case{"family 51", " 51"}, Case{"family 15, declarant 1, section C1", " 151C1"},
                        Case{"family 515", "515"}, Case{"no such family", "  7"}}) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> got = group(c.prefix);
    EXPECT_EQ(got, expected([&](const std::string& k) { return k.compare(0, c.prefix.size(), c.prefix) == 0; }));
    for (uint32_t r : got) {
      const IndexEntry& rec = *std::find_if(records.begin(), records.end(),
                                            [r](const IndexEntry& e) { return e.recno == r; });
      EXPECT_EQ(rec.key.substr(0, c.prefix.size()), c.prefix);
    }
  }
  // "  51A" holds both "A " and "A1" items of family 5 declarant 1 (the
  // program trims the section code), never family 51's or 15's.
  std::vector<uint32_t> a_group = group("  51A");
  EXPECT_FALSE(a_group.empty());
  // A prefix longer than the key is cut to the key length.
  std::optional<IndexEntry> e1, e2;
  ASSERT_TRUE(built->SeekGE(ntxtest::RentaKey(5, 1, "A ") + "tail", &e1).ok());
  ASSERT_TRUE(built->SeekGE(ntxtest::RentaKey(5, 1, "A "), &e2).ok());
  EXPECT_EQ(e1, e2);
}

// Build input: keys cut/padded, record number 0 refused, bad index_files refused.
TEST(NtxBuildInput, NormalisesKeysAndRefusesBadInput) {
  ScratchDir dir;
  std::unique_ptr<NtxIndex> ix;
  ASSERT_TRUE(NtxIndex::Build(dir.File("N.NDX"), {"CLAVE", 2, 0}, {{"A", 1}, {"ABC", 2}, {"", 3}}, &ix).ok());
  std::vector<IndexEntry> got;
  ASSERT_TRUE(ix->Scan(&got).ok());
  EXPECT_EQ(got, (std::vector<IndexEntry>{{"  ", 3}, {"A ", 1}, {"AB", 2}}));
  EXPECT_TRUE(ix->Insert("Z", 0).IsInvalidArgument());

  struct Bad {
    const char* what;
    NtxKeyDef keydef;
    std::vector<IndexEntry> entries;
  };
  for (const Bad& b : {Bad{"record 0", {"CLAVE", 2, 0}, {{"AA", 0}}},
                       Bad{"key length 0", {"CLAVE", 0, 0}, {}},
                       Bad{"key length 251", {"CLAVE", 251, 0}, {}},
                       Bad{"decimals >= width", {"VALOR", 3, 3}, {}},
                       Bad{"expression of 256 bytes", {std::string(256, 'X'), 2, 0}, {}}}) {
    SCOPED_TRACE(b.what);
    EXPECT_TRUE(NtxIndex::Build(dir.File("N.NDX"), b.keydef, b.entries, nullptr).IsInvalidArgument());
  }
  ASSERT_TRUE(ix->Scan(&got).ok());  // the old file is still there and whole
  EXPECT_EQ(got.size(), 3u);
}

}  // namespace
}  // namespace declarix::table
