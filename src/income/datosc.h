// Capital income (income from movable capital): one element per account,
// deposit, security or contract of the declarant, in two sections:
//   "C1" (menu key "B1", DATOSC1): nine income lines, 25 amounts;
//   "C2" (menu key "B2", DATOSC2): five income lines, 26 amounts.
// Every income line pairs a withholding (column 51) with an income amount
// (column 67); Ins on a withholding field asks the income in a window and
// computes the withholding as 19 % of it. Every element first passes
// through the wealth link (wealth/patri.h): an account is also a wealth
// item, kept in the same record.
//
// Text: one piece, TEXTO 1-60, the description ("En blanco anula"),
// offered only when the element is no wealth item.
//
// "C1" amounts: withholding / income pairs V1/V8, V3/V10, V2/V9, V4/V11,
// V5/V12, V6/V13, V7/V14, V18/V19, V20/V21 (rows 7 to 15); V25 withholdings
// not made but deductible, V16 and V17 capitals with a transitional
// reduction; V23 expenses, V15 reduction; V22 and V24 have no field.
// "C2" amounts: pairs V1/V8 .. V5/V12 (rows 7 to 11), V26 advance of
// author's rights (0 or 1), V23 expenses, V15 reduction.
#pragma once

#include "base/money.h"
#include "shell/element.h"

namespace declarix::income {

void DATOSC1(shell::Shell& sh, shell::ElementState& st);
void DATOSC2(shell::Shell& sh, shell::ElementState& st);

// The computed lines of an element (F_MOB1 for "C1", F_MOB2 for "C2").
struct CapitalLines {
  Money withheld, income, net, final_net;
};
CapitalLines CapitalC1Lines(const shell::Amounts& v);
CapitalLines CapitalC2Lines(const shell::Amounts& v);

// 19 % of an income line, rounded to cents.
Money Withholding19(Money income);

const shell::SectionOps& CapitalC1Ops();
const shell::SectionOps& CapitalC2Ops();

}  // namespace declarix::income
