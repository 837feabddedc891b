// The owner of the state fields of a family's LISTA18 records: their names,
// their stored codes, and the one way the screens change them (under the
// record's lock, each change a Status).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/status.h"
#include "platform/table/workareas.h"

namespace declarix::store {

// State fields of LISTA18 (head record: the family; declarant records: the
// returns).
namespace field {
inline constexpr char kEledeclar[] = "ELEDECLAR";  // income return: "0" not activated, " " in
                                                   // preparation, "C"/"I"/"S" finished
inline constexpr char kRenimpres[] = "RENIMPRES";  // income return printed: "-" no, "+" yes
inline constexpr char kPatimpres[] = "PATIMPRES";  // wealth return: "0" not activated, " "
                                                   // pending, finished codes
inline constexpr char kCaracter[] = "CARACTER";    // reservation by a workstation
inline constexpr char kTipdeclar[] = "TIPDECLAR";  // "O" ordinary, "S" simplified, "C" 104
}  // namespace field

// Stored codes of the states the entry screens set.
inline constexpr char kNotActivated = '0';
inline constexpr char kIncomeInPreparation[] = " ";
inline constexpr char kWealthPending[] = "  ";

// Sets `name` of the LISTA18 record `record` (work area 5) to `value` under
// the record's lock (one attempt: the family is reserved by this
// workstation) and commits it; with `only_from` not 0, only when the field
// begins with that character. Work area 5 is left selected, on the record,
// unlocked. Locked when another workstation holds the lock, the lock
// system's own error when it fails; nothing is written then.
Status SetState(table::WorkAreas& areas, uint32_t record, std::string_view name,
                std::string_view value, char only_from = 0);

}  // namespace declarix::store
