#include "office/routines.h"

#include "shell/select.h"

namespace declarix::office {

shell::EntryRoutines Routines() {
  shell::EntryRoutines r;
  r.F_RENTA = shell::F_RENTA;
  return r;
}

}  // namespace declarix::office
