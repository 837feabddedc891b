// Base reductions (sections "J1", "J2", "J3", menu keys "I1" to "I3") and
// family deductions ("J4", menu key "I4").
//
// J1, welfare plans and similar schemes: 35 amounts and a text (1-45
// description, 46-55 NIF of the disabled person). Seven groups, each a
// contribution of this year (column 55 of rows 10 to 16) and, for all but
// the spouse's plan, the excesses of the earlier years still to be reduced,
// entered in a window opened when the year's amount is left:
//   general plans                 V1   excesses 2013-2017 V2..V6
//   collective dependency ins.    V7   2014-2017 V8..V11
//   spouse's plan                 V12  none
//   plans of the disabled person  V13  2013-2017 V14..V18
//   plans for disabled relatives  V19  2013-2017 V20..V24
//   protected patrimony           V25  2014-2017 V26..V29
//   mutual society of sportsmen   V30  2013-2017 V31..V35
// J2, compensatory pensions to the spouse: V1, V2; J3, annuities to
// children: V1. Text 1-45 recipient, 46-55 NIF.
//
// J4, family deductions: 18 amounts; text 1-30 description, 31 kind
// ("1".."7"), 32-40 NIF of the disabled person (kinds 4, 5, 7), 41-49 and
// 50-58 NIFs of the assignors, 59-67 NIF of the beneficiary. V1 deduction,
// V2 advance payments received, V3 added back (kinds 4, 5), V4 added to the
// deduction (kind 1); V5, V6 counts; V17, V18 the start and end dates as
// days after 01-01-2018.
#pragma once

#include <string_view>

#include "base/money.h"
#include "shell/element.h"

namespace declarix::income {

void DATOSJ1(shell::Shell& sh, shell::ElementState& st);
void DATOSJ2(shell::Shell& sh, shell::ElementState& st);
void DATOSJ4(shell::Shell& sh, shell::ElementState& st);

// A window of earlier-year excesses of J1 (numbered 1 to 6).
struct ExcessWindow {
  int group_amount;   // this year's amount (V1, V7, V13, V19, V25, V30)
  int first, last;    // the excesses
  int row;            // the group's row on the element screen
  const char* title;  // code page 850
};
inline constexpr ExcessWindow kExcessWindows[6] = {
    {1, 2, 6, 10, " EXCESOS P.PEN.REGIM.GENERAL"},
    {7, 8, 11, 11, " EXCESOS SEG.COLEC.DEPEN. "},
    {13, 14, 18, 13, " EXCESOS P.PEN.DEL DISCAPA. "},
    {19, 20, 24, 14, " EXCESOS P.PEN.FAMILA DISC. "},
    {25, 26, 29, 15, " EXCESOS PATRIM.DISCAPA. "},
    {30, 31, 35, 16, " EXCESOS MUTUA DEPORTISTAS "},
};

// F_EXCE: the sum of the excesses of window w (1..6) in `v`.
Money F_EXCE(const shell::Amounts& v, int w);

// F_FAMIL's result line of a J4 item: V1 - V2 - V3 + V4.
Money FamilyResult(const shell::Amounts& v);
// F_VARIFAMI's name of a kind ("" for any other key).
std::string_view FamilyKindName(char kind);

}  // namespace declarix::income
