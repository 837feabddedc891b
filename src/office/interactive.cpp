#include <cstdio>
#include <string>

namespace declarix::office {

// Placeholder until the start-up routine is wired: prints where it would run.
int RunInteractive(const std::string& data_dir) {
  std::fprintf(stderr, "declarix: %s\n", data_dir.c_str());
  return 1;
}

}  // namespace declarix::office
