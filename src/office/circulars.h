// Circular letters and address labels of the office utilities: the
// circular's name, the editor screen, the printed circular per declarant,
// labels two across, and the selection by families or by invoices.
//
// A circular is the text file NAME.TXT of the data directory, lines ended
// by CR LF. Its name is what the operator typed: one to eight letters A-Z,
// digits or "_" and not a device name, so it can only name a plain file
// there.
#pragma once

#include <string>
#include <vector>

#include "office/reddespa.h"
#include "shell/context.h"
#include "view/output.h"

namespace declarix::office {

// True for a plain circular name (upper case already): 1 to 8 characters
// A-Z, 0-9, "_", and not a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9).
bool ValidCircularName(const std::string& name);

// Reads NAME.TXT of the data directory into lines (CR LF or LF); a missing
// file gives NotFound.
Status ReadCircular(const std::string& dir, const std::string& name,
                    std::vector<std::string>* lines);
// Writes the lines as NAME.TXT with CR LF (temporary file and rename).
Status WriteCircular(const std::string& dir, const std::string& name,
                     const std::vector<std::string>& lines);

void EDITCIRC(shell::Shell& sh);               // 6.3
void LIMICIRC(shell::Shell& sh, char option);  // 6.6 circulars, 6.7 labels

// One printed circular. `r` null prints the test copy (the recipient block
// in words, the reference "DECLA.").
void IMPRCIRC(view::Output& o, const std::vector<std::string>& text, const std::string& name,
              const Recipient* r, int family, int decl);

// Labels two across: a row of four lines built side by side.
struct LabelRow {
  std::vector<std::string> lines = std::vector<std::string>(4);
  int count = 0;
};
// Adds `copies` labels of the declarant, printing each full row.
void IMPRETIQ(view::Output& o, LabelRow& row, const Recipient& r, int family, int decl,
              int copies);
// Prints the unfinished row, if any, and ejects it.
void FlushLabels(view::Output& o, LabelRow& row);

// Families chosen by declarations: which qualify.
struct CircularSelection {
  int lo = 0, hi = 999;
  bool first_only = false;  // "Sólo 1er. Declar."
  bool pending = true;      // "Declar.Inacabadas"
  bool finished = true;     // "Declar. Acabadas"
};
// The declarants (family, declarant) the selection reaches, in family
// order: the head record alone with first_only, otherwise each declarant
// record after it.
Status SelectDeclarants(table::WorkAreas& areas, const CircularSelection& sel,
                        std::vector<std::pair<int, int>>* out);

}  // namespace declarix::office
