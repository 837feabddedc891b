// The statistics of one declarant (family menu option 7): this year's income
// and wealth returns against last year's, computed from the previous year's
// item file RENTA17 (in the folder MMEMDIRANT of the drive root) over this
// year's family records. Shown on the screen or printed.
//
// Layout of a line (columns from 1): the label of the "ES" block of
// RENTEXTO at 1, last year's value at 39 and its share of last year's base
// (whole percent, four characters) at 51, this year's value at 58 and its
// share at 70, the variation in whole percent at 75. A value of 0 is left
// blank, and a share or variation whose divisor is 0 counts as 0.
//
// The "ES" block: record 0 the heading; 1-16 the income lines (slots 6, 13,
// 8, 9, 15, 17, 18, 20, 22, 23, 120, 111, 114, 25, 27, 28); 17-20 slots 30,
// 32, 33, 35; 21 the total bases; 22 not shown; 23 the wealth heading;
// 24-45 the wealth keys 1 to 22; 46 total assets; 47 debts; 48 the wealth
// bases.
#pragma once

#include <string>

#include "base/money.h"
#include "platform/status.h"
#include "shell/context.h"
#include "store/session.h"
#include "view/output.h"

namespace declarix::office {

// The vectors of one year (A_LIQ93 / A_LIQ93PAT for the previous one).
struct YearFigures {
  Slots<Money, 248> liqui;
  Slots<Money, 24> pat;
};

struct StatsFigures {
  YearFigures last, current;
  bool have_last = false;  // the previous year's file was there
};

// Computes both years for declarant `decl` (1 to 8) of `family`: the
// previous year's items from root/MMEMDIRANT/RENTA17.DBF (its indexes
// RENTA17.NDX, IMPRE17.NDX, PATRI17.NDX built when missing), this year's
// from RENTA18; without the previous file last year's figures are 0. The
// session's vectors are left describing this year's return.
Status ComputeStatistics(Session& s, int family, int decl, StatsFigures* out);

// The previous year's item file, or "" when MMEMDIRANT is not a plain
// folder name (a name with separators or dots is never followed).
std::string PreviousYearFile(const Session& s);

// The statistics page (F_VISESTAD) on the output `o` (screen "2", printed
// "3"), from the "ES" block; on the screen it pauses at each full screen
// and End ends it.
void F_VISESTAD(view::Output& o, const StatsFigures& f);
// One line: label and the values of `slot` of the income ("R") or wealth
// ("P") vectors against the bases of each year.
void F_LINESTAD(view::Output& o, const StatsFigures& f, int slot, Money last_base,
                Money current_base, char kind);

// Whole-percent texts of four characters ("  50", " -20"; "" for 0).
std::string Percent4(Money part, Money whole);

// ENTESTAD: family menu option 7. F_OPCESTAD: its "+" key, screen or printer.
void ENTESTAD(shell::Shell& sh);
void F_OPCESTAD(shell::Shell& sh);

}  // namespace declarix::office
