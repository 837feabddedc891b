#include "forms/pages.h"

#include "forms/submission_format.h"

namespace declarix::forms {

PageRoutine PageRoutineOf(int page) {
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
    case 3: return IMPRRO3;
    case 4: return IMPRRO4;
    case 5: return IMPRRO5;
    case 6: return IMPRRO6;
    case 7: return IMPRRO7;
    case 8: return IMPRRO8;
    case 13: return IMPRRO13;
    case 14: return IMPRRO14;
    case 15: return IMPRRO15;
    case 16: return IMPRRO16;
    case kPageD: return IMPRD;
    default: return nullptr;
  }
}

}  // namespace declarix::forms
