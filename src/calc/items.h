// What the computation reads of a family: its LISTA18 records (head record
// and declarants) and its RENTA18 items, copied into plain values once, so
// that the return driver, the liquidation and the wealth steps work on
// memory and never move a table themselves.
//
// Reading is strict: a field read whose text is not a number or a date (the
// "*" fill of an amount that overflowed its width, typed by hand), or an
// amount whose digits leave no room for its decimal point, is Corruption
// naming the file, record and field, and nothing is computed from a family
// with such a record. Nothing here writes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "calc/minimos.h"
#include "calc/patrimonio.h"
#include "platform/status.h"
#include "platform/table/workareas.h"
#include "store/lista_record.h"

namespace declarix::calc {

// One RENTA18 record: an income item (APARTADO), a wealth item (CLAVE) or
// both.
struct Item {
  static constexpr int kValues = 84;

  int declarant = 0;               // DECLANUM (0: the couple's common items)
  std::string apartado;            // APARTADO, two characters ("A ", "C1", "  ")
  std::string clave;               // CLAVE, two characters
  std::string texto;               // TEXTO, 70 characters
  Money valor;                     // VALOR: the wealth value
  std::array<Money, kValues> v{};  // VALOR1 .. VALOR84
  uint32_t recno = 0;

  // VALORn, n from 1; 0 outside 1..84.
  Money V(int n) const { return n >= 1 && n <= kValues ? v[n - 1] : Money(); }
  // Character at text position `pos` (from 1); blank outside the text.
  char Text(size_t pos) const { return pos >= 1 && pos <= texto.size() ? texto[pos - 1] : ' '; }
  // VALORn read as a date kept as days after 01-01-2018 (negative before).
  Date DaysDate(int n) const;
};

// The LISTA18 fields the computation reads, of one record (head record or
// declarant).
struct PersonRecord {
  uint32_t recno = 0;
  int declarant = 0;             // DECLANUM
  int region = 0;                // COMUNIDAD
  Date period;                   // PERIODO (empty when blank)
  char eledeclar = ' ';          // ELEDECLAR
  char obldec = ' ';             // OBLDEC
  char disability = ' ';         // DECLADIS
  char nonresident = ' ';        // DECLAEXT
  char spouse = ' ';             // CONYUCLA
  char spouse_disability = ' ';  // CONYUDIS
  Date birth;                    // DECLANAC (own person block)
  Date spouse_birth;             // CONYUNAC (partner's person block)
  // Cover of the family (meaningful on the head record): children 1 to 6 and
  // other dependants 1 to 4. Income and obligation of the children are left
  // blank here; the computation fills them.
  std::array<ChildData, 6> children{};
  std::array<MemberData, 4> members{};
  // Results stored when the returns were finished.
  Money basegen, baseesp, redulim, reduliq, retencion, anuhijos;
  Money bienextr, cuotaext, baseext, baseceu, baseno, biencat, bienval;
  Money patgener, patdivir, patcuotr, basahorro, cuoahorro, basepat, cuotapat;
};

// One family: its records and its items in the order of RENTA18.NDX
// (declarant, section, then as added).
struct FamilyData {
  int family = 0;
  PersonRecord head;
  std::array<std::optional<PersonRecord>, 9> declarants;  // index 1..8 (0 unused)
  std::vector<Item> items;

  // The declarant's record, or nullptr when the family has none.
  const PersonRecord* Declarant(int d) const {
    return d >= 1 && d <= 8 && declarants[d] ? &*declarants[d] : nullptr;
  }
  // The family's declarant keys: "012" with a spouse ("+"), else "1", then
  // "3" to "8" for each child whose files flag is "+".
  std::string MenuDecla() const;
  // The items of one declarant, in index order.
  std::vector<const Item*> ItemsOf(int declarant) const;
};

// Opens RENTA18 (area 3, its three indexes, order 1) and LISTA18 (area 5,
// its index) shared for reading, from the index files as they are: a
// missing or damaged index is an error (rebuild them with the maintenance),
// never built here. Leaves area 5 selected.
Status OpenTablesForReading(const std::string& data_dir, table::WorkAreas& areas);

// Reads the family's LISTA18 records. NotFound when the family has no head
// record (DECLANUM 0). Of several records of one declarant the first counts.
Status ReadFamilyRecords(table::WorkAreas& areas, int family, FamilyData* out);
// The same from the family's records already read (store::ReadFamilyRecords):
// a family read once serves the computation and the form pages.
Status FamilyFromRecords(const store::FamilyRecords& records, FamilyData* out);
// Which amounts of an item are read: those the computation uses for the
// item's section (ValuesRead in acumula.h; the others stay 0), or all 84.
enum class ItemValues { kComputation, kAll };

// Appends to `out->items` every item of the family (order 1 of area 3).
Status ReadFamilyItems(table::WorkAreas& areas, int family, FamilyData* out,
                       ItemValues values = ItemValues::kComputation);
// Both.
Status ReadFamily(table::WorkAreas& areas, int family, FamilyData* out,
                  ItemValues values = ItemValues::kComputation);

// The wealth items of declarant `decl` by class (order 3 of area 3, then
// back to order 1); with `half`, each is marked to count at 0.50.
Status ReadWealthItems(table::WorkAreas& areas, int family, int decl, bool half,
                       std::vector<WealthItem>* out);

}  // namespace declarix::calc
