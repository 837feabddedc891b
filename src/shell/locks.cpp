#include "shell/locks.h"

#include "store/family.h"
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

bool RECLOCK(Shell& sh, int seconds) {
  ConsolePause pause(sh.con);
  return table::RECLOCK(*sh.s.areas, pause, seconds);
}

bool ADDREC(Shell& sh, int seconds) {
  ConsolePause pause(sh.con);
  return table::ADDREC(*sh.s.areas, pause, seconds);
}

void ReleaseFamily(Shell& sh) {
  ConsolePause pause(sh.con);
  if (sh.s.MREGISLIS > 0) store::GiveBackFamily(*sh.s.areas, sh.s.MREGISLIS, pause);
  sh.s.areas->UnlockAll();
  sh.s.areas->Select(store::kAreaLista);
}

}  // namespace declarix::shell
