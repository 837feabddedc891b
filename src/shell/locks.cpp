#include "shell/locks.h"

#include "store/family.h"
#include "shell/kit.h"
#include "store/schema.h"

namespace declarix::shell {

bool ConsolePause::Wait(int ms) {
  if (con_.input_ended()) {
    // Nobody at the keyboard (or the program is ending): a plain pause, so
    // that a wait for a lock does not spin.
    table::SleepPause sleep;
    return sleep.Wait(ms);
  }
  console::Key k = 0;
  return con_.WaitKey(ms, &k);
}

Status RECLOCK(Shell& sh, int seconds) {
  ConsolePause pause(sh.con);
  return table::RECLOCK(*sh.s.areas, pause, seconds);
}

Status ADDREC(Shell& sh, int seconds) {
  ConsolePause pause(sh.con);
  return table::ADDREC(*sh.s.areas, pause, seconds);
}

void ReleaseFamily(Shell& sh) {
  ConsolePause pause(sh.con);
  if (sh.s.MREGISLIS > 0) {
    // The mark is left "R " but its byte goes with the locks: the next one
    // to meet it frees it as stale. Said anyway.
    const Status given = store::GiveBackFamily(*sh.s.areas, sh.s.MREGISLIS, pause);
    if (!given.ok()) ShowFailure(sh, given);
  }
  IgnoreInCleanup(sh.s.areas->UnlockAll());
  sh.s.areas->Select(store::kAreaLista);
}

}  // namespace declarix::shell
