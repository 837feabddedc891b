// Liquid bases, deductions and result: the second stage of the liquidation
// (F_CALCUDED), run right after the minimums stage on the same vector.
//
// The pieces are pure functions of explicit figures; LiquidationStage runs
// them in order on the vector and the arrays A_OD_BASE, A_DC, A_DED_SDO,
// A_DED_APL of the Session, calling F_CUOTAGEN for the scales.
#pragma once

#include <array>
#include <optional>

#include "base/money.h"
#include "store/session.h"

namespace declarix::calc {

// The eight base reductions in the order they are applied to the general
// base. Viewers and printers take them from the vector ("SI"): slots 42, 30,
// 148, 31, 165, 32, 149 and 0; return finishing from the stored figures
// ("NO"): slot 42, REDULIM, 0, 0, 0, slot 32, REDULIQ and 0.
using ReductionList = std::array<Money, 8>;
ReductionList ReductionsFromVector(const Session& s);
ReductionList ReductionsFromStored(const Session& s, Money redulim, Money reduliq);

// Steps 1 and 2: the reductions applied in order against the general base,
// then the rest of the joint reduction (first) and of the compensatory
// pensions (sixth) against the savings base.
struct AppliedReductions {
  ReductionList general;     // applied parts, in list order
  Money joint_savings{};     // slot 38
  Money pensions_savings{};  // slot 170
};
AppliedReductions ApplyBaseReductions(Money general_base, Money savings_base,
                                      const ReductionList& amounts);

// Step 4: a minimum applied first to the general base left after the pending
// losses, then to the savings base.
struct AppliedMinimum {
  Money general{};
  Money savings{};
};
AppliedMinimum SplitMinimum(Money minimum, Money general_room, Money savings_base);

// Steps 5 and 6: a deduction whose base is limited, and whose limit tapers
// between two figures of the total base T.
struct TaperedRule {
  Money full_up_to{};     // T up to this: the full base limit
  Money none_from{};      // T from this: no deduction
  Money base_max{};       // full base limit
  Rate taper;             // the limit falls by this per euro of T above full_up_to
  Rate rate;              // deduction rate
  Money max_deduction{};  // deduction on base_max (when T is low)
};
extern const TaperedRule kRentalRule;  // slot 48, base OD 6
extern const TaperedRule kOd8Rule;     // slot 61, base OD 8
Money TaperedDeduction(const TaperedRule& rule, Money total_base, Money deduction_base);

// Steps 9 and 10: donations within the limits on the liquid bases B.
struct DonationBases {
  Money od9{}, od10{}, od11{}, od12{}, od13{};
  bool recurrent12 = false;  // A_OD_BASE[14] is 40
  bool recurrent13 = false;  // A_OD_BASE[15] is 35
};
struct DonationDeductions {
  Money od9{}; // slot 62
  Money od12{};  // slot 67
  Money od13{};  // slot 68
  Money od11{};  // slot 49
  Money od10{};  // slot 115
};
DonationDeductions ComputeDonations(Money liquid_bases, const DonationBases& b);

// Step 13: deductions on bases OD 1 (limit 12080) and OD 2, 3, 4 (one limit
// of 9040 between them).
struct ChainedDeductions {
  Money od1{};  // slot 135
  Money od2{};  // slot 122
  Money od3{};  // slot 124
  Money od4{};  // slot 59
};
ChainedDeductions ComputeChained(Money od1, Money od2, Money od3, Money od4);

// Steps 18 and 19: the carried-forward balances applied within their shares
// of `tax_after` (M) and then, one after another, within `room` (D).
// Balances that are empty stay empty in `applied`.
using Balances = Slots<std::optional<Money>, 96>;
void ApplyCarriedForward(const Balances& balances, Money tax_after, Money room, Balances* applied);

// Second stage of the liquidation on the vector (steps 1 to 25), for the
// region MCOMUNIDAD and the class MCLADEC.
void LiquidationStage(Session& s, const ReductionList& reductions);

}  // namespace declarix::calc
