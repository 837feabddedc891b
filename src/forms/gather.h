// The item gatherers as the form pages call them. They are the viewer's
// gatherers (view/gather.h): one set of rules over the family in memory for
// the viewer, the line writers and the form pages.
#pragma once

#include "view/gather.h"

namespace declarix::forms {

using view::GatherScope;
using view::SlotSheet;
using view::F_CONTADEC;
using view::F_CONTAELE;
using view::F_IMPRDEC;
using view::F_IMPRLIN;
using view::F_VISULIN;

}  // namespace declarix::forms
