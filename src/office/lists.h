// The office's control lists (main-menu option 4) over a range of families:
// unfinished returns, income returns pending printing and printed, every
// declarant with the state of its returns, and the data-request list of the
// next year with one computed amount per return.
//
// Each list is printed (output mode "3"): into its text file, opened
// afterwards by the external program, when MMEMIMPWIN is "+", or straight
// to the printer port. In alphabetical order the lines go first through the
// work table RENALFAB, which one workstation at a time holds exclusively;
// its lines are then printed in Spanish alphabetical order (Ñ after N,
// accented letters with their plain letter).
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"
#include "shell/context.h"

namespace declarix::office {

// The list of MOPCION ("1", "2", "4", "6" or "8") with its range dialogue.
void ENTRALIS(shell::Shell& sh);

// What a list is asked for, as the range dialogue leaves it.
struct ListRequest {
  char option = '1';  // MOPCION
  int from = 0;       // family range, both ends included
  int to = 999;
  bool alphabetical = false;
};

// Prints the list without the dialogue (the text file or the port, as the
// settings say). The empty-range or nothing-to-list message is returned in
// *empty (nothing is printed then). Errors: the work table held by another
// workstation (Locked), a damaged record, an output that could not be
// written. *output_told: the failure came from the printing route, which
// has shown it on row 23 already.
[[nodiscard]] Status PrintList(shell::Shell& sh, const ListRequest& req, std::string* empty,
                               bool* output_told = nullptr);

// The text file of a list ("LISPENDI.TXT" ...), "" for an unknown option.
std::string ListFile(char option);

// Sort key of a name as a Spanish reader orders it: accented letters with
// their plain letter, Ñ between N and O, Ç with C.
std::string SpanishSortKey(std::string_view cp850_name);

}  // namespace declarix::office
