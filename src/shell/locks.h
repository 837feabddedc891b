// Locks as the screens use them: RECLOCK and ADDREC whose half-second pauses
// a key press shortens (the key is consumed), and the family reservation.
//
// Lock levels and what each excludes (between workstations):
//   record lock      one record of one table; others read it but cannot
//                    lock it; one per table per workstation
//   table lock       a whole table; no other record or table lock on it
//   exclusive open   the table file itself; nobody else opens it
//   family mark      (store/family.h: TakeFamily, GiveBackFamily)
//                    CARACTER of the head record: "R " while a workstation
//                    has the family open, "I"/"P" while selected for a batch
//                    print; set and cleared under the head record's lock,
//                    survives lock releases. A mark is live while the
//                    workstation (or batch) that set it holds the record's
//                    mark byte (Table::HoldMark: slot 0 for the first
//                    character, 1 for the second); the byte is dropped when
//                    the mark is cleared and, by the system, when the holder
//                    ends however it ends. A mark nobody holds is stale: the
//                    next one that meets it under the head record's lock
//                    clears it and says so.
#pragma once

#include "platform/table/reclock.h"
#include "shell/context.h"

namespace declarix::shell {

// The pause between lock attempts: ends early on a key press.
class ConsolePause final : public table::Pause {
 public:
  explicit ConsolePause(console::Console& con) : con_(con) {}
  bool Wait(int ms) override;

 private:
  console::Console& con_;
};

// table::RECLOCK / table::ADDREC with the console's pause (their results).
Status RECLOCK(Shell& sh, int seconds = table::kDefaultLockSeconds);
Status ADDREC(Shell& sh, int seconds = table::kDefaultLockSeconds);

// Releases the current family: head record MREGISLIS locked (waiting),
// CARACTER two blanks, its mark byte dropped, all locks released. Work
// area 5 stays selected.
void ReleaseFamily(Shell& sh);

// Row-23 note (after a prompt text) when a stale mark was cleared.
inline constexpr char kMsgStaleCleared[] = " \xAD RESERVA ANTERIOR LIBERADA !";

}  // namespace declarix::shell
