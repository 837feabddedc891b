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
#include <string>

#include "calc/items.h"
#include "forms/family_records.h"
#include "forms/pages.h"
#include "platform/status.h"
#include "store/session.h"

namespace declarix::forms {

// The state of one preparation run.
struct SubmissionRun {
  bool M_COPIA = false;  // "+": delete the files of the previous run first
  int MCANTIDEC = 0;     // returns written so far (the caller counts them)
  int MCANTIDAD = 0;     // returns the run will write (0: not known)
  // Row-23 messages ("PREPARANDO -> ..."); none without a screen.
  std::function<void(const std::string&)> progress;
};

// Writes the submission file of the return `r` (computed: A_LIQUI and
// A_PAGINA as the computation left them), and adds it to the register. The
// register is opened on the run's first file and closed after its last
// (MCANTIDEC = MCANTIDAD - 1); *path receives the file written.
// The file carries the pages whose flag is set and whose routine exists.
Status F_FICHEREN(Session& s, const FormReturn& r, SubmissionRun& run, std::string* path);

// Closes the register when it is still open (runs that end early) and
// selects work area 5.
Status CloseSubmissionRegister(Session& s);

// Writes `data` whole under a temporary name beside `path` and renames it
// over `path`: no half-written file is ever seen under the real name. Not
// forced to disk on its own (a run forces its register when it ends).
Status WriteSubmissionFile(const std::string& path, const std::string& data);

// Builds the file's line (envelope, pages, CR LF) without writing anything.
// InvalidArgument when a figure does not fit its box.
Status BuildSubmissionLine(const FormReturn& r, std::string* line);

// One family read for preparation: its records and all its items with
// every amount.
struct FamilyBundle {
  calc::FamilyData data;
  FamilyRecords records;
};
Status ReadFamilyBundle(table::WorkAreas& areas, int family, FamilyBundle* out);

// IMPRCONT in mode "6": computes the return of `declarant` (0: the joint
// return of the family's declarants) and writes its file. `clase` is the
// return's TIPDECLAR: "O" and "S" are written (both as model 100), "C"
// (request form 104) is refused with InvalidArgument.
Status IMPRCONT(Session& s, const FamilyBundle& family, int declarant, char clase,
                SubmissionRun& run, std::string* path);

}  // namespace declarix::forms
