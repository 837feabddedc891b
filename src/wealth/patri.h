// The wealth link of an income element (F_PATRI): a property that yields
// rent or an account that yields interest is also a wealth item, kept as
// ONE RENTA18 record that is both the income element (APARTADO, ELEMENTO,
// VALOR1..n) and the wealth item (CLAVE, TEXTO, VALOR, VALORANT).
//
// The dialogue sits at the top of every element of the linkable income
// sections (real estate "B ", capital "C1" and "C2"). It lives here, beside
// the wealth line editor, because it edits a wealth line in the layout of
// its class (PartsOf, SplitLine, BuildTexto of wealth/entrapat.h); only the
// income sections call it, so income depends on wealth and not the other
// way round.
//
// States of a record: free (wealth item only: CLAVE set, APARTADO blank),
// linked (both), income only (CLAVE blank). Typing a class links the
// element when it is saved; assigning a free item ("+") links at once; a
// blank class or a blanked wealth line unlinks (the record stays an income
// element). Deleting a linked element deletes the one record, so neither
// side can point at a missing record. Every write re-reads the record under
// its lock and refuses when another workstation changed it meanwhile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "shell/element.h"

namespace declarix::wealth {

// F_PATRI: run by the section routine right after the element is loaded and
// again whenever it is revised. View mode (or a deletion) only shows the
// class and the text on row 5; edit mode runs the class prompt and the
// wealth window, and may change MCLAVE, MTEXTO, MVALOR, MVALORANT and,
// through an assignment, the element's record. Escape abandons the element
// (MPASA "+", last key Escape). `amounts` is the section's n. True.
bool F_PATRI(shell::Shell& sh, shell::ElementState& st, int amounts);

// F_ASIGPATR: takes over a free wealth item of the declarant. New element:
// the free record becomes the element. Existing element: the free record is
// deleted and the element's record receives its CLAVE, TEXTO and VALOR.
// True.
bool F_ASIGPATR(shell::Shell& sh, shell::ElementState& st, int amounts);

// F_TITULPAT: title ("1") or subtitle ("2") of a stored class, "" when none.
std::string F_TITULPAT(std::string_view clave, std::string_view which);

// The RENTEXTO block holding the label lines of a stored class.
std::string ClassLabelBlock(std::string_view clave);

// The wealth text of a class joined back from the parts edited (BuildTexto
// over `texto`); blank when every part is blank.
std::string JoinWealthText(std::string_view clave, std::string_view texto,
                           const std::vector<std::string>& var, const std::vector<Money>& num);

// The previous year's value in the window "VALOR ANTERIOR" (rows 5-10,
// columns 63-79), editable at row 9, column 65. True (with *value the
// amount) unless the window was left with Escape.
bool PreviousValueWindow(shell::Shell& sh, Money* valorant, Money* value);

// One free wealth item of a declarant, as listed for the assignment.
struct FreeItem {
  uint32_t record = 0;
  std::string clave, texto;
  Money valor, valorant;
};
// The declarant's free items (family, declarant, blank APARTADO, CLAVE set)
// in index order.
std::vector<FreeItem> FreeItems(shell::Shell& sh, int declarant);

}  // namespace declarix::wealth
