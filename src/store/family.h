// The owner of the state fields of a family's LISTA18 records: their names,
// their stored codes, and the one way the screens change them (under the
// record's lock, each change a Status).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "platform/status.h"
#include "platform/table/dbf.h"
#include "platform/table/reclock.h"
#include "platform/table/workareas.h"

namespace declarix::store {

// State fields of LISTA18 (head record: the family; declarant records: the
// returns).
namespace field {
inline constexpr char kEledeclar[] = "ELEDECLAR";  // income return: "0" not activated, " " in
                                                   // preparation, "C"/"I"/"S" finished
inline constexpr char kRenimpres[] = "RENIMPRES";  // income return printed: "-" no, "+" yes
inline constexpr char kPatimpres[] = "PATIMPRES";  // wealth return: "0" not activated, " "
                                                   // pending, finished codes
inline constexpr char kCaracter[] = "CARACTER";    // reservation by a workstation
inline constexpr char kTipdeclar[] = "TIPDECLAR";  // "O" ordinary, "S" simplified, "C" 104
}  // namespace field

// Stored codes of the states (the first character of the field).
inline constexpr char kNotActivated = '0';           // ELEDECLAR, PATIMPRES
inline constexpr char kIncomeInPreparation[] = " ";  // ELEDECLAR
inline constexpr char kWealthPending[] = "  ";       // PATIMPRES
// ELEDECLAR of a finished family: one joint return, or one return per
// declarant (individual, or the separate returns of a couple).
inline constexpr char kJoint = 'C';
inline constexpr char kIndividual = 'I';
inline constexpr char kSeparate = 'S';
// RENIMPRES / PATIMPRES of a finished return: printed or not yet.
inline constexpr char kPrinted = '+';
inline constexpr char kNotPrinted = '-';
inline constexpr char kNotPrintedMark[] = "- ";
// TIPDECLAR: the class of the return.
inline constexpr char kOrdinary = 'O';
inline constexpr char kSimplified = 'S';
inline constexpr char kModel104 = 'C';
// CARACTER: free, or reserved by a workstation ("R ") or a batch run ("I").
inline constexpr char kFree[] = "  ";
inline constexpr char kReservedMark[] = "R ";
inline constexpr char kBatchSelected = 'I';

// The first character of a state field's text (blank when empty).
inline char StateCode(std::string_view text) { return text.empty() ? ' ' : text[0]; }
// ELEDECLAR of a finished family.
inline bool IncomeFinished(char eledeclar) {
  return eledeclar == kJoint || eledeclar == kIndividual || eledeclar == kSeparate;
}
// PATIMPRES of a finished wealth return: neither blank (pending) nor "0"
// (no wealth return).
inline bool WealthFinished(std::string_view patimpres) {
  const char c = StateCode(patimpres);
  return c != ' ' && c != kNotActivated;
}

// ---- The positional blocks of LISTA18 ------------------------------------------------
// The cover sheet's children, dependants and persons are blocks of fields
// read by position: field k of the block of child (or dependant) n, n from 1.
namespace lista {

inline constexpr int kChildren = 6;
inline constexpr int kDependants = 4;

// A child's line: HIJOnCLA .. HIJOnCEU, 8 fields from position 33.
struct ChildLine {
  enum : int { kCla, kDni, kNom, kPar, kRel, kDis, kCon, kCeu, kFields };
};
// A dependant's line: ASCEnDNI .. ASCEnNUM, 7 fields from position 81.
struct DependantLine {
  enum : int { kDni, kNom, kPar, kRel, kDis, kCon, kNum, kFields };
};
// A person block (own at 109, partner at 117, the first 8 fields of a
// child's person block): sex, birth, carried, change of address, three
// flags carried unchanged, non-resident family deduction (..BOR).
struct Person {
  enum : int { kSex, kNac, kRes, kCam, kFl1, kFl2, kFl3, kBor, kFields };
};
// A child's person block: the person block, then adoption and death; 10
// fields from position 125.
struct ChildPerson {
  enum : int { kAdo = Person::kFields, kFal, kFields };
};
// A dependant's person block: birth, adoption, death, level; 4 fields from
// position 185.
struct DependantPerson {
  enum : int { kNac, kAdo, kFal, kNiv, kFields };
};

inline constexpr int kChildLineAt = 33;
inline constexpr int kDependantLineAt = 81;
inline constexpr int kOwnPersonAt = 109;
inline constexpr int kPartnerPersonAt = 117;
inline constexpr int kChildPersonAt = 125;
inline constexpr int kDependantPersonAt = 185;
inline constexpr int kOwnCountryAt = 241;      // DECLAPAIC
inline constexpr int kPartnerCountryAt = 242;  // CONYUPAIC
inline constexpr int kChildCountryAt = 243;    // HIJOnPAIC

constexpr int ChildLineField(int n, int k) {
  return kChildLineAt + ChildLine::kFields * (n - 1) + k;
}
constexpr int DependantLineField(int n, int k) {
  return kDependantLineAt + DependantLine::kFields * (n - 1) + k;
}
constexpr int OwnPersonField(int k) { return kOwnPersonAt + k; }
constexpr int PartnerPersonField(int k) { return kPartnerPersonAt + k; }
constexpr int ChildPersonField(int n, int k) {
  return kChildPersonAt + ChildPerson::kFields * (n - 1) + k;
}
constexpr int DependantPersonField(int n, int k) {
  return kDependantPersonAt + DependantPerson::kFields * (n - 1) + k;
}
constexpr int ChildCountryField(int n) { return kChildCountryAt + (n - 1); }

// Whether an open LISTA18 has the blocks where these positions say.
Status CheckLayout(const table::Table& t);

}  // namespace lista

// ---- Reading fields ------------------------------------------------------------------
// Reads fields of the current record of a table, keeping the first failure:
// no table, an unknown field, a number or a date that does not parse (a
// damaged field is an error, never "" or 0 taken for data).
class FieldReader {
 public:
  explicit FieldReader(const table::Table* t) : t_(t) {}
  explicit FieldReader(const table::Table& t) : t_(&t) {}

  std::string Text(table::FieldRef f);  // as stored (C padded, N right-aligned)
  char First(table::FieldRef f);        // its first character, blank when empty
  int64_t Number(table::FieldRef f);    // units of the field's decimals
  int64_t Whole(table::FieldRef f);     // rounded to a whole number
  Money Amount(table::FieldRef f);      // in cents
  Date DateOf(table::FieldRef f);       // empty when blank

  const Status& status() const { return st_; }
  bool ok() const { return st_.ok(); }

 private:
  void Keep(const Status& s) {
    if (st_.ok() && !s.ok()) st_ = s;
  }
  const table::Table* t_;
  Status st_;
};

// The text of one field of the current record where a failure has nowhere
// to go (a line of a screen): "" when it cannot be read.
std::string FieldText(const table::Table* t, table::FieldRef f);
inline std::string FieldText(const table::Table& t, table::FieldRef f) { return FieldText(&t, f); }

// ---- Reservations --------------------------------------------------------------------
// The family mark is CARACTER of the head record: "R " while a workstation
// has the family open, "I" while a batch run has it selected. A mark is live
// while its setter holds the record's mark byte (Table::HoldMark, slot 0 for
// the first character, 1 for the second); a mark nobody holds is stale.

// With the head record current and locked in `t` (LISTA18): blanks every
// character of CARACTER whose mark is stale (nobody holds its byte and this
// workstation did not set it) and writes the record. *cleared tells whether
// one was.
Status ClearStaleMark(table::Table& t, bool* cleared);

// The family reservation on the head record current in `t`: one attempt at
// its record lock; under it stale marks are cleared (*cleared), and when
// CARACTER is then blank "R " is written and its mark byte held. Locked when
// the family is taken (the record lock refused, or a live mark); the record
// lock stays held on success and is released otherwise.
Status TakeFamily(table::Table& t, bool* cleared);

// Gives the family back: head record `head` locked (RECLOCK with `pause`
// and `seconds`, 0 for ever), CARACTER two blanks, mark byte dropped, every lock of every
// table released. Work area 5 selected.
Status GiveBackFamily(table::WorkAreas& areas, uint32_t head, table::Pause& pause, int seconds = 0);

// ---- Changing the states -------------------------------------------------------------

// Takes the lock of the current record of the current work area (the
// screens' RECLOCK with its waiting, or a command's); true when held.
using RecordLock = std::function<Status()>;

// Sets `name` of the LISTA18 record `record` (work area 5) to `value` under
// the record's lock (RECLOCK(0): the family is reserved by this workstation,
// others hold its records only for a moment) and commits it; with
// `only_from` not 0, only when the field begins with that character. Work
// area 5 is left selected, on the record, unlocked. Locked when another
// workstation holds the lock, the lock system's own error when it fails; a
// failed lock or write leaves the record as it was stored.
Status SetState(table::WorkAreas& areas, uint32_t record, std::string_view name,
                std::string_view value, char only_from = 0);
// The same under the lock `lock` takes.
Status SetState(table::WorkAreas& areas, uint32_t record, std::string_view name,
                std::string_view value, const RecordLock& lock, char only_from = 0);

// One return to mark printed (or not): its LISTA18 record and the mark.
struct PrintedMark {
  uint32_t record = 0;
  std::string mark;
};

// Writes each return's mark into `name` (RENIMPRES or PATIMPRES) under its
// record's lock; a return that fails does not stop the others. The first
// failure is returned; work area 5 is left selected.
Status MarkPrinted(table::WorkAreas& areas, std::string_view name,
                   const std::vector<PrintedMark>& marks, const RecordLock& lock);

// The mark of an income return the operator answered `answer` for: "+"
// and, when the settings keep the class (MMEMHACI "+"), the class letter;
// otherwise `not_printed`.
std::string IncomePrintedMark(char answer, std::string_view mmemhaci, char clase,
                              std::string_view not_printed);

}  // namespace declarix::store
