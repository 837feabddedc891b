// Capital gains and losses (sections "F2" to "F5", menu keys "G1" to "G4"):
// one element per gain, transfer, balance or other item of one declarant,
// thirty amounts each.
//
// Text of an element (TEXTO):
//   1-30  description ("En blanco anula"; the screen edits 1-20, 21-30 are kept)
//   31    F3: kind of asset ("0".."9", "D"; see kAssetKinds)
//   32    F3: "+" deferred imputation (a sale paid in instalments)
//
// F2, gains and losses not coming from a transfer:
//   V11, V14, V18, V21 withholdings; V15 = V13 + V14 - V10;
//   V24 = V15 + V12 - V16, not below 0; V23 = V20 + V21 - V22;
//   V24, V19, V23 gains of the general base; V6, V7, V8, V17, V25, V26
//   further general gains; V9 a general loss.
// F3, transfers:
//   V29 withholdings; V17, V18 acquisition and transfer dates as days
//   after 01-01-2018; V19 years held; V20 years held up to 31-12-1994;
//   V1 transfer value, V2 part of it entitled to the reduction for assets
//   held since before 1995, V3 acquisition value, V28 the value at the 2005
//   cut-off (listed shares and funds); V27 the situation of a property;
//   V4 loss, V5 loss to integrate; V6 gain, V7 V8 V9 V16 deducted from it,
//   V10 reducible gain, V11 the part generated before 20-01-2006, V12 the
//   reduction, V13 deducted after it, V14 = V15 gain to integrate;
//   V21, V22 copies of V5 and V15; V30 transfers reduced up to 2016.
// F4, balances and amounts pending from earlier years:
//   V2, V3 savings gains and losses, V7 general gains; V11..V15 pending
//   losses offset against savings gains, V17..V21 pending negative balances
//   offset against savings capital income, V23..V26 pending negative
//   general balances, V27..V30 pending negative general liquid bases.
// F5: V1..V5, V7..V12, V13..V17 entered, nothing computed.
#pragma once

#include <string_view>

#include "base/date.h"
#include "base/money.h"
#include "shell/element.h"

namespace declarix::income {

// The section routine of "F2" to "F5" (element-engine contract, 30 amounts).
void DATOSH(shell::Shell& sh, shell::ElementState& st);

// ---- The figures of a transfer (F3), without the screen ---------------------------

// The years held count for the reduction up to 31-12-1994; the gain
// generated after 19-01-2006 is not reduced.
inline const Date kReductionCutOff = Date::FromYmd(1994, 12, 31);
inline const Date kGainCutOff = Date::FromYmd(2006, 1, 19);

// Years held (V19): 1 when the acquisition is not before the transfer (or a
// date is missing); otherwise the difference of the years, plus 1 when the
// acquisition's day and month fall before the transfer's in the transfer year.
int YearsHeld(Date acquisition, Date transfer);
// Years held up to 31-12-1994 (V20): 1994 - acquisition year, plus 1 when
// acquired before 31 December; 0 when below 1 or the date is missing.
int YearsBefore1995(Date acquisition);

// F_INCRE2: loss V4 = V3 - V1 when V1 < V3 (gain V6 0), else gain V6 = V1 - V3.
void F_INCRE2(shell::Amounts& v);
// F_REDUCIR: the part of `gain` generated before the cut-off; also sets V20.
// Held since 1995 or later: 0. Transferred after 19-01-2006: kinds "0", "6"
// and "8" take V28 - V3 (not below 0) when V28 < V1, other kinds the gain in
// proportion of the days held up to 19-01-2006; then, when 0 < V2 < V1,
// only the share V2 / V1. The caller caps the result at V10.
Money F_REDUCIR(shell::Amounts& v, char kind, Date acquisition, Date transfer, Money gain);
// F_REDUCI2: the reduction of `amount` for V20 years before 1995: kinds "5"
// and "7" 14.28 % a year up to 6 years, "0" "6" "8" 25 % up to 3, "3" "4"
// 11.11 % up to 8, "1" "2" none; more years, or kinds "9" and "D": all of it.
Money F_REDUCI2(char kind, int years_before_1995, Money amount);

// What was just left, for the recomputation (F_INCRE): an amount (1..30) or
// one of these.
enum TransferField : int {
  kLeftNone = 0,
  kLeftAcquisitionDate = 101,
  kLeftTransferDate = 102,
  kLeftKind = 103,
  kLeftMark = 104,
};
// F_INCRE for F3 without the screen: V4/V6 (values and dates left), V19
// and V17/V18 (dates left), then the loss to integrate V5 (starts as the
// loss when the loss changes) or the reducible gain V10, its part before
// the cut-off V11 and the reduction V12 (recomputed unless typed over just
// now), V14 and V15; then V21 and V22. False when the value just left must
// be refused (V11 or V12 above V10).
bool RecomputeTransfer(shell::Amounts& v, char kind, Date acquisition, Date transfer, int left);
// F_INCRE for F2: V15, V24 and V23.
void RecomputeGainsF2(shell::Amounts& v);

// Kinds of asset of F3: the key, the text of the list, the short name.
struct AssetKind {
  char key;
  const char8_t* list;
  const char8_t* short_name;
};
extern const AssetKind kAssetKinds[11];
// The short name of a property's situation (V27 1..5), or "".
std::string_view SituationName(int situation);

}  // namespace declarix::income
