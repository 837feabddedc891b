// The LISTA18 records of one family as the form pages read them: every field
// of the head record and of each declarant record, copied once, read by
// name or by position afterwards without moving the table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "platform/status.h"
#include "platform/table/workareas.h"

namespace declarix::forms {

class ListaRecord {
 public:
  uint32_t recno = 0;

  // The field's text as stored (C padded, N right-aligned); "" for an
  // unknown name or a record without bytes.
  std::string_view S(std::string_view name) const;
  std::string_view At(int position) const;  // from 1
  // Trimmed text.
  std::string T(std::string_view name) const;
  // First character (blank when empty).
  char C(std::string_view name) const;
  // A date field; empty when blank or not a date.
  Date D(std::string_view name) const;
  Date DateAt(int position) const;
  // An amount field (two decimals); 0 when blank or not a number.
  Money M(std::string_view name) const;
  // A whole-number field; 0 when blank or not a number.
  int64_t N(std::string_view name) const;
  int64_t NumberAt(int position) const;
  // Replaces a field's text (a record built in memory), cut or padded to
  // the field's width as LISTA18 stores it (numbers right-aligned); false
  // for an unknown name or position.
  bool Set(std::string_view name, std::string_view text);
  bool SetAt(int position, std::string_view text);

  // The record as LISTA18 stores it (the deletion flag, then every field
  // at its place): one copy of the stored bytes, every field read from it.
  std::string bytes;
};

struct FamilyRecords {
  int family = 0;
  ListaRecord head;
  std::array<std::optional<ListaRecord>, 9> declarants;  // 1..8
  const ListaRecord* Declarant(int d) const {
    return d >= 1 && d <= 8 && declarants[d] ? &*declarants[d] : nullptr;
  }
};

// Reads the family's head record and declarant records from work area 5
// (the first record of each declarant counts). NotFound without a head
// record; Corruption when LISTA18 is not of the current structure.
Status ReadFamilyRecords(table::WorkAreas& areas, int family, FamilyRecords* out);

// Clipper's VAL of a text: the number its leading digits make (after
// blanks and a sign), 0 when there is none.
int64_t LeadingNumber(std::string_view text);

}  // namespace declarix::forms
