// Items: the RENTA18 records through which every income section keeps its
// elements, and the activity exports of other programs an element can be
// imported from. The table side of the element engine: reading, totalling
// and finding the elements of a group, packing their text, the wealth class
// codes, and reading the export tables. Nothing here draws on the screen.
//
// An element is one RENTA18 record of a group (same family, declarant and
// APARTADO), numbered by ELEMENTO in order of creation. Its amounts are
// VALOR1..VALORn at field 10 + i; its text pieces are packed side by side in
// the 70 characters of TEXTO. A record whose TEXTO begins with a blank is no
// element: the engine deletes such a record and never creates one.
//
// Activity export tables (EMPDN18, EMPDS18, EMPEM18, AGREM18; filled by the
// maintenance import from the fixed-width text files EMPDN18.TXT ... whose
// lines hold the fields side by side, 497 characters a line):
//
//   field   width  contents
//   NUMERO     4   the activity's number in the other program, digits
//                  right-aligned ("  12"); searched by its numeric value
//   TEXTO     64   the activity's text, laid out as the section keeps it,
//                  with one difference for the direct and module regimes:
//                    EMPDN18, EMPDS18, EMPEM18 (sections D1, D2, D4):
//                      1-27 activity name
//                      28-36 tax epigraph, digits without the point,
//                            left-aligned ("85122    ")
//                      37-64 the section's text positions 34-61
//                    AGREM18 (section D5): the section's positions 1-60,
//                      position 19 blank, 61-64 blank
//   VALOR1   130   amounts 1-10 of the element, 13 characters each
//   VALOR2   130   amounts 11-20
//   VALOR3   169   amounts 21-33
// An amount slice is a number with a point and two decimals, right-aligned
// with leading blanks ("      1234.56", "       -12.00"); a blank slice is
// 0. Amount i is the element's VALORi of the section the table serves.
// On import the epigraph of D1, D2 and D4 gets its point back: "85122" in
// 28-36 becomes "851.22" in 28-33 and the rest moves up to 34.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "platform/status.h"
#include "platform/table/dbf.h"

namespace declarix::store {

constexpr int kTextoWidth = 70;   // TEXTO of RENTA18
constexpr int kMaxElement = 998;  // element numbers run from 1 to 998

// ---- Text pieces -----------------------------------------------------------

// One text field of an element screen and where TEXTO keeps it.
struct TextPiece {
  int number = 0;  // piece number as the section numbers it (A_TEXTOELE[number])
  int pos = 0;     // first position in TEXTO, from 1
  int width = 0;
};

// The pieces of `texto` (A_TEXTOELE): entry number-1 is the text at the
// piece's positions, blank-padded when the text is shorter. The list is as
// long as the highest piece number; numbers the layout leaves out are "".
std::vector<std::string> SplitText(std::string_view texto, std::span<const TextPiece> layout);

// The pieces joined back into TEXTO as section `apartado` keeps them,
// padded with blanks or cut to 70 characters:
//   "B "        piece 1 empty: piece 3 becomes two blanks; then
//               3 + 1 + 2 + two blanks + 5 + 4
//   "D5"        1 + 14 + 12 + 13 + pieces 2 .. (count - 3)
//   "D1", "D2"  1, 2, 3, 6, 5, 4, 7
//   others      all pieces in order
// `pieces` is 0-based: pieces[0] is piece 1.
std::string JoinText(std::string_view apartado, std::vector<std::string> pieces);

// Trimmed text padded to `width` (the deletion key of an element is saved
// left-aligned).
std::string LeftAlign(std::string_view text, size_t width);

// ---- Wealth class codes ----------------------------------------------------

// The class letter typed (two characters, blank-padded) to the code CLAVE
// stores: "D " -> "C3", "E " -> "D ", "F1" -> "E1", "G1" -> "F1", "H1" -> "F6",
// "H2" -> "F5", "I " -> "G ", ... "Q " -> "O ". Any other value (A, B, C1,
// C2, DE, DC, two blanks) passes unchanged.
std::string F_ADAPPA(std::string_view code);
// The inverse: stored code to the letter shown.
std::string F_DEVUPA(std::string_view code);

// ---- Item records -----------------------------------------------------------

// The fields of one item record the engine works with.
struct ItemRecord {
  int elemento = 0;
  std::string clave = "  ";
  std::string texto = std::string(kTextoWidth, ' ');
  Money valor, valorant;
  std::vector<Money> values;  // VALOR1 .. VALORn (values[i-1] is VALORi)
};

// Reads the current record of `t` (fields `base`+1 .. `base`+n as the
// amounts). At end of file every field reads blank or zero. Corruption when
// a number is damaged (the fields that could be read are filled).
Status ReadItem(const table::Table& t, int base, int n, ItemRecord* out);

// The totals pass over a group: from the current record of `t`, while its
// key begins with `prefix`, adds VALOR1..VALORn (fields base+1 ..) into
// `sums` (resized to n and zeroed first) and keeps the highest ELEMENTO.
// A damaged number counts as 0 and makes the result Corruption; the pass
// still goes to the end of the group.
struct GroupTotals {
  std::vector<Money> sums;
  int highest = 0;
  int count = 0;
};
Status SumGroup(table::Table& t, std::string_view prefix, int base, int n, GroupTotals* out);

// From record `first` (the group's first record) forward while the key
// begins with `prefix`, the record whose ELEMENTO is `number`. True with
// the table on it; false (the table anywhere) when there is none.
bool FindElement(table::Table& t, uint32_t first, std::string_view prefix, int number);

// The group's first record in index order: its record number, 0 when the
// group is empty.
uint32_t FirstOfGroup(table::Table& t, std::string_view prefix);

// PATIMPRES of the head record after an element was saved: a wealth return
// not activated ("0...") is activated ("  ") only by an element that is a
// wealth item (`clave` not blank); any other state goes back to "  " (in
// preparation), so a finished or printed wealth return must be finished
// again.
std::string PatimpresAfterSave(std::string_view patimpres, std::string_view clave);

// ---- Activity exports -----------------------------------------------------

inline constexpr int kExportAmounts = 33;
inline constexpr int kExportAmountWidth = 13;
inline constexpr int kExportNumeroWidth = 4;
inline constexpr int kExportTextoWidth = 64;

// The export table of a section ("D1" EMPDN18.DBF, "D2" EMPDS18.DBF, "D4"
// EMPEM18.DBF, "D5" AGREM18.DBF), or "" for any other section.
std::string ExportTableFor(std::string_view apartado);

// One export record, as the element it becomes.
struct ExportRecord {
  std::string texto;                          // TEXTO as stored
  std::array<Money, kExportAmounts> amounts{};  // amounts 1-33
};

// Searches `t` from its first record for the record whose NUMERO has the
// value `number`. NotFound when there is none; Corruption when the record
// found has an amount slice that is not a number (the record is then not
// used).
Status FindExport(table::Table& t, int number, ExportRecord* out);

// The imported text as the element keeps it: the record's TEXTO followed by
// ten blanks, then for D1, D2 and D4 the epigraph at 28-33 left-aligned and
// given its point (positions 1-30, ".", 31-32, then from 37 on) unless
// position 31 is already a point; for D5 position 19 blanked.
std::string NormaliseImportText(std::string_view apartado, std::string_view texto);

}  // namespace declarix::store
