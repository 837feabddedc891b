// The screen dialogue kit: the shared routines every screen is built from.
//
// Screen layout: row 1 the family and declarant line, rows 2-4 the title
// box, rows 5-21 the work area, rows 22-24 the message box whose row 23 is
// the message line (prompts at column 4, one-key answers at column 19).
// Option keys: "-" leaves, a blank accepts, "+" new or revise, "." search or
// skip. Every prompt beeps first with the bell setting MMEMAVISO.
//
// All texts are code page 850. Routines keep the program's names and
// results; the Shell comes first, and routines that run as validations or
// key handlers also get the running form.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/console/form.h"
#include "shell/context.h"

namespace declarix::shell {

using console::Form;
using console::Key;

// ---- Conventions of every screen -------------------------------------------

// One beep: the bell string MMEMAVISO "printed".
void Beep(Shell& sh);
// Writes text in the current colours; the cursor ends after it.
void Say(Shell& sh, int row, int col, std::string_view text);
// Blanks a rectangle (a box drawn with MBORRAR), in the current colours.
void Blank(Shell& sh, int top, int left, int bottom, int right);
// The message line: row 23 blanked, `text` from column 4 (at most 75
// characters).
void Message(Shell& sh, std::string_view text);
// What the operator does after a failure is shown.
enum class AfterFailure { kGoOn, kWaitKey };
// How a damaged file (Corruption) is shown: as any failure, or named with
// what to do ("¡ LISTA18.NDX DAÑADO ! Restaurar Índices", then " Pulse una
// tecla" when a key is awaited), as the screens of the register do.
enum class Damage { kAsFailure, kNamed };
// The one way a screen shows a failure: a beep, then on the message line
// `lead` and the failure ("¡ ERROR ! IOError: ..."); with kWaitKey the
// screen waits for a key.
void ShowFailure(Shell& sh, const Status& st, std::string_view lead,
                 AfterFailure after = AfterFailure::kWaitKey, Damage damage = Damage::kAsFailure);
void ShowFailure(Shell& sh, const Status& st, AfterFailure after = AfterFailure::kWaitKey);
// Colour sets of the scheme (SelectColorScheme chose them).
void SetNormalColor(Shell& sh);
void SetWindowColor(Shell& sh);
void SetBannerColor(Shell& sh);
// Confirm mode as the setting MMEMCONFIR asks ("+" on, anything else off).
void ConfirmFromSettings(Shell& sh);
// Binds a kit routine (or any handler) to a key while forms run; an empty
// handler unbinds the key.
void SetKey(Shell& sh, Key k, std::function<void(Shell&, Form&)> handler);

// ---- Windows and titles ------------------------------------------------------

// Opens a window: saves the rectangle on the stack, clears it, draws in the
// window colours the title bar (rows top..top+2, shaded "░"), the window's
// message box (rows bottom-2..bottom) and the frame, and centres `caption`
// on row top+1. True.
bool F_ABRECUAD(Shell& sh, int top, int left, int bottom, int right, std::string_view caption);
// Closes the topmost window (restores what it covered). Nothing with an
// empty stack. True.
bool F_CIERCUAD(Shell& sh);
// Writes `text` on `row` from column (left + right - length) / 2, in the
// window colours. True.
bool F_CENTRA(Shell& sh, int row, int left, int right, std::string_view text);
// Paints the screen template `code`: its title centred on row 3, its lines
// at column 1 of rows 5 to 21; blanks row 23. True.
bool F_PANTA(Shell& sh, std::string_view code);

// ---- Prompts on the message line --------------------------------------------

// "¿ OPCION ?    [ ]  [-] Salir" + MMENSAJE at row 23, column 4; one key at
// column 19 accepted by F_MENU(MOPCION, keys). The answer stays in MOPCION.
// False for "-" (also when no more keys can come: MOPCION is then "-").
bool F_OPCION(Shell& sh, std::string_view keys);
// The same with "¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios",
// without MMENSAJE (it holds what the option and declarant prompts offer).
bool F_CORRECTO(Shell& sh, std::string_view keys);
// Reads a one-key (or, for a two-character variable, two-key) answer into
// *answer at row, col: picture "#" (or `picture`), accepted only when
// F_MENU finds it in `allowed`. False when no more keys can come.
// Reads one field at (row, col) into `var` with `picture` (`name` names
// the variable; `valid`, when given, may refuse the value; `width` 0: the
// picture's): how the read ended.
console::ReadResult ReadOneField(Shell& sh, int row, int col, console::Binding var,
                                 std::string picture, std::string name = "",
                                 console::Check valid = {}, int width = 0);
bool ReadKeyField(Shell& sh, int row, int col, std::string* answer, std::string_view allowed,
                  std::string name = "MOPCION", std::string picture = "#");
// The two-key option prompt of the income sections and the wealth classes:
// the menu background, the family line and the template `code`, then
// `prompt` + MMENSAJE on row 23 and a two-character answer at column 19
// accepted by F_MENU against `keys`; "." runs `mark` (marks of the entries
// that hold data) and "-" leaves. The key stays in MOPCION. False for "-"
// or when no more keys can come.
bool AskTwoKeyOption(Shell& sh, std::string_view code, std::string_view prompt,
                     std::string_view keys, std::function<void(Shell&)> mark);
// True when `value` equals one of the steps of `allowed` read in steps of
// the length of `value`; otherwise a beep and false.
bool F_MENU(Shell& sh, std::string_view value, std::string_view allowed);

// ---- Hot keys of number prompts ----------------------------------------------

// Key handler: "+" 999 / "+", "-" -1 / "-", "." 0 / ".", Ins 9999 / "I" into
// the field being read (number / text) and ends the form; PgDn and PgUp
// only beep (the form goes on).
void F_SETMENU(Shell& sh, Form& form);

// ---- Field routines -------------------------------------------------------

// Adds an input field for variable `name` (bound to `var`) at row, column
// with `mask`, `when` as pre-validation and `valid` as validation, and shows
// it. It is read by the next ReadGets.
console::Field& F_GET(Shell& sh, int row, int col, std::string name, console::Binding var,
                      std::string mask, console::Check when = {}, console::Check valid = {});
// Reads the fields added by F_GET (READ); afterwards none is pending.
console::ReadResult ReadGets(Shell& sh);
// Forgets the pending fields without reading them; they stay on the screen.
void ClearGets(Shell& sh);

// Pre-validation writing the field's help line on row 23 (kinds 0 to 5) and
// binding "." (F_SALTO) or "+" (F_CALCULA) as the kind asks. True.
bool F_WHEN(Shell& sh, int kind, std::string_view text);
// Skip key: unbinds ".", ends the form, M_SALTO "+".
void F_SALTO(Shell& sh, Form& form);
// Validation unbinding the hot keys named in `text` ("[.]", "[+]", "[-]"). True.
bool F_NADA(Shell& sh, std::string_view text);
// Validation of a line's key field: unbinds "."; an empty value blanks the
// rectangle (the rest of the line) and ends the form. True.
bool F_NULO(Shell& sh, Form& form, std::string_view value, int top, int left, int bottom,
            int right);
bool F_NULO(Shell& sh, Form& form, Money value, int top, int left, int bottom, int right);
// Escape handler after the calculator: MPASA "+", ends the form, unbinds the
// editing and hot keys, MOPCION "-". True.
bool F_ESCAPE(Shell& sh, Form& form);
// The calculator's operator keys: remembers the key and ends its form.
void F_SETVALID(Shell& sh, Form& form);

// ---- Other --------------------------------------------------------------------

// The pop-up calculator, bound to "+" in amount fields: the total goes into
// the field on Enter, PgDn or PgUp; Escape leaves the field as it was.
// Does nothing on a field that is not a number. True.
bool F_CALCULA(Shell& sh, Form& form);
// Page pause of a listing on the screen (MOPCION "2"): blanks the rest of
// the work area, waits for a key: End gives "SI" (stop); any other key sets
// the listing's line counter *MLIN to 2 and gives "NO". Printing: "NO".
std::string F_CORTAR(Shell& sh, int* MLIN);
// Edits the distributor line MMEMDISTRI at row 21, column 21, saves the
// settings through `save` and shows the line again. True.
bool F_DISTRIBU(Shell& sh, const std::function<Status()>& save);

}  // namespace declarix::shell
