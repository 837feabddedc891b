// RED: the program's entry routine. Start-up (settings, year files, the
// residence correction, the tables), the title screen, the main menu with
// its sub-menus, the family loop and family menu, and the exit question.
#pragma once

#include <functional>
#include <string>

#include "shell/context.h"

namespace declarix::shell {

// The entry routines the menus call. Each takes no arguments beyond the
// shell and reads the shared variables; a routine not (yet) given makes its
// option return at once.
struct EntryRoutines {
  using Entry = std::function<void(Shell&)>;
  // Family selection: "-" left, "+" new family (MNUMERO 999), otherwise the
  // family is chosen and reserved.
  std::function<std::string(Shell&)> F_RENTA;
  Entry ENTRACAR, ENTRAREN, ENTRAPAT, ENTRAACA, ENTRAVIS, ENTVISPA, ENTESTAD, IMPRDIRE;
  Entry ENTRAIMP, ENTIMPPA, ENTRALIS, ENTRAMAN, ENTRADES;
};

// Runs the program until the operator confirms the exit. The session's
// data_dir names the data directory. Returns the process exit status: 0
// after a normal exit, 1 when the start-up could not go on (the reason was
// shown on the message line and the operator pressed a key).
int RED(Shell& sh, const EntryRoutines& routines);

// The title screen.
void REDTITUL(Shell& sh);

// Parts of RED, for tests and for the routines that redraw them.
// Start-up steps 1 to 11; false when it cannot go on (message shown).
bool RedStartUp(Shell& sh);
// The main menu loop; returns when the exit was confirmed (true) or no more
// input can come (false).
bool RedMainMenu(Shell& sh, const EntryRoutines& routines);
// Draws the menu background (title box shaded, frames) and keeps it as
// MPANTAMENU.
void DrawMenuBackground(Shell& sh);
// The family line of row 1: "Familia    : " number name.
void ShowFamilyLine(Shell& sh);

// Texts of the start-up messages.
// Start-up check of the data directory: on a networked (or unknown) file
// system, a byte written under a lock through one descriptor of the probe
// file is read back through another opened afresh; the row-23 note when the
// file system gave back stale data (or the probe failed), "" otherwise.
inline constexpr char kCoherenceProbeFile[] = "DECLARIX.PRB";
std::string NetworkCoherenceNote(const std::string& data_dir);

inline constexpr char kVersionLine[] = "Vs. 2.0w64 Datos Preparatorios 2019";

}  // namespace declarix::shell
