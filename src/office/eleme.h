// The element list of a family (ENTELEME): every item record of the family
// in RENTA18 order, declarant by declarant, as the finishing printout ends.
// And the listing output it and the comparative report write through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "store/session.h"

namespace declarix::office {

// Where a listing goes. Lines are numbered from 1 (the listing's counter
// MLIN); a text is written at a line and column (column 1 is the first).
class ListingSink {
 public:
  virtual ~ListingSink() = default;
  virtual void Write(int line, int col, std::string_view cp850) = 0;
  // True when printing straight to the printer: full pages get a form feed
  // and the page header.
  virtual bool direct() const { return false; }
  // Ends the page; the next line counts from 1 again.
  virtual void FormFeed() {}
};

// A listing kept as text lines, saved as a text file for the external
// program: each line without trailing blanks, recoded by F_ALFAMIN, lines
// ended by CR LF.
class TextListing final : public ListingSink {
 public:
  void Write(int line, int col, std::string_view cp850) override;
  void FormFeed() override;
  // The lines written so far (code page 850, trailing blanks removed).
  std::vector<std::string> Lines() const;
  // The file's contents (Windows text).
  std::string FileText() const;
  Status Save(const std::string& path) const;

 private:
  std::vector<std::string> done_;   // lines of the pages already ended
  std::vector<std::string> page_;   // lines of the current page
};

// A text recoded for a file the Windows program prints: trailing blanks
// removed; letters with accents of Spanish and the plain printable
// characters kept (in Windows-1252), everything else a blank.
std::string F_ALFAMIN(std::string_view cp850);

// The section code shown to the operator for the code stored in APARTADO
// ("B " -> "D ", "C " -> "B ", "E2" -> "F1", ...); others as stored.
std::string ShownSection(std::string_view apartado);

// Writes the element list of family MNUMERO (name MNOMBRE) of the session's
// open tables through `out`, from line *MLIN on; leaves work area 3 on its
// first order and the selected area as it was. Fee records (CLAVE "FA",
// "FB") are left out. When `out` prints directly, a page reaches MLONG - 10
// lines and goes on after a form feed and the page header.
Status ENTELEME(Session& s, ListingSink& out, int* MLIN);

}  // namespace declarix::office
