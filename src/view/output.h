// The line writers shared by every view, listing and printed report: one
// page code writes to the screen, straight to the printer port, or into a
// text file that an external program opens afterwards.
//
// Output modes (MOPCION while output is produced):
//   "2"  the screen: lines at rows MLIN of the console, a page break every
//        screen (F_CORTAR waits for a key; End stops the view)
//   "3"  printed: to the printer port when MMEMIMPWIN is not "+" or "P",
//        into the text file when it is "+", into a PDF file when it is "P"
//        (laid out as for the printer; the print device collects all three)
// Other modes write nothing here (the submission files have their own
// field writer).
//
// Page templates. A page is laid out by a run of RENTEXTO records sharing
// one CLAVE; page code positions the template cursor just before its first
// line and moves forward line by line, writing each line and the values
// that go over it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "platform/status.h"
#include "platform/table/workareas.h"
#include "shell/context.h"

namespace declarix::view {

// ---- Print device -------------------------------------------------------------

// A printed page as the printer receives it: text put at (line, column),
// lines advancing only forward. Text put on the current line goes over what
// is already there (a template line first, its values over it), so the
// composed line is exactly what the screen shows. Lines end with CR LF.
class PrintDevice {
 public:
  // Puts `text` at `line` (counted from the origin), column `col` (0 is
  // the first character). A line above the current one starts a new line
  // below it instead: nothing written is ever lost.
  void Put(int line, int col, std::string_view text);
  // Moves to `line` without writing (blank lines of a printed page).
  void MoveTo(int line);
  // The current line, counted from the origin.
  int line() const { return pos_ - origin_; }
  // Lines from now on are counted from the current line: a page's line 0
  // is the line of its heading.
  void SetOriginHere() { origin_ = pos_; }
  // Ends the printed page: form feed, position back to line 0.
  void FormFeed();
  // Raw bytes at the start of a line (the page-length command of the port).
  void Raw(std::string_view bytes);
  // Ends the current line and returns everything produced so far.
  std::string Take();

 private:
  void EndLine();

  std::string out_;
  std::string current_;  // the line being composed
  bool open_ = false;    // something was put on line pos_ (held in current_)
  int pos_ = 0;          // the line the printer is on
  int origin_ = 0;
};

// ---- The output of one view ---------------------------------------------------

struct Output {
  explicit Output(shell::Shell& shell) : sh(shell) {}
  shell::Shell& sh;
  int MLIN = 0;                // current output line
  std::string MCORTAR = "NO";  // "SI": the operator stopped the view
  PrintDevice dev;             // printed output (mode "3")

  // RENTEXTO cursor: the lines of the positioned template and the index of
  // the current one (-1 before the first).
  std::vector<std::string> tpl;
  int tpl_pos = -1;

  // "2" screen, "3" printed (MOPCION).
  bool screen() const;
  bool printed() const;
  // Printed into the text file (MMEMIMPWIN "+") / laid out for the
  // printer: straight to the port, or into a PDF file (MMEMIMPWIN "P"),
  // one PDF page per printed page.
  bool text_file() const;
  bool port() const;
  bool pdf() const;
  // The current template line (80 blanks before the first or past the last).
  std::string TemplateLine() const;
};

// Positions the template cursor on the record before the first line of the
// template `code` (every record of RENTEXTO whose CLAVE is `code`, in key
// order). A code without records gives a template of blank lines.
void PositionTemplate(Output& o, table::WorkAreas& areas, std::string_view code);

// A value written by F_VISU: nothing, an amount or a text.
struct Value {
  enum class Kind { kNone, kAmount, kText };
  Value() = default;
  Value(Money m) : kind(Kind::kAmount), amount(m) {}  // NOLINT: implicit on purpose
  Value(std::string t) : kind(Kind::kText), text(std::move(t)) {}  // NOLINT
  Value(const char* t) : kind(Kind::kText), text(t) {}              // NOLINT
  Kind kind = Kind::kNone;
  Money amount;
  std::string text;
};

// F_VISU: adds `advance` to MLIN; when `skip` > 0 moves that many template
// lines forward and writes the line (screen: the whole line at column 1;
// port: without trailing blanks; text file: as below); then writes `value`
// at (MLIN, `column`). Into the text file the template is written when
// `skip` > 0 or a slice is given: the slice (characters from..from+length-1
// of the current template line, at column `from`) or else the whole line
// without trailing blanks, recoded by F_ALFAMIN. An amount of 0 and an
// empty text write nothing. True.
bool F_VISU(Output& o, int skip, int advance, int column, const Value& value = Value(),
            int from = 0, int length = 0);
// F_SALTAPAN: n template lines forward; on the port also n lines of paper.
bool F_SALTAPAN(Output& o, int n);
// F_CORTAR: the screen page break (kit F_CORTAR on o.MLIN), kept in MCORTAR.
std::string F_CORTAR(Output& o);

// Amount in 11 characters: "9999,999.99" (one comma, before the last three
// integer digits), "99999999.99" above 9999999.99, eleven "*" when even
// that does not hold it.
std::string FormatAmount(Money m);
// A rate or percentage as a text of `width` characters with two decimals
// ("  9.50"); a rate of 0 gives "" so that nothing is written.
std::string FormatRate(Money percent, int width);
// F_ALFAMIN: trailing blanks removed, then code page 850 recoded for a
// program that reads Windows-1252 (ñ Ñ Ç ç á é í ó ú kept as letters,
// other accented letters written as their plain letter, Á -> A; every
// other byte outside the plain characters becomes a blank).
std::string F_ALFAMIN(std::string_view text);
// F_BAS_DE: `base` when base × rate rounded equals `amount`, otherwise
// amount ÷ rate rounded to the cent. REQUIRES: rate not 0.
Money F_BAS_DE(Money base, Money amount, Rate rate);

}  // namespace declarix::view
