// ENTRAPAT: the wealth-tax data of a family ("Datos de Patrimonio").
//
// For each declarant (and declarant 0 for what the couple holds in common)
// the items of each asset class are edited as lines of a window of ten rows
// (rows 8 to 17), one RENTA18 record per line read through the wealth index
// (order 3: family + declarant + CLAVE). The class letter typed on the menu
// is not always the code stored (F_ADAPPA): "D" is kept as "C3", "E" as "D ",
// "H1" as "F6", and so on. The class DC is no class: it is the screen of the
// declarant's complementary data for the wealth-tax liquidation, kept in the
// declarant's LISTA18 record.
//
// A line's TEXTO is laid out by class (PartsOf): the first part is the key
// (a blank key empties the line; saving then deletes the record, or only
// blanks its CLAVE when the record is also an income item); numeric parts
// are kept as text, right-aligned with two decimals, blank when zero.
// Positions of TEXTO no part covers are carried unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "shell/context.h"

namespace declarix::wealth {

// One class of the menu.
struct WealthClass {
  const char* letter;    // as typed ("A ", "D ", "H1")
  const char* clave;     // as stored in CLAVE ("A ", "C3", "F6")
  const char* title;     // centred on row 3 (UTF-8)
  const char* subtitle;  // at 6, 8, or ""
  const char* form;      // form code at 19, 62
  const char* screen;    // texts of RENTEXTO with the screen's labels
};

// The classes in menu order (without DC).
std::span<const WealthClass> WealthClasses();
// The class of a stored code, or nullptr.
const WealthClass* FindWealthClass(std::string_view clave);

// Keys accepted by the class menu, read two characters at a time.
inline constexpr char kWealthMenuKeys[] =
    "- A B C1C2D E F1F2G1G2G3G4H1H2I J K L M N O P Q DEDC";

// One part of a line: where TEXTO keeps it and where the line shows it.
struct LinePart {
  int pos = 0;    // first position in TEXTO, from 1
  int width = 0;  // characters in TEXTO
  int col = 0;    // screen column
  const char* mask = "@!";
  bool number = false;             // kept as a number with two decimals
  const char* allowed = nullptr;   // one-character parts: the values accepted
  const char8_t* help = u8"";      // row 23 while the part is read
  bool no_help = false;            // the help line is left as it is
};

// The layout of a stored class: its parts in entry order (the first is the
// key) and the positions written as blanks.
struct LineLayout {
  std::vector<LinePart> parts;
  std::vector<std::pair<int, int>> blanks;  // (position, width)
};
LineLayout PartsOf(std::string_view clave);

// One line in memory (A_REGI, A_VAR1..A_VAR6, A_VALO, A_CLAV, A_ELEM,
// A_APAR, A_VALOR_AN side by side).
struct WealthLine {
  uint32_t regi = 0;              // record number, 0 for a new line
  std::vector<std::string> var;   // text parts (numeric parts: "")
  std::vector<Money> num;         // numeric parts (text parts: 0)
  Money valo;
  std::string clav = "  ";
  int elem = 0;
  std::string apar = "  ";
  Money valor_an;
  Money valo_loaded;  // VALOR as loaded (a record changed since is not overwritten)
  std::string texto = std::string(70, ' ');  // TEXTO as loaded (carried positions)
};

// The parts of `texto` as the class lays them out.
WealthLine SplitLine(std::string_view clave, std::string_view texto);
// TEXTO built back from a line's parts.
std::string BuildTexto(std::string_view clave, const WealthLine& line);

// The dialogue of one family (MNUMERO, MREGISLIS, MMENUDECLA chosen and
// reserved). Returns with work area 5 selected and all locks released.
void ENTRAPAT(shell::Shell& sh);

// Where the window goes after a line ended with `key` (0: any other end).
// `num` is the line (from 1), `pos` its row in the window (1 to 10), `len`
// the number of lines. `redraw` tells that the whole window is drawn again
// from *num. *pos may leave 1..10 (the caller scrolls and clamps).
void MoveLine(int key, int len, int* num, int* pos, bool* redraw);

}  // namespace declarix::wealth
