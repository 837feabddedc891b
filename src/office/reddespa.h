// The office utilities (main menu option 6): letterhead and rates, the
// invoices of the families (prepared while finishing, numbered in one run,
// listed and printed), circulars and address labels.
#pragma once

#include <string>
#include <vector>

#include "office/fees.h"
#include "shell/context.h"
#include "view/output.h"

namespace declarix::office {

// Entry from the office-utilities menu, option in MOPCION ("1" to "7").
// Only one workstation at a time: record 16 of RENTEXTO is locked for the
// whole option.
void ENTRADES(shell::Shell& sh);

void MODICABE(shell::Shell& sh);  // 6.1 letterhead and rates
void FACTURAR(shell::Shell& sh);  // 6.2 automatic numbering
// 6.4 and 6.5, and the selection by invoices of 6.6 and 6.7: `each` is
// called for the declarant of every invoice selected (options 6, 7).
void LIMIFACT(shell::Shell& sh, char option);

// The selection of invoices of options 4 to 7 (limits, labels per
// declarant for 7, invoice or receipt for 5, the printer check); false when
// the operator left or nothing was found (said on row 23).
bool SelectInvoices(shell::Shell& sh, char option, const std::string& title,
                    std::vector<Invoice>* out, int* labels, bool* invoice_form);

// Invoice preparation for the family chosen (MNUMERO, MMENUDECLA), from the
// finishing step.
void PREPAFAC(shell::Shell& sh);
// The concept-table editor (the window over the invoice form).
void F_MODICONC(shell::Shell& sh);

// ---- Printed output (also used by the tests) ---------------------------------

// Puts text on a printed page: recoded for the external program on the
// text-file route; printer control codes only on the port.
void PrintAt(view::Output& o, int line, int col, const std::string& text);
std::string Ctl(view::Output& o, const std::string& codes);
// Ends a printed page or form: a form feed on the port, the separator line
// in the text file; the next page counts its lines from 0.
void Eject(view::Output& o);
// The address lines of a declarant: "street-type name number door" and
// "postal-code municipality province", each cut to 35 characters, from the
// family's head record; the name from the declarant's record.
struct Recipient {
  std::string name, street, town, nif;
};
Recipient ReadRecipient(table::WorkAreas& areas, int family, int decl);

// One invoice on the listing (LISTFACT), the page header when due.
struct InvoiceList {
  int page = 0;
  int mlin = 0;   // lines per page
  int count = 0;  // lines on this page
};
void LISTFACT(view::Output& o, InvoiceList& list, const Invoice& inv, const Recipient& r);
// One invoice or receipt form (IMPRFACT), 24 lines, ended by a page break.
void IMPRFACT(view::Output& o, const Invoice& inv, const Recipient& r, bool invoice);

}  // namespace declarix::office
