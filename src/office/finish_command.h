// The finishing of a family's returns without the screen:
//   declarix [--data DIR] finish FAMILY --filing I|S|C [--split +|-]
//            [--compensate +|-] [--wealth +|-]
// It reserves the family for its run as a workstation does, finishes the
// income return (and the wealth return when the family has one) exactly as
// family menu option 4 does, answering the way of filing with --filing,
// every payment question with --split, the compensation between spouses
// with --compensate and "¿ ACABAR ?" of the wealth return with --wealth, and
// prints one JSON object with the results and the states stored.
//
// Without --split an amount to pay is not split ("-") and a refund is asked
// for ("+"): a refund is never renounced unless asked. Without
// --compensate the spouses do not compensate; without --wealth the wealth
// return stays unfinished.
//
// Exit status: 0 finished; 2 malformed call, or a way of filing the family
// does not allow (nothing written); 3 no such family, or the family is
// reserved by another workstation (" ¡ DECLARACION RESERVADA !") or kept in
// the archive (nothing written); 1 the family has no income return to
// finish (" ¡ RENTA SIN ACTIVAR !", nothing written) or any other failure.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace declarix::office {

// `args` are the words after the command name.
int FinishCommand(const std::string& data_dir, const std::vector<std::string>& args, FILE* out,
                  FILE* err);

// Usage lines of the command, for the program's help.
extern const char kFinishUsage[];

}  // namespace declarix::office
