#include "forms/pages.h"

#include "forms/submission_format.h"

namespace declarix::forms {

PageRoutine PageRoutineOf(int page) {
  // Pages 3 to 24 are written by their own routines once they exist.
  switch (page) {
    case 1: return IMPR1;
    case 2: return IMPR2;
    case kPageD: return IMPRD;
    default: return nullptr;
  }
}

}  // namespace declarix::forms
