// File maintenance (main menu option 5): rebuilding all indexes (which also
// clears every family reservation), deleting one family, and the settings
// screen. The sub-option arrives in MOPCION.
#pragma once

#include "shell/context.h"

namespace declarix::office {

void ENTRAMAN(shell::Shell& sh);

// The pieces, for tests.
void RestoreIndexes(shell::Shell& sh);   // "1"
void DeleteFamily(shell::Shell& sh);     // "3"
void Configuration(shell::Shell& sh);    // "4"

}  // namespace declarix::office
