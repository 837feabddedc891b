#include "office/despacho_kit.h"

#include "platform/os/cp850.h"
#include "store/schema.h"
#include "store/store.h"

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
  console::Form form(sh.con, sh.env);
  console::Field f;
  f.row = row;
  f.col = col;
  f.var = var;
  f.picture = std::move(mask);
  f.valid = std::move(valid);
  f.width = width;
  form.Add(std::move(f));
  bool escaped = false;
  shell::SetKey(sh, console::key::kEscape, [&escaped](Shell&, console::Form& fm) {
    escaped = true;
    fm.End();
  });
  console::ReadResult r = form.Read();
  shell::SetKey(sh, console::key::kEscape, {});
  return !escaped && r.end != console::ReadEnd::kInputEnded;
}

std::string FamilyName(Shell& sh, int family) {
  table::WorkAreas& areas = *sh.s.areas;
  const int was = areas.CurrentArea();
  std::string name;
  if (store::SeekFamily(areas, family)) {
    if (!areas.At(store::kAreaLista)->GetString("DECLANOM", &name).ok()) name.clear();
    const size_t n = name.find_last_not_of(' ');
    name = n == std::string::npos ? std::string() : name.substr(0, n + 1);
  }
  areas.Select(was);
  return name;
}

bool AskFamilyRange(Shell& sh, int row, int error_row, bool lower_must_exist, int* lo, int* hi) {
  for (;;) {
    shell::Say(sh, row, 10, "Desde el Cliente : ");
    shell::Say(sh, row + 1, 10, "Hasta \"     \"    : ");
    shell::Blank(sh, row, 35, row + 1, 78);
    for (;;) {
      if (!ReadField(sh, row, 29, lo, "999")) return false;
      shell::Blank(sh, row, 35, row, 78);
      if (*lo == 0) {
        shell::Say(sh, row, 35, "DESDE EL CLIENTE INICIAL");
        break;
      }
      std::string name = FamilyName(sh, *lo);
      if (name.empty()) {
        shell::Beep(sh);
        shell::Say(sh, row, 35, "LIMITE INFERIOR");
        if (lower_must_exist) continue;
      } else {
        shell::Say(sh, row, 35, name.substr(0, 40));
      }
      break;
    }
    if (!ReadField(sh, row + 1, 29, hi, "999")) return false;
    shell::Blank(sh, row + 1, 35, row + 1, 78);
    if (*hi == 999) {
      shell::Say(sh, row + 1, 35, "HASTA EL CLIENTE FINAL");
    } else {
      std::string name = FamilyName(sh, *hi);
      shell::Say(sh, row + 1, 35, name.empty() ? std::string("LIMITE SUPERIOR") : name.substr(0, 40));
    }
    if (*lo > *hi) {
      shell::Beep(sh);
      shell::Say(sh, error_row, 10, u8"¡ LIMITES NO VALIDOS !"_cp);
      continue;
    }
    shell::Blank(sh, error_row, 10, error_row, 40);
    return true;
  }
}

}  // namespace declarix::office::despacho
