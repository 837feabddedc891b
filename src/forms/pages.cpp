#include "forms/pages.h"

#include "forms/submission_format.h"

namespace declarix::forms {

PageRoutine PageRoutineOf(int page) {
  // Pages 3 to 24 are written by their own routines once they exist.
  switch (page) {
    case 1: return IMPR1;
    case 2: return IMPR2;
    case 9: return IMPRRO9;
    case 10: return IMPRRO10;
    case 11: return IMPRRO11;
    case 12: return IMPRRO12;
    case 17: return IMPRRO17;
    case 18: return IMPRRO18;
    case 19: return IMPRRO19;
    case 20: return IMPRRO20;
    case 21: return IMPRRO21;
    case 22: return IMPRRO22;
    case 23: return IMPRRO23;
    case 24: return IMPRRO24;
    case kPageD: return IMPRD;
    default: return nullptr;
  }
}

}  // namespace declarix::forms
