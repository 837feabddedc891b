// Field routines of the identification-number and region fields, shared by
// the cover sheet and the entry screens that name third parties (landlords,
// dependants, lenders).
#pragma once

#include "platform/console/form.h"
#include "shell/context.h"

namespace declarix::cover {

// Validation of a NIF field: the field being left holds the NIF (a text of
// ten upper-case characters). The text is checked and completed by
// CheckNif (nif.h): a number is rewritten right-aligned with its check
// letter and accepted only when the letter typed was that one; blanks,
// foreigners' numbers and texts that do not start with digits pass
// unchanged. A refusal beeps and leaves the cursor in the field, which now
// shows the completed NIF, so a second Enter accepts it.
bool F_NIF(shell::Shell& sh, console::Form& form);

// Pre-validation of a region field: opens the window of the region table
// from row 2, column `column` to row 24, column `column` + 28, and leaves
// it open (the field's validation closes it). With `column` 0 the window
// hides the start of the message line, so the help of the field is written
// again at row 23, column 29. True.
bool F_COMUNI(shell::Shell& sh, int column);

// Validation of a region field whose pre-validation opened the table: a
// code 1 to 13 or 16 to 21 closes the window and is accepted; any other
// beeps and is refused, the table staying on the screen.
bool RegionFieldValid(shell::Shell& sh, int code);

}  // namespace declarix::cover
