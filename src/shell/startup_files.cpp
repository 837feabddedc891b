#include "shell/startup_files.h"

#include <memory>

#include "platform/os/file.h"
#include "platform/table/dbf.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::shell {

using os::FileExists;
using os::JoinPath;
using os::RemoveFile;
using os::RenameFile;
using table::OpenMode;
using table::Table;

Status InstallSettingsTemplate(const std::string& dir) {
  std::string mem = JoinPath(dir, "RENMEMOR.MEM");
  std::string res = JoinPath(dir, "RENMEMOR.RES");
  if (FileExists(mem) || !FileExists(res)) return Status::OK();
  return RenameFile(res, mem);
}

namespace {

Status RenameIfExists(const std::string& from, const std::string& to) {
  if (!FileExists(from)) return Status::OK();
  return RenameFile(from, to);
}

// The register is held open exclusively from before it is renamed until
// its records are in the new one, so no other workstation writes into it
// meanwhile (Locked when one has it open: nothing is renamed then).
Status CarryOverRegister(const std::string& dir) {
  auto f = [&](const char* n) { return JoinPath(dir, n); };
  Status s;
  std::unique_ptr<Table> source;
  if (!(s = Table::Open(f("LISTA18.DBF"), OpenMode::kExclusive, &source)).ok()) return s;
  if (FileExists(f("LISTA18.DB1"))) {
    if (FileExists(f("LISTA18.DB2"))) {
      if (!(s = RemoveFile(f("LISTA18.DB3"))).ok()) return s;
      if (!(s = RenameFile(f("LISTA18.DB2"), f("LISTA18.DB3"))).ok()) return s;
    }
    if (!(s = RenameFile(f("LISTA18.DB1"), f("LISTA18.DB2"))).ok()) return s;
  }
  if (!(s = RenameFile(f("LISTA18.DBF"), f("LISTA18.DB1"))).ok()) return s;
  if (!(s = RenameFile(f("LISTA18.RES"), f("LISTA18.DBF"))).ok()) return s;
  {
    std::unique_ptr<Table> target;
    if (!(s = Table::Open(f("LISTA18.DBF"), OpenMode::kExclusive, &target)).ok()) return s;
    if (!(s = target->AppendFrom(*source)).ok()) return s;
    // The old index goes while nobody can have the register open.
    if (!(s = RemoveFile(f("LISTA18.NDX"))).ok()) return s;
    IgnoreInCleanup(source->Close());
    if (!(s = target->Close()).ok()) return s;
  }
  return RemoveFile(f("LISTA18.PAI"));
}

}  // namespace

Status RotateYearFiles(const std::string& dir, Rotation* done) {
  auto f = [&](const char* n) { return JoinPath(dir, n); };
  Rotation what = Rotation::kNothing;
  Status s;
  if (FileExists(f("LISTA18.PAI")) && FileExists(f("LISTA18.RES")) &&
      FileExists(f("LISTA18.DBF"))) {
    if (!(s = CarryOverRegister(dir)).ok()) return s;
    what = Rotation::kCarriedOver;
  }
  if (!FileExists(f("LISTA18.DBF"))) {
    if (!(s = RenameIfExists(f("LISTA18.RES"), f("LISTA18.DBF"))).ok()) return s;
    if (!(s = RenameIfExists(f("RENTA18.RES"), f("RENTA18.DBF"))).ok()) return s;
    what = Rotation::kFirstInstall;
  } else if (FileExists(f("LISTA18.RES"))) {
    // Held exclusively until it is set aside.
    std::unique_ptr<Table> t;
    if (!(s = Table::Open(f("LISTA18.DBF"), OpenMode::kExclusive, &t)).ok()) return s;
    const int fields = t->FieldCount();
    if (fields < store::kListaCurrentFieldCount) {
      if (!(s = RemoveFile(f("LISTA18.PDF"))).ok()) return s;
      if (!(s = RemoveFile(f("RENTA18.PDF"))).ok()) return s;
      if (!(s = RenameFile(f("LISTA18.DBF"), f("LISTA18.PDF"))).ok()) return s;
      if (!(s = RenameFile(f("LISTA18.RES"), f("LISTA18.DBF"))).ok()) return s;
      if (!(s = RenameIfExists(f("RENTA18.DBF"), f("RENTA18.PDF"))).ok()) return s;
      if (!(s = RenameIfExists(f("RENTA18.RES"), f("RENTA18.DBF"))).ok()) return s;
      // The old indexes describe the tables set aside.
      for (const char* n : {"LISTA18.NDX", "RENTA18.NDX", "IMPRE18.NDX", "PATRI18.NDX"})
        if (!(s = RemoveFile(f(n))).ok()) return s;
      what = Rotation::kOlderSetAside;
    } else {
      if (!(s = RemoveFile(f("LISTA18.RES"))).ok()) return s;
      if (!(s = RemoveFile(f("RENTA18.RES"))).ok()) return s;
      what = Rotation::kTemplatesDropped;
    }
  }
  if (done) *done = what;
  return Status::OK();
}

Status PrepareDataFiles(const std::string& dir, table::WorkAreas& areas,
                        const std::function<Status()>& between, table::IndexReport* report) {
  Status s = InstallSettingsTemplate(dir);
  if (s.ok()) s = RotateYearFiles(dir);
  if (s.ok() && between) s = between();
  if (s.ok()) s = store::OpenPermanentTables(dir, areas, report);
  return s;
}

bool ResidenceQuestionPending(const std::string& dir) {
  return !FileExists(JoinPath(dir, "RENRESID.POS"));
}

Status ClearNonResidentFlags(const std::string& dir) {
  std::unique_ptr<Table> t;
  Status s = Table::Open(JoinPath(dir, store::kLista18), OpenMode::kExclusive, &t);
  if (!s.ok()) return s;
  static const char* kFlags[] = {"DECLABOR", "CONYUBOR", "HIJO1BOR", "HIJO2BOR",
                                 "HIJO3BOR", "HIJO4BOR", "HIJO5BOR", "HIJO6BOR"};
  t->SetDeletedVisible(true);
  for (uint32_t r = 1; r <= t->RecCount(); ++r) {
    if (!(s = t->GoTo(r)).ok()) return s;
    for (const char* name : kFlags)
      if (!(s = t->PutString(name, " ")).ok()) return s;
    if (!(s = t->Commit()).ok()) return s;
  }
  // The index goes while nobody can have the register open.
  if (!(s = RemoveFile(JoinPath(dir, "LISTA18.NDX"))).ok()) return s;
  return t->Close();
}

Status MarkResidenceAnswered(const std::string& dir) {
  std::string neg = JoinPath(dir, "RENRESID.NEG"), pos = JoinPath(dir, "RENRESID.POS");
  if (FileExists(neg)) return RenameFile(neg, pos);
  // Without the delivered .NEG marker the answer would be lost and the
  // question asked at every start: the .POS marker is written instead.
  return os::WriteWholeFile(pos, "");
}

bool ImportFilesPresent(const std::string& dir) {
  for (const char* n : {"EMPDN18.TXT", "EMPDS18.TXT", "EMPEM18.TXT", "AGREM18.TXT"})
    if (FileExists(JoinPath(dir, n))) return true;
  return false;
}

}  // namespace declarix::shell
