// The LISTA18 records of one family as the form pages read them (the
// store's copy of the stored records), and the number reading of the pages.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/lista_record.h"

namespace declarix::forms {

using store::FamilyRecords;
using store::ListaRecord;
using store::ReadFamilyRecords;

// Clipper's VAL of a text: the number its leading digits make (after
// blanks and a sign), 0 when there is none.
int64_t LeadingNumber(std::string_view text);

}  // namespace declarix::forms
