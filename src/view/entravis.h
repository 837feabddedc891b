// The income-return viewer: option 5 of the family menu.
//
// The operator picks a declarant (or gets the joint return), the return is
// computed again, an index of the pages marks with "->" the pages that have
// data, and the page asked for is shown on the screen, or, after "+",
// printed (with "00" every page that has data). "L " is the summary
// liquidation in three blocks.
#pragma once

#include <string>

#include "shell/context.h"
#include "store/session.h"

namespace declarix::view {

// The text file of the printed income return.
inline constexpr char kVisrentaFile[] = "VISRENTA.TXT";

// Entry from the family menu: MNUMERO, MNOMBRE, MREGISLIS and MMENUDECLA
// describe the current family (reserved); MOPCION is "2". Returns to the
// menu with work area 5 selected and every lock of the viewer released.
void ENTRAVIS(shell::Shell& sh);

// The page codes of the prompt: the screen list, and the printer list
// (the same followed by "00"). Two characters each.
inline constexpr char kScreenPages[] = "1 3 4 5 6 7 8 9 1011121314151618192021L ";
inline constexpr char kPrinterPages[] = "1 3 4 5 6 7 8 9 1011121314151618192021L 00";

}  // namespace declarix::view
