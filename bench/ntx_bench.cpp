// NTX index speed: records added one at a time to the three indexes of the
// items table, a bulk build of 100 000 keys, and a group read (seek a prefix,
// then 20 steps forward), each operation under the index lock as in use.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ntx/ntx.h"

namespace {

using declarix::table::IndexEntry;
using declarix::table::NtxIndex;
using declarix::table::NtxKeyDef;

constexpr int kRecords = 100000;

class Scratch {
 public:
  Scratch() {
    char tmpl[] = "/tmp/ntx_bench_XXXXXX";
    path_ = ::mkdtemp(tmpl) ? tmpl : "/tmp";
  }
  ~Scratch() {
    for (const std::string& f : files_) ::unlink(f.c_str());
    ::rmdir(path_.c_str());
  }
  std::string File(const std::string& name) {
    files_.push_back(path_ + "/" + name);
    return files_.back();
  }

 private:
  std::string path_;
  std::vector<std::string> files_;
};

// One item record's three keys: order 1 family+declarant+section, order 2
// family+section+declarant, order 3 family+declarant+wealth class.
struct ItemKeys {
  std::string renta, impre, patri;
};

std::vector<ItemKeys> MakeItems(int n) {
  static const char* kSections[] = {"A ", "B ", "C1", "C2", "E ", "H1", "H2", "K "};
  static const char* kClasses[] = {"  ", "01", "02", "05", "07"};
  std::mt19937 rng(2018);
  std::vector<ItemKeys> items;
  for (int i = 0; i < n; ++i) {
    char fam[8], decl[4];
    std::snprintf(fam, sizeof fam, "%3d", 1 + static_cast<int>(rng() % 998));
    std::snprintf(decl, sizeof decl, "%1d", static_cast<int>(rng() % 4));
    std::string sec = kSections[rng() % 8];
    std::string cls = kClasses[rng() % 5];
    items.push_back({std::string(fam) + decl + sec, std::string(fam) + sec + decl, std::string(fam) + decl + cls});
  }
  return items;
}

// 100 000 records, each added to the three indexes one key at a time.
void BM_InsertRecordsIntoThreeIndexes(benchmark::State& state) {
  std::vector<ItemKeys> items = MakeItems(kRecords);
  for (auto _ : state) {
    state.PauseTiming();
    Scratch dir;
    std::unique_ptr<NtxIndex> renta, impre, patri;
    NtxIndex::Build(dir.File("RENTA18.NDX"), {"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", 6, 0}, {}, &renta);
    NtxIndex::Build(dir.File("IMPRE18.NDX"), {"str(RENTANUM,3)+APARTADO+str(DECLANUM,1)", 6, 0}, {}, &impre);
    NtxIndex::Build(dir.File("PATRI18.NDX"), {"str(RENTANUM,3)+str(DECLANUM,1)+CLAVE", 6, 0}, {}, &patri);
    state.ResumeTiming();
    for (int i = 0; i < kRecords; ++i) {
      uint32_t recno = static_cast<uint32_t>(i + 1);
      if (!renta->Insert(items[static_cast<size_t>(i)].renta, recno).ok() ||
          !impre->Insert(items[static_cast<size_t>(i)].impre, recno).ok() ||
          !patri->Insert(items[static_cast<size_t>(i)].patri, recno).ok()) {
        state.SkipWithError("insert failed");
        return;
      }
    }
  }
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(kRecords) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InsertRecordsIntoThreeIndexes)->Unit(benchmark::kMillisecond)->Iterations(1);

// Bulk build of 100 000 six-byte keys (record order is not key order).
void BM_Build100k(benchmark::State& state) {
  std::vector<ItemKeys> items = MakeItems(kRecords);
  std::vector<IndexEntry> entries;
  for (size_t i = 0; i < items.size(); ++i) entries.push_back({items[i].renta, static_cast<uint32_t>(i + 1)});
  Scratch dir;
  std::string path = dir.File("RENTA18.NDX");
  for (auto _ : state) {
    if (!NtxIndex::Build(path, {"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", 6, 0}, entries, nullptr).ok()) {
      state.SkipWithError("build failed");
      return;
    }
  }
}
BENCHMARK(BM_Build100k)->Unit(benchmark::kMillisecond);

// A group read: SeekGE of a family+declarant prefix, then 20 Next calls.
void BM_SeekAndTwentyNext(benchmark::State& state) {
  std::vector<ItemKeys> items = MakeItems(kRecords);
  std::vector<IndexEntry> entries;
  for (size_t i = 0; i < items.size(); ++i) entries.push_back({items[i].renta, static_cast<uint32_t>(i + 1)});
  Scratch dir;
  std::unique_ptr<NtxIndex> ix;
  NtxIndex::Build(dir.File("RENTA18.NDX"), {"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", 6, 0}, entries, &ix);
  std::mt19937 rng(7);
  for (auto _ : state) {
    std::optional<IndexEntry> e;
    std::string prefix = entries[rng() % entries.size()].key.substr(0, 4);
    ix->SeekGE(prefix, &e);
    for (int i = 0; i < 20 && e; ++i) ix->Next(*e, &e);
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(BM_SeekAndTwentyNext)->Unit(benchmark::kMicrosecond);

// The same group read with the 20 entries read under one lock.
void BM_SeekAndNextEntries20(benchmark::State& state) {
  std::vector<ItemKeys> items = MakeItems(kRecords);
  std::vector<IndexEntry> entries;
  for (size_t i = 0; i < items.size(); ++i) entries.push_back({items[i].renta, static_cast<uint32_t>(i + 1)});
  Scratch dir;
  std::unique_ptr<NtxIndex> ix;
  NtxIndex::Build(dir.File("RENTA18.NDX"), {"str(RENTANUM,3)+str(DECLANUM,1)+APARTADO", 6, 0}, entries, &ix);
  std::mt19937 rng(7);
  std::vector<IndexEntry> run;
  for (auto _ : state) {
    std::optional<IndexEntry> e;
    std::string prefix = entries[rng() % entries.size()].key.substr(0, 4);
    ix->SeekGE(prefix, &e);
    if (e) ix->NextEntries(*e, 20, &run);
    benchmark::DoNotOptimize(run);
  }
}
BENCHMARK(BM_SeekAndNextEntries20)->Unit(benchmark::kMicrosecond);

}  // namespace
