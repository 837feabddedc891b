// The family cover sheet: personal data of a family on two pages, the
// creation of a family with its number, and the family's declarant records
// in LISTA18 kept in step with the cover.
#pragma once

#include "shell/context.h"

namespace declarix::cover {

// Entry from the family menu (MNUMERO and MREGISLIS set, family reserved)
// and from the family loop (MNUMERO 999: create a family). Runs page 1 and
// page 2 with deleted records visible, so that a declarant removed earlier
// is brought back rather than added twice. After a creation MNUMERO is the
// new family's number (reserved for this workstation), or 0 when the
// creation was abandoned. Leaves MMENUDECLA, MNOMBRE, MCOMUNIDAD, MCONYUCOM
// and MPERITRA up to date, every lock released and work area 5 selected.
void ENTRACAR(shell::Shell& sh);

}  // namespace declarix::cover
