#include "office/despacho_kit.h"

#include <cstdio>

#include "platform/os/cp850.h"
#include "shell/range.h"
#include "store/schema.h"

namespace declarix::office::despacho {

using namespace cp850_literals;
using console::Rect;
using shell::Shell;

void Frame(Shell& sh, std::string_view title) {
  shell::SetNormalColor(sh);
  sh.con.Fill(Rect{2, 0, 24, 79}, ' ', sh.con.color().standard);
  shell::SetWindowColor(sh);
  sh.con.Box(Rect{2, 0, 4, 79}, sh.s.MMARCO + "\xB0", sh.con.color().standard);
  sh.con.Box(Rect{22, 0, 24, 79}, sh.s.MMARCO, sh.con.color().standard);
  shell::SetNormalColor(sh);
  shell::F_CENTRA(sh, 3, 1, 78, title);
}

std::string Ask(Shell& sh, std::string_view text, int col, std::string_view allowed) {
  shell::Beep(sh);
  Message(sh, text);
  std::string answer = " ";
  sh.env.confirm = false;
  const bool read = shell::ReadKeyField(sh, 23, col, &answer, allowed, "MOPCION", "!");
  shell::ConfirmFromSettings(sh);
  return read ? answer : "-";
}

void ShowFailure(Shell& sh, const Status& st) {
  shell::Beep(sh);
  std::string text = st.IsLocked() ? u8"¡ REGISTRO BLOQUEADO POR OTRO USUARIO ! Pulse una tecla"_cp
                                   : u8"¡ ERROR: "_cp + st.message();
  if (text.size() > 74) text.resize(74);
  Message(sh, text);
  sh.con.GetKey();
  shell::Blank(sh, 23, 1, 23, 78);
}

void Pause(Shell& sh, std::string_view text, int col) {
  shell::Beep(sh);
  shell::Blank(sh, 23, 1, 23, 78);
  shell::Say(sh, 23, col, text);
  sh.con.GetKey();
}

bool ReadField(Shell& sh, int row, int col, console::Binding var, std::string mask,
               console::Check valid, int width) {
  bool escaped = false;
  shell::SetKey(sh, console::key::kEscape, [&escaped](Shell&, console::Form& fm) {
    escaped = true;
    fm.End();
  });
  const console::ReadResult r =
      shell::ReadOneField(sh, row, col, var, std::move(mask), "", std::move(valid), width);
  shell::SetKey(sh, console::key::kEscape, {});
  return !escaped && r.end != console::ReadEnd::kInputEnded;
}

bool AskFamilyRange(Shell& sh, int row, int error_row, bool lower_must_exist, int* lo, int* hi) {
  shell::RangeRules rules;
  rules.office = true;
  rules.first_must_exist = lower_must_exist;
  return shell::AskFamilyRange(
      sh, {row, 10, "Desde el Cliente : ", "DESDE EL CLIENTE INICIAL", "LIMITE INFERIOR", 35},
      {row + 1, 10, "Hasta \"     \"    : ", "HASTA EL CLIENTE FINAL", "LIMITE SUPERIOR", 35},
      error_row, lo, hi, rules);
}

std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string Num3(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%3d", n);
  return b;
}

std::string Num4(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%4d", n);
  return b;
}

}  // namespace declarix::office::despacho
