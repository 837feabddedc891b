// declarix: entry point. Without a command it runs the interactive program on
// the data directory; a command runs one job without the screen.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "office/commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return declarix::office::RunCommandLine(args);
}
