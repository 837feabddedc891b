// The element engine: the dialogue every income section (and the items the
// wealth entry shares with them) runs on.
//
// A section's group is the RENTA18 records of one family, declarant and
// APARTADO (store/items.h). While a declarant's section is open the engine
// keeps the group's totals and first record, asks which element to work on,
// loads it into working lists, reads it in groups of fields (an existing
// element is first only shown; "+" at the confirmation turns it into an
// edit), saves it by appending, rewriting or deleting its record, marks the
// family's returns as changed, and can import an element from an activity
// export of another program.
//
// Dialogue state (MPASA, in the Shell):
//   " "  summary: the section shows the totals of the group
//   "+"  view: an existing element's fields are shown, not read; also set
//        by Escape, which abandons the element
//   "-"  edit: the fields are read (a new or imported element starts here)
// Deletion state (MELIMINA): "-" normal; "+" the first text field was just
// blanked (every other piece and amount is cleared); "." the blanked
// element is shown for the confirmation; back to "-" after it.
//
// A section supplies only what is its own, in a SectionOps (like a view's
// ops table): the text pieces of TEXTO, the field table in groups, the
// checks and on-screen computations, and the drawing of the totals.
// RunElementScreen then carries out the whole contract of a section
// routine. A section whose screen needs more than a field table (windows
// between groups, fields that depend on a looked-up table) writes its own
// routine with the same steps, calling F_INICIELE, F_GRUPO, F_FINALELE and
// ShowSummary itself.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/money.h"
#include "platform/console/form.h"
#include "shell/context.h"
#include "store/items.h"

namespace declarix::shell {

// A list numbered from 1, as the program numbers A_ELEMENTO and A_SUM.
class Amounts {
 public:
  void Reset(int n) { v_.assign(static_cast<size_t>(n > 0 ? n : 0), Money()); }
  int size() const { return static_cast<int>(v_.size()); }
  Money& operator[](int i) { return v_.at(static_cast<size_t>(i - 1)); }
  Money operator[](int i) const { return v_.at(static_cast<size_t>(i - 1)); }
  // The entry, or 0 outside 1..size().
  Money at(int i) const { return i >= 1 && i <= size() ? v_[static_cast<size_t>(i - 1)] : Money(); }
  std::vector<Money>& values() { return v_; }
  const std::vector<Money>& values() const { return v_; }

 private:
  std::vector<Money> v_;
};

// Working state of the engine while a section of one declarant is open
// (created by the income dispatcher for its visit). MREGIS lives in the
// Session, MPASA in the Shell.
struct ElementState {
  std::string MAPARTADO = "  ";  // section code stored in APARTADO
  std::string MAMBITO;           // group prefix: family (3) + declarant key + section trimmed
  std::string MPROCE;            // name of the section routine
  uint32_t MREGISELE = 0;        // record of the element being edited, 0 for a new one
  int MELEMENTO = 0;             // element asked or edited; -1 leave, 0 search, 999 new, 9999 import
  int MNUEVOELE = 0;             // highest element number of the group
  int MLISTAELE = 0;             // elements created during this visit
  std::string MGUARDA = "-";     // "+" once an element was saved during the visit
  std::string MELIMINA = "-";    // deletion state
  Amounts A_ELEMENTO;            // the element's amounts (VALORi)
  Amounts A_ELEANTE;             // A_ELEMENTO as loaded
  Amounts A_SUM;                 // the group's totals
  std::vector<std::string> A_TEXTOELE;  // text pieces (A_TEXTOELE[0] is piece 1)
  std::string MCLAVE = "  ";     // CLAVE in its entry form
  std::string MTEXTO = std::string(store::kTextoWidth, ' ');
  Money MVALOR, MVALORANT;
  // Working lists and sums of the sections that need them (the
  // dispatcher empties them for each declarant): A_NUMER, A_TEXTO (A_TEXTO1
  // to A_TEXTO5 side by side), A_RETEN, A_IMPOR, and the activity sums.
  Amounts A_NUMER, A_RETEN, A_IMPOR;
  std::vector<std::string> A_TEXTO;
  Money M_ING_D, M_GAS_D, M_ING_C, M_GAS_C, M_ING_S;

  // Not the program's: the key that ended the last group read (Escape
  // abandons the element), whether the element prompt's list window is
  // open, and a failure to tell at the next element prompt.
  console::Key last_key = 0;
  bool list_open = false;
  std::string message;
  // The record as it was loaded (stored CLAVE, TEXTO, VALOR, VALOR1..n): a
  // record another workstation changed since is not overwritten. For a
  // wealth item the wealth screens of another workstation may change it.
  std::string loaded_clave = "  ";
  std::string loaded_texto;
  Money loaded_valor;
  std::vector<Money> loaded_values;

  // Piece n (from 1) of the text; grows the list when needed.
  std::string& Piece(int n);
  // The declarant as DECLANUM (from the session's MDECLAR).
  static int Declarant(const Session& s);
  // Step 9 of the dispatcher: empty engine state for a new declarant.
  void Reset();
};

// A section routine under the engine's contract: with MPASA " " it shows
// the group's totals; otherwise it handles the element MELEMENTO (view or
// edit) and ends with the totals.
using ElementRoutine = void (*)(Shell&, ElementState&);

// ---- The dialogue around a section routine ------------------------------------------

// Opens the group of the declarant MDECLAR in section st.MAPARTADO: the
// prefix MAMBITO, the first record MREGIS (0 when empty), the engine state
// emptied, MPASA " ".
void OpenElementGroup(Shell& sh, ElementState& st);

// The element loop of one declarant: the routine's summary, then the
// element prompt (with Ins for an import when `with_import`) and the
// routine for each element chosen, until the operator leaves ("-", or no
// more keys). MGUARDA then tells whether anything was written.
void RunElementLoop(Shell& sh, ElementState& st, ElementRoutine routine, bool with_import);

// ---- Engine routines ------------------------------------------------------------

// Totals pass: from the group's first record (MREGIS) adds VALOR1..VALORn
// into A_SUM (resized to n, zeroed) and raises MNUEVOELE to the highest
// ELEMENTO. True.
bool F_SUMAS(Shell& sh, ElementState& st, int n);

// The element prompt: "¿ ELEMENTO ?" on row 23, number at column 17 (1 to
// 998), "+" new (999), "-" leave (-1), "." list (0). Sets MELEMENTO and
// MREGISELE (the element's record, current in work area 3; 0 for a new
// one). A number not in the group is refused with "¡ NO EXISTE !".
void F_ELEMENTO(Shell& sh, ElementState& st);
// The same with Ins for an import (9999), for the activity sections.
void F_ELEMIMPO(Shell& sh, ElementState& st);
// The list of the group's elements, five a page, in a window that stays
// open until the next prompt closes it. An empty group only sets *message
// to "¡ NO TIENE ! ".
void LOCAELEM(Shell& sh, ElementState& st, std::string* message);

// Loads the element: MELEMENTO 9999 imports (F_IMPORTAR); a new one gets
// MNUEVOELE + 1 and blank fields; an existing one is read from MREGISELE.
// A_ELEMENTO[i] = field base + i for i = 1..n, A_ELEANTE a copy. False when
// the record is damaged (st.message says so; the caller shows the summary
// and writes nothing).
bool F_INICIELE(Shell& sh, ElementState& st, int base, int n);

// Reads the fields added since the previous group (F_GET); in view mode or
// during a deletion only shows them. Escape (F_ESCAREN) abandons the element.
void F_GRUPO(Shell& sh, ElementState& st);

// Reads the last group, joins the text pieces into MTEXTO, asks
// "¿ CORRECTO ?" and saves. `first_piece` is the deletion key (saved
// left-aligned). True when the element is finished (saved, discarded or
// abandoned); false when the caller must show it again in edit mode.
bool F_FINALELE(Shell& sh, ElementState& st, int base, int n, int first_piece);

// Validation of the first text field: blanked in edit mode, it starts a
// deletion (every other piece blank, every amount 0, MELIMINA "+", the
// entry screen restored, the form ended). True.
bool F_ELIMINA(Shell& sh, ElementState& st, console::Form& form, int first_piece);

// Whether the current record of `t` (read again under its lock) is still
// the element MREGISELE as it was loaded: not deleted, the same family,
// declarant, section and number, and CLAVE, TEXTO, VALOR and VALOR1..n
// unchanged.
bool StillAsLoaded(const table::Table& t, const Session& s, const ElementState& st, int base, int n);
// What the element's record now holds becomes what was loaded (after the
// screen itself rewrote it, as the free-item assignment does).
void RememberLoaded(const table::Table& t, ElementState& st, int base, int n);

// Escape while an element is read: MPASA "+", ends the form.
void F_ESCAREN(Shell& sh, console::Form& form);

// Import of an element from the section's activity export (work area 7):
// asks the activity number in a window; true when one was imported (the
// working state is then a new element with the export's text and amounts).
bool F_IMPORTAR(Shell& sh, ElementState& st);

// ---- A section described by tables ------------------------------------------------

struct SectionOps;

// One input field of an element screen: a text piece or an amount.
struct ElementField {
  int group = 1;        // forms are read group by group; the highest is read by F_FINALELE
  int row = 0, col = 0;
  int piece = 0;        // text piece number (A_TEXTOELE), or 0
  int amount = 0;       // amount number (A_ELEMENTO), or 0
  const char* mask = "9999,999.99";
  // Help line (F_WHEN): text pieces kind 1 with this text; amounts kind 4,
  // "(+) Calculadora" followed by this text.
  const char8_t* help = u8"";
  const char* accepted = nullptr;  // one-character pieces: the keys accepted
  Money max = {};                  // amounts: highest accepted (0: what the mask holds)
  bool negative = false;           // amounts: below 0 accepted
};

// What a section routine supplies to the engine.
struct SectionOps {
  int amounts = 0;      // n: VALOR1..VALORn
  int number_col = 11;  // the element number on row 5 (mask "999")
  std::span<const store::TextPiece> text;  // the pieces of TEXTO
  int first_piece = 1;  // the deletion key ("En blanco anula")
  std::span<const ElementField> fields;
  // "NINGUNO" / "RESUMEN DE TODOS" on row 5 at this column, with a leading
  // blank when `heading_blank`; row 5 blanked from `heading_clear_from`
  // first when not 0.
  int heading_col = 11;
  bool heading_blank = true;
  int heading_clear_from = 0;
  // Totals corrected by the difference after an accepted edit (0: all n).
  int difference_count = 0;

  // Hooks; any may be null.
  // After loading, before the first split (defaults of a new element,
  // normalisation of stored values).
  void (*on_load)(Shell&, ElementState&) = nullptr;
  // Validation of every field except the deletion key, after the field's
  // own checks: the section's recomputation. Its result keeps the cursor
  // in the field when false.
  bool (*check)(Shell&, ElementState&, console::Form&, const ElementField&) = nullptr;
  // The computed lines, run once after the forms when the element is only
  // shown or is being deleted.
  void (*show_computed)(Shell&, ElementState&) = nullptr;
  // The totals of A_SUM in the places of the fields.
  void (*show_totals)(Shell&, ElementState&) = nullptr;
};

// The section routine of a table-described section: summary pass (MPASA
// " ": F_SUMAS and the totals) or one element (view or edit) followed by
// the summary with the totals corrected by the difference.
void RunElementScreen(Shell& sh, ElementState& st, const SectionOps& ops);

// Adds the field to the pending form (F_GET) with its help line and checks.
// The field added is returned, so that a section may wrap its checks.
console::Field& AddElementField(Shell& sh, ElementState& st, const SectionOps& ops,
                                const ElementField& f);

// Summary step of a section routine: after an accepted edit adds
// A_ELEMENTO[i] - A_ELEANTE[i] to A_SUM[i] (i = 1..count), then writes the
// heading on row 5 and calls the section's totals.
void ShowSummary(Shell& sh, ElementState& st, const SectionOps& ops, bool after_element);

// The highest amount a number mask holds ("9999,999.99" -> 9,999,999.99).
Money MaskLimit(std::string_view mask);

}  // namespace declarix::shell
