// Speed of the batch preparation of submission files (main-menu option 2,
// option 6, as prepare-batch runs it): 998 finished families of three
// declarants (a couple filing separately and a child who files), 2 994
// returns, items in many sections (work, capital, property, gains and
// losses, pending balances, plans, deductions, regional deductions, other
// data), each return computed again and written as its complete file in
// AEAT/100 with its register record.
//
//   BM_BatchPreparation  the whole run: count and select, compute and write
//                        every file (argument 1: the previous run's files
//                        deleted first; 0: kept and written over), mark
//                        and clear the selection; first_ms is the first
//                        run, next_ms the median of the runs after it
//                        (wall and CPU)
//   BM_BuildLines        only building the files' lines in memory from the
//                        families read and computed (no file written)
//   BM_ReadAndCopy       the floor to compare with: read LISTA18 and RENTA18
//                        once and write the same files' bytes with cp
//                        (first_ms into a new folder, next_ms the median
//                        of the copies into the folder emptied again)
#include <benchmark/benchmark.h>

#include "bench_items.h"
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "calc/renta.h"
#include "forms/batch.h"
#include "forms/ficheren.h"
#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "platform/table/reclock.h"
#include "platform/table/workareas.h"
#include "store/delivered.h"
#include "store/schema.h"
#include "store/store.h"

namespace {

using namespace declarix;
using namespace declarix::money_literals;
using table::Table;

constexpr int kFamilies = 998;
constexpr int kReturnsPerFamily = 3;

bool Ok(const Status& s) {
  if (!s.ok()) std::fprintf(stderr, "forms_bench: %s\n", s.ToString().c_str());
  return s.ok();
}

std::vector<bench::ItemRow> FamilyItems(int f) {
  const Money k = Money::Units(f % 50);
  std::vector<bench::ItemRow> v;
  auto add = [&](int decl, const char* ap, std::vector<std::pair<int, Money>> vals,
                 std::string texto = "ELEMENTO", const char* clave = "  ") {
    v.push_back({f, decl, ap, std::move(vals), std::move(texto), clave});
  };
  add(1, "A ", {{4, 28000.00_eur + k}, {2, 4200.00_eur}, {10, 1800.00_eur}}, "EMPRESA UNO SA");
  add(1, "A ", {{4, 3000.00_eur}, {2, 300.00_eur}}, "EMPRESA DOS SL");
  add(2, "A ", {{4, 16000.00_eur + k}, {2, 1900.00_eur}, {10, 1000.00_eur}}, "AYUNTAMIENTO");
  add(3, "A ", {{4, 6000.00_eur + k}, {2, 100.00_eur}}, "PEÑA CAFETERIA");
  for (int i = 0; i < 3; ++i) add(0, "C1", {{8, 400.00_eur + k}, {1, 76.00_eur}});
  add(0, "B ", {{1, 2500.00_eur + k}, {4, 100.00_eur}, {6, 1.00_eur}, {7, 1.00_eur}},
      "  CALLE MAYOR 12");
  add(1, "C1", {{8, 1200.00_eur}, {1, 228.00_eur}, {16, 10.00_eur}});
  add(1, "J1", {{1, 2000.00_eur}, {2, 300.00_eur}, {13, 500.00_eur}}, std::string(45, ' ') + "1234567L");
  // Gains and losses, pending balances, deductions, regional deductions.
  auto kind = [](const char* head, char k) {
    std::string t = head;
    t.resize(30, ' ');
    return t + k;
  };
  add(1, "F3", {{1, 9000.00_eur + k}, {15, 900.00_eur}, {4, 8000.00_eur}}, kind("ACCIONES SA", '0'));
  add(1, "F3", {{1, 2000.00_eur}, {5, 150.00_eur}}, kind("A12345678", '8'));
  add(2, "F3", {{1, 90000.00_eur}, {15, 12000.00_eur}, {27, 1.00_eur}, {17, -900.00_eur}},
      kind("1234567DF3813N0001AB", '3'));
  add(1, "F4", {{2, 100.00_eur}, {23, 300.00_eur}, {11, 50.00_eur}, {17, 40.00_eur}});
  add(2, "F5", {{1, 20.00_eur}});
  add(1, "OD", {{2, 9040.00_eur}, {6, 3000.00_eur + k}, {12, 150.00_eur}},
      "HIPOTECA    01-02-10B12345678");
  add(2, "OD", {{11, 60.00_eur}}, "CRUZ ROJA");
  add(1, "M4", {{3, 200.00_eur}, {4, 100.00_eur}});
  add(1, "M5", {{1, 50.00_eur}, {21, 30.00_eur}});
  add(1, "DC", {{3, 100.00_eur}, {4, 20.00_eur}}, kind("DOBLE IMPOSICION", '2'));
  add(1, "DA", {{1, 150.00_eur}, {4, 300.00_eur}, {13, 200.00_eur}, {29, 4800.00_eur + k}},
      "CASERO              12345678Z");
  add(3, "DA", {{2, 100.00_eur}});
  add(1, "  ", {}, "2100041845020005" + std::to_string(1000 + f), "BA");
  add(2, "  ", {}, "2100041845020006" + std::to_string(1000 + f), "BA");
  return v;
}

std::string BuildData() {
  char tmpl[] = "/tmp/forms_bench_XXXXXX";
  const std::string root = ::mkdtemp(tmpl) ? tmpl : "/tmp/forms_bench";
  const std::string dir = root + "/RENTA18";
  std::filesystem::create_directories(dir);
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
      lista->PutString("CARACTER", "  ");
      lista->PutString("ELEDECLAR", "S");
      lista->PutString("TIPDECLAR", "O");
      lista->PutString("RENIMPRES", "- ");
      lista->PutString("FRACCIONAR", d == 2 ? "+" : "-");
      lista->PutString("DECLADNI", " 12345678Z");
      lista->PutString("DECLANOM", "GARCIA LOPEZ " + std::to_string(f) + "/" + std::to_string(d));
      lista->PutString("CONYUCLA", "+");
      lista->PutString("CODIGVIA", "CALLE");
      lista->PutString("NOMBRVIA", "MAYOR");
      lista->PutString("NUMERVIA", "12");
      lista->PutString("CODIGPOS", "28001");
      lista->PutString("MUNIC", "MADRID");
      lista->PutString("PROVI", "MADRID");
      lista->PutDate("PERIODO", "20181231");
      lista->PutDate("DECLANAC", d == 3 ? "20000101" : "19700101");
      lista->PutDate("CONYUNAC", "19720101");
      lista->PutString("HIJO1CLA", "+");  // child 1 files
      lista->PutString("HIJO1NOM", "GARCIA PEREZ LUIS");
      lista->PutString("HIJO1REL", "0");  // minor child
      lista->PutString("HIJO1CON", "0");  // lives with both
      lista->PutDate("HIJO1NAC", "20000101");
      Ok(lista->Commit());
    }
  }
  bench::AppendShuffledItems(*renta, kFamilies, FamilyItems, Ok);
  lista->Close();
  renta->Close();
  table::WorkAreas areas;
  Ok(store::OpenPermanentTables(dir, areas));
  areas.CloseAll();
  return root;
}

struct Data {
  std::string root;
  Data() { root = BuildData(); }
  ~Data() { std::filesystem::remove_all(root); }
  std::string dir() const { return root + "/RENTA18"; }
};

// The median of the runs after the first (the machine is shared: a run
// slowed by another program's work does not move it).
double MedianOfNext(std::vector<double> v) {
  v.erase(v.begin());
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Data& TheData() {
  static Data data;
  return data;
}

void BM_BatchPreparation(benchmark::State& state) {
  Data& data = TheData();
  size_t written = 0;
  double select_ms = 0, prepare_ms = 0, mark_ms = 0;
  std::vector<double> whole_ms, whole_cpu_ms;  // each run, from the count to the marking
  auto cpu_ms = []() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  };
  auto ms_since = [](std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  for (auto _ : state) {
    table::WorkAreas areas;
    Session s;
    s.data_dir = data.dir();
    s.root_dir = data.root;
    s.areas = &areas;
    Ok(store::OpenPermanentTables(s.data_dir, areas));
    if (!forms::TakeBatchLock(areas).ok()) state.SkipWithError("batch lock");
    const forms::RecordLock lock = [&areas]() { return table::RECLOCK(areas, 2); };
    int count = 0;
    const auto start = std::chrono::steady_clock::now();
    const double start_cpu = cpu_ms();
    auto t0 = start;
    Ok(forms::CountAndSelect(s, 0, 999, lock, &count));
    std::vector<forms::BatchReturn> returns;
    Ok(forms::SelectedReturns(s, 999, count, &returns));
    select_ms += ms_since(t0);
    t0 = std::chrono::steady_clock::now();
    forms::BatchOutcome outcome;
    Ok(forms::PrepareReturns(s, returns, state.range(0) == 1, nullptr, &outcome));
    prepare_ms += ms_since(t0);
    t0 = std::chrono::steady_clock::now();
    // Marked processed, not printed: the next iteration finds them again.
    Ok(forms::MarkReturns(s, returns, '-', {}, 999, lock));
    mark_ms += ms_since(t0);
    whole_ms.push_back(ms_since(start));
    whole_cpu_ms.push_back(cpu_ms() - start_cpu);
    areas.CloseAll();
    written = outcome.written.size();
    if (!outcome.failed.empty()) state.SkipWithError("a return was not written");
  }
  state.counters["returns"] = static_cast<double>(written);
  const double n = static_cast<double>(state.iterations());
  state.counters["select_ms"] = select_ms / n;
  state.counters["prepare_ms"] = prepare_ms / n;
  state.counters["mark_ms"] = mark_ms / n;
  // The first run writes new files (none there yet); the next ones delete
  // the previous run's files first and write them again.
  if (!whole_ms.empty()) {
    state.counters["first_ms"] = whole_ms.front();
    state.counters["first_cpu_ms"] = whole_cpu_ms.front();
  }
  if (whole_ms.size() > 1) {
    state.counters["next_ms"] = MedianOfNext(whole_ms);
    state.counters["next_cpu_ms"] = MedianOfNext(whole_cpu_ms);
  }
  state.counters["ms_per_100"] = benchmark::Counter(
      static_cast<double>(written) / 100, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}
// Argument 1: the previous files deleted first ("Borrar las anteriores");
// 0: kept, each written over (after the runs above, every file is there).
BENCHMARK(BM_BatchPreparation)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseRealTime();

void BM_BuildLines(benchmark::State& state) {
  Data& data = TheData();
  table::WorkAreas areas;
  Ok(calc::OpenTablesForReading(data.dir(), areas));
  std::vector<forms::FamilyBundle> families(kFamilies);
  for (int f = 1; f <= kFamilies; ++f) Ok(forms::ReadFamilyBundle(areas, f, &families[f - 1]));
  Session s;
  s.areas = &areas;
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const forms::FamilyBundle& b : families) {
      for (int d = 1; d <= kReturnsPerFamily; ++d) {
        calc::ComputeIncomeReturn(s, b.data, d, calc::CalcMode::kVector);
        forms::FormReturn r{s, b.data, b.records};
        r.declarant = d;
        r.menudecla = b.data.MenuDecla();
        r.menuvis = std::string(1, static_cast<char>('0' + d));
        std::string line;
        Ok(forms::BuildSubmissionLine(r, &line));
        bytes += line.size();
      }
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes_per_file"] = static_cast<double>(bytes) / (kFamilies * kReturnsPerFamily);
}
BENCHMARK(BM_BuildLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the two tables read once, and the files the run wrote (as
// BM_BatchPreparation left them) written again by cp into another folder.
void BM_ReadAndCopy(benchmark::State& state) {
  Data& data = TheData();
  const std::string files = data.root + "/AEAT/100";
  const std::string copy = data.root + "/copy";
  size_t bytes = 0;
  std::vector<double> each_ms;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(copy);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    bytes = 0;
    for (const char* t : {"/LISTA18.DBF", "/RENTA18.DBF"}) {
      std::string content;
      Ok(os::ReadWholeFile(data.dir() + t, &content));
      bytes += content.size();
    }
    benchmark::DoNotOptimize(bytes);
    const char* argv[] = {"cp", "-r", files.c_str(), copy.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
      state.SkipWithError("cp did not start");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("cp failed");
    each_ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  // The first copy goes into a new folder; the next ones into a folder
  // whose files were just deleted, as the batch's next runs write theirs.
  if (!each_ms.empty()) state.counters["first_ms"] = each_ms.front();
  if (each_ms.size() > 1) state.counters["next_ms"] = MedianOfNext(each_ms);
  size_t copied = 0;
  for (const auto& e : std::filesystem::directory_iterator(copy)) copied += e.file_size();
  state.counters["file_bytes"] = static_cast<double>(copied);
}
BENCHMARK(BM_ReadAndCopy)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

}  // namespace
