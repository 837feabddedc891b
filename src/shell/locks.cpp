#include "shell/locks.h"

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

namespace {

constexpr char kReserved[] = "R ";

}  // namespace

Status ClearStaleMark(table::Table& t, bool* cleared) {
  *cleared = false;
  const uint32_t head = t.RecNo();
  std::string c;
  Status st = t.GetString("CARACTER", &c);
  if (!st.ok()) return st;
  c.resize(2, ' ');
  for (int slot = 0; slot < 2; ++slot) {
    if (c[static_cast<size_t>(slot)] == ' ' || t.HoldsMark(head, slot)) continue;
    bool live = false;
    st = t.MarkHeldElsewhere(head, slot, &live);
    if (!st.ok()) return st;
    if (live) continue;
    c[static_cast<size_t>(slot)] = ' ';
    *cleared = true;
  }
  if (!*cleared) return Status::OK();
  st = t.PutString("CARACTER", c);
  if (st.ok()) st = t.Commit();
  return st;
}

Status TakeFamily(table::Table& t, bool* cleared) {
  *cleared = false;
  const uint32_t head = t.RecNo();
  Status st = t.LockRecord();
  if (!st.ok()) {
    IgnoreInCleanup(t.Unlock());
    return st;
  }
  std::string c;
  st = ClearStaleMark(t, cleared);
  if (st.ok()) st = t.GetString("CARACTER", &c);
  if (st.ok() && c != "  ") st = Status::Locked(t.path() + ": family reserved");
  if (st.ok()) st = t.PutString("CARACTER", kReserved);
  if (st.ok()) st = t.Commit();
  if (st.ok()) st = t.HoldMark(head, 0);
  if (!st.ok()) IgnoreInCleanup(t.Unlock());
  return st;
}

Status GiveBackFamily(table::WorkAreas& areas, uint32_t head, table::Pause& pause,
                      int seconds) {
  areas.Select(store::kAreaLista);
  table::Table* t = areas.Current();
  Status st;
  if (!t) return Status::InvalidArgument("LISTA18 is not open");
  st = t->GoTo(head);
  if (st.ok() && t->Eof()) st = Status::NotFound("LISTA18: the family's head record");
  if (st.ok()) st = table::RECLOCK(areas, pause, seconds);
  if (st.IsLocked()) st = Status::Locked("LISTA18: the family's head record");
  if (st.ok()) st = t->PutString("CARACTER", "  ");
  if (st.ok()) st = t->Commit();
  Status d = t->DropMark(head, 0);
  if (st.ok()) st = d;
  Status u = areas.UnlockAll();
  if (st.ok()) st = u;
  return st;
}

void ReleaseFamily(Shell& sh) {
  ConsolePause pause(sh.con);
  if (sh.s.MREGISLIS > 0) {
    // The mark is left "R " but its byte goes with the locks: the next one
    // to meet it frees it as stale. Said anyway.
    const Status given = GiveBackFamily(*sh.s.areas, sh.s.MREGISLIS, pause);
    if (!given.ok()) ShowFailure(sh, given);
  }
  IgnoreInCleanup(sh.s.areas->UnlockAll());
  sh.s.areas->Select(store::kAreaLista);
}

}  // namespace declarix::shell
