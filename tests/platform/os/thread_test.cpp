// Worker threads take no signals: the program's handlers stay with the
// main thread, and the creator's own mask is left as it was.

#include "platform/os/thread.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace declarix::os {
namespace {

TEST(StartWorker, TheWorkerBlocksEverySignalAndTheCreatorKeepsItsMask) {
  sigset_t creator;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &creator), 0);
  ASSERT_FALSE(sigismember(&creator, SIGINT));
  bool blocked[3] = {false, false, false};
  std::thread t = StartWorker([&blocked] {
    sigset_t mine;
    pthread_sigmask(SIG_SETMASK, nullptr, &mine);
    blocked[0] = sigismember(&mine, SIGINT) == 1;
    blocked[1] = sigismember(&mine, SIGTERM) == 1;
    blocked[2] = sigismember(&mine, SIGWINCH) == 1;
  });
  t.join();
  EXPECT_TRUE(blocked[0] && blocked[1] && blocked[2]);
  sigset_t after;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH})
    EXPECT_EQ(sigismember(&after, sig), sigismember(&creator, sig)) << sig;
}

}  // namespace
}  // namespace declarix::os
