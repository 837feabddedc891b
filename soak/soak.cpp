// Soak: several workstations (processes) on one data directory for a few
// minutes, doing mixed work as an office does: editing items of a family
// they reserved, creating families, finishing, preparing one family and
// running batches. At the end it checks what must hold however the work
// interleaved:
//   - no lost update: every item's amount equals its start plus every
//     increment the workers made to it;
//   - no duplicate family numbers, and the family counter is the highest;
//   - no mark left behind (every worker gave back what it took);
//   - every index equal to a rebuild from its table.
// Usage: declarix_soak [--workers N] [--seconds S] [--dir DIR] [--mirror DIR2]
// DIR2: the same folder seen through another mount (another machine's
// view): the odd workers work through it.
// Prints the figures; exit status 0 when every check held.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "office/direct_command.h"
#include "office/finish_command.h"
#include "platform/os/file.h"
#include "platform/table/reclock.h"
#include "platform/table/workareas.h"
#include "shell/locks.h"
#include "store/delivered.h"
#include "store/schema.h"
#include "store/store.h"

namespace dx = declarix;
using dx::Status;
using dx::table::Table;
using dx::table::WorkAreas;

namespace {

constexpr int kFamilies = 40;
constexpr int kGross = dx::store::kRentaValorBase + 4;  // VALOR4: gross work income
constexpr int64_t kStartCents = 2000000;

struct Counts {
  long edits = 0, refused = 0, created = 0, finishes = 0, prepares = 0, batches = 0, errors = 0;
};
// The numbers left for new families are not all used up: creation stops here.
constexpr int kLastCreated = 900;

void Die(const char* what, const Status& s) {
  std::fprintf(stderr, "soak: %s: %s\n", what, s.ToString().c_str());
  std::exit(2);
}

void Must(const char* what, const Status& s) {
  if (!s.ok()) Die(what, s);
}

// Finished single-declarant families with one work-income item each.
void MakeData(const std::string& dir) {
  Must("delivered", dx::store::BuildDelivered(std::string(DX_SOURCE_DIR) + "/data", dir));
  Must("lista", dx::os::RenameFile(dir + "/LISTA18.RES", dir + "/LISTA18.DBF"));
  Must("renta", dx::os::RenameFile(dir + "/RENTA18.RES", dir + "/RENTA18.DBF"));
  Must("marker", dx::os::WriteWholeFile(dir + "/RENRESID.POS", ""));
  WorkAreas a;
  Must("open", dx::store::OpenPermanentTables(dir, a));
  for (int f = 1; f <= kFamilies; ++f) {
    for (int d = 0; d <= 1; ++d) {
      a.Select(dx::store::kAreaLista);
      if (!dx::table::ADDREC(a, 0)) Die("append", Status::IOError("LISTA18"));
      Table* t = a.Current();
      Must("f", t->PutNumber("RENTANUM", f));
      Must("f", t->PutNumber("DECLANUM", d));
      Must("f", t->PutString("DECLANOM", "SOAK " + std::to_string(f)));
      Must("f", t->PutNumber("COMUNIDAD", 7));
      Must("f", t->PutDate("PERIODO", "20181231"));
      Must("f", t->PutNumber("DIAS", 365));
      Must("f", t->PutString("CARACTER", "  "));
      Must("f", t->PutString("ELEDECLAR", d == 0 ? "I" : " "));
      Must("f", t->PutString("TIPDECLAR", "O"));
      Must("f", t->PutString("RENIMPRES", "- "));
      Must("f", t->PutString("PATIMPRES", "0 "));
      Must("f", t->PutString("DECLACLA", "+"));
      Must("f", t->Commit());
    }
    a.Select(dx::store::kAreaRenta);
    if (!dx::table::ADDREC(a, 0)) Die("append", Status::IOError("RENTA18"));
    Table* r = a.Current();
    Must("i", r->PutNumber("RENTANUM", f));
    Must("i", r->PutNumber("DECLANUM", 1));
    Must("i", r->PutString("APARTADO", "A "));
    Must("i", r->PutNumber("ELEMENTO", 1));
    Must("i", r->PutString("TEXTO", "EMPRESA"));
    Must("i", r->PutNumber(kGross, kStartCents));
    Must("i", r->PutNumber(dx::store::kRentaValorBase + 2, 200000));
    Must("i", r->Commit());
  }
  a.Select(dx::store::kAreaTexto);
  Must("counter", a.Current()->GoTo(1));
  if (!dx::table::RECLOCK(a, 0)) Die("counter", Status::Locked("RENTEXTO"));
  Must("counter", dx::store::WriteFamilyCounter(*a.Current(), kFamilies));
  Must("close", a.CloseAll());
}

// Reserves family f (one attempt), adds one cent to its work income under
// the item's lock, gives the family back. True when done.
bool Edit(WorkAreas& a, int f, bool* refused) {
  *refused = false;
  a.Select(dx::store::kAreaLista);
  if (!dx::store::SeekFamily(a, f)) return false;
  Table* head = a.Current();
  const uint32_t recno = head->RecNo();
  bool stale = false;
  Status st = dx::shell::TakeFamily(*head, &stale);
  if (st.IsLocked()) {
    *refused = true;
    return true;
  }
  if (!st.ok()) return false;
  a.Select(dx::store::kAreaRenta);
  Table* items = a.Current();
  bool ok = items->Seek(dx::store::DeclarantKey(f, 1) + "A").ok() && items->Found() &&
            dx::table::RECLOCK(a, 0);
  int64_t v = 0;
  ok = ok && items->GetNumber(kGross, &v).ok() && items->PutNumber(kGross, v + 1).ok() &&
       items->Commit().ok();
  dx::table::SleepPause pause;
  Status back = dx::shell::GiveBackFamily(a, recno, pause);
  return ok && back.ok();
}

// A new family through the counter, as the cover sheet creates one.
bool Create(WorkAreas& a, int* number) {
  a.Select(dx::store::kAreaTexto);
  Table* texto = a.Current();
  if (!texto->GoTo(1).ok() || !dx::table::RECLOCK(a, 0)) return false;
  int counter = 0;
  if (!dx::store::ReadFamilyCounter(*texto, &counter).ok()) {
    texto->Unlock();
    return false;
  }
  if (counter >= kLastCreated) {
    texto->Unlock();
    *number = 0;
    return true;
  }
  *number = counter + 1;
  bool ok = dx::store::WriteFamilyCounter(*texto, *number).ok();
  a.Select(dx::store::kAreaLista);
  Table* t = a.Current();
  ok = ok && dx::table::ADDREC(a, 0) && t->PutNumber("RENTANUM", *number).ok() &&
       t->PutNumber("DECLANUM", 0).ok() && t->PutString("CARACTER", "R ").ok() &&
       t->PutString("ELEDECLAR", "0").ok() && t->Commit().ok();
  const uint32_t head = t->RecNo();
  ok = ok && t->HoldMark(head, 0).ok();
  texto->Unlock();
  ok = ok && dx::table::ADDREC(a, 0) && t->PutNumber("RENTANUM", *number).ok() &&
       t->PutNumber("DECLANUM", 1).ok() && t->Commit().ok();
  dx::table::SleepPause pause;
  return dx::shell::GiveBackFamily(a, head, pause).ok() && ok;
}

int Worker(const std::string& dir, int id, int seconds, const std::string& report) {
  WorkAreas a;
  if (!dx::store::OpenPermanentTables(dir, a).ok()) return 3;
  std::mt19937 rng(static_cast<unsigned>(id * 7919 + 17));
  std::map<int, long> added;  // family -> cents added
  std::vector<int> created;
  Counts c;
  FILE* devnull = std::fopen("/dev/null", "w");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const int op = static_cast<int>(rng() % 100);
    const int f = 1 + static_cast<int>(rng() % kFamilies);
    if (op < 55) {
      bool refused = false;
      if (!Edit(a, f, &refused)) {
        ++c.errors;
        std::fprintf(stderr, "soak: worker %d: edit of family %d failed\n", id, f);
      } else if (refused) {
        ++c.refused;
      } else {
        ++c.edits;
        ++added[f];
      }
    } else if (op < 56) {
      int n = 0;
      if (!Create(a, &n)) {
        ++c.errors;
        std::fprintf(stderr, "soak: worker %d: creation failed\n", id);
      } else if (n != 0) {
        ++c.created;
        created.push_back(n);
      }
    } else if (op < 75) {
      const int rc = dx::office::FinishCommand(dir, {std::to_string(f), "--filing", "I"}, devnull, devnull);
      if (rc == 0) ++c.finishes;
      else if (rc == 3) ++c.refused;
      else ++c.errors, std::fprintf(stderr, "soak: worker %d: finish %d: exit %d\n", id, f, rc);
    } else if (op < 95) {
      const int rc = dx::office::PrepareCommand(dir, {std::to_string(f)}, devnull, devnull);
      if (rc == 0) ++c.prepares;
      else if (rc == 3 || rc == 1) ++c.refused;  // reserved, or the register busy
      else ++c.errors, std::fprintf(stderr, "soak: worker %d: prepare %d: exit %d\n", id, f, rc);
    } else {
      const int from = 1 + static_cast<int>(rng() % kFamilies);
      const int rc = dx::office::PrepareBatchCommand(
          dir, {"--from", std::to_string(from), "--to", std::to_string(from + 5), "--clear"}, devnull,
          devnull);
      if (rc == 0) ++c.batches;
      else if (rc == 3 || rc == 1) ++c.refused;  // another batch, or the register busy
      else ++c.errors, std::fprintf(stderr, "soak: worker %d: batch: exit %d\n", id, rc);
    }
  }
  std::fclose(devnull);
  a.CloseAll();
  FILE* out = std::fopen(report.c_str(), "w");
  if (!out) return 4;
  std::fprintf(out, "counts %ld %ld %ld %ld %ld %ld %ld\n", c.edits, c.refused, c.created, c.finishes,
               c.prepares, c.batches, c.errors);
  for (const auto& [f, n] : added) std::fprintf(out, "added %d %ld\n", f, n);
  for (int n : created) std::fprintf(out, "created %d\n", n);
  std::fclose(out);
  return 0;
}

// Every open index of `t` against a rebuild of it into a scratch file.
bool IndexesMatchRebuild(Table& t, const std::string& scratch, std::string* why) {
  for (int order = 1; order <= t.IndexCount(); ++order) {
    dx::table::NtxIndex* ix = t.Index(order);
    if (Status s = ix->Verify(); !s.ok()) {
      *why = ix->path() + ": " + s.ToString();
      return false;
    }
    std::vector<dx::table::IndexEntry> live, rebuilt;
    if (!ix->Scan(&live).ok()) return false;
    std::unique_ptr<Table> copy;
    const std::string dbf = scratch + ".DBF";
    std::filesystem::copy_file(t.path(), dbf, std::filesystem::copy_options::overwrite_existing);
    if (!Table::Open(dbf, dx::table::OpenMode::kExclusive, &copy).ok()) return false;
    if (!copy->BuildIndex(scratch + ".NDX", t.IndexKey(order)->text()).ok()) return false;
    if (!copy->Index(1)->Scan(&rebuilt).ok()) return false;
    copy->Close();
    if (live != rebuilt) {
      *why = ix->path() + ": differs from a rebuild (" + std::to_string(live.size()) + " vs " +
             std::to_string(rebuilt.size()) + " entries)";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int workers = 8, seconds = 180;
  std::string dir, mirror;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--mirror") mirror = argv[i + 1];
    else if (a == "--workers") workers = std::atoi(argv[i + 1]);
    else if (a == "--seconds") seconds = std::atoi(argv[i + 1]);
    else if (a == "--dir") dir = argv[i + 1];
  }
  std::string base = dir;
  if (base.empty()) {
    char tmpl[] = "/tmp/dx-soak-XXXXXX";
    if (!::mkdtemp(tmpl)) return 2;
    base = tmpl;
  }
  const std::string data = base + "/RENTA18";
  std::filesystem::create_directories(data);
  ::setenv("DECLARIX_ROOT", base.c_str(), 1);
  MakeData(data);
  std::printf("soak: %d workers for %d s on %s%s%s\n", workers, seconds, data.c_str(),
              mirror.empty() ? "" : " and through ", mirror.c_str());
  std::fflush(stdout);
  std::vector<pid_t> kids;
  for (int w = 0; w < workers; ++w) {
    pid_t pid = ::fork();
    if (pid == 0) {
      const std::string own = (w % 2 == 1 && !mirror.empty()) ? mirror + "/RENTA18" : data;
      if (own != data) ::setenv("DECLARIX_ROOT", mirror.c_str(), 1);
      ::_exit(Worker(own, w, seconds, base + "/worker" + std::to_string(w) + ".txt"));
    }
    kids.push_back(pid);
  }
  bool ok = true;
  for (pid_t p : kids) {
    int status = 0;
    ::waitpid(p, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("soak: a worker ended badly (status %d)\n", status);
      ok = false;
    }
  }
  Counts total;
  std::map<int, long> added;
  std::vector<int> created;
  for (int w = 0; w < workers; ++w) {
    FILE* in = std::fopen((base + "/worker" + std::to_string(w) + ".txt").c_str(), "r");
    if (!in) continue;
    char word[16];
    while (std::fscanf(in, "%15s", word) == 1) {
      const std::string k = word;
      if (k == "counts") {
        Counts c;
        if (std::fscanf(in, "%ld %ld %ld %ld %ld %ld %ld", &c.edits, &c.refused, &c.created,
                        &c.finishes, &c.prepares, &c.batches, &c.errors) != 7)
          break;
        total.edits += c.edits;
        total.refused += c.refused;
        total.created += c.created;
        total.finishes += c.finishes;
        total.prepares += c.prepares;
        total.batches += c.batches;
        total.errors += c.errors;
      } else if (k == "added") {
        int f = 0;
        long n = 0;
        if (std::fscanf(in, "%d %ld", &f, &n) == 2) added[f] += n;
      } else if (k == "created") {
        int n = 0;
        if (std::fscanf(in, "%d", &n) == 1) created.push_back(n);
      }
    }
    std::fclose(in);
  }
  // The checks.
  WorkAreas a;
  Must("open", dx::store::OpenPermanentTables(data, a));
  long lost = 0;
  for (int f = 1; f <= kFamilies; ++f) {
    a.Select(dx::store::kAreaRenta);
    Table* items = a.Current();
    int64_t v = 0;
    if (!items->Seek(dx::store::DeclarantKey(f, 1) + "A").ok() || !items->Found() ||
        !items->GetNumber(kGross, &v).ok()) {
      ++lost;
      continue;
    }
    lost += std::labs(static_cast<long>(v - kStartCents) - added[f]);
  }
  std::map<int, int> heads;
  int marks = 0;
  Table* lista = a.At(dx::store::kAreaLista);
  for (uint32_t r = 1; r <= lista->RecCount(); ++r) {
    lista->GoTo(r);
    int64_t n = 0, d = 0;
    lista->GetNumber("RENTANUM", &n);
    lista->GetNumber("DECLANUM", &d);
    std::string c;
    lista->GetString("CARACTER", &c);
    if (d == 0) ++heads[static_cast<int>(n)];
    if (d == 0 && c != "  ") ++marks;
  }
  int duplicates = 0, highest = 0;
  for (const auto& [n, k] : heads) {
    if (k > 1) duplicates += k - 1;
    highest = std::max(highest, n);
  }
  std::sort(created.begin(), created.end());
  duplicates += static_cast<int>(std::adjacent_find(created.begin(), created.end()) != created.end());
  int counter = 0;
  Must("counter", dx::store::ReadFamilyCounter(*a.At(dx::store::kAreaTexto), &counter));
  std::string why;
  bool indexes = true;
  for (int area : {dx::store::kAreaTexto, dx::store::kAreaRenta, dx::store::kAreaLista})
    indexes = indexes && IndexesMatchRebuild(*a.At(area), base + "/scratch", &why);
  a.CloseAll();
  std::printf("soak: edits %ld, families created %ld, finishes %ld, preparations %ld, batches %ld, "
              "refused (taken elsewhere) %ld, errors %ld\n",
              total.edits, total.created, total.finishes,
              total.prepares, total.batches, total.refused, total.errors);
  std::printf("soak: lost updates %ld, duplicate numbers %d, counter %d / highest %d, marks left %d, "
              "indexes %s%s\n",
              lost, duplicates, counter, highest, marks, indexes ? "equal to a rebuild" : "DIFFER: ",
              why.c_str());
  ok = ok && lost == 0 && duplicates == 0 && counter == highest && marks == 0 && indexes &&
       total.errors == 0;
  if (dir.empty()) std::filesystem::remove_all(base);
  std::printf("soak: %s\n", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
