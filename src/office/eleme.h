// The element list of a family (ENTELEME): every item record of the family
// in RENTA18 order, declarant by declarant, as the finishing printout ends.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"
#include "view/output.h"

namespace declarix::office {

// The section code shown to the operator for the code stored in APARTADO
// ("B " -> "D ", "C " -> "B ", "E2" -> "F1", ...); others as stored.
std::string ShownSection(std::string_view apartado);

// Writes the element list of family MNUMERO (name MNOMBRE) of the session's
// open tables through F_VISU to the output `o` opened by the caller, from
// line o.MLIN on; leaves work area 3 on its first order and the selected
// area as it was. Fee records (CLAVE "FA", "FB") are left out. Printing
// straight to the port, a page is at most MLONG - 10 lines: the next one
// starts after a form feed with the page header (date, page, family, rule,
// the declarant's heading and the column heads); a declarant's heading
// never ends a page.
Status ENTELEME(view::Output& o);

}  // namespace declarix::office
