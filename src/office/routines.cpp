#include "office/routines.h"

namespace declarix::office {

shell::EntryRoutines Routines() {
  shell::EntryRoutines r;
  return r;
}

}  // namespace declarix::office
