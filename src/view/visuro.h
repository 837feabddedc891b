// The pages of the income-return viewer: their shared state and the small
// helpers every page is written with.
//
// A page routine positions the template cursor on its template (a block of
// RENTEXTO) and goes through the template line by line, each line with the
// values that go over it. On the screen the work area holds 19 lines (rows
// 3 to 21): a line that would not fit first ends the screen page with
// F_CORTAR. Once the operator stops the view (End at a page break) every
// further line and break of the run writes nothing, so a page can be
// written as one straight sequence of lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calc/items.h"
#include "calc/slots.h"
#include "platform/status.h"
#include "shell/context.h"
#include "view/gather.h"
#include "view/output.h"

namespace declarix::view {

// A value and the column it is written at.
struct At {
  int col;
  Value value;
};

struct Viewer {
  explicit Viewer(shell::Shell& shell) : sh(shell), s(shell.s), out(shell) {}
  shell::Shell& sh;
  Session& s;
  Output out;
  int MPAGCOMP = 1;           // sheets the current page needs
  int MPAGACTU = 1;           // the sheet being produced
  int declarant = 0;          // the return: 0 joint, else the declarant's digit
  uint32_t record = 0;        // LISTA18 record of that declarant (head record when joint)
  std::string MNOMBREVIS;     // heading of every printed page
  // On the screen, the line that ended a screen page is shown again at the
  // top of the next one (pages "3 ", "16" and parts of "6 ").
  bool repeat_after_break = false;
  int last_line = -1;          // template position of the last line written
  std::vector<At> last_values;  // and its values
  Status failure;              // first failure of a page, shown afterwards
  calc::FamilyData family;     // the family read with every amount (the gatherers' items)
  SlotSheet sheet;             // the sheet the last gatherer filled

  bool stopped() const { return out.MCORTAR == "SI"; }
  Money Q(int slot) const { return s.A_LIQUI[static_cast<size_t>(slot)]; }
  // A section count of A_APARTADO is not 0.
  bool Has(int flag) const { return !s.A_APARTADO[static_cast<size_t>(flag)].is_zero(); }
  void Keep(const Status& st) {
    if (failure.ok() && !st.ok()) failure = st;
  }
};

// The gatherers over the return's family into v.sheet (MMENUDECLA, MOPCION
// and the plan results of the session).
GatherScope Scope(const Viewer& v);
void F_VISULIN(Viewer& v, std::string_view declarants, std::string_view apartado, int slots,
               std::string_view codes);
void F_IMPRLIN(Viewer& v, std::string_view declarants, std::string_view apartado, int slots,
               std::string_view filter, int sheet);
int F_CONTAELE(Viewer& v, std::string_view declarants, std::string_view apartado, int slots,
               std::string_view filter);

// Positions the template cursor before the first line of `code`.
void Template(Viewer& v, std::string_view code);
// The next template line with its values (F_VISU with a skip of 1).
void Ln(Viewer& v, std::vector<At> values = {});
// A line that has no template line (F_VISU with no skip, one line down):
// on the screen the row is cleared first.
void FreeLine(Viewer& v, std::vector<At> values);
// A further value on the current line (F_VISU with no skip).
void Put(Viewer& v, int col, const Value& value);
// n template lines skipped (F_SALTAPAN).
void Skip(Viewer& v, int n);
// The screen page break (F_CORTAR); false once the view is stopped.
bool Cut(Viewer& v);

// Half of an amount, rounded to the cent (the state half of a shared
// deduction; the regional half is the rest).
Money HalfOf(Money m);
// A rate or percentage as text of `width` characters with two decimals.
std::string RateText(Money percent, int width = 6);
// Characters from..from+len-1 (from 1) of a text, padded.
std::string Piece(std::string_view text, size_t from, size_t len);
// The item number shown for slot `k` of a sheet of `slots`: "(sheet − 1) ×
// slots + k", as text of `width`, or "" when the slot is empty.
std::string ItemNumber(const Viewer& v, int k, int slots, int width);

// Page routines: code "1 " -> VISURO1, code n -> VISURO(n − 1), "L " ->
// VISUROL1..3.
void VISURO1(Viewer& v);
void VISURO2(Viewer& v);
void VISURO3(Viewer& v);
void VISURO4(Viewer& v);
void VISURO5(Viewer& v);
void VISURO6(Viewer& v);
void VISURO7(Viewer& v);
void VISURO8(Viewer& v);
void VISURO9(Viewer& v);
void VISURO10(Viewer& v);
void VISURO11(Viewer& v);
void VISURO12(Viewer& v);
void VISURO13(Viewer& v);
void VISURO14(Viewer& v);
void VISURO15(Viewer& v);
void VISURO17(Viewer& v);
void VISURO18(Viewer& v);
void VISURO19(Viewer& v);
void VISURO20(Viewer& v);
void VISUROL1(Viewer& v);
void VISUROL2(Viewer& v);
void VISUROL3(Viewer& v);

using PageRoutine = void (*)(Viewer&);
// The routine of a page code ("1 ", "3 ", ..., "21", "L1", "L2", "L3");
// nullptr for a code that has none.
PageRoutine RoutineOf(std::string_view code);

}  // namespace declarix::view
