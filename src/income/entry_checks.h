// Small checks and writers shared by the deduction entry screens.
#pragma once

#include <string>

#include "base/money.h"
#include "cover/nif.h"
#include "platform/console/form.h"
#include "platform/console/picture.h"
#include "shell/kit.h"

namespace declarix::income {

inline constexpr char kAmountMask[] = "9999,999.99";

// An amount written with the amount mask.
inline void ShowAmount(shell::Shell& sh, int row, int col, Money m,
                       const char* mask = kAmountMask) {
  shell::Say(sh, row, col, console::Transform(m, mask));
}

// The NIF check of the field being left (width characters): completes a
// number typed without its letter and refuses a wrong letter with a beep.
inline bool NifField(shell::Shell& sh, console::Form& form, size_t width) {
  std::string v = form.current().text();
  v.resize(width, ' ');
  const bool ok = cover::CheckNif(&v, width);
  form.current().SetText(v);
  if (!ok) shell::Beep(sh);
  return ok;
}

}  // namespace declarix::income
