// A workstation without a terminal for the crash-point sweep
// (crash_sweep.py): each command is one operation of the office, typed with
// the keys an operator would press, so a process killed at any of its
// writes leaves the files exactly as the interactive program would.
//
//   crash_driver start DIR               the interactive start-up (exit 0: the
//                                        program reached its menu)
//   crash_driver new-family DIR          a new family by the cover sheet;
//                                        "ACK family N" once it is saved
//   crash_driver add-item DIR N TEXT     a work-income element of declarant 1
//                                        of family N; "ACK item N TEXT"
//   crash_driver free DIR                clears every reservation mark, as
//                                        "Restaurar Indices" does (a family
//                                        left reserved by a failed run)
//   crash_driver check DIR               every index against a rebuild from
//                                        its table, before and after the
//                                        tables are opened (which mends), and
//                                        the families and items on disk
//
// Exit status: 0 done, 1 the operation failed, 2 usage, 3 (check) an index
// that reads as sound but differs from its table.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cover/cover.h"
#include "income/entraren.h"
#include "platform/console/console.h"
#include "platform/ntx/ntx.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "platform/table/workareas.h"
#include "shell/context.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/select.h"
#include "shell/texts.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"

namespace declarix {
namespace {

using console::key::kEnter;

// An operator who does not type while a lock is awaited.
class PatientConsole : public console::MemoryConsole {
 public:
  bool WaitKey(int, console::Key*) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return false;
  }
};

class Station {
 public:
  explicit Station(const std::string& dir) : templates_(areas_), shell_(session_, con_) {
    session_.data_dir = dir;
    session_.root_dir = dir + "/..";
    session_.areas = &areas_;
    shell_.templates = &templates_;
  }
  Status Open() {
    Status st = store::OpenPermanentTables(session_.data_dir, areas_);
    if (st.ok()) st = shell::LoadSettings(session_);
    return st;
  }
  void Type(const std::string& keys) {
    for (char c : keys) con_.Press(c == '\r' ? kEnter : console::CharKey(c));
  }
  shell::Shell& sh() { return shell_; }
  Session& s() { return session_; }
  table::WorkAreas& areas() { return areas_; }
  console::MemoryConsole& con() { return con_; }

 private:
  Session session_;
  table::WorkAreas areas_;
  PatientConsole con_;
  shell::RentextoTemplates templates_;
  shell::Shell shell_;
};

// Said on standard output with one write: the operation is acknowledged.
void Ack(const std::string& line) {
  std::string l = line + "\n";
  if (::write(1, l.data(), l.size()) < 0) std::perror("write");
}

int Start(const std::string& dir) {
  Station st(dir);
  st.Type("-\r\r");
  return shell::RedStartUp(st.sh()) ? 0 : 1;
}

int NewFamily(const std::string& dir) {
  Station st(dir);
  if (!st.Open().ok()) return 1;
  st.Type("\r");                                    // period
  st.Type("\r12345678Z\rCONCURRENTE\r\r\r7\r ");  // declarant line
  st.Type("101011980\r\r\r");                       // complementary data
  st.Type(". \r+...\r");                            // no address, no spouse, "+" number, page 2
  st.s().MNUMERO = 999;
  st.s().MREGISLIS = 0;
  cover::ENTRACAR(st.sh());
  const int n = st.s().MNUMERO;
  // A failure is said on the message line until a key: the script then
  // runs out before the dialogue ends, and nothing is acknowledged.
  if (n <= 0 || n >= 999 || st.con().input_ended() || st.con().pending_keys() != 0) return 1;
  shell::ReleaseFamily(st.sh());
  IgnoreInCleanup(st.areas().CloseAll());
  Ack("ACK family " + std::to_string(n));
  return 0;
}

// Whether a typed value leaves its field of the work-income element by
// itself (see tests/income/datosa_test.cpp).
bool FillsField(int index, const std::string& v) {
  if (v.empty()) return false;
  if (index == 1 || index == 2 || index == 3) return true;
  if (index == 15) return v.size() == 2;
  if (index == 0) return v.size() == 30;
  if (index == 6) return v.size() == 20;
  size_t point = v.find('.');
  return point != std::string::npos && v.size() - point == 3;
}

int AddItem(const std::string& dir, int family, const std::string& text) {
  Station st(dir);
  if (!st.Open().ok()) return 1;
  shell::DrawMenuBackground(st.sh());
  st.areas().Select(store::kAreaLista);
  st.s().MMENSAJE = "";
  st.Type(std::to_string(family) + "\r");
  shell::F_RENTA(st.sh());
  if (st.s().MNUMERO != family) return 1;
  st.Type("A\r1+");  // work income, declarant 1, a new element
  std::vector<std::string> values = {text, "", "", "", "3210.45", "28750", "", "", "", "", "", "1200"};
  values.resize(21);
  for (size_t i = 0; i < values.size(); ++i) {
    st.Type(values[i]);
    if (!FillsField(static_cast<int>(i), values[i])) st.Type("\r");
  }
  st.Type("\r---");
  income::ENTRAREN(st.sh());
  if (st.con().pending_keys() != 0 || st.con().input_ended()) return 1;
  shell::ReleaseFamily(st.sh());
  Status closed = st.areas().CloseAll();
  if (!closed.ok()) return 1;
  Ack("ACK item " + std::to_string(family) + " " + text);
  return 0;
}

int Free(const std::string& dir) {
  std::unique_ptr<table::Table> t;
  if (!table::Table::Open(os::JoinPath(dir, store::kLista18), table::OpenMode::kExclusive, &t).ok()) return 1;
  t->SetDeletedVisible(true);
  for (uint32_t r = 1; r <= t->RecCount(); ++r) {
    if (!t->GoTo(r).ok() || !t->PutString("CARACTER", "  ").ok() || !t->Commit().ok()) return 1;
  }
  return t->Close().ok() ? 0 : 1;
}

struct IndexCase {
  const char* table;
  store::IndexDef def;
};

std::vector<table::IndexEntry> Sorted(std::vector<table::IndexEntry> v) {
  std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
    return a.key != b.key ? a.key < b.key : a.recno < b.recno;
  });
  return v;
}

// "equal", "damaged" (reads as damaged) or "DIFFERS" (reads as sound but
// is not what its table gives).
std::string Compare(const std::string& dir, const IndexCase& c) {
  const std::string path = os::JoinPath(dir, c.def.file);
  std::vector<table::IndexEntry> have;
  {
    std::unique_ptr<table::NtxIndex> ix;
    if (!table::NtxIndex::Open(path, &ix).ok() || !ix->Verify().ok() || !ix->Scan(&have).ok())
      return "damaged";
  }
  std::unique_ptr<table::Table> t;
  if (!table::Table::Open(os::JoinPath(dir, c.table), table::OpenMode::kShared, &t).ok())
    return "table-unreadable";
  const std::string scratch = "/tmp/crash_check_" + std::to_string(::getpid()) + ".NDX";
  Status s = t->BuildIndex(scratch, c.def.expression);
  std::vector<table::IndexEntry> want;
  if (s.ok()) s = t->Index(1)->Scan(&want);
  IgnoreInCleanup(t->Close());
  IgnoreInCleanup(os::RemoveFile(scratch));
  if (!s.ok()) return "table-unreadable";
  return Sorted(have) == Sorted(want) ? "equal" : "DIFFERS";
}

std::string Field(table::Table& t, const char* name) {
  std::string v;
  if (!t.GetString(name, &v).ok()) v = {};
  while (!v.empty() && v.back() == ' ') v.pop_back();
  return v;
}

int Check(const std::string& dir) {
  std::vector<IndexCase> cases = {{store::kRentexto, store::TextoIndex()},
                                  {store::kLista18, store::ListaIndex()}};
  for (const auto& d : store::RentaIndexes()) cases.push_back({store::kRenta18, d});
  int rc = 0;
  for (const IndexCase& c : cases) {
    std::string before = Compare(dir, c);
    std::printf("INDEX %s before %s\n", c.def.file.c_str(), before.c_str());
    if (before == "DIFFERS") rc = 3;
  }
  table::WorkAreas areas;
  table::IndexReport report;
  Status st = store::OpenPermanentTables(dir, areas, &report);
  if (!st.ok()) {
    std::printf("OPEN %s\n", st.ToString().c_str());
    return 1;
  }
  for (const std::string& note : store::RepairNotes(areas, &report))
    std::printf("REPAIR %s\n", cp850::ToUtf8(note).c_str());
  IgnoreInCleanup(areas.CloseAll());
  for (const IndexCase& c : cases) {
    std::string after = Compare(dir, c);
    std::printf("INDEX %s after %s\n", c.def.file.c_str(), after.c_str());
    if (after != "equal") rc = 3;
  }
  // What is on disk, live records only.
  for (const char* name : {store::kLista18, store::kRenta18}) {
    std::unique_ptr<table::Table> t;
    if (!table::Table::Open(os::JoinPath(dir, name), table::OpenMode::kShared, &t).ok()) return 1;
    for (Status s = t->GoTop(); s.ok() && !t->Eof(); s = t->Skip(1)) {
      int64_t num = 0, decl = 0;
      if (!t->GetNumber("RENTANUM", &num).ok()) num = {};
      if (!t->GetNumber("DECLANUM", &decl).ok()) decl = {};
      if (name == store::kLista18) {
        if (decl == 0) std::printf("FAMILY %lld\n", static_cast<long long>(num));
      } else {
        std::printf("ITEM %lld %s\n", static_cast<long long>(num),
                    cp850::ToUtf8(Field(*t, "TEXTO").substr(0, 30)).c_str());
      }
    }
  }
  return rc;
}

}  // namespace
}  // namespace declarix

int main(int argc, char** argv) {
  using namespace declarix;
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 2 && a[0] == "start") return Start(a[1]);
  if (a.size() == 2 && a[0] == "new-family") return NewFamily(a[1]);
  if (a.size() == 4 && a[0] == "add-item") return AddItem(a[1], std::atoi(a[2].c_str()), a[3]);
  if (a.size() == 2 && a[0] == "check") return Check(a[1]);
  if (a.size() == 2 && a[0] == "free") return Free(a[1]);
  std::fputs("uso: crash_driver start|new-family|add-item|check DIR ...\n", stderr);
  return 2;
}
