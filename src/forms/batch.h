// The batch preparation of income returns for the agency's internet
// service: main-menu option 2 (ENTRAIMP), its option 6, and the same run
// without the screen for the command line.
//
// A run:
//   1. takes the batch lock (record 12 of RENTEXTO; one workstation at a
//      time);
//   2. counts the qualifying returns of the families in the limits and marks
//      those families selected ("I" as first character of CARACTER): a
//      family whose income return is finished ("I", "S", "C") and that no
//      workstation has open (CARACTER not "R..."); its returns are its own
//      record for a joint return ("C"), otherwise each declarant record;
//      a return qualifies when it is not marked printed (RENIMPRES not
//      "+...") and is of class "O" or "S";
//   3. writes the files of the first `quantity` qualifying returns of the
//      selected families, in order of family number;
//   4. marks those returns printed ("+" and the class when MMEMHACI is
//      "+", else "+ ") or processed ("- "), and clears the selection mark
//      of every selected family.
// Every change to a LISTA18 record is made under that record's lock.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/ficheren.h"
#include "platform/status.h"
#include "shell/context.h"
#include "store/family.h"
#include "store/session.h"

namespace declarix::forms {

// Record of RENTEXTO (by record number) locked for a whole batch run.
constexpr uint32_t kBatchLockRecord = 12;

// One attempt at the batch lock; Locked when another workstation holds it,
// any other error (RENTEXTO not open, its record missing, a fault of the
// lock system) as it came.
Status TakeBatchLock(table::WorkAreas& areas);

// Locks the current record of the current work area (RECLOCK of the
// screens, or of a command); its result.
using RecordLock = store::RecordLock;

// A qualifying return of a selected family.
struct BatchReturn {
  int family = 0;
  int declarant = 0;  // 0: the joint return (the family's own record)
  uint32_t recno = 0;  // its LISTA18 record
  uint32_t head = 0;   // the family's head record (0: not known)
  char clase = 'O';    // TIPDECLAR
  std::string name;    // DECLANOM of its record
  std::string dni;     // DECLADNI
};

// Step 2: counts the qualifying returns of families `from` to `to` and
// marks their families selected, each mark held live by this run. Families
// whose head record cannot be locked, or that a live workstation or run
// holds, are passed over; stale marks met in the limits (their holder
// ended) are cleared and counted in *stale_cleared.
Status CountAndSelect(Session& s, int from, int to, const RecordLock& lock, int* count,
                      int* stale_cleared = nullptr);

// The qualifying returns of the families this run selected (up to `to`),
// at most `quantity`, in order; marks of other runs are never taken.
Status SelectedReturns(Session& s, int to, int quantity, std::vector<BatchReturn>* out);

// Step 3: writes the files. `clear` deletes the files of the previous run
// first. Returns that could not be written are listed in `failed` with the
// reason; the others' paths in `written`.
struct BatchOutcome {
  std::vector<std::string> written;
  std::vector<std::pair<BatchReturn, Status>> failed;
};
// With `clear`, `previous` (the register as the run found it at its start,
// SnapshotRegister) limits the deletion to the files registered before the
// run began.
// The families are read, their returns computed and their lines built on
// `builders` threads (0: as many as the machine's cores; below 0: none,
// the calling thread builds too, as it does when the system gives no
// thread) while the calling thread writes the files in the order of
// `returns`; the files, the register and the outcome are the same with any
// number of builders.
Status PrepareReturns(Session& s, const std::vector<BatchReturn>& returns, bool clear,
                      const std::function<void(const std::string&)>& progress,
                      BatchOutcome* outcome, const RegisterSnapshot* previous = nullptr,
                      int builders = 0);

// Step 4: `answer` "+" marks the returns printed, "-" processed; returns
// listed in `skip` (files that could not be written) keep their state.
// Every selected family up to `to` loses its selection mark: a family of
// `returns` as soon as its returns are marked, the others at the end.
Status MarkReturns(Session& s, const std::vector<BatchReturn>& returns, char answer,
                   const std::vector<BatchReturn>& skip, int to, const RecordLock& lock);

// The marks of `returns` but those in `skip` for the answer `answer`
// (store::IncomePrintedMark); `not_printed` for "-".
std::vector<store::PrintedMark> PrintedMarks(const std::vector<BatchReturn>& returns,
                                             const std::vector<BatchReturn>& skip, char answer,
                                             std::string_view mmemhaci,
                                             std::string_view not_printed);

// Clears this run's selection mark of every family up to `to`.
Status ClearSelection(Session& s, int to, const RecordLock& lock);

// "007/1.- NAME": the return as the messages show it (MNOMBREVIS).
std::string ReturnLabel(const BatchReturn& r);

// The row-23 message of a return whose file was not written:
// "¡ NO PREPARADA 007/1.- NAME ! Pulse una tecla", or, when pages of the
// return have no routine yet, "¡ NO PREPARADA 007/1 FALTAN PAGINAS 11 12 !
// Pulse una tecla" (code page 850, at most 75 characters).
std::string RefusalMessage(const BatchReturn& r, const Status& why);

// ENTRAIMP: main-menu option 2. Only option 6 is active.
void ENTRAIMP(shell::Shell& sh);

}  // namespace declarix::forms
