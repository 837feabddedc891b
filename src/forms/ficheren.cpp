#include "forms/ficheren.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "calc/renta.h"
#include "calc/slots.h"
#include "forms/submission_format.h"
#include "platform/os/file.h"
#include "platform/os/folder_writer.h"
#include "platform/table/dbf.h"
#include "platform/table/reclock.h"
#include "store/schema.h"

namespace declarix::forms {

struct RunFiles {
  explicit RunFiles(std::string dir) : writer(std::move(dir)) {}
  os::FolderWriter writer;
  bool folder_made = false;
  // The register's lines (TEXTO without its trailing blanks) and their
  // records, known while the register stays open as it was when they were
  // read (`opening`, 0: not known) and holds `count` records: the run holds
  // it exclusively, so only the run changes it.
  uint64_t opening = 0;
  uint32_t count = 0;
  std::unordered_map<std::string, std::vector<uint32_t>> lines;
};

namespace {

constexpr char kRegisterAlias[] = "INTERREN";
constexpr int kRegionalDeductionsPage = 21;
constexpr int kRegisterAttempts = 100;
constexpr int kRegisterPauseMs = 100;
// A return's file is about 21 KB with every page.
constexpr size_t kLineRoom = 32 * 1024;

// Counts the openings of the register by OpenRegister: what a run knows of
// its lines holds for one opening only.
uint64_t g_register_opening = 0;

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
Status DeletePrevious(Session& s, table::Table& t, const RegisterSnapshot* previous,
                      os::FolderWriter& writer) {
  const std::string dir = SubmissionDir(s.root_dir);
  RegisterSnapshot now;
  Status st = ReadRegister(t, dir, &now);
  if (!st.ok()) return st;
  const std::vector<RegisterSnapshot::Entry>& gone = previous ? previous->entries : now.entries;
  // Each line of the register takes the first entry of `gone` with its text
  // not taken yet (a text can be registered twice): indexes by text, the
  // first one last.
  std::unordered_map<std::string_view, std::vector<size_t>> untaken;
  for (size_t i = gone.size(); i-- > 0;) untaken[gone[i].texto].push_back(i);
  std::vector<std::string> kept;
  for (const RegisterSnapshot::Entry& e : now.entries) {
    auto found = untaken.find(e.texto);
    if (found == untaken.end() || found->second.empty()) {
      kept.push_back(e.texto);
      continue;
    }
    const RegisterSnapshot::Entry* it = &gone[found->second.back()];
    found->second.pop_back();
    std::string bare;
    // The file goes only while it is still the one of the snapshot.
    // Taken out of the folder and kept for the run's next files.
    if (it->ino != 0 && it->SameFile(e) && RegisterFileName(e.texto, &bare))
      IgnoreInCleanup(writer.Retire(bare));  // one that cannot be deleted is passed over
    // A file written again under that name since then stays registered.
    if (it->ino != 0 && e.ino != 0 && !it->SameFile(e)) kept.push_back(e.texto);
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
Status OpenRegister(Session& s, bool delete_previous, const RegisterSnapshot* previous,
                    os::FolderWriter& writer) {
  table::WorkAreas& areas = *s.areas;
  const std::string path = os::JoinPath(s.data_dir, store::kInterren);
  if (!os::FileExists(path)) {
    Status c = table::Table::Create(path, store::RegisterStructure());
    if (!c.ok()) return c;
  }
  Status st = UseRegister(areas, path, kRegisterAlias);
  if (!st.ok()) return st;
  ++g_register_opening;
  // Temporaries a killed run left in the folder.
  os::RemoveStaleTemporaries(SubmissionDir(s.root_dir));
  if (!delete_previous) return Status::OK();
  return DeletePrevious(s, *areas.At(store::kAreaRegister), previous, writer);
}

PageCatalogue g_catalogue = PageRoutineOf;

bool Flagged(const FormReturn& r, int page) {
  return page == 1 || page == kPageD || !r.s.A_PAGINA[static_cast<size_t>(page)].is_zero();
}

// The register's lines as `f` knows them, read again when the open
// register is not the one they were read from or its count changed.
Status KnowRegister(RunFiles& f, table::Table& reg) {
  if (f.opening == g_register_opening && f.count == reg.RecCount()) return Status::OK();
  f.lines.clear();
  f.opening = 0;
  std::string texto;
  Status at = reg.GoTop();
  for (; at.ok() && !reg.Eof(); at = reg.Skip(1)) {
    at = reg.GetString("TEXTO", &texto);
    if (!at.ok()) break;
    texto.erase(texto.find_last_not_of(' ') + 1);
    f.lines[texto].push_back(reg.RecNo());
  }
  if (!at.ok()) return at;
  f.opening = g_register_opening;
  f.count = reg.RecCount();
  return Status::OK();
}

// Removes the family's files and register lines of the other way of
// filing than `declarant`'s (0: the joint return).
Status RemoveOtherWay(Session& s, RunFiles& f, int family, int declarant) {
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
  table::Table& reg = *s.areas->At(store::kAreaRegister);
  Status known = KnowRegister(f, reg);
  if (!known.ok()) return known;
  for (int d : others) {
    auto it = f.lines.find(RegisterText(family, d));
    if (it == f.lines.end()) continue;
    while (!it->second.empty()) {
      Status del = reg.GoTo(it->second.back());
      if (del.ok()) del = reg.Delete();
      if (del.ok()) del = reg.Commit();
      if (!del.ok()) {
        f.opening = 0;  // read again next time
        return del;
      }
      it->second.pop_back();
    }
    f.lines.erase(it);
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
  line.Reserve(kLineRoom);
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
  *out = line.Take();
  return Status::OK();
}

Status OpenSubmissionRun(Session& s, SubmissionRun& run) {
  table::WorkAreas& areas = *s.areas;
  const std::string dir = SubmissionDir(s.root_dir);
  if (!run.files || run.files->writer.dir() != dir) run.files = std::make_shared<RunFiles>(dir);
  Status st;
  if (!RegisterOpen(areas))
    st = OpenRegister(s, run.M_COPIA && run.MCANTIDEC == 0, run.previous, run.files->writer);
  areas.Select(store::kAreaLista);
  return st;
}

Status FileSubmissionLine(Session& s, int family, int declarant, const std::string& line,
                          SubmissionRun& run, std::string* path) {
  table::WorkAreas& areas = *s.areas;
  const std::string dir = SubmissionDir(s.root_dir);
  RunFiles& files = *run.files;
  const std::string name = SubmissionFileName(family, declarant);
  const std::string text = RegisterText(family, declarant);
  auto make_folder = [&dir, &files]() {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    files.folder_made = !ec;
    return ec ? Status::IOError(dir + ": " + ec.message()) : Status::OK();
  };
  Status st;
  if (!files.folder_made) st = make_folder();
  if (st.ok()) st = files.writer.Replace(name, line);
  if (st.IsNotFound()) {  // the folder was removed during the run
    st = make_folder();
    if (st.ok()) st = files.writer.Replace(name, line);
  }
  if (st.ok()) {
    table::Table& reg = *areas.At(store::kAreaRegister);
    Status known = KnowRegister(files, reg);
    st = reg.Append();
    if (st.ok()) st = reg.PutString("TEXTO", text);
    if (st.ok()) st = reg.Commit();
    if (st.ok() && known.ok()) {
      files.lines[text].push_back(reg.RecNo());
      files.count = reg.RecCount();
    } else {
      files.opening = 0;  // read again next time
    }
    // A file the register does not list would escape the deletion of the
    // next run: it goes with the failed registration.
    if (!st.ok()) IgnoreInCleanup(os::RemoveFile(dir + "/" + name));
  }
  if (st.ok()) st = RemoveOtherWay(s, files, family, declarant);
  if (st.ok() && path) *path = dir + "/" + name;
  areas.Select(store::kAreaLista);
  return st;
}

Status F_FICHEREN(Session& s, const FormReturn& r, SubmissionRun& run, std::string* path) {
  Status st = OpenSubmissionRun(s, run);
  if (!st.ok()) return st;
  if (run.progress)
    run.progress("PREPARANDO -> " + RegisterText(r.family.family, r.declarant));
  std::string line;
  st = BuildSubmissionLine(r, &line);
  if (st.ok()) st = FileSubmissionLine(s, r.family.family, r.declarant, line, run, path);
  if (run.MCANTIDAD > 0 && run.MCANTIDEC >= run.MCANTIDAD - 1) {
    Status c = CloseSubmissionRegister(s);
    if (c.ok()) c = FinishSubmissionRun(run);
    if (st.ok()) st = c;
  }
  s.areas->Select(store::kAreaLista);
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

Status FinishSubmissionRun(SubmissionRun& run) {
  if (!run.files) return Status::OK();
  Status st = run.files->writer.Finish();
  run.files->opening = 0;
  return st;
}

Status ReadFamilyBundle(table::WorkAreas& areas, int family, FamilyBundle* out) {
  out->data = calc::FamilyData();
  Status st = ReadFamilyRecords(areas, family, &out->records);
  if (st.ok()) st = calc::FamilyFromRecords(out->records, &out->data);
  if (st.ok()) st = calc::ReadFamilyItems(areas, family, &out->data, calc::ItemValues::kAll);
  areas.Select(store::kAreaLista);
  return st;
}

Status Fileable(char clase) {
  if (clase == 'C') return Status::InvalidArgument("a request form 104 has no submission file");
  return Status::OK();
}

FormReturn ComputeForFile(Session& s, const FamilyBundle& family, int declarant) {
  // The computation flags the pages, the regional deductions' among them.
  calc::ComputeIncomeReturn(s, family.data, declarant, calc::CalcMode::kVector);
  FormReturn r{s, family.data, family.records};
  r.declarant = declarant;
  r.menudecla = family.data.MenuDecla();
  r.menuvis = declarant == 0 ? r.menudecla : std::string(1, static_cast<char>('0' + declarant));
  r.mode = "6";
  r.suspende = (declarant == 1 || declarant == 2) && family.records.head.C("SUSPENDE") == '+';
  return r;
}

Status IMPRCONT(Session& s, const FamilyBundle& family, int declarant, char clase,
                SubmissionRun& run, std::string* path) {
  const Status fileable = Fileable(clase);
  if (!fileable.ok()) return fileable;
  return F_FICHEREN(s, ComputeForFile(s, family, declarant), run, path);
}

}  // namespace declarix::forms
