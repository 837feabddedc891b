// The LISTA18 records of one family as they are stored: the head record and
// each declarant's record, copied once with one read of the table and read
// by name or by position afterwards without moving it. The form pages read
// a family through these, and so does the computation of the batch
// (calc::FamilyFromRecords): one read of LISTA18 serves both.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/date.h"
#include "base/money.h"
#include "platform/status.h"
#include "platform/table/field.h"
#include "platform/table/workareas.h"

namespace declarix::store {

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

  // LISTA18's fields: the position of a name (0 when unknown), and the
  // definition of a position (nullptr when there is none).
  static int Position(std::string_view name);
  static const table::FieldDef* Def(int position);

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
// (the first record of each declarant counts), each copied once as it is
// stored. NotFound without a head record; Corruption when LISTA18 is not of
// the current structure or a number or date field of a record does not
// read (damage is never taken for zero or blank).
Status ReadFamilyRecords(table::WorkAreas& areas, int family, FamilyRecords* out);

}  // namespace declarix::store
