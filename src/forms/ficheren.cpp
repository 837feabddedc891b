#include "forms/ficheren.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "calc/renta.h"
#include "calc/slots.h"
#include "forms/submission_format.h"
#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "platform/table/reclock.h"
#include "store/schema.h"

namespace declarix::forms {

namespace {

constexpr char kRegisterAlias[] = "INTERREN";
constexpr int kRegionalDeductionsPage = 21;
constexpr int kRegisterAttempts = 100;
constexpr int kRegisterPauseMs = 100;

bool RegisterOpen(table::WorkAreas& areas) {
  return areas.At(store::kAreaRegister) != nullptr &&
         areas.Alias(store::kAreaRegister) == kRegisterAlias;
}

// The file a register entry names, as (device, inode); false when the
// entry names no file of ours or the file is missing.
bool FileIdOf(const std::string& dir, RegisterSnapshot::Entry* e) {
  std::string bare;
  if (!RegisterFileName(e->texto, &bare)) return false;
  struct stat st;
  if (::stat((dir + "/" + bare).c_str(), &st) != 0) return false;
  e->dev = static_cast<uint64_t>(st.st_dev);
  e->ino = static_cast<uint64_t>(st.st_ino);
  e->ctime_ns = int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
  return true;
}

Status ReadRegister(table::Table& t, const std::string& dir, RegisterSnapshot* out) {
  out->entries.clear();
  Status st;
  for (st = t.GoTop(); st.ok() && !t.Eof(); st = t.Skip(1)) {
    RegisterSnapshot::Entry e;
    st = t.GetString("TEXTO", &e.texto);
    if (!st.ok()) return st;
    FileIdOf(dir, &e);
    out->entries.push_back(std::move(e));
  }
  return st;
}

// Deletes the previous run's files (`previous`, or every file the open
// register `t` lists) and takes them off the register; entries registered
// since the snapshot stay. Only names this program writes are deleted; a
// file already gone is passed over.
Status DeletePrevious(Session& s, table::Table& t, const RegisterSnapshot* previous) {
  const std::string dir = SubmissionDir(s.root_dir);
  RegisterSnapshot now;
  Status st = ReadRegister(t, dir, &now);
  if (!st.ok()) return st;
  std::vector<RegisterSnapshot::Entry> gone = previous ? previous->entries : now.entries;
  std::vector<std::string> kept;
  for (const RegisterSnapshot::Entry& e : now.entries) {
    auto it = std::find_if(gone.begin(), gone.end(), [&e](const RegisterSnapshot::Entry& g) {
      return g.texto == e.texto;
    });
    if (it == gone.end()) {
      kept.push_back(e.texto);
      continue;
    }
    std::string bare;
    // The file goes only while it is still the one of the snapshot.
    if (it->ino != 0 && it->SameFile(e) && RegisterFileName(e.texto, &bare))
      IgnoreInCleanup(os::RemoveFile(dir + "/" + bare));
    // A file written again under that name since then stays registered.
    if (it->ino != 0 && e.ino != 0 && !it->SameFile(e)) kept.push_back(e.texto);
    gone.erase(it);
  }
  st = t.Zap();
  for (const std::string& texto : kept) {
    if (st.ok()) st = t.Append();
    if (st.ok()) st = t.PutString("TEXTO", texto);
    if (st.ok()) st = t.Commit();
  }
  return st;
}

// Opens INTERREN exclusively in area 10 (created when missing); with
// `delete_previous` deletes the files it lists and empties it.
Status OpenRegister(Session& s, bool delete_previous, const RegisterSnapshot* previous) {
  table::WorkAreas& areas = *s.areas;
  const std::string path = os::JoinPath(s.data_dir, store::kInterren);
  if (!os::FileExists(path)) {
    Status c = table::Table::Create(path, store::RegisterStructure());
    if (!c.ok()) return c;
  }
  Status st = UseRegister(areas, path, kRegisterAlias);
  if (!st.ok()) return st;
  if (!delete_previous) return Status::OK();
  return DeletePrevious(s, *areas.At(store::kAreaRegister), previous);
}

PageCatalogue g_catalogue = PageRoutineOf;

bool Flagged(const FormReturn& r, int page) {
  return page == 1 || page == kPageD || !r.s.A_PAGINA[static_cast<size_t>(page)].is_zero();
}

// Removes the family's files and register lines of the other way of
// filing than `declarant`'s (0: the joint return).
Status RemoveOtherWay(Session& s, int family, int declarant) {
  std::vector<int> others;
  if (declarant == 0) {
    for (int d = 1; d <= 8; ++d) others.push_back(d);
  } else {
    others.push_back(0);
  }
  const std::string dir = SubmissionDir(s.root_dir);
  Status st;
  for (int d : others) {
    Status rm = os::RemoveFile(dir + "/" + SubmissionFileName(family, d));
    if (st.ok() && !rm.ok()) st = rm;
  }
  // The register's lines of those returns, written once: the scan below
  // runs for every file of a batch.
  std::vector<std::string> wanted;
  for (int d : others) wanted.push_back(RegisterText(family, d));
  table::Table& reg = *s.areas->At(store::kAreaRegister);
  std::string texto;
  for (Status at = reg.GoTop(); at.ok() && !reg.Eof(); at = reg.Skip(1)) {
    Status got = reg.GetString("TEXTO", &texto);
    if (!got.ok()) return got;
    texto.erase(texto.find_last_not_of(' ') + 1);
    if (std::find(wanted.begin(), wanted.end(), texto) == wanted.end()) continue;
    Status del = reg.Delete();
    if (del.ok()) del = reg.Commit();
    if (!del.ok()) return del;
  }
  return st;
}

}  // namespace

Status UseRegister(table::WorkAreas& areas, const std::string& path, const char* alias) {
  // Exclusive use is waited for as a record lock is: an attempt, then more
  // at half-second pauses for the default lock time (a run that holds the
  // register writes one file at a time and ends within it).
  Status st;
  table::SleepPause pause;
  for (int halves = 2 * table::kDefaultLockSeconds;; --halves) {
    st = areas.Use(store::kAreaRegister, path, alias, table::OpenMode::kExclusive);
    if (!st.IsLocked() || halves <= 0) break;
    pause.Wait(table::kLockPauseMs);
  }
  return st;
}

ScopedPageCatalogue::ScopedPageCatalogue(PageCatalogue catalogue) : previous_(g_catalogue) {
  g_catalogue = catalogue;
}
ScopedPageCatalogue::~ScopedPageCatalogue() { g_catalogue = previous_; }

std::vector<int> MissingPages(const FormReturn& r) {
  std::vector<int> out;
  for (int page = 1; page < kPageD; ++page)
    if (Flagged(r, page) && !g_catalogue(page)) out.push_back(page);
  return out;
}

std::string MissingPagesText(const std::vector<int>& pages) {
  std::string t = kMissingPages;
  for (int p : pages) t += " " + std::to_string(p);
  return t;
}

Status SnapshotRegister(Session& s, RegisterSnapshot* out) {
  out->entries.clear();
  const std::string path = os::JoinPath(s.data_dir, store::kInterren);
  if (!os::FileExists(path)) return Status::OK();
  std::unique_ptr<table::Table> t;
  Status st;
  // Another run writes one file at a time under the register's lock.
  for (int attempt = 0; attempt < kRegisterAttempts; ++attempt) {
    st = table::Table::Open(path, table::OpenMode::kExclusive, &t);
    if (!st.IsLocked()) break;
    ::usleep(kRegisterPauseMs * 1000);
  }
  if (!st.ok()) return st;
  st = ReadRegister(*t, SubmissionDir(s.root_dir), out);
  Status c = t->Close();
  return st.ok() ? c : st;
}

// Writes a file whole under a temporary name and renames it over `path`,
// so that no half-written file is ever seen under the real name. A run
// writes thousands of them: unlike os::WriteWholeFile, no file is forced
// to disk on its own (the register is, when the run closes it).
Status WriteSubmissionFile(const std::string& path, const std::string& data) {
  const std::string tmp = path + "." + std::to_string(::getpid()) + ".tmp~";
  os::File f;
  Status st = f.Create(tmp);
  if (st.ok()) st = f.WriteAt(0, data.data(), data.size());
  f.Close();
  if (st.ok()) st = os::RenameFile(tmp, path);
  if (!st.ok()) IgnoreInCleanup(os::RemoveFile(tmp));  // the failure above is the one reported
  return st;
}

Status BuildSubmissionLine(const FormReturn& r, std::string* out) {
  const std::vector<int> missing = MissingPages(r);
  if (!missing.empty()) return Status::InvalidArgument(MissingPagesText(missing));
  SubmissionLine line;
  line.Raw(EnvelopeStart());
  for (int page = 1; page <= kPageD; ++page) {
    if (!Flagged(r, page)) continue;
    PageRoutine routine = g_catalogue(page);
    const int tag = PageTag(page, r.s.MCOMUNIDAD);
    PageState p{line};
    for (p.MPAGACTU = 1; p.MPAGACTU <= p.MPAGCOMP; ++p.MPAGACTU) {
      line.Raw(OpenTag(tag));
      line.Raw(p.MPAGACTU > 1 && page != 20 ? "C" : " ");
      p.MPAGINA.clear();
      routine(r, p);
      if (page == kRegionalDeductionsPage) continue;  // closes its own record
      int close = tag;
      if (page == 1) close = p.MPAGINA == "1C" ? 3 : 2;
      if (page == 20) close = 23;
      line.Raw(CloseTag(close));
    }
  }
  line.Raw(kClosing);
  line.Raw(kLineEnd);
  if (line.overflowed())
    return Status::InvalidArgument("a figure of the return does not fit its box");
  *out = line.text();
  return Status::OK();
}

Status F_FICHEREN(Session& s, const FormReturn& r, SubmissionRun& run, std::string* path) {
  table::WorkAreas& areas = *s.areas;
  if (!RegisterOpen(areas)) {
    Status st = OpenRegister(s, run.M_COPIA && run.MCANTIDEC == 0, run.previous);
    if (!st.ok()) {
      areas.Select(store::kAreaLista);
      return st;
    }
  }
  areas.Select(store::kAreaLista);
  const std::string name = SubmissionFileName(r.family.family, r.declarant);
  if (run.progress) run.progress("PREPARANDO -> " + RegisterText(r.family.family, r.declarant));
  std::string line;
  Status st = BuildSubmissionLine(r, &line);
  const std::string dir = SubmissionDir(s.root_dir);
  if (st.ok()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) st = Status::IOError(dir + ": " + ec.message());
  }
  if (st.ok()) st = WriteSubmissionFile(dir + "/" + name, line);
  if (st.ok()) {
    table::Table& reg = *areas.At(store::kAreaRegister);
    st = reg.Append();
    if (st.ok()) st = reg.PutString("TEXTO", RegisterText(r.family.family, r.declarant));
    if (st.ok()) st = reg.Commit();
    // A file the register does not list would escape the deletion of the
    // next run: it goes with the failed registration.
    if (!st.ok()) IgnoreInCleanup(os::RemoveFile(dir + "/" + name));
  }
  if (st.ok()) st = RemoveOtherWay(s, r.family.family, r.declarant);
  if (st.ok() && path) *path = dir + "/" + name;
  if (run.MCANTIDAD > 0 && run.MCANTIDEC >= run.MCANTIDAD - 1) {
    Status c = CloseSubmissionRegister(s);
    if (st.ok()) st = c;
  }
  areas.Select(store::kAreaLista);
  return st;
}

Status CloseSubmissionRegister(Session& s) {
  Status st;
  if (RegisterOpen(*s.areas)) {
    st = s.areas->At(store::kAreaRegister)->Flush(true);
    Status c = s.areas->Close(store::kAreaRegister);
    if (st.ok()) st = c;
  }
  s.areas->Select(store::kAreaLista);
  return st;
}

Status ReadFamilyBundle(table::WorkAreas& areas, int family, FamilyBundle* out) {
  out->data = calc::FamilyData();
  Status st = ReadFamilyRecords(areas, family, &out->records);
  if (st.ok()) st = calc::ReadFamily(areas, family, &out->data, calc::ItemValues::kAll);
  areas.Select(store::kAreaLista);
  return st;
}

Status IMPRCONT(Session& s, const FamilyBundle& family, int declarant, char clase,
                SubmissionRun& run, std::string* path) {
  if (clase == 'C')
    return Status::InvalidArgument("a request form 104 has no submission file");
  calc::ComputeIncomeReturn(s, family.data, declarant, calc::CalcMode::kVector);
  using namespace calc::liq;
  if (s.A_LIQUI[kUnused89] + s.A_LIQUI[kRegionalDeductions] > Money())
    s.A_PAGINA[kRegionalDeductionsPage] = Money::Units(1);
  FormReturn r{s, family.data, family.records};
  r.declarant = declarant;
  r.menudecla = family.data.MenuDecla();
  r.menuvis = declarant == 0 ? r.menudecla : std::string(1, static_cast<char>('0' + declarant));
  r.mode = "6";
  r.suspende = (declarant == 1 || declarant == 2) && family.records.head.C("SUSPENDE") == '+';
  return F_FICHEREN(s, r, run, path);
}

}  // namespace declarix::forms
