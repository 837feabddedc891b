// Direct preparation of one family's submission files (family menu option
// 8, "1.8.- IMPRESION/PREPARACION DIRECTA"): IMPRDIRE asks which return,
// IMPDIRRE prepares the income return's files and marks them printed,
// IMPDIRPA the wealth return's (one model 714 file per declarant).
//
// The income returns of a family are its joint return (the head record)
// when the family filed jointly (ELEDECLAR "C"), otherwise one per
// declarant key. A return that is not finished is refused with
// " ¡ RENTA SIN ACABAR !".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/batch.h"
#include "forms/fichepat.h"
#include "shell/context.h"
#include "store/session.h"

namespace declarix::office {

// The family's income returns for the direct preparation, read from
// LISTA18; `keys` are the family's declarant keys (without "0").
// *eledeclar receives the head record's state.
Status DirectReturns(table::WorkAreas& areas, int family, std::string_view keys, char* eledeclar,
                     std::vector<forms::BatchReturn>* out);

// The marking of the wealth returns of `keys` after their preparation:
// "+" writes PATIMPRES "+" followed by MMEMHACI, any other answer "- ".
// Declarants whose file failed keep their state.
Status MarkWealth(Session& s, int family, std::string_view keys, char answer,
                  const forms::WealthOutcome& outcome, const forms::RecordLock& lock);

// The marking after the preparation: "+" marks each return printed ("+"
// and its class when MMEMHACI is "+", else "+ "), any other answer leaves
// it pending ("  "). Returns in `skip` (files not written) keep their state.
Status MarkDirect(Session& s, const std::vector<forms::BatchReturn>& returns, char answer,
                  const std::vector<forms::BatchReturn>& skip, const forms::RecordLock& lock);

void IMPRDIRE(shell::Shell& sh);
void IMPDIRRE(shell::Shell& sh);
void IMPDIRPA(shell::Shell& sh);

}  // namespace declarix::office
