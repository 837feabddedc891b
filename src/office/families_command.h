// `declarix families [--state ESTADO] --json`: the family register for an
// office's own tools, read-only and without reserving anything.
//
// One JSON document on `out`:
//   {"families":[{"number":7,"name":"GARCIA LOPEZ JUAN","reserved":false,
//     "income":{"state":"finished","filing":"C","printed":true},
//     "wealth":{"state":"printed"},
//     "declarants":[{"number":1,"name":"...","printed_mark":"+O"}, ...]}]}
// income.state: "not_activated", "in_preparation", "finished" (filing "I",
// "S", "C" or "-"); income.printed: every return of the family is printed
// (the head record's mark for a joint return, declarant 1's for an
// individual one, each declarant's for separate returns); archived: the
// family went to a diskette file. wealth.state: "not_activated",
// "in_preparation", "finished", "printed". Marks are given as stored
// (RENIMPRES of each declarant, PATIMPRES of the head record).
// --state: "unfinished" (income or wealth in preparation), "finished"
// (income finished), "pending" (income finished, a return not printed),
// "printed" (income finished, every return printed).
// Exit statuses: 0 done, 1 the tables cannot be read, 2 usage.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace declarix::office {

int FamiliesCommand(const std::string& data_dir, const std::vector<std::string>& args, FILE* out,
                    FILE* err);

}  // namespace declarix::office
