#include "platform/os/thread.h"

#include <signal.h>

#include <utility>

namespace declarix::os {

std::thread StartWorker(std::function<void()> body) {
  // A new thread starts with its creator's mask: every signal is blocked
  // while it is made, then the creator's own mask comes back.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  struct Restore {
    sigset_t mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restore{before};
  return std::thread(std::move(body));
}

}  // namespace declarix::os
