// The three printing routes of a view or listing in output mode "3":
//
//   text file (MMEMIMPWIN "+")  the run is collected and written as one
//       text file in the data directory (replacing an old one), page breaks
//       are a separator line of 79 "-", and at the end the external
//       program MMEMDIRWIN opens it (started without a shell, the file name
//       its only argument, waited for). A program that cannot be started is
//       reported on row 23; the file stays in the data directory.
//   printer port (anything else)  the run starts with the page-length
//       command ESC "C" MLONG, page breaks are form feeds, and at the end the
//       job goes to the port named by MMEMPUERTO (os/printer.h).
//   PDF file (MMEMIMPWIN "P")  the run is laid out as for the printer and
//       each printed page becomes one page of a PDF file (os/pdf.h) of
//       MLONG lines, named after the document and the family
//       ("VISRENTA-007.pdf") in the folder MMEMPDFDIR (PDF/ under the drive
//       root when blank); with MMEMPDFVER "+" the external program
//       MMEMDIRWIN opens it afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os/pdf.h"
#include "shell/context.h"
#include "view/output.h"

namespace declarix::view {

inline constexpr char kSeparator79[] =
    "-------------------------------------------------------------------------------";

// The port readiness test of a printed run, when the run goes to the port
// and MMEMIMPRE is "+": while the printer is not ready, "¡ IMPRESORA NO
// PREPARADA !  (-) No Imprimir" on row 23 and a key; "-" gives up (false),
// any other key tests again. True when ready (or not tested).
bool PrinterReady(shell::Shell& sh);

// Starts a printed run: an empty print device; on the port the page-length
// command. MLIN 0.
void OpenPrint(Output& o);
// A page break of a printed run: a form feed (port, MLIN back to 0) or a
// separator line (text file).
void PrintBreak(Output& o);
// Ends a printed run: the text file `file` written into the data directory
// and opened by the external program, or the job sent to the port.
// Failures are shown on row 23 and wait for a key. OK when the output
// reached its file or printer (a program that could not be started is
// still reported as its own status).
Status ClosePrint(Output& o, const std::string& file);

// The pages of a run laid out for the printer: printer commands (ESC
// sequences, the condensed and double-width switches) dropped, a page per
// form feed, the lines without their CR LF.
std::vector<os::TextPage> PrintedPages(std::string_view bytes);
// The PDF folder of the settings (created when missing) and the file of
// document `file` ("VISRENTA.TXT") for family `family` (0: none) in it.
std::string PdfFolder(const Session& s);
std::string PdfFileName(const std::string& file, int family);

}  // namespace declarix::view
