/*
 * Keeps one countdown per operation kind under a mutex. Check decrements an armed countdown and
 * returns its errno once, when the countdown reaches zero. An atomic flag lets Check skip the
 * mutex while nothing is armed.
 */
#include "platform/os/fault.h"

#include <array>
#include <atomic>
#include <mutex>

namespace declarix::os::fault {

namespace {

struct Arming {
  int remaining = 0;  // calls before the failing one, plus one; 0: not armed
  int err = 0;
};

std::atomic<bool> g_armed{false};
std::mutex g_mu;
std::array<Arming, static_cast<size_t>(Op::kCount)> g_arms{};

}  // namespace

void Arm(Op op, int nth, int err) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_arms[static_cast<size_t>(op)] = Arming{nth > 0 ? nth : 0, err};
  g_armed.store(true, std::memory_order_relaxed);
}

void Disarm() {
  std::lock_guard<std::mutex> lock(g_mu);
  g_arms.fill(Arming{});
  g_armed.store(false, std::memory_order_relaxed);
}

int Check(Op op) {
  if (!g_armed.load(std::memory_order_relaxed)) return 0;
  std::lock_guard<std::mutex> lock(g_mu);
  Arming& a = g_arms[static_cast<size_t>(op)];
  if (a.remaining == 0) return 0;
  // For example, with remaining 3 the calls return 0, 0, then err. After that remaining is 0, so
  // later calls pass.
  if (--a.remaining > 0) return 0;
  return a.err;
}

}  // namespace declarix::os::fault
