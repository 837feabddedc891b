// Writing the submission files of computed income returns (F_FICHEREN),
// their register INTERREN, and IMPRCONT, which computes one return and
// hands it to the writer.
//
// A run (the batch preparation, or the direct preparation of one family)
// writes one file per return into root/AEAT/100/ (created when missing)
// and adds its name to INTERREN, which the run holds open exclusively in
// work area 10 from its first file to its last. A run that asked for it
// first deletes every file the register lists and empties the register.
//
// A file is built whole in memory and then written under a temporary name
// and renamed, so a failure never leaves half a file; a return one of whose
// figures does not fit its box is refused and no file is written for it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calc/items.h"
#include "forms/family_records.h"
#include "forms/pages.h"
#include "platform/status.h"
#include "store/session.h"

namespace declarix::forms {

// The files the register listed when a run started, each with the file it
// was then (device, inode and change time; inode 0 when it was missing). A run that deletes
// the previous files deletes only these, and only while the name still
// holds that very file: a file registered after the run started (a
// preparation of one family running meanwhile), or written again since
// under the same name, is kept and stays registered.
struct RegisterSnapshot {
  struct Entry {
    std::string texto;  // the register's TEXTO
    uint64_t dev = 0, ino = 0;
    int64_t ctime_ns = 0;
    bool SameFile(const Entry& o) const {
      return dev == o.dev && ino == o.ino && ctime_ns == o.ctime_ns;
    }
  };
  std::vector<Entry> entries;
};
// Reads the register under its lock (exclusive open, retried for a few
// seconds while another run holds it).
Status SnapshotRegister(Session& s, RegisterSnapshot* out);

// What a run keeps while its register is open: the folder's writer (the
// files it replaces or deletes are reused for the next ones) and the
// register's lines by text. Defined in ficheren.cpp.
struct RunFiles;

// The state of one preparation run.
struct SubmissionRun {
  bool M_COPIA = false;  // "+": delete the files of the previous run first
  // With M_COPIA: the previous run's files (taken when the run started);
  // none: the register as it is when the first file is written.
  const RegisterSnapshot* previous = nullptr;
  int MCANTIDEC = 0;     // returns written so far (the caller counts them)
  int MCANTIDAD = 0;     // returns the run will write (0: not known)
  // Row-23 messages ("PREPARANDO -> ..."); none without a screen.
  std::function<void(const std::string&)> progress;
  // Kept between the files of the run (shared by copies of the run).
  std::shared_ptr<RunFiles> files;
};

// Writes the submission file of the return `r` (computed: A_LIQUI and
// A_PAGINA as the computation left them), and adds it to the register. The
// register is opened on the run's first file and closed after its last
// (MCANTIDEC = MCANTIDAD - 1); *path receives the file written.
// The file carries every page whose flag is set, page 1 and page D. A
// return with a flagged page whose routine does not exist yet gets no file
// and no register line (InvalidArgument naming the pages, see
// MissingPagesText). Once the file is written, the family's files and
// register lines of the other way of filing (the joint return's, or the
// individual ones') are removed, so that the agency's software never
// imports both.
Status F_FICHEREN(Session& s, const FormReturn& r, SubmissionRun& run, std::string* path);

// F_FICHEREN in two steps, for a run that builds the lines elsewhere (the
// batch builds them on other threads): OpenSubmissionRun before the run's
// first return (the register opened, and with M_COPIA the previous files
// deleted; nothing when it is open already), then FileSubmissionLine with
// each return's line: the file written, its register line added and the
// other way of filing removed. Only the thread that owns s.areas calls them.
Status OpenSubmissionRun(Session& s, SubmissionRun& run);
Status FileSubmissionLine(Session& s, int family, int declarant, const std::string& line,
                          SubmissionRun& run, std::string* path);

// The flagged pages of the return (1 to 24) that have no routine.
std::vector<int> MissingPages(const FormReturn& r);
// The refusal of a return with such pages: "FALTAN PAGINAS 11 12 17".
inline constexpr char kMissingPages[] = "FALTAN PAGINAS";
std::string MissingPagesText(const std::vector<int>& pages);

// The catalogue the file writer takes the page routines from: PageRoutineOf,
// unless a test stands in routines for the pages not built yet while the
// object lives.
using PageCatalogue = PageRoutine (*)(int page);
class ScopedPageCatalogue {
 public:
  explicit ScopedPageCatalogue(PageCatalogue catalogue);
  ~ScopedPageCatalogue();
  ScopedPageCatalogue(const ScopedPageCatalogue&) = delete;
  ScopedPageCatalogue& operator=(const ScopedPageCatalogue&) = delete;

 private:
  PageCatalogue previous_;
};

// Closes the register when it is still open (runs that end early) and
// selects work area 5.
Status CloseSubmissionRegister(Session& s);
// Ends the run's file work: the files it kept for reuse (the previous
// run's files it deleted, the files it replaced) are deleted.
Status FinishSubmissionRun(SubmissionRun& run);

// Writes `data` whole under a temporary name beside `path` and renames it
// over `path`: no half-written file is ever seen under the real name. Not
// forced to disk on its own (a run forces its register when it ends).
Status WriteSubmissionFile(const std::string& path, const std::string& data);

// Opens a register of submission files (INTERREN, INTERPAT) exclusively in
// work area 10 under `alias`, waiting for another workstation's run as a
// record lock is waited for. Locked when it is still held after that.
Status UseRegister(table::WorkAreas& areas, const std::string& path, const char* alias);

// Builds the file's line (envelope, pages, CR LF) without writing anything.
// InvalidArgument when a figure does not fit its box, or when a flagged
// page has no routine (the message is MissingPagesText).
Status BuildSubmissionLine(const FormReturn& r, std::string* line);

// One family read for preparation: its records and all its items with
// every amount.
struct FamilyBundle {
  calc::FamilyData data;
  FamilyRecords records;
};
Status ReadFamilyBundle(table::WorkAreas& areas, int family, FamilyBundle* out);

// InvalidArgument for a return of class "C" (request form 104): it has no
// submission file.
Status Fileable(char clase);
// Computes the return of `declarant` into `s` (A_LIQUI, A_PAGINA, the
// figures) and gives the return as its pages read it in mode "6". It reads
// no table: a run can compute on other threads, each with its own Session.
FormReturn ComputeForFile(Session& s, const FamilyBundle& family, int declarant);

// IMPRCONT in mode "6": computes the return of `declarant` (0: the joint
// return of the family's declarants) and writes its file. `clase` is the
// return's TIPDECLAR: "O" and "S" are written (both as model 100), "C"
// (request form 104) is refused with InvalidArgument.
Status IMPRCONT(Session& s, const FamilyBundle& family, int declarant, char clase,
                SubmissionRun& run, std::string* path);

}  // namespace declarix::forms
