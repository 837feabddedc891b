// The element routine of a section whose fields are added group by group by
// the section itself (windows, dates or layouts that a field table cannot
// say): the engine's steps around the section's own pieces.
#pragma once

#include <functional>

#include "platform/console/picture.h"
#include "shell/element.h"
#include "shell/kit.h"
#include "store/schema.h"

namespace declarix::income {

struct CustomSection {
  const shell::SectionOps* ops = nullptr;
  int groups = 1;
  std::function<void(int group)> add_group;  // adds the fields of a group (F_GET)
  std::function<void()> on_load;             // after loading
  std::function<void()> computed;            // when only shown or deleted
  std::function<void()> after_read;          // after each reading of the element
};

// One element on the current screen, from the split of its text to the
// end of F_FINALELE (saved, discarded or abandoned).
inline void ReadElement(shell::Shell& sh, shell::ElementState& st, const CustomSection& c) {
  const shell::SectionOps& ops = *c.ops;
  for (;;) {
    st.A_TEXTOELE = store::SplitText(st.MTEXTO, ops.text);
    shell::Say(sh, 5, ops.number_col, console::Transform(int64_t{st.MELEMENTO}, "999"));
    for (int g = 1; g <= c.groups; ++g) {
      c.add_group(g);
      if (g < c.groups) shell::F_GRUPO(sh, st);
    }
    if ((sh.MPASA == "+" || st.MELIMINA != "-") && c.computed) c.computed();
    const bool done =
        shell::F_FINALELE(sh, st, store::kRentaValorBase, ops.amounts, ops.first_piece);
    if (c.after_read) c.after_read();
    if (done) return;
    sh.MPASA = "-";
  }
}

// Loads the element (MELIMINA "-"; every amount of the section present).
// False when the record is damaged.
inline bool LoadElement(shell::Shell& sh, shell::ElementState& st, int amounts) {
  st.MELIMINA = "-";
  if (!shell::F_INICIELE(sh, st, store::kRentaValorBase, amounts)) return false;
  st.A_ELEMENTO.values().resize(static_cast<size_t>(amounts));
  st.A_ELEANTE.values().resize(static_cast<size_t>(amounts));
  return true;
}

// Loads the element; a damaged record brings the saved screen back with the
// section's totals, and the answer is false.
inline bool OpenElement(shell::Shell& sh, shell::ElementState& st, const shell::SectionOps& ops,
                        int amounts) {
  if (LoadElement(sh, st, amounts)) return true;
  sh.con.Restore(sh.MPANTAENTR);
  shell::ShowSummary(sh, st, ops, false);
  return false;
}

// The whole section routine: the summary pass, or one element followed by
// the summary.
inline void RunCustom(shell::Shell& sh, shell::ElementState& st, const CustomSection& c) {
  const shell::SectionOps& ops = *c.ops;
  if (sh.MPASA == " ") {
    shell::F_SUMAS(sh, st, ops.amounts);
    shell::ShowSummary(sh, st, ops, false);
    return;
  }
  if (!OpenElement(sh, st, ops, ops.amounts)) return;
  if (c.on_load) c.on_load();
  ReadElement(sh, st, c);
  sh.con.Restore(sh.MPANTAENTR);
  shell::ShowSummary(sh, st, ops, true);
}

}  // namespace declarix::income
