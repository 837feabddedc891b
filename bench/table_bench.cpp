// Table engine speed on an items table shaped like RENTA18 (94 fields, three
// indexes), shared as at a workstation:
//   BM_AppendItems   100 000 items through ADDREC(0), key fields written at
//                    once (target: more than 20 000 items/s)
//   BM_SeekGroup     seek one group of 20 items and read them (target: under
//                    50 us)
//   BM_Reindex       rebuild the three indexes over 100 000 items (target:
//                    under 1 s)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/table/reclock.h"
#include "platform/table/workareas.h"

namespace {

using declarix::table::ADDREC;
using declarix::table::FieldDef;
using declarix::table::IndexFile;
using declarix::table::Structure;
using declarix::table::Table;
using declarix::table::WorkAreas;

constexpr int kItems = 100000;
constexpr int kGroupSize = 20;
constexpr int kGroups = kItems / kGroupSize;
constexpr int kArea = 3;
const char* const kSections[] = {"A ", "B ", "C1", "D4", "J4"};

Structure ItemsStructure() {
  Structure s = {{"RENTANUM", 'N', 3, 0}, {"DECLANUM", 'N', 1, 0},  {"APARTADO", 'C', 2, 0},
                 {"ELEMENTO", 'N', 3, 0}, {"CLAVE", 'C', 2, 0},     {"TEXTO", 'C', 70, 0},
                 {"VALOR", 'N', 14, 2},   {"VALORANT", 'N', 14, 2}, {"RESERVA1", 'C', 10, 0},
                 {"RESERVA2", 'N', 12, 2}};
  for (int i = 1; i <= 84; ++i) s.push_back(FieldDef{"VALOR" + std::to_string(i), 'N', 12, 2});
  return s;
}

struct Group {
  int family, declarant;
  const char* section;
};

// Group g: 998 families, 9 declarants, then the sections.
Group GroupOf(int g) {
  return {g % 998 + 1, (g / 998) % 9, kSections[(g / (998 * 9)) % 5]};
}

std::string Str(int v, int w) {
  std::string s = std::to_string(v);
  return std::string(static_cast<size_t>(w) - s.size(), ' ') + s;
}

std::string Prefix(const Group& g) {
  return Str(g.family, 3) + Str(g.declarant, 1) + g.section;
}

class Data {
 public:
  Data() {
    char tmpl[] = "/tmp/dxbench.XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    path_ = dir_ + "/RENTA18.DBF";
    indexes_ = {{dir_ + "/RENTA18.NDX", "str(RENTANUM,3)+str(DECLANUM,1)+APARTADO"},
                {dir_ + "/IMPRE18.NDX", "str(RENTANUM,3)+APARTADO+str(DECLANUM,1)"},
                {dir_ + "/PATRI18.NDX", "str(RENTANUM,3)+str(DECLANUM,1)+CLAVE"}};
  }
  ~Data() {
    areas_.CloseAll();
    std::filesystem::remove_all(dir_);
  }

  // A fresh empty table open shared in area 3 with its indexes.
  bool Fresh() {
    areas_.CloseAll();
    for (const IndexFile& ix : indexes_) std::filesystem::remove(ix.path);
    if (!Table::Create(path_, ItemsStructure()).ok()) return false;
    return Open();
  }
  bool Open() {
    if (!areas_.Use(kArea, path_, "RENTA18").ok()) return false;
    return areas_.Current()->OpenIndexes(indexes_).ok();
  }

  // Appends kItems items, scattered over the groups as the office enters
  // them; item i goes to group (i * 7919) mod kGroups.
  bool Fill() {
    Table* t = areas_.Current();
    for (int i = 0; i < kItems; ++i) {
      Group g = GroupOf(static_cast<int>((static_cast<int64_t>(i) * 7919) % kGroups));
      if (!ADDREC(areas_, 0).ok()) return false;
      bool ok = t->PutNumber("RENTANUM", g.family).ok() && t->PutNumber("DECLANUM", g.declarant).ok() &&
                t->PutString("APARTADO", g.section).ok() && t->PutNumber("ELEMENTO", i % 1000).ok() &&
                t->PutString("CLAVE", i % 3 ? "  " : "01").ok() &&
                t->PutString("TEXTO", "ELEMENTO DE PRUEBA").ok() &&
                t->PutNumber("VALOR1", i * 101).ok() && t->PutNumber("VALOR2", -i).ok();
      if (!ok) return false;
    }
    return areas_.UnlockAll().ok();
  }

  bool filled = false;
  WorkAreas& areas() { return areas_; }

 private:
  std::string dir_, path_;
  std::vector<IndexFile> indexes_;
  WorkAreas areas_;
};

Data& Shared() {
  static Data data;
  return data;
}

void BM_AppendItems(benchmark::State& state) {
  Data& d = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    if (!d.Fresh()) state.SkipWithError("cannot create the table");
    state.ResumeTiming();
    if (!d.Fill()) state.SkipWithError("append failed");
  }
  d.filled = true;
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_AppendItems)->Iterations(1)->Unit(benchmark::kMillisecond);

bool EnsureFilled(benchmark::State& state) {
  Data& d = Shared();
  if (!d.filled) {
    if (!d.Fresh() || !d.Fill()) {
      state.SkipWithError("cannot fill the table");
      return false;
    }
    d.filled = true;
  }
  return true;
}

void BM_SeekGroup(benchmark::State& state) {
  if (!EnsureFilled(state)) return;
  Table* t = Shared().areas().Current();
  t->SetOrder(1);
  int g = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    g = (g + 2333) % kGroups;
    const std::string prefix = Prefix(GroupOf(g));
    t->Seek(prefix);
    int n = 0;
    while (!t->Eof() && t->CurrentKey().compare(0, prefix.size(), prefix) == 0) {
      int64_t v = 0;
      t->GetNumber("VALOR1", &v);
      sum += v;
      ++n;
      t->Skip(1);
    }
    if (n != kGroupSize) state.SkipWithError("group of the wrong size");
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kGroupSize);
}
BENCHMARK(BM_SeekGroup)->Unit(benchmark::kMicrosecond);

void BM_Reindex(benchmark::State& state) {
  if (!EnsureFilled(state)) return;
  Data& d = Shared();
  for (auto _ : state) {
    if (!d.areas().Current()->Reindex().ok()) state.SkipWithError("reindex failed");
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Reindex)->Unit(benchmark::kMillisecond);

}  // namespace
