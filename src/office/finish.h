// Finishing a family's returns ("1.4 Acabar Declaraciones").
//
// ENTRAACA runs, in this order: the income finishing (ACABARE) and its print
// status screen (ESTADRE), the wealth finishing (ACABAPA) and its print
// status screen (ESTADPA), the bank accounts (PREPABAN) and the comparative
// report (IMPRCOMP).
//
// The finishing itself (computing every return, storing the figures and the
// states on LISTA18, the way of filing and the payment questions) is one
// sequence, FinishIncome and FinishWealth, that asks and shows through a
// FinishDialog: the screens ask the operator, the `finish` command answers
// from its options. Both leave the same records.
//
// States kept on the head record (DECLANUM 0):
//   ELEDECLAR  "0" no income return, " " in preparation, "I" individual,
//              "S" separate, "C" joint (finished)
//   PATIMPRES  "0 " no wealth return, "  " in preparation, "- " finished
//   SUSPENDE   "+" / "-" the spouses compensate their results or not,
//              " " the question did not apply
// and on each return's record (the head record holds the joint return):
// TIPDECLAR, RENIMPRES ("- " pending printing), OBLDEC, the bases and the
// results, FRACCIONAR ("+" split or refund asked for, "-" not split or
// refund renounced, " " nothing to ask), and for the wealth return BASEPAT
// (taxable base), PATOBLIG, CUOTAPAT (full tax), IMPOPAT (liquid base) and
// PATIMPRES, with the family totals of BASEPAT, CUOTAPAT and IMPOPAT on the
// head record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "platform/status.h"
#include "platform/table/reclock.h"
#include "shell/context.h"
#include "store/session.h"
#include "view/output.h"

namespace declarix::office {

// One income return as finishing leaves it.
struct ReturnFigures {
  int declarant = 0;  // 1 to 8; 0 for the joint return
  std::string name;   // DECLANOM (code page 850, trimmed)
  char clase = 'O';   // TIPDECLAR: "O" ordinary, "S" simplified
  char obliged = '-'; // OBLDEC
  Money cuota;        // CUOTA: the differential result (slot 220 - slot 143)
  char split = ' ';   // FRACCIONAR as stored
};

struct IncomeOutcome {
  std::vector<ReturnFigures> declarants;  // in the order of the declarant string
  std::optional<ReturnFigures> joint;     // when the family has a joint return
  Money total;                            // sum of the individual results
  char filing = ' ';                      // ELEDECLAR stored (" " not finished)
  char compensate = ' ';                  // SUSPENDE stored
};

// One wealth return as finishing leaves it.
struct WealthFigures {
  int declarant = 0;
  std::string name;
  Money taxable_base;  // BASEPAT (MBASIMP)
  Money liquid_base;   // IMPOPAT (MBASLIQ)
  Money full_tax;      // CUOTAPAT (MCUOINT)
  Money to_pay;        // MCUOING (shown, not stored)
  char obliged = '-';  // PATOBLIG
};

struct WealthOutcome {
  std::vector<WealthFigures> declarants;
  Money total;              // sum of the taxes to pay
  std::string state = "  "; // the family's PATIMPRES stored ("- " finished)
};

// What finishing shows and asks. Positions count the declarants of the
// declarant string from 0.
class FinishDialog {
 public:
  virtual ~FinishDialog() = default;

  // Income finishing.
  virtual void IncomeStart() {}
  virtual void IncomeDeclarant(int position, const ReturnFigures& r) {}  // name, class, obligation
  virtual void IncomeResult(int position, Money cuota) {}
  virtual void IncomeSum(Money total) {}
  virtual void IncomeJoint(const ReturnFigures& r) {}  // class and obligation
  virtual void IncomeJointResult(Money cuota) {}
  // The way of filing among `keys` ("I-" or "SC-"); `warn`: a declarant
  // above 2 is not obliged (the cohabitation warning is shown). Returns one
  // of the keys.
  virtual char AskFiling(std::string_view keys, bool warn) = 0;
  // Payment question of return `n` (0 the joint return): `refund` when the
  // result is negative. "+" or "-".
  virtual char AskPayment(int n, bool refund) = 0;
  // Compensation between the spouses: "+" or "-".
  virtual char AskCompensate() = 0;

  // Wealth finishing.
  virtual void WealthStart() {}
  virtual void WealthDeclarant(int position, const WealthFigures& w) {}  // name
  virtual void WealthResult(int position, const WealthFigures& w) {}    // tax, obligation
  virtual void WealthSum(Money total) {}
  // "¿ ACABAR ?": true to finish the wealth return.
  virtual bool AskFinishWealth() = 0;

  // Locks: the pause between attempts and how long to wait (0 for ever).
  virtual table::Pause& pause() = 0;
  virtual int lock_seconds() const = 0;
};

// The ways of filing a family allows, from its head record: "I-" when it has
// neither spouse nor child lines, or a spouse without the tax ("-"); "SC-"
// otherwise.
std::string FilingKeys(char conyucla, bool child_lines);

// The income finishing of the family MNUMERO (head record MREGISLIS) of the
// session's open tables: both passes, the joint return, the way of filing,
// the payment questions and the compensation. Computes in the session's
// vector and leaves MNUMERO, MMENUDECLA, MCOMUNIDAD, MCONYUCOM and MPERITRA
// as they were. A record that cannot be read or written is an error, and
// then every record this finishing wrote is put back as it was (all or
// nothing; the error says so when a record could not be put back).
Status FinishIncome(Session& s, FinishDialog& ui, IncomeOutcome* out);

// The wealth finishing of the same family, with the income figures stored
// by FinishIncome: both passes, then "¿ ACABAR ?"; all or nothing as
// FinishIncome.
Status FinishWealth(Session& s, FinishDialog& ui, WealthOutcome* out);

// ---- Screens (family menu option 4) ------------------------------------------

// The whole option, on the family chosen and reserved (MNUMERO, MREGISLIS,
// MMENUDECLA). Returns with work area 5 selected and all locks released.
void ENTRAACA(shell::Shell& sh);

void ACABARE(shell::Shell& sh);   // income finishing
void ESTADRE(shell::Shell& sh);   // print status of the income returns
void ACABAPA(shell::Shell& sh);   // wealth finishing
void ESTADPA(shell::Shell& sh);   // print status of the wealth returns
void PREPABAN(shell::Shell& sh);  // bank accounts
void IMPRCOMP(shell::Shell& sh);  // comparative report and element list

// The bank account of a record's TEXTO, as its six pieces (IBAN check
// digits, bank, branch, three groups of account digits). An older text with
// two blank characters before its digits loses its leading blanks first.
std::vector<std::string> SplitAccount(std::string_view texto);
// The pieces joined into TEXTO (22 characters).
std::string JoinAccount(const std::vector<std::string>& pieces);

// The comparative report (the part of the printout before the element
// list) through F_VISU to the output `o` opened by the caller, from line
// o.MLIN on. Reads the family's records of work area 5.
Status WriteComparative(view::Output& o);

}  // namespace declarix::office
