// The read-only commands of the computation, for offices and scripts:
//   declarix [--data DIR] calc FAMILY DECL [--mode SI|NO]
//   declarix [--data DIR] calc-wealth FAMILY DECL
// They open the tables shared, take no reservation and print one JSON object
// on `out`. Exit status: 0 success, 2 malformed call (usage on `err`), 3
// family or declarant that does not exist (one line on `err` saying which),
// 1 any other failure (damaged table...).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace declarix::calc {

// `args` are the words after the command name.
int CalcCommand(const std::string& data_dir, const std::vector<std::string>& args, FILE* out,
                FILE* err);
int CalcWealthCommand(const std::string& data_dir, const std::vector<std::string>& args,
                      FILE* out, FILE* err);

}  // namespace declarix::calc
