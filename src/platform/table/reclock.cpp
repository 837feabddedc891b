#include "platform/table/reclock.h"

#include <chrono>
#include <functional>
#include <thread>

namespace declarix::table {

namespace {

constexpr int kMaintenanceAreas[] = {2, 3, 4, 5};
constexpr int kHomeArea = 5;

// The common retry loop; seconds are counted in half seconds so that the
// "seconds -= 0.5" of the algorithm stays exact.
Status Retry(Pause& pause, int seconds, const std::function<Status()>& attempt) {
  Status s = attempt();
  if (!s.IsLocked()) return s;
  const bool forever = seconds == 0;
  int halves = seconds * 2;
  while (forever || halves > 0) {
    s = attempt();
    if (!s.IsLocked()) return s;
    pause.Wait(kLockPauseMs);
    --halves;
  }
  return s;
}

Status NoTable(const WorkAreas& areas) {
  return Status::InvalidArgument("no table in work area " + std::to_string(areas.CurrentArea()));
}

}  // namespace

bool SleepPause::Wait(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return false;
}

Status RECLOCK(WorkAreas& areas, Pause& pause, int seconds) {
  Table* t = areas.Current();
  if (!t) return NoTable(areas);
  return Retry(pause, seconds, [t] { return t->LockRecord(); });
}

Status RECLOCK(WorkAreas& areas, int seconds) {
  SleepPause pause;
  return RECLOCK(areas, pause, seconds);
}

Status ADDREC(WorkAreas& areas, Pause& pause, int seconds) {
  Table* t = areas.Current();
  if (!t) return NoTable(areas);
  return Retry(pause, seconds, [t] { return t->Append(); });
}

Status ADDREC(WorkAreas& areas, int seconds) {
  SleepPause pause;
  return ADDREC(areas, pause, seconds);
}

Status LockMaintenanceTables(WorkAreas& areas) {
  for (int area : kMaintenanceAreas) {
    Table* t = areas.At(area);
    if (!t) continue;
    Status st = t->TryExclusiveUse();
    if (st.ok()) st = t->LockTable();
    if (!st.ok()) {
      EndMaintenance(areas);
      return st;
    }
  }
  return Status::OK();
}

void EndMaintenance(WorkAreas& areas) {
  // Giving locks back: the system drops them anyway when the files close.
  IgnoreInCleanup(areas.UnlockAll());
  for (int area : kMaintenanceAreas)
    if (Table* t = areas.At(area)) IgnoreInCleanup(t->EndExclusiveUse());
  areas.Select(kHomeArea);
}

}  // namespace declarix::table
