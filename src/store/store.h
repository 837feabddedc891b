// The store: the permanent tables opened in their work areas, and the ways
// the program reads them — a family and its declarants in LISTA18, a group
// of items in RENTA18 by key prefix, the family counter of RENTEXTO.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/table/workareas.h"

namespace declarix::store {

// Opens RENTEXTO (area 2, alias TEXTO), RENTA18 (area 3, three orders,
// order 1 controlling), RENTABLA (area 4) and LISTA18 (area 5) shared from
// `data_dir`, building every index file that is missing (and rebuilding a
// damaged one); leaves area 5 selected. `report` lists the files built.
Status OpenPermanentTables(const std::string& data_dir, table::WorkAreas& areas,
                           table::IndexReport* report = nullptr);

// What opening the permanent tables (or the work since the last call)
// mended, one code-page-850 text per file for the message line or standard
// error: indexes found damaged and rebuilt in place (from `report` and from
// every open table), tables whose end an append cut short left. Index
// repairs are reported once.
std::vector<std::string> RepairNotes(table::WorkAreas& areas,
                                     const table::IndexReport* report = nullptr);
// The message of a damaged file for the operator, in code page 850:
// "¡ LISTA18.NDX DAÑADO ! Restaurar Índices" (index) or
// "¡ LISTA18.DBF DAÑADO ! Restaure una copia de seguridad" (table).
std::string DamageText(const Status& st);

// Key texts: numbers right-aligned with leading blanks.
std::string FamilyKey(int family);             // "  5"
std::string DeclarantKey(int family, int decl);  // "  51"
// Prefix of a group of items: family, declarant and the section code
// without trailing blanks ("  51A" for section "A ").
std::string GroupPrefix(int family, int decl, std::string_view section);

// Seeks the family's head record in LISTA18 (area 5 must hold it).
// True when found; the table is then on the head record.
bool SeekFamily(table::WorkAreas& areas, int family);
// The same, for deciding that a family does not exist: a number is absent
// only when the table agrees. When the index does not find it, LISTA18 is
// read record by record; a family found there means a damaged index, which
// is rebuilt in place (Table::TakeIndexRepairs names it) before the seek is
// repeated. A damaged index or table that cannot be mended is Corruption.
Status FindFamily(table::WorkAreas& areas, int family, bool* found);
// Goes to declarant `decl` of the family: from the head record forward while
// RENTANUM is the family's. True when found.
bool GotoDeclarant(table::WorkAreas& areas, int family, int decl);

// Calls `fn` for every visible record of `t` from the seek of `prefix` in
// the controlling order, while its key begins with `prefix`. `fn` returns
// false to stop. The table is left after the last record read.
Status ForEachWithPrefix(table::Table& t, std::string_view prefix,
                         const std::function<bool(table::Table&)>& fn);

// The family counter: characters 61-63 of TEXTO in record 1 of RENTEXTO,
// the highest family number handed out. Write only while record 1 is
// locked (RECLOCK on record 1).
Status ReadFamilyCounter(table::Table& texto, int* counter);
Status WriteFamilyCounter(table::Table& texto, int counter);

}  // namespace declarix::store
