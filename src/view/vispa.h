// The wealth-return viewer: option 6 of the family menu (ENTVISPA).
//
// The operator picks a declarant; the wealth return is computed (both
// steps of the wealth liquidation), an index marks with "->" the pages
// that have data, and the page asked for is shown on the screen or, after
// "+", printed to the port or into VISPATRI.TXT (with "00" every page that
// has data: 9, 10, then 2 to 8).
//
//   page 1       identification (template "l ", first part)
//   pages 2-8    the items key by key (LISTAVAR, on the class screens of
//                the wealth entry), each key with its total
//   page 9       identification and the summary of the return ("l ")
//   page 10      the tax computation ("l0")
//
// For declarants 1 and 2 the couple's common items come first, each at
// half its value, then the declarant's own.
#pragma once

#include <string>

#include "base/money.h"
#include "shell/context.h"
#include "view/output.h"

namespace declarix::view {

// The text file of the printed wealth return.
inline constexpr char kVispatriFile[] = "VISPATRI.TXT";

// The page codes of the prompt: on the screen, and on paper ("9 " runs 9
// and 10, "00" every page with data).
inline constexpr char kWealthScreenPages[] = "1 2 3 4 5 6 7 8 9 10";
inline constexpr char kWealthPrinterPages[] = "9 102 3 4 5 6 7 8 1 00";

// Entry from the family menu: MNUMERO, MNOMBRE, MREGISLIS and MMENUDECLA
// describe the current family (reserved); MOPCION is "2". Returns to the
// menu with work area 5 selected.
void ENTVISPA(shell::Shell& sh);

// The amount masks of the wealth viewer (13 characters): "99,999,999.99",
// or "999999,999.99" above 99999999.99.
std::string FormatWealthAmount(Money m);

// F_VISPA: adds `advance` to MLIN; when `skip` > 0 moves that many template
// lines forward and writes the line (whole on the screen, without trailing
// blanks on paper); then `value` at (MLIN, `column`): an amount of 0 or an
// empty text writes nothing; into the text file a text that does not read
// as a number is recoded by F_ALFAMIN. True.
bool F_VISPA(Output& o, int skip, int advance, int column, const Value& value = Value());

}  // namespace declarix::view
