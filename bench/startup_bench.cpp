// Start-up to the main menu on a fresh data directory: settings template,
// year files, residence question, opening the four tables and building their
// five indexes, title screen, menu background. The key waits are answered at
// once by an in-memory console, so only the program's own work is timed.
//   BM_FirstStart   a new data directory each time (target: under 50 ms)
//   BM_NextStart    an installed directory (indexes and settings present)
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/console/console.h"
#include "platform/table/workareas.h"
#include "shell/context.h"
#include "shell/red.h"
#include "shell/texts.h"
#include "store/delivered.h"
#include "store/session.h"

namespace {

namespace fs = std::filesystem;
using namespace declarix;

std::string Delivered() {
  static std::string dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "dxbench-XXXXXX").string();
    std::string d = ::mkdtemp(tmpl.data());
    store::BuildDelivered(std::string(DX_SOURCE_DIR) + "/data", d);
    return d;
  }();
  return dir;
}

bool StartOnce(const std::string& dir) {
  Session s;
  s.data_dir = dir;
  table::WorkAreas areas;
  s.areas = &areas;
  console::MemoryConsole con;
  con.Type("-");
  con.Press(console::key::kEnter);
  shell::Shell sh(s, con);
  shell::RentextoTemplates templates(areas);
  sh.templates = &templates;
  bool ok = shell::RedStartUp(sh);
  areas.CloseAll();
  return ok;
}

void BM_FirstStart(benchmark::State& state) {
  const std::string work = Delivered() + "-work";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(work);
    fs::copy(Delivered(), work);
    state.ResumeTiming();
    if (!StartOnce(work)) state.SkipWithError("start-up failed");
  }
  fs::remove_all(work);
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond);

void BM_NextStart(benchmark::State& state) {
  const std::string work = Delivered() + "-next";
  fs::remove_all(work);
  fs::copy(Delivered(), work);
  StartOnce(work);
  for (auto _ : state)
    if (!StartOnce(work)) state.SkipWithError("start-up failed");
  fs::remove_all(work);
}
BENCHMARK(BM_NextStart)->Unit(benchmark::kMillisecond);

}  // namespace
