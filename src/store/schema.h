// The tables of the data directory: their structures, work areas, aliases and
// index keys. One place names every file; nobody else hard-codes them.
//
// Work areas of the permanent tables (opened at start-up, open for the run):
//   2 RENTEXTO (alias TEXTO)  index RENTEXTO.NDX  key CLAVE
//   3 RENTA18                 order 1 RENTA18.NDX, 2 IMPRE18.NDX, 3 PATRI18.NDX
//   4 RENTABLA                no index, read in physical order
//   5 LISTA18                 index LISTA18.NDX   key RENTANUM (numeric)
// Work tables: 6 RENALFAB / previous year's RENTA17, 7 activity exports,
// 10 submission registers.
#pragma once

#include <string>
#include <vector>

#include "platform/table/field.h"

namespace declarix::store {

constexpr int kAreaTexto = 2;
constexpr int kAreaRenta = 3;
constexpr int kAreaTabla = 4;
constexpr int kAreaLista = 5;
constexpr int kAreaAlfab = 6;
constexpr int kAreaExport = 7;
constexpr int kAreaRegister = 10;

// Orders of RENTA18 (1-based, as SET ORDER TO n).
constexpr int kOrderFamilyDeclSection = 1;  // RENTA18.NDX
constexpr int kOrderFamilySectionDecl = 2;  // IMPRE18.NDX
constexpr int kOrderFamilyDeclClass = 3;    // PATRI18.NDX

struct IndexDef {
  std::string file;        // "RENTA18.NDX"
  std::string expression;  // "str(RENTANUM,3)+str(DECLANUM,1)+APARTADO"
};

// Key expressions.
inline const char kKeyRenta18[] = "str(RENTANUM,3)+str(DECLANUM,1)+APARTADO";
inline const char kKeyImpre18[] = "str(RENTANUM,3)+APARTADO+str(DECLANUM,1)";
inline const char kKeyPatri18[] = "str(RENTANUM,3)+str(DECLANUM,1)+CLAVE";
inline const char kKeyLista18[] = "RENTANUM";
inline const char kKeyRentexto[] = "CLAVE";
inline const char kKeyRenalfab[] = "DECLANOM+str(DECLANUM,1)";

// Table file names.
inline const char kLista18[] = "LISTA18.DBF";
inline const char kRenta18[] = "RENTA18.DBF";
inline const char kRentexto[] = "RENTEXTO.DBF";
inline const char kRentabla[] = "RENTABLA.DBF";
inline const char kRenalfab[] = "RENALFAB.DBF";
inline const char kRencircu[] = "RENCIRCU.DBF";
inline const char kInterren[] = "INTERREN.DBF";
inline const char kPapelren[] = "PAPELREN.DBF";
inline const char kInterpat[] = "INTERPAT.DBF";
inline const char kPapelpat[] = "PAPELPAT.DBF";

// Indexes of the permanent tables, in the order they are opened.
std::vector<IndexDef> RentaIndexes();    // RENTA18.NDX, IMPRE18.NDX, PATRI18.NDX
std::vector<IndexDef> RentaIndexes17();  // RENTA17.NDX, IMPRE17.NDX, PATRI17.NDX
IndexDef ListaIndex();
IndexDef TextoIndex();

// Structures.
table::Structure Lista18Structure();    // 258 fields, positional blocks fixed
table::Structure Renta18Structure();    // VALORn at position 10 + n
table::Structure RentextoStructure();
table::Structure RentablaStructure();
table::Structure RenalfabStructure();
table::Structure RencircuStructure();
table::Structure RegisterStructure();   // INTERREN, PAPELREN, INTERPAT, PAPELPAT
table::Structure ExportStructure();     // EMPDN18, EMPDS18, EMPEM18, AGREM18

// The positional blocks of LISTA18 are named in store/family.h (`lista`).
// A register with fewer fields is of an older structure.
constexpr int kListaCurrentFieldCount = 256;

// RENTA18: VALORn is field 10 + n.
constexpr int kRentaValorBase = 10;
constexpr int kRentaValorCount = 84;
constexpr int kValorWidth = 14;
constexpr int kValorDecimals = 2;

}  // namespace declarix::store
