// Small screen pieces shared by the office-utilities screens (fees,
// circulars, labels): the framed screen, the message line, one-key
// questions, one-field reads and the family-range dialogue.
#pragma once

#include <string>
#include <string_view>

#include "base/date.h"
#include "base/text.h"
#include "platform/console/form.h"
#include "platform/status.h"
#include "shell/kit.h"

namespace declarix::office::despacho {

// Rows 2 to 24 cleared, title box and message box framed, title on row 3.
void Frame(shell::Shell& sh, std::string_view title);
// Row 23 blanked and `text` at column 4 (the kit's).
using shell::Message;
// Beep, `text` on row 23 and a one-key answer at (23, col) among `allowed`
// (blank included when it is there). "-" when no more keys can come.
std::string Ask(shell::Shell& sh, std::string_view text, int col, std::string_view allowed);
// A failure said on row 23 until a key is pressed.
void ShowFailure(shell::Shell& sh, const Status& st);
// `text` on row 23 (with the signal) and a key.
void Pause(shell::Shell& sh, std::string_view text, int col = 4);

// Reads one field at (row, col); false on Escape or when input ended.
bool ReadField(shell::Shell& sh, int row, int col, console::Binding var, std::string mask,
               console::Check valid = {}, int width = 0);

// The family range of a selection: "Desde el Cliente : " at (row, 10) and
// "Hasta \"     \"    : " on the next row (mask "999", defaults 0 and
// 999), each followed at column 35 by the family's name or "DESDE EL
// CLIENTE INICIAL" / "LIMITE INFERIOR" / "HASTA EL CLIENTE FINAL" /
// "LIMITE SUPERIOR"; reversed limits say "¡ LIMITES NO VALIDOS !" at
// (error_row, 10) and ask again from the lower one. `lower_must_exist`
// asks again for a lower limit not found. False when left (Escape, input
// over).
bool AskFamilyRange(shell::Shell& sh, int row, int error_row, bool lower_must_exist, int* lo,
                    int* hi);

// Texts of the printed pieces: without trailing blanks; blank-padded or cut
// to `n`; a number right-aligned in 3 (4) columns.
using ::declarix::RTrim;
std::string Pad(std::string s, size_t n);
std::string Num3(int n);
std::string Num4(int n);

}  // namespace declarix::office::despacho
