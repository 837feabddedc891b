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
bool Retry(Pause& pause, int seconds, const std::function<Status()>& attempt) {
  Status s = attempt();
  if (s.ok()) return true;
  if (!s.IsLocked()) return false;
  const bool forever = seconds == 0;
  int halves = seconds * 2;
  while (forever || halves > 0) {
    s = attempt();
    if (s.ok()) return true;
    if (!s.IsLocked()) return false;
    pause.Wait(kLockPauseMs);
    --halves;
  }
  return false;
}

}  // namespace

bool SleepPause::Wait(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return false;
}

bool RECLOCK(WorkAreas& areas, Pause& pause, int seconds) {
  Table* t = areas.Current();
  if (!t) return false;
  return Retry(pause, seconds, [t] { return t->LockRecord(); });
}

bool RECLOCK(WorkAreas& areas, int seconds) {
  SleepPause pause;
  return RECLOCK(areas, pause, seconds);
}

bool ADDREC(WorkAreas& areas, Pause& pause, int seconds) {
  Table* t = areas.Current();
  if (!t) return false;
  return Retry(pause, seconds, [t] { return t->Append(); });
}

bool ADDREC(WorkAreas& areas, int seconds) {
  SleepPause pause;
  return ADDREC(areas, pause, seconds);
}

bool LockMaintenanceTables(WorkAreas& areas) {
  for (int area : kMaintenanceAreas) {
    Table* t = areas.At(area);
    if (!t) continue;
    if (!t->TryExclusiveUse().ok() || !t->LockTable().ok()) {
      EndMaintenance(areas);
      return false;
    }
  }
  return true;
}

void EndMaintenance(WorkAreas& areas) {
  areas.UnlockAll();
  for (int area : kMaintenanceAreas)
    if (Table* t = areas.At(area)) t->EndExclusiveUse();
  areas.Select(kHomeArea);
}

}  // namespace declarix::table
