#include "forms/ficheren.h"

#include <fcntl.h>
#include <unistd.h>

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

// Writes a file whole under a temporary name and renames it over `path`,
// so that no half-written file is ever seen under the real name. A run
// writes thousands of them: unlike os::WriteWholeFile, no file is forced
// to disk on its own (the register is, when the run closes it).
Status WriteFile(const std::string& path, const std::string& data) {
  const std::string tmp = path + "." + std::to_string(::getpid()) + ".tmp~";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Status::IOError(tmp + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return Status::IOError(tmp + ": " + std::strerror(err));
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return Status::IOError(path + ": " + std::strerror(err));
  }
  return Status::OK();
}

bool RegisterOpen(table::WorkAreas& areas) {
  return areas.At(store::kAreaRegister) != nullptr &&
         areas.Alias(store::kAreaRegister) == kRegisterAlias;
}

// Opens INTERREN exclusively in area 10 (created when missing); with
// `delete_previous` deletes the files it lists and empties it.
Status OpenRegister(Session& s, bool delete_previous) {
  table::WorkAreas& areas = *s.areas;
  const std::string path = os::JoinPath(s.data_dir, store::kInterren);
  if (!os::FileExists(path)) {
    Status c = table::Table::Create(path, store::RegisterStructure());
    if (!c.ok()) return c;
  }
  // Exclusive use is waited for as a record lock is: an attempt, then more
  // at half-second pauses for the default lock time (a batch run that holds
  // the register ends within it).
  Status st;
  table::SleepPause pause;
  for (int halves = 2 * table::kDefaultLockSeconds;; --halves) {
    st = areas.Use(store::kAreaRegister, path, kRegisterAlias, table::OpenMode::kExclusive);
    if (!st.IsLocked() || halves <= 0) break;
    pause.Wait(table::kLockPauseMs);
  }
  if (!st.ok()) return st;
  if (!delete_previous) return Status::OK();
  table::Table& t = *areas.At(store::kAreaRegister);
  const std::string dir = SubmissionDir(s.root_dir);
  for (st = t.GoTop(); st.ok() && !t.Eof(); st = t.Skip(1)) {
    std::string texto, bare;
    st = t.GetString("TEXTO", &texto);
    if (!st.ok()) return st;
    // Only names this program writes are deleted; a file already gone is
    // passed over.
    if (RegisterFileName(texto, &bare)) os::RemoveFile(dir + "/" + bare);
  }
  if (!st.ok()) return st;
  return t.Zap();
}

}  // namespace

Status BuildSubmissionLine(const FormReturn& r, std::string* out) {
  SubmissionLine line;
  line.Raw(EnvelopeStart());
  for (int page = 1; page <= kPageD; ++page) {
    if (page != kPageD && r.s.A_PAGINA[static_cast<size_t>(page)].is_zero()) continue;
    PageRoutine routine = PageRoutineOf(page);
    if (!routine) continue;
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
    Status st = OpenRegister(s, run.M_COPIA && run.MCANTIDEC == 0);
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
  if (st.ok()) st = WriteFile(dir + "/" + name, line);
  if (st.ok()) {
    table::Table& reg = *areas.At(store::kAreaRegister);
    st = reg.Append();
    if (st.ok()) st = reg.PutString("TEXTO", RegisterText(r.family.family, r.declarant));
    if (st.ok()) st = reg.Commit();
  }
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
