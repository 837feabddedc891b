#include "calc/calc_command.h"

namespace declarix::calc {

// Replaced by the computation driver's command (work in progress).
int CalcCommand(const std::string&, const std::vector<std::string>&, FILE*, FILE* err) {
  std::fputs("declarix: calc no disponible todavía\n", err);
  return 1;
}

int CalcWealthCommand(const std::string&, const std::vector<std::string>&, FILE*, FILE* err) {
  std::fputs("declarix: calc-wealth no disponible todavía\n", err);
  return 1;
}

}  // namespace declarix::calc
