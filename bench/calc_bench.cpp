// Speed of the income-tax computation from the tables on disk: 998 families
// of three declarants (a couple and a child who files) with about 40 items
// each, appended in mixed order as an office keys them over the year.
// Every return is computed: the three individual ones and the joint one.
//
//   BM_ReadFamilies      reading: every family's records and items, from the
//                        tables through their indexes, into memory
//   BM_ComputeReturns    computing: the 3992 returns from the families in memory
//   BM_ReadAndCompute    both, family by family (the whole job)
#include <benchmark/benchmark.h>

#include "bench_items.h"
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "calc/items.h"
#include "calc/renta.h"
#include "calc/slots.h"
#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "platform/table/workareas.h"
#include "store/delivered.h"
#include "store/schema.h"
#include "store/store.h"

namespace {

using namespace declarix;
using namespace declarix::money_literals;
using table::Table;

constexpr int kFamilies = 998;
constexpr int kReturnsPerFamily = 4;  // declarants 1, 2, 3 and the joint return

// About 40 items of one family, varied by the family number.
std::vector<bench::ItemRow> FamilyItems(int f) {
  const Money k = Money::Units(f % 50);
  std::vector<bench::ItemRow> v;
  // `kind` is text position 31.
  auto add = [&](int decl, const char* ap, std::vector<std::pair<int, Money>> vals, char kind = ' ',
                 const char* clave = "  ", Money valor = Money()) {
    std::string texto(70, ' ');
    texto[30] = kind;
    v.push_back({f, decl, ap, std::move(vals), std::move(texto), clave, valor});
  };
  add(1, "A ", {{4, 28000.00_eur + k}, {2, 4200.00_eur}, {10, 1800.00_eur}});
  add(1, "A ", {{4, 3000.00_eur}, {2, 300.00_eur}});
  add(2, "A ", {{4, 16000.00_eur + k}, {2, 1900.00_eur}, {10, 1000.00_eur}, {15, 1.00_eur}});
  add(2, "A ", {{4, 1200.00_eur}}, '2');
  add(3, "A ", {{4, 6000.00_eur + k}, {2, 100.00_eur}});
  for (int i = 0; i < 3; ++i) {
    add(0, "C1", {{8, 400.00_eur + k}, {1, 76.00_eur}});
    add(0, "B ", {{1, 2500.00_eur + k}, {2, 1.00_eur}, {8, 100.00_eur}, {30, 300.00_eur}});
  }
  add(1, "C1", {{8, 1200.00_eur}, {1, 228.00_eur}});
  add(2, "C2", {{8, 300.00_eur}, {1, 57.00_eur}});
  add(3, "C1", {{8, 50.00_eur}});
  add(1, "D1", {{1, 20000.00_eur}, {30, 9000.00_eur + k}, {27, 1500.00_eur}});
  add(1, "F3", {{15, 2500.00_eur}, {6, 12000.00_eur}}, '1');
  add(1, "F3", {{5, 800.00_eur}, {6, 3000.00_eur}}, '0');
  add(2, "F2", {{24, 300.00_eur}, {11, 57.00_eur}});
  add(0, "F4", {{15, 200.00_eur}, {23, 100.00_eur}});
  add(1, "J1", {{1, 2000.00_eur}});
  add(2, "J1", {{1, 1500.00_eur}, {12, 500.00_eur}});
  add(1, "J2", {{1, 1200.00_eur}});
  add(0, "J4", {{1, 1200.00_eur}, {2, 1200.00_eur}}, '1');
  add(1, "OD", {{12, 250.00_eur}, {13, 120.00_eur}, {6, 4000.00_eur}});
  add(2, "DA", {{1, 150.00_eur}, {3, 90.00_eur}});
  add(1, "DC", {{3, 500.00_eur}, {4, 95.00_eur}});
  add(1, "M4", {{3, 800.00_eur}, {84, 10.00_eur}});
  add(2, "M5", {{1, 300.00_eur}});
  add(1, "E2", {{1, 700.00_eur}});
  // Wealth items (no income section).
  add(0, "  ", {}, ' ', "A ", 240000.00_eur);
  add(0, "  ", {}, ' ', "D ", 35000.00_eur + k);
  add(1, "  ", {}, ' ', "F1", 18000.00_eur);
  add(1, "  ", {}, ' ', "DE", 60000.00_eur);
  add(2, "  ", {}, ' ', "D ", 9000.00_eur);
  add(2, "  ", {}, ' ', "I ", 12000.00_eur);
  add(3, "  ", {}, ' ', "D ", 1500.00_eur);
  add(1, "Z9", {{1, 1.00_eur}});  // an unknown section
  return v;
}

bool Ok(const Status& s) {
  if (!s.ok()) std::fprintf(stderr, "calc_bench: %s\n", s.ToString().c_str());
  return s.ok();
}

// Writes the tables without indexes (appending is then quick), and lets the
// opening of the permanent tables build the five index files in one go.
std::string BuildData(size_t* item_count) {
  char tmpl[] = "/tmp/calc_bench_XXXXXX";
  const std::string dir = ::mkdtemp(tmpl) ? tmpl : "/tmp/calc_bench";
  const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path();
  Ok(store::BuildDelivered((source / "data").string(), dir));
  Ok(os::RenameFile(dir + "/LISTA18.RES", dir + "/LISTA18.DBF"));
  Ok(os::RenameFile(dir + "/RENTA18.RES", dir + "/RENTA18.DBF"));

  std::unique_ptr<Table> lista, renta;
  Ok(Table::Open(dir + "/LISTA18.DBF", table::OpenMode::kExclusive, &lista));
  Ok(Table::Open(dir + "/RENTA18.DBF", table::OpenMode::kExclusive, &renta));
  for (int f = 1; f <= kFamilies; ++f) {
    for (int d = 0; d <= 3; ++d) {
      Ok(lista->Append());
      lista->PutNumber("RENTANUM", f);
      lista->PutNumber("DECLANUM", d);
      lista->PutNumber("COMUNIDAD", 1 + f % 13);
      lista->PutString("CONYUCLA", "+");
      lista->PutDate("DECLANAC", d == 3 ? "20000101" : "19700101");
      lista->PutDate("CONYUNAC", "19720101");
      lista->PutString("HIJO1CLA", "+");  // child 1 files
      lista->PutString("HIJO1REL", "0");  // minor child
      lista->PutString("HIJO1CON", "0");  // lives with both
      lista->PutDate("HIJO1NAC", "20000101");
      Ok(lista->Commit());
    }
  }
  *item_count = bench::AppendShuffledItems(*renta, kFamilies, FamilyItems, Ok);
  lista->Close();
  renta->Close();
  table::WorkAreas areas;
  Ok(store::OpenPermanentTables(dir, areas));
  areas.CloseAll();
  return dir;
}

struct Data {
  std::string dir;
  size_t items = 0;
  Data() { dir = BuildData(&items); }
  ~Data() { std::filesystem::remove_all(dir); }
};

Data& TheData() {
  static Data data;
  return data;
}

void ReadAll(table::WorkAreas& areas, std::vector<calc::FamilyData>* families) {
  families->resize(kFamilies);
  for (int f = 1; f <= kFamilies; ++f) {
    if (!Ok(calc::ReadFamily(areas, f, &(*families)[f - 1]))) return;
  }
}

Money ComputeAll(const calc::FamilyData& f, Session& s) {
  Money total;
  for (int d : {1, 2, 3, 0}) {
    calc::ComputeIncomeReturn(s, f, d, calc::CalcMode::kVector);
    total += s.A_LIQUI[calc::liq::kResult];
  }
  return total;
}

void BM_ReadFamilies(benchmark::State& state) {
  Data& data = TheData();
  table::WorkAreas areas;
  Ok(calc::OpenTablesForReading(data.dir, areas));
  std::vector<calc::FamilyData> families;
  for (auto _ : state) {
    ReadAll(areas, &families);
    benchmark::DoNotOptimize(families.data());
  }
  size_t items = 0;
  for (const auto& f : families) items += f.items.size();
  state.counters["families"] = kFamilies;
  state.counters["items"] = static_cast<double>(items);
  state.counters["us_per_family"] = benchmark::Counter(
      kFamilies, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadFamilies)->Unit(benchmark::kMillisecond);

void BM_ComputeReturns(benchmark::State& state) {
  Data& data = TheData();
  table::WorkAreas areas;
  Ok(calc::OpenTablesForReading(data.dir, areas));
  std::vector<calc::FamilyData> families;
  ReadAll(areas, &families);
  Session s;
  for (auto _ : state) {
    Money total;
    for (const auto& f : families) total += ComputeAll(f, s);
    benchmark::DoNotOptimize(total);
  }
  state.counters["returns"] = kFamilies * kReturnsPerFamily;
  state.counters["us_per_return"] = benchmark::Counter(
      kFamilies * kReturnsPerFamily,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComputeReturns)->Unit(benchmark::kMillisecond);

void BM_ReadAndCompute(benchmark::State& state) {
  Data& data = TheData();
  table::WorkAreas areas;
  Ok(calc::OpenTablesForReading(data.dir, areas));
  Session s;
  calc::FamilyData f;
  for (auto _ : state) {
    Money total;
    for (int n = 1; n <= kFamilies; ++n) {
      Ok(calc::ReadFamily(areas, n, &f));
      total += ComputeAll(f, s);
    }
    benchmark::DoNotOptimize(total);
  }
  state.counters["returns"] = kFamilies * kReturnsPerFamily;
  state.counters["us_per_return"] = benchmark::Counter(
      kFamilies * kReturnsPerFamily,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadAndCompute)->Unit(benchmark::kMillisecond);

}  // namespace
