// The screens of the cover sheet: the two pages, the complementary-data
// window and the family-relation table, and what they share.
#pragma once

#include <string>
#include <string_view>

#include "cover/cover_sheet.h"
#include "shell/context.h"
#include "shell/kit.h"

namespace declarix::cover {

// Page 1 (period, first declarant, address, spouse) and the creation of a
// new family's number; runs page 2 after it.
void DATOS1(shell::Shell& sh, CoverSheet& cs);
// Page 2 (children, other dependants, other parent, representative).
void DATOS11(shell::Shell& sh, CoverSheet& cs);

// The complementary-data window of person `p` (1-12): sex, dates, country
// and flags as the person's kind asks; `relation` "5" (an ascendant) is
// asked no adoption date. Escape leaves it and marks the page escaped.
void F_ADICIO(shell::Shell& sh, CoverSheet& cs, int p, const std::string& name,
              const std::string& relation);
// Pre-validation of a relation field: opens the family-relation table
// (kind 1 children, 2 other dependants) and counts it in cs.field_windows.
bool F_FAMILIAR(shell::Shell& sh, CoverSheet& cs, int kind);
// Writes a help line inside the complementary-data window. True.
bool F_WEADIC(shell::Shell& sh, std::string_view text);

// ---- Shared by the pages --------------------------------------------------

// Paints page `page` (0 or 1) of the cover template, block "1 " of
// RENTEXTO: its title centred on row 3, its 17 lines on rows 5 to 21.
void PaintCoverPage(shell::Shell& sh, int page);
// Reads the pending fields (edit mode) or only leaves them shown (view
// mode); afterwards closes the windows pre-validations left open and
// unbinds the keys a line may have bound. Marks cs.escaped when Escape
// ended the form or no more keys can come.
void RunBlock(shell::Shell& sh, CoverSheet& cs);
// Escape leaves the page (the F_ESCAREN of the element dialogue) while the
// forms of a page run.
void BindEscape(shell::Shell& sh, CoverSheet& cs);
void UnbindEscape(shell::Shell& sh);
// PgDn and PgUp only beep while a line's key field is blank.
void SwallowPaging(shell::Shell& sh, bool swallow);

// Validation helpers: F_MENU on a one-character field; a text that must
// not be blank (beeps when it is).
bool OneOfKeys(shell::Shell& sh, const std::string& value, std::string_view keys);
bool NotBlank(shell::Shell& sh, const std::string& value);

// ---- Saving, shared by the pages ---------------------------------------------

// Goes to declarant `decl` of the family (work area 5 selected), bringing a
// deleted record back or appending a missing one (both states to store
// then become " "), and leaves it current and locked.
Status ReachDeclarant(shell::Shell& sh, CoverSheet& cs, int decl);
// Deletes declarant `decl` of the family when it has one.
Status RemoveDeclarant(shell::Shell& sh, int decl);
// The last update of a save: the states to store on the head record (the
// income state unless the family is archived, the wealth state when it was
// finished), then all tables flushed to disk when MMEMDOS is "-".
Status StoreStates(shell::Shell& sh, CoverSheet& cs);
// A failure of the register on the message line until a key is pressed
// (the kit's): "¡ ERROR EN LISTA18 ! " and the failure, a damaged file
// named with what to do.
inline void ShowCoverFailure(shell::Shell& sh, const Status& st) {
  shell::ShowFailure(sh, st, "\xAD ERROR EN LISTA18 ! ", shell::AfterFailure::kWaitKey,
                     shell::Damage::kNamed);
}
// Locks the current LISTA18 record before it is written (the family is
// reserved, so one attempt); Locked, and nothing may be written, when the
// lock system refuses it.
Status LockRecord(shell::Shell& sh);

// Help texts shared by both pages (code page 850).
std::string DisabilityHelp();
std::string CeutaHelp();
std::string NifHelp();

}  // namespace declarix::cover
