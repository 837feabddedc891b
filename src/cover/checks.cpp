#include "cover/checks.h"

#include <string>

#include "cover/nif.h"
#include "platform/os/cp850.h"
#include "shell/kit.h"

namespace declarix::cover {

using namespace cp850_literals;

bool F_NIF(shell::Shell& sh, console::Form& form) {
  console::Field& f = form.current();
  if (!f.is_text()) return true;
  std::string text = f.text();
  const size_t width = static_cast<size_t>(f.MakePicture().width());
  text.resize(width, ' ');
  const bool accepted = CheckNif(&text, width);
  f.SetText(text);
  if (!accepted) shell::Beep(sh);
  return accepted;
}

bool F_COMUNI(shell::Shell& sh, int column) {
  shell::F_ABRECUAD(sh, 2, column, 24, column + 28, "TABLA DE COMUNIDADES");
  size_t count = 0;
  const Region* regions = Regions(&count);
  int row = 5;
  for (size_t i = 0; i < count; ++i) {
    const Region& r = regions[i];
    const std::string line = std::to_string(r.code) + " " + r.name;
    if (r.code <= 9) {
      shell::Say(sh, row++, column + 3, line);
    } else if (r.code <= 19) {
      shell::Say(sh, row++, column + 2, line);
    }
  }
  shell::Blank(sh, 22, column + 1, 22, column + 27);
  shell::Say(sh, 22, column + 2, "20 NO RESIDENTE(OBL.PERS)");
  shell::Say(sh, 23, column + 2, "21 TRASLADO REDIDENCIA");
  if (column == 0) shell::Say(sh, 23, 29, u8" Código Comunidad Autónoma : 1 a 13 y 16 a 20"_cp);
  return true;
}

bool RegionFieldValid(shell::Shell& sh, int code) {
  if (!IsValidRegion(code)) {
    shell::Beep(sh);
    return false;
  }
  shell::F_CIERCUAD(sh);
  return true;
}

}  // namespace declarix::cover
