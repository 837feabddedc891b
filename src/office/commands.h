// The command line of the program: the interactive run and the commands that
// run one job without the screen. Exit status 0 success, 2 malformed call,
// 3 family or declarant that does not exist (or is reserved), 1 other errors.
#pragma once

#include <string>
#include <vector>

namespace declarix::office {

int RunCommandLine(const std::vector<std::string>& args);

}  // namespace declarix::office
