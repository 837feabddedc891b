// The preparation of submission files without the screen:
//
//   declarix [--data DIR] prepare FAMILY [--mark +|-]
//     the direct preparation of the family's income return (family menu
//     option 8 answered "1" and "+"): one file per return, their paths
//     printed one a line; --mark answers the marking question ("+"
//     printed, "-" pending); without it the printed states are left alone.
//     The family is reserved for the run as a workstation reserves it.
//
//   declarix [--data DIR] prepare-wealth FAMILY [--mark +|-]
//     the direct preparation of the family's wealth returns (family menu
//     option 8 answered "2" and "+"): one model 714 file per declarant,
//     their paths printed one a line; --mark "+" marks them filed
//     (PATIMPRES "+" and MMEMHACI), "-" processed ("- "); without it the
//     states are left alone. A declarant whose file failed is not marked.
//
//   declarix [--data DIR] prepare-batch --from N --to M [--quantity Q]
//            [--clear] [--mark +|-]
//     main-menu option 2, option 6: the qualifying returns of families N
//     to M (at most Q of them; all by default), --clear deleting the files
//     of the previous run first; paths printed one a line; --mark answers
//     the marking question (without it the returns keep their state); the
//     selection marks are always cleared.
//
// Exit status: 0 done; 2 malformed call or limits reversed (nothing
// written); 3 no such family, a family reserved by another workstation or
// archived, or another workstation running the batch preparation
// (" ¡ HAY OTRO USUARIO IMPRIMIENDO RENTAS CONTINUAS ! "); 1 an unfinished
// return (" ¡ RENTA SIN ACABAR !", " ¡ PATRIMONIO SIN ACABAR !", " ¡ PATRIMONIO
// SIN ACTIVAR !", nothing written) or any other failure
// (a file that could not be written: the others are written and listed).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace declarix::office {

int PrepareCommand(const std::string& data_dir, const std::vector<std::string>& args, FILE* out,
                   FILE* err);
int PrepareWealthCommand(const std::string& data_dir, const std::vector<std::string>& args,
                         FILE* out, FILE* err);
int PrepareBatchCommand(const std::string& data_dir, const std::vector<std::string>& args,
                        FILE* out, FILE* err);

// Usage lines of both commands, for the program's help.
extern const char kPrepareUsage[];

}  // namespace declarix::office
