// ENTIMPPA: main-menu option 3, "IMPRIMIR DECLARACIONES DE PATRIMONIO".
//
// The wealth return has no paper form in this program: the menu lists the
// printing and preparation modes as "Desactivada" and accepts only "-".
// The wealth files for the internet service are prepared from the
// family's direct preparation (family menu option 8, IMPDIRPA).
#pragma once

#include "shell/context.h"

namespace declarix::forms {

void ENTIMPPA(shell::Shell& sh);

}  // namespace declarix::forms
