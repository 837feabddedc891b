// File maintenance (main menu option 5): rebuilding all indexes (which also
// clears every family reservation), recovering last year's families,
// deleting one family, the settings screen and the import of activity
// exports. The sub-option arrives in MOPCION.
#pragma once

#include "shell/context.h"

namespace declarix::office {

void ENTRAMAN(shell::Shell& sh);

// The pieces, for tests.
void RestoreIndexes(shell::Shell& sh);   // "1"
void RecoverHeaders(shell::Shell& sh);   // "2"
void DeleteFamily(shell::Shell& sh);     // "3"
void Configuration(shell::Shell& sh);    // "4"
void ImportExports(shell::Shell& sh);    // "5"

}  // namespace declarix::office
