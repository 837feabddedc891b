// Personal and family minimums, net work income and its reduction, and the
// offsets of pending balances against the general base: the first stage of
// the liquidation (F_CALCUDED), as functions of explicit figures.
//
// The caller reads the family's head record, the declarant's record and the
// stored figures of children who file, and hands them in; the functions
// return the amounts, and the Apply... forms write them into their slots.
#pragma once

#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "store/session.h"

namespace declarix::calc {

// Clears what the liquidation recomputes: the slot ranges 1-7, 166-167,
// 40-49, 50-78, 115-117, 135-144, 155-159, 168-170, 179-181, 198-219,
// 245-248 and the slots 153, 176, 173, 172, 126, 124, 122, 121, 112, 105, 88
// and 32; and empties A_DED_SDO, A_DED_APL, A_OD_BASE and A_DC. Every other
// slot keeps what the return driver left.
void ClearLiquidationSlots(Session& s);

// ---------------------------------------------------------------------------
// Personal and family minimums.

// A descendant on the cover sheet (HIJOn... fields).
struct ChildData {
  char cla = ' ';           // CLA: " " no child, "+" files as declarant n + 2, "-" does not file
  char relation = '0';      // FAM: "0" minor child ... "7" (see the cover sheet)
  Date birth;               // NAC
  Date death;               // FAL (empty: alive)
  Date adoption;            // ADO (empty: not adopted)
  char disability = ' ';    // DIS: " ", "1" .. "4"
  char cohabitation = '0';  // CON: "0" both, "1" declarant, "2" spouse, "-" does not count
  Money income{};           // stored BASEGEN + BASEESP of the child's own return (CLA "+")
  char obliged = ' ';       // stored OBLDEC of the child's own return (CLA "+")
};

// Another member of the household (OTROn... fields); absent when no DNI.
struct MemberData {
  bool present = false;  // DNI not blank
  char relation = '0';   // FAM ("5" ascendant, the others descendants)
  Date birth;
  Date death;
  Date adoption;
  char disability = ' ';
  char cohabitation = '0';
  int others = 0;  // RED: other taxpayers the ascendant lived with (< 0 counts as 0)
};

struct MinimumsInput {
  int region = 0;                   // COMUNIDAD of the head record
  int year = 2018;                  // year of MRENPERFIN (end of the tax period)
  bool joint = false;               // joint return
  char declarant = '1';             // the declarant's number for an individual return
  Date birth;                       // DECLANAC (of the head record for a joint return)
  char disability = ' ';            // DECLADIS
  char spouse = ' ';                // CONYUCLA: " " none, "+" spouse, "-" outside the tax
  Date spouse_birth;                // CONYUNAC
  char spouse_disability = ' ';     // CONYUDIS
  std::vector<ChildData> children;  // HIJO1 .. HIJO6, in order
  std::vector<MemberData> members;  // OTRO1 .. OTRO4, in order
};

// The minimum amounts, state and regional (slots 40 to 45, 176, 201, 202).
struct Minimums {
  Money personal_state{};        // 40
  Money personal_regional{};     // 43
  Money descendants_state{};     // 41
  Money descendants_regional{};  // 176
  Money ascendants_state{};      // 44
  Money ascendants_regional{};   // 201
  Money disability_state{};      // 45
  Money disability_regional{};   // 202
  Money joint_reduction{};       // 42
};

Minimums ComputeMinimums(const MinimumsInput& in);
// Writes the amounts into their slots (40 to 45, 176, 201, 202).
void ApplyMinimums(Session& s, const Minimums& m);

// ---------------------------------------------------------------------------
// Net work income.

// Allowances that reduce net work income: other deductible expenses (2000),
// the geographic-mobility increment and the increment of disabled active
// workers, each limited by what is left of the net work income.
struct WorkAllowances {
  Money other{};     // slot 153
  Money mobility{};  // slot 156
  Money disabled{};  // slot 47
  Money total() const { return other + mobility + disabled; }
};
// `net` is slot 6 before the allowances (1 + 2 + 3 + 167 + 166 - 4 - 5);
// `disabled_cap` is M_ASISMAX.
WorkAllowances CapWorkAllowances(Money net, Money mobility, Money disabled, Money disabled_cap);

// Reduction for obtaining work income (slot 7) before its final cap, for net
// work income `net` (before the allowances) and other income `other`, for a
// tax period ending on `period_end`. From 05-07-2018 on, half of the
// difference with the new reduction is added.
Money WorkIncomeReductionUncapped(Money net, Money other, Date period_end);
// The same, capped at the net work income after the allowances (0 when that
// is negative).
Money WorkIncomeReduction(Money net, Money other, Date period_end, const WorkAllowances& a);

// Work income of the vector's work slots (1 to 5, 166, 167): the work
// figures of s.figures (work income, net, net after the allowances) and the
// allowances 153, 156, 47 capped against the net (156 and 47 hold the
// increments claimed). The driver and the liquidation both take net work
// income from here.
WorkAllowances ApplyWorkAllowances(Session& s, Money disabled_cap);

// Steps of the liquidation on the work-income slots: slot 6 from its parts,
// the allowances 153, 156, 47 (156 and 47 hold the increments claimed), the
// reduction 7 with the other income O := `stored_bases` (BASEGEN + BASEESP)
// minus the net work income after the allowances; slot 6 is reduced by all
// of them when positive and slot 25 by the reduction.
void ApplyWorkIncome(Session& s, Money stored_bases, Money disabled_cap, Date period_end);

// Offsets of the pending negative balances (slot 145) and of a negative
// gains balance against the general base: slots 197, 198, 199, 145, 27, 28.
void OffsetGeneralBase(Session& s);

}  // namespace declarix::calc
