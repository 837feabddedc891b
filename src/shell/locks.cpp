#include "shell/locks.h"

#include "store/schema.h"

namespace declarix::shell {

bool ConsolePause::Wait(int ms) {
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
  table::WorkAreas& areas = *sh.s.areas;
  areas.Select(store::kAreaLista);
  table::Table* t = areas.Current();
  if (t && sh.s.MREGISLIS > 0 && t->GoTo(sh.s.MREGISLIS).ok() && !t->Eof() &&
      RECLOCK(sh, 0)) {
    t->PutString("CARACTER", "  ");
    t->Commit();
  }
  areas.UnlockAll();
}

}  // namespace declarix::shell
