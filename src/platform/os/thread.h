// Threads of the program's own work. The program's signal handlers (end
// of the session on Ctrl-C, SIGTERM, SIGHUP; the terminal's resizing) were
// written for the main thread: a thread started here blocks every signal,
// so the process's signals keep reaching the main thread only.
#pragma once

#include <functional>
#include <thread>

namespace declarix::os {

// Starts `body` on a new thread that takes no signals. Throws
// std::system_error as std::thread does when the system gives no thread.
std::thread StartWorker(std::function<void()> body);

}  // namespace declarix::os
