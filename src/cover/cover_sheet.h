// The working data of one run of the cover sheet, and how they are read
// from and written to the family register LISTA18.
//
// Persons are numbered as the cover numbers them:
//   1 first declarant, 2 spouse, 3-8 children 1 to 6, 9-12 other
//   dependants 1 to 4 (these have dates and a level flag only).
//
// The head record (DECLANUM 0) holds the whole cover. Besides its named
// fields, whole blocks are read and written by position (1-based):
//   33 + 8(n-1)   child line n: files flag, NIF, name, kinship text,
//                 relation, disability, cohabitation, Ceuta/Melilla
//   81 + 7(n-1)   dependant line n: NIF, name, kinship text, relation,
//                 disability, cohabitation, other taxpayers (N 1)
//   109 / 117     person block of the record's own person / of the partner:
//                 sex, birth, carried, change of address, 3 carried flags,
//                 non-resident family deduction
//   125 + 10(n-1) child n's person block, then adoption and death dates
//   185 + 4(n-1)  dependant n: birth, adoption, death, level flag
//   241 / 242     own / partner's country code; 243 + (n-1) child n's
// A declarant record holds its own person's data in the DECLA... fields
// and block 109, the partner's in CONYU... and block 117.
#pragma once

#include <string>

#include "base/date.h"
#include "platform/status.h"
#include "platform/table/dbf.h"
#include "store/session.h"

namespace declarix::cover {

inline constexpr int kChildren = 6;
inline constexpr int kDependants = 4;
inline constexpr int kPersons = 12;
inline constexpr int kFirstChild = 3;      // person index of child 1
inline constexpr int kFirstDependant = 9;  // person index of dependant 1

// One person's complementary data. Fields not edited by the cover are
// carried as they were read.
struct Person {
  std::string sex = " ";  // "1" man, "2" woman (persons 1-8)
  Date birth;
  std::string carried = " ";              // third field of the person block
  std::string moved = " ";                // change of address "+"
  std::string flag[3] = {" ", " ", " "};  // carried one-character flags
  std::string bor = " ";                  // non-resident family deduction "+"
  std::string country = "   ";
  Date adopted, died;       // persons 3-12
  std::string level = " ";  // persons 9-12, carried
};

struct ChildLine {
  std::string cla = " ";  // " " none, "+" files own return, "-" does not file
  std::string nif = std::string(10, ' ');
  std::string name = std::string(35, ' ');
  std::string par = std::string(5, ' ');  // kinship text, carried
  std::string rel = " ";
  std::string dis = " ";
  std::string con = " ";
  std::string ceu = " ";
};

struct DependantLine {
  std::string nif = std::string(10, ' ');
  std::string name = std::string(35, ' ');
  std::string par = std::string(5, ' ');
  std::string rel = " ";
  std::string dis = " ";
  std::string con = " ";
  int others = 0;  // other taxpayers who lived with the person, 0-9
};

struct CoverSheet {
  bool new_family = false;
  bool edit = false;      // edit mode: blocks are read; view mode: only shown
  bool escaped = false;   // Escape ended a form: the page is left unsaved
  int field_windows = 0;  // windows opened by pre-validations, still open

  // Page 1.
  Date period_end;
  std::string deleg = std::string(20, ' '), admin = std::string(20, ' ');
  std::string codigadm = std::string(5, ' ');
  int region = 0;  // the family's region
  std::string regimmat = " ";
  std::string codigvia = std::string(5, ' ');
  std::string street = std::string(29, ' ');
  std::string moved = " ";  // character 30 of NOMBRVIA, carried
  std::string numervia = std::string(7, ' ');
  std::string escalvia = "  ", pisovia = "  ", puertvia = "  ";
  std::string telefono = std::string(10, ' ');
  std::string codigpos = std::string(5, ' ');
  std::string munic = std::string(18, ' '), provi = std::string(18, ' ');
  std::string declacla = "+";
  std::string decladni = std::string(10, ' ');
  std::string declanom = std::string(35, ' ');
  int64_t declaano = 0;
  std::string decladis = " ", declaceu = " ", declaext = " ", declaasi = " ";
  std::string conyucla = " ";
  std::string conyudni = std::string(10, ' ');
  std::string conyunom = std::string(35, ' ');
  int64_t conyuano = 0;
  std::string conyudis = " ", conyuceu = " ";
  int spouse_region = 0;

  Person person[kPersons + 1];  // 1..12

  // Page 2.
  ChildLine child[kChildren];      // child n at [n-1]
  DependantLine dep[kDependants];  // dependant n at [n-1]
  std::string represdni = std::string(10, ' '), represnom = std::string(35, ' ');
  std::string custodnif = std::string(10, ' '), custodnom = std::string(35, ' ');

  // States to store on the head record at the end of a save: the income
  // state ELEDECLAR and the first character of the wealth state PATIMPRES.
  std::string ele_to_store = "0";
  std::string pat_to_store = " ";
};

// A new family: empty values, the first declarant files, the tax period
// ends on `period_end`, income state to store "0".
void NewCover(CoverSheet* cs, Date period_end);

// Reads page 1 (and the person data of persons 1-12) from the head record
// at `head`; the spouse's region comes from the spouse's declarant record
// (0 there, or no spouse record, gives the family's region) when CONYUCLA
// is "+", else 0. Values outside their lists read as blank.
Status LoadPage1(table::Table& t, uint32_t head, int family, CoverSheet* cs);
// Reads the lines of page 2 from the current record (the head record).
Status LoadPage2(table::Table& t, CoverSheet* cs);

// Writes the page-1 part of the head record into the buffer of the current
// record (locked by the caller); the spouse's data are cleared first when
// CONYUCLA is blank.
Status PutHeadPage1(table::Table& t, CoverSheet* cs);
// Writes the page-2 part of the head record.
Status PutHeadPage2(table::Table& t, const CoverSheet& cs);
// Declarant records: the first declarant (1), the spouse (2) and child n.
Status PutDeclarant1(table::Table& t, const CoverSheet& cs);
Status PutSpouse(table::Table& t, const CoverSheet& cs);
Status PutChild(table::Table& t, const CoverSheet& cs, int n);

// Clears the data of a child line and of the child's person data; of a
// dependant line and its dates.
void ClearChild(CoverSheet* cs, int n);
void ClearDependant(CoverSheet* cs, int n);

// Record number of declarant `decl` of the family whose head record is
// `head`, read forward from the head record while RENTANUM is the
// family's (deleted records count when they are visible); 0 when none.
uint32_t FindDeclarant(table::Table& t, uint32_t head, int family, int decl);

// The region the spouse's declarant gets on the screen and in MCONYUCOM:
// the spouse's own, or the family's when that is 0.
inline int SpouseRegionOr(const CoverSheet& cs) {
  return cs.spouse_region != 0 ? cs.spouse_region : cs.region;
}

}  // namespace declarix::cover
