// The entry routines the menus reach, as built so far.
#pragma once

#include "shell/red.h"

namespace declarix::office {

shell::EntryRoutines Routines();

}  // namespace declarix::office
