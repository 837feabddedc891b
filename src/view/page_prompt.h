// The steps the income and the wealth viewers share: the page index while
// the return is computed, the start of a run of pages, and the page prompt.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/context.h"
#include "view/output.h"

namespace declarix::view {

// Rows `top` to `bottom`, columns 1 to 78, as the menu background has them
// (the shaded title bar, the rule under it); blanks without a background.
void MenuRows(shell::Shell& sh, int top, int bottom);

// Row 23 blanked, the first 13 lines of the index template `code` from
// row 8, "CALCULANDO . . ." on row 23, shown at once.
void ShowPageIndex(shell::Shell& sh, std::string_view code);

// The start of a run of pages named `what` ("PAGINA 4 ", "TODAS LAS
// PAGINAS"): row 23 blanked, MLIN 0, MCORTAR "NO"; on the screen
// "VISUALIZANDO <what>  / [Fin] FINALIZA", printed "IMPRIMIENDO <what>"
// shown at once and the printed run opened.
void StartRun(shell::Shell& sh, Output& o, const std::string& what);

// What a viewer gives its page prompt.
struct PagePromptOps {
  std::string_view screen_title, printer_title;  // centred on row 3
  std::string_view screen_codes, printer_codes;  // the pages of each mode, two characters each
  std::function<void()> title_background;        // row 3 under the title
  std::function<bool(const std::string&)> without_data;
  // The run of the pages of a code; false when no more keys can come.
  std::function<bool(const std::string&)> run;
};

// The page prompt until "-" (true) or until no more keys can come (false):
// "¿ PAGINA ?" on row 23 with the codes of the output mode (MOPCION);
// "+" switches between the screen and the printer, a page without data is
// refused with "¡ PAGINA SIN DATOS !" and a key, a printed run first tests
// the printer (given up: back to the screen).
bool PagePrompt(shell::Shell& sh, const Output& out, const PagePromptOps& ops);

}  // namespace declarix::view
