// The retrying lock primitives every writer uses, and the exclusive-use
// check of the maintenance operations.
//
// RECLOCK(seconds) / ADDREC(seconds), over the current table of a WorkAreas:
//   1. seconds missing: 2.  2. One attempt; success -> OK.
//   3. seconds 0 means wait for ever.
//   4. While waiting for ever or seconds > 0: attempt (success -> OK),
//      pause half a second (a key press ends the pause early and is
//      consumed by the Pause), seconds -= 0.5.
//   5. Locked: another workstation still holds the lock.
// With 2 seconds: five attempts, one at once, one right after it and three
// more at half-second intervals. An attempt that fails for another reason
// than a lock held elsewhere (no current table or record, an I/O error of
// the lock system) ends the wait at once with that error, so RECLOCK(0)
// cannot spin for ever on a fault and a fault never reads as another user.
#pragma once

#include "platform/table/workareas.h"

namespace declarix::table {

// The pause between attempts.
struct Pause {
  virtual ~Pause() = default;
  // Waits up to `ms` milliseconds; true when a key press ended it early
  // (the key is consumed).
  virtual bool Wait(int ms) = 0;
};

// Just sleeps.
class SleepPause final : public Pause {
 public:
  bool Wait(int ms) override;
};

constexpr int kDefaultLockSeconds = 2;
constexpr int kLockPauseMs = 500;

// Locks the current record of the current table (releasing this table's
// other record lock). OK when the lock is held; Locked when another
// workstation held it through the whole wait; any other error as the lock
// system or the table gave it.
Status RECLOCK(WorkAreas& areas, Pause& pause, int seconds = kDefaultLockSeconds);
Status RECLOCK(WorkAreas& areas, int seconds = kDefaultLockSeconds);

// Appends a blank record to the current table, current and locked; the
// results as RECLOCK's (Locked: the table's append lock stayed taken).
Status ADDREC(WorkAreas& areas, Pause& pause, int seconds = kDefaultLockSeconds);
Status ADDREC(WorkAreas& areas, int seconds = kDefaultLockSeconds);

// Exclusive-use check of the operations that rewrite tables or need every
// other workstation out: one attempt, on work areas 2, 3, 4 and 5 in this
// order (empty areas are passed over), at the exclusive use of the table
// (refused while any other workstation runs, since each holds every table
// it has open in shared use) and at its table lock. On the first refusal
// everything taken is given back, every lock of every table is released,
// work area 5 is selected and the refusal is returned: Locked while another
// workstation has a table open or locked (the caller shows
// kMsgOtroUsuarioRed), the lock system's own error when it fails. OK:
// exclusive use and the four table locks held, until EndMaintenance.
Status LockMaintenanceTables(WorkAreas& areas);
// Releases every lock and gives the exclusive use back (the tables stay
// open in shared use); work area 5 selected.
void EndMaintenance(WorkAreas& areas);

// Messages of the exclusive-use checks (row 23, column 4), code page 850
// ("\xAD" is the inverted exclamation mark).
inline constexpr char kMsgOtroUsuarioRed[] = "\xAD HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR ";
inline constexpr char kMsgOtroUsuarioListados[] =
    "\xAD HAY OTRO USUARIO EN LISTADOS. NO PUEDE CONTINUAR ";

}  // namespace declarix::table
