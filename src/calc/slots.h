// The liquidation vector: fixed slot numbers of the result arrays.
//
// The income-tax computation leaves every intermediate and final figure of
// one return in A_LIQUI (248 slots), the wealth-tax computation in A_LIQUIPAT
// (24 slots). Viewers, form pages, submission files and return finishing read
// the figures by number, so the numbers below are a contract and never move.
// Slots are numbered from 1 (Session::A_LIQUI[1] is the first).
//
// Amounts are euros with two decimals; every amount added into a slot was
// first rounded to the cent. Vn stands for the field VALORn of the RENTA18
// items of the section named before it (A.V4 = VALOR4 of the "A " items).
// "never filled" slots stay 0 and are still shown as 0 where a page has a box.
//
// Exception to "amounts": the marginal-rate slots (kStateRateAnnuities,
// kRegionalRateAnnuities, kStateRateRest, kRegionalRateRest) hold the rate in
// percent with two decimals (12 % is kept as 12.00), because a fraction such
// as 0.1175 does not fit the two decimals of a slot. Show them as they are.
#pragma once

namespace declarix::calc {

// ---------------------------------------------------------------------------
// A_LIQUI: income-tax liquidation.
namespace liq {
enum Slot : int {
  // Work income.
  kWorkMoney = 1,                // sum of A.V4 (income in money)
  kWorkInKind = 2,               // sum of A.V5 (income in kind)
  kWorkEmployerPlans = 3,        // sum of A.V6 (employer contributions to welfare plans)
  kWorkIrregularReduction = 4,   // sum of A.V9 (reduction of irregular income)
  kWorkExpenses = 5,             // sum of A.V10 + V11 + V12 + V13 (deductible expenses)
  kWorkNet = 6,                  // 1 + 2 + 3 + 167 + 166 - 4 - 5, less allowances 153, 156, 47, 7
  kWorkReduction = 7,            // reduction for obtaining work income
  kUnused8 = 8,                  // never filled
  kUnused9 = 9,                  // never filled
  // Capital and business income.
  kCapitalC1Gross = 10,          // C1: sum of V8 to V14, V19, V21
  kCapitalC1Net = 11,            // C1: 10 minus sum of V23 + V15
  kCapitalC2Gross = 12,          // C2: sum of V8 to V12
  kCapitalC2Net = 13,            // C2: 12 minus sum of V23 + V15
  kBusinessD12Revenue = 14,      // D1/D2: sum of V1 + V2 + V3 + V31
  kBusinessD12Net = 15,          // D1/D2: sum of V30
  kAttributedD6V5 = 16,          // D6: sum of V5 (general base)
  kAttributedD6V11 = 17,         // D6: sum of V11 (general base)
  kAttributedD6V15 = 18,         // D6: sum of V15 (general base)
  kUnused19 = 19,                // never filled
  kBusinessD4Net = 20,           // D4: sum of V30
  kBusinessD5Revenue = 21,       // D5: sum of V1 to V16
  kBusinessD5Net = 22,           // D5: sum of V30
  kImputedE2 = 23,               // E2: sum of V1
  kAnnuitiesToChildren = 24,     // J3.V1; in the liquidation the stored ANUHIJOS (not below 0)
  kGeneralIncome = 25,           // income part of the general base, less slot 7
  kStateTaxOnMinimum = 26,       // state scale on the personal and family minimum (general base)
  kGeneralGains = 27,            // 91 + 92 + 182 - 94 (not below 0 in the liquidation)
  kGeneralTaxableBase = 28,      // 25 + 27; in the liquidation (27 - 197) + (25 - 199 - 198)
  kJointReductionGeneral = 29,   // joint-return reduction (42) applied to the general base
  kPlanReduction = 30,           // welfare-plan reduction (sum of A_DEDU), applied part
  kDisabledPlanReduction = 31,   // plans of disabled persons (cap 24250), applied part
  kCompensatoryPensions = 32,    // J2.V1 + V2 (compensatory pensions to the spouse)
  kGeneralLiquidBase = 33,       // 28 - 29 - 30 - 148 - 31 - 165 - 169 - 149
  kGeneralLiquidBaseTaxed = 34,  // 33 - 150, not below 0
  kSavingsGainsBalance = 35,     // 93 - 95, not below 0
  kRegionalTaxOnMinimum = 36,    // regional scale on the minimum of the general base
  kSavingsTaxableBase = 37,      // savings base after offsets; in the liquidation stored BASEESP
  kJointReductionSavings = 38,   // rest of the joint reduction applied to the savings base
  kSavingsLiquidBase = 39,       // 37 - 38 - 170
  kStatePersonalMinimum = 40,    // personal minimum, state
  kStateDescendantsMinimum = 41, // descendants minimum, state
  kJointReductionAmount = 42,    // joint-return reduction (3400 or 2150)
  kRegionalPersonalMinimum = 43, // personal minimum, regional
  kStateAscendantsMinimum = 44,  // ascendants minimum, state
  kStateDisabilityMinimum = 45,  // disability minimum, state
  kUnused46 = 46,                // never filled
  kDisabledWorkerIncrement = 47, // increment of work expenses of disabled active workers, applied
  kRentalDeduction = 48,         // rental deduction, transitional regime (10.05 %)
  kDonationOd11 = 49,            // donations at 20 % on base OD 11
  kGrossTax = 50,                // 51 + 53 - 26 + 52 + 54 - 36 + 55 - 179 + 56 - 180
  kStateTaxAnnuities = 51,       // state scale on the annuities to children
  kRegionalTaxAnnuities = 52,    // regional scale on the annuities to children
  kStateTaxRest = 53,            // state scale on the rest of the general liquid base
  kRegionalTaxRest = 54,         // regional scale on the rest of the general liquid base
  kStateSavingsTax = 55,         // state savings scale on slot 39
  kRegionalSavingsTax = 56,      // regional savings scale on slot 39
  kUnused57 = 57,                // never filled
  kZero58 = 58,                  // set to 0 (kept as a term of slot 78)
  kDeductionOd4 = 59,            // 15 % on base OD 4
  kDeductionOd5 = 60,            // 30 % on base OD 5 (base capped 50000), state share only
  kDeductionOd8 = 61,            // 20 % on base OD 8 (tapering limit), state share only
  kDeductionOd9 = 62,            // 15 % on base OD 9 within 10 % of the liquid bases (shown only)
  kCarriedBusinessApplied = 63,  // sum of A_DED_APL 1 to 77
  kCarriedOtherApplied = 64,     // sum of A_DED_APL 85 to 92
  kUnused65 = 65,                // never filled (still subtracted in slot 134)
  kUnused66 = 66,                // never filled
  kDonationOd12 = 67,            // donations on base OD 12
  kDonationOd13 = 68,            // donations on base OD 13
  kUnused69 = 69,                // never filled
  kUnused70 = 70,                // never filled
  kUnused71 = 71,                // never filled
  kDeductionDc6 = 72,            // from A_DC[6] at the rate of slot 60 (evaluated while 60 is 0)
  kSharedDeductions = 73,        // deductions shared half state, half regional
  kNetTax = 74,                  // 134 + 133
  kDoubleTaxation = 75,          // double taxation from A_DC[3]/[4] and A_DC[1]/[2]
  kAddedDc7 = 76,                // A_DC[7] (added to the tax)
  kAddedDc8 = 77,                // A_DC[8] (added to the tax)
  kResultingTax = 78,            // resulting tax of the self-assessment, not below 0
  // Withholdings and payments on account.
  kWithheldWork = 79,            // A.V2 + V3
  kWithheldCapital = 80,         // C1.V1 to V7, V18, V20 and C2.V1 to V5
  kWithheldRealEstate = 81,      // B.V8
  kWithheldBusiness1 = 82,       // V27 of D1, D2, D5 and V29 of D4
  kWithheldBusiness2 = 83,       // V28 of D1, D2, D4, D5, D6
  kWithheldGains = 84,           // F2.V11 + V14 + V18 + V21 and F3.V29
  kWithheldE2 = 85,              // E2.V7
  kUnused86 = 86,                // never filled
  kWithheldTotal = 87,           // 79..85 + 113 + 151 + 171 + 160; in the liquidation RETENCION
  kTaxLessWithheld = 88,         // 78 - 87
  kUnused89 = 89,                // never filled (still subtracted in slot 133)
  kRegionalDeductions = 90,      // sum of A_OD_BASE from 17, as many as the region allows
  // Gains and losses.
  kGeneralGainsF2 = 91,          // F2.V24 + V19 + V23
  kGeneralGainsF4 = 92,          // F4.V7
  kSavingsGains = 93,            // D6.V29 + F3.V15 + F4.V2
  kGeneralLosses = 94,           // D6.V17 + F2.V9 + F4.V6
  kSavingsLosses = 95,           // D6.V30 + F3.V5 + F4.V3
  // Detail of the state and regional scales.
  kStateLowerLimit = 96,         // state: lower limit of the bracket reached (annuities, then rest)
  kStateTaxAtLimitAnnuities = 97,     // state: tax at the lower limit, annuities
  kRegionalTaxAtLimitAnnuities = 98,  // regional: tax at the lower limit, annuities
  kStateRateAnnuities = 99,      // state marginal rate on the annuities, in percent (12.00)
  kRegionalRateAnnuities = 100,  // regional marginal rate on the annuities, in percent
  kRealEstateNet = 101,          // B.V1
  kRealEstateV9 = 102,           // B.V9 (filing-obligation test)
  kRealEstateV19 = 103,          // B.V19
  kRealEstateLetCount = 104,     // number of B items with V2 > 0 (0.50 for one shared item)
  kExemptWithProgression = 105,  // A_DC[9]: exempt income taken for the rate
  kRegionalLowerLimit = 106,     // regional: lower limit of the bracket of the rest
  kStateTaxAtLimitRest = 107,    // state: tax at the lower limit, rest of the general base
  kRegionalTaxAtLimitRest = 108, // regional: tax at the lower limit, rest
  kStateRateRest = 109,          // state marginal rate on the rest, in percent
  kRegionalRateRest = 110,       // regional marginal rate on the rest, in percent
  kImputedE4V1 = 111,            // E4.V1
  kImputedE4V2 = 112,            // E4.V2 (subtracted in slot 78)
  kImputedE4V3 = 113,            // E4.V3 (enters slot 87)
  kImputedE5 = 114,              // E5.V3
  kDonationOd10 = 115,           // donations at 10 % on base OD 10
  kDeductionDc13 = 116,          // from A_DC[13] at the total average rate
  kDeductionDc14 = 117,          // from A_DC[14]
  kStateMinimumGeneral = 118,    // state minimum (40 + 41 + 44 + 45) applied to the general base
  kStateMinimumSavings = 119,    // state minimum applied to the savings base
  kImputedE3 = 120,              // E3.V3
  kCleared121 = 121,             // cleared only
  kDeductionOd2 = 122,           // 15 % on base OD 2
  kObligationCapital = 123,      // C1.V11 (V4 = 0) + F2.V6 + V17 + V25 + V26 (obligation test)
  kDeductionOd3 = 124,           // 15 % on base OD 3
  kObligationF3 = 125,           // F3.V6 of kinds "8" and "D" (obligation test)
  kExemptPensionMark = 126,      // 1 when a DA item has "+" at text position 23 (PENSIEXE)
  kUnused127 = 127,              // never filled
  kUnused128 = 128,
  kUnused129 = 129,
  kUnused130 = 130,
  kUnused131 = 131,
  kUnused132 = 132,
  kRegionalNetTax = 133,         // regional net tax
  kStateNetTax = 134,            // state net tax
  kDeductionOd1 = 135,           // 20 % on base OD 1
  kAddedDc20 = 136,              // A_DC[20] (added to the tax)
  kAddedDc21 = 137,              // A_DC[21]
  kAddedDc22 = 138,              // A_DC[22]
  kAddedDc23 = 139,              // A_DC[23]
  kDeductionDc24 = 140,          // from A_DC[24] at the general average rate, capped A_DC[25]
  kUnused141 = 141,              // never filled
  kUnused142 = 142,              // never filled
  kPreviousSelfAssessment = 143, // A_DC[26]: result of an earlier self-assessment of the year
  kUnused144 = 144,              // never filled
  // Pending balances of earlier years and their offsets.
  kPendingNegative = 145,        // F4.V23 + V24 + V25 + V26, less what is offset (197, 198)
  kPendingF4V12 = 146,           // F4.V12, pending losses against savings gains
  kPendingF4V11 = 147,           // F4.V11, reduced by the applied part
  kSpousePlanReduction = 148,    // contributions to the spouse's plan (A_PLAN5), applied part
  kPlanMReduction = 149,         // A_PLANM + A_PLAN6 (cap 24250), applied part
  kPendingGeneralLosses = 150,   // F4.V27 + V28 + V29 + V30, limited to slot 33
  kWithheldDc30 = 151,           // DC.V30 (enters slot 87)
  kPendingF4V18 = 152,           // F4.V18, reduced by the applied parts
  kOtherWorkExpenses = 153,      // 2000, limited to the net work income
  kUnused154 = 154,              // never filled
  kMaternityV1 = 155,            // J4 kind 1: V1 (subtracted in 220)
  kMobilityIncrement = 156,      // increment for geographic mobility (cap 2000), applied
  kUnused157 = 157,              // never filled
  kDeductionM4V50 = 158,         // M4.V50 + V51 (part of slot 73)
  kMaternityV2 = 159,            // J4 kind 1: V2 (added in 220)
  kWithheldD6 = 160,             // D6.V27 (enters slot 87)
  kSavingsCapitalD6V6 = 161,     // D6.V6 (capital income in the savings base)
  kUnused162 = 162,              // never filled
  kGainsF3Kind0 = 163,           // F3 kind "0": V15
  kLossesF3Kind0 = 164,          // F3 kind "0": V5
  kProtectedPatrimony = 165,     // A_PLAN0 + A_PLAN8 (cap 10000), applied part
  kWorkV17 = 166,                // A.V17
  kWorkV18 = 167,                // A.V18
  kCapitalC1V25 = 168,           // C1.V25 (subtracted in slot 78)
  kPensionsGeneral = 169,        // compensatory pensions applied to the general base
  kPensionsSavings = 170,        // compensatory pensions applied to the savings base
  kWithheldDc19 = 171,           // DC.V19 (enters slot 87)
  kCleared172 = 172,             // cleared only
  kCleared173 = 173,             // cleared only
  kPendingF4V17 = 174,           // F4.V17, reduced by the applied part
  kInternal175 = 175,            // internal, not read
  kRegionalDescendantsMinimum = 176,  // descendants minimum, regional
  kRegionalMinimumGeneral = 177, // regional minimum (43 + 176 + 201 + 202) on the general base
  kRegionalMinimumSavings = 178, // regional minimum on the savings base
  kStateSavingsTaxOnMinimum = 179,     // state savings scale on slot 119
  kRegionalSavingsTaxOnMinimum = 180,  // regional savings scale on slot 178
  kUnused181 = 181,              // never filled
  kGeneralGainsOther = 182,      // D6.V16 + F2.V6 + V7 + V8 + V17 + V25 + V26
  kSavingsCapitalD6V7 = 183,     // D6.V7 (capital income in the savings base)
  kCapitalNegativeOffset = 184,  // negative capital balance offset against gains (25 %)
  kPendingF4V15 = 185,           // F4.V15, pending balance
  kPendingF4V21 = 186,           // F4.V21, pending balance
  kApplied185Gains = 187,        // applied part of 185 against gains
  kApplied186Capital = 188,      // applied part of 186 against capital income
  kApplied186Gains = 189,        // applied part of 186 against gains
  kApplied185Capital = 190,      // applied part of 185 against capital income
  kUnused191 = 191,              // never filled
  kGainsNegativeOffset = 192,    // negative gains balance offset against capital income (25 %)
  kApplied152Gains = 193,        // applied part of 152 against gains
  kApplied152Capital = 194,      // applied part of 152 against capital income
  kApplied146Gains = 195,        // applied part of 146 against gains
  kApplied146Capital = 196,      // applied part of 146 against capital income
  kPendingAgainstGains = 197,    // pending balance 145 offset against the positive slot 27
  kPendingAgainstIncome = 198,   // pending balance 145 offset against slot 25 (25 %)
  kGeneralLossOffset = 199,      // negative general gains balance offset against slot 25 (25 %)
  kUnused200 = 200,              // never filled
  kRegionalAscendantsMinimum = 201,  // ascendants minimum, regional
  kRegionalDisabilityMinimum = 202,  // disability minimum, regional
  kCopy147 = 203,                // copy of 147 before the offsets
  kCopy185 = 204,                // copy of 185 before the offsets
  kCopy174 = 205,                // copy of 174 before the offsets
  kCopy186 = 206,                // copy of 186 before the offsets
  kCopy145 = 207,                // copy of 145 before the offsets
  kUnused208 = 208,              // never filled
  kCopy150 = 209,                // copy of 150 before the offsets
  // Family deductions (J4) and the result.
  kFamilyKind4V1 = 210,          // J4 kind 4: V1 (subtracted)
  kFamilyKind4V2 = 211,          // J4 kind 4: V2 (added)
  kFamilyKind5V1 = 212,          // J4 kind 5: V1 (subtracted)
  kFamilyKind5V2 = 213,          // J4 kind 5: V2 (added)
  kFamilyKind23V1 = 214,         // J4 kinds 2 and 3: V1 (subtracted)
  kFamilyKind23V2 = 215,         // J4 kinds 2 and 3: V2 (added)
  kFamilyKind6V1 = 216,          // J4 kind 6: V1 (subtracted)
  kFamilyKind6V2 = 217,          // J4 kind 6: V2 (added)
  kFamilyKind4V3 = 218,          // J4 kind 4: V3 (added)
  kFamilyKind5V3 = 219,          // J4 kind 5: V3 (added)
  kResult = 220,                 // result of the return (88 less family deductions, plus advances)
  kPendingF4V13 = 221,           // F4.V13, pending balance
  kPendingF4V19 = 222,           // F4.V19, pending balance
  kApplied221Gains = 223,        // applied part of 221 against gains
  kApplied221Capital = 224,      // applied part of 221 against capital income
  kApplied222Gains = 225,        // applied part of 222 against gains
  kApplied222Capital = 226,      // applied part of 222 against capital income
  kAnnexRemainderFirst = 227,    // 227..238: running remainders of the annex pages 22 to 24
  kAnnexRemainderLast = 238,
  kPendingF4V14 = 239,           // F4.V14, pending balance
  kPendingF4V20 = 240,           // F4.V20, pending balance
  kApplied239Gains = 241,        // applied part of 239 against gains
  kApplied239Capital = 242,      // applied part of 239 against capital income
  kApplied240Gains = 243,        // applied part of 240 against gains
  kApplied240Capital = 244,      // applied part of 240 against capital income
  kMaternityV4 = 245,            // J4 kind 1: V4 (subtracted in 220)
  kFamilyKind7V1 = 246,          // J4 kind 7: V1 (subtracted)
  kFamilyKind7V2 = 247,          // J4 kind 7: V2 (added)
  kDeductionDc16 = 248,          // A_DC[16] (part of slot 73)
};
inline constexpr int kCount = 248;
}  // namespace liq

// ---------------------------------------------------------------------------
// A_LIQUIPAT and A_CLAVE: wealth totals and presence marks by wealth key.
// The index is the position of the key in kWealthKeys (two characters each).
namespace pat {
inline constexpr char kWealthKeys[] = "A B C1C2C3D E1E2F1F2F3F4F5G H I J K L M N O DEF6";
enum Slot : int {
  kKeyA = 1,    // "A ": real estate (reduced by the exempt habitual dwelling)
  kKeyB = 2,    // "B "
  kKeyC1 = 3,   // "C1"
  kKeyC2 = 4,   // "C2"
  kKeyC3 = 5,   // "C3": exempt, left out of the total assets
  kKeyD = 6,    // "D "
  kKeyE1 = 7,   // "E1"
  kKeyE2 = 8,   // "E2"
  kKeyF1 = 9,   // "F1"
  kKeyF2 = 10,  // "F2"
  kKeyF3 = 11,  // "F3"
  kKeyF4 = 12,  // "F4"
  kKeyF5 = 13,  // "F5": exempt, left out of the total assets
  kKeyG = 14,   // "G "
  kKeyH = 15,   // "H "
  kKeyI = 16,   // "I "
  kKeyJ = 17,   // "J "
  kKeyK = 18,   // "K "
  kKeyL = 19,   // "L "
  kKeyM = 20,   // "M "
  kKeyN = 21,   // "N "
  kKeyO = 22,   // "O "
  kDebts = 23,  // "DE": debts, subtracted from the total assets
  kKeyF6 = 24,  // "F6": counted for the filing obligation only
};
inline constexpr int kCount = 24;
// Slot of a two-character wealth key, or 0 when the key is not in the list.
constexpr int SlotOfKey(char a, char b) {
  for (int i = 0; i < kCount; ++i) {
    if (kWealthKeys[2 * i] == a && kWealthKeys[2 * i + 1] == b) return i + 1;
  }
  return 0;
}
}  // namespace pat

// ---------------------------------------------------------------------------
// A_APARTADO: presence flags of kinds of income items (1 = present).
namespace apartado {
enum Flag : int {
  kWork = 1,                 // any A item
  kRealEstateLetV5 = 2,      // a B item with V5 > 0
  kCapitalC1 = 3,            // any C1 item
  kBusinessD1 = 4,           // any D1 item
  kBusinessD2 = 5,           // any D2 item
  kBusinessD4 = 7,           // any D4 item
  kBusinessD5 = 8,           // any D5 item
  kAttributedD6 = 9,         // any D6 item
  kCapitalC2 = 13,           // any C2 item
  kImputedE2 = 14,           // any E2 item
  kImputedE3 = 15,           // any E3 item
  kImputedE4 = 16,           // any E4 item
  kImputedE5 = 17,           // any E5 item
  kGainsF2 = 19,             // any F2 item
  kFamilyJ4 = 20,            // J4 items whose V1..V4 do not sum to 0
  kGainsF3Other = 21,        // an F3 item whose kind is not "0", "8" or "D"
  kGainsF5 = 22,             // any F5 item
  kF4Savings = 23,           // an F4 item with V2 + V3 > 0
  kF4General = 24,           // an F4 item with V7 > 0
  kGainsF3Kind0 = 25,        // an F3 item of kind "0"
  kGainsF5Annex = 26,        // any F5 item
  kPlans = 27,               // A items with V6 + V18 > 0, or J1 items with an amount
  kPensionsJ2 = 28,          // any J2 item
  kAnnuitiesJ3 = 29,         // any J3 item
  kCarriedM4 = 30,           // M4 items with a non-zero amount
  kCarriedM5 = 31,           // any M5 item
  kDonationsOd = 32,         // OD items with a non-zero base
  kOtherDataDc = 33,         // any DC item
  kRegionalDa = 34,          // any DA item
  kRealEstate = 35,          // any B item
  kGainsF3Kind8 = 36,        // an F3 item of kind "8"
  kF4Carried = 38,           // an F4 item with V11..V17 summing > 0
  kGainsF3Kind9 = 39,        // an F3 item of kind "9"
  kGainsF3V30 = 40,          // an F3 item with V30 > 0
  kGainsF3KindD = 41,        // an F3 item of kind "D"
  kRealEstateExpenses = 42,  // B items with expenses (V30 + V31 + V32 + V33 - V22 + V11 > 0)
  kPending145 = 43,          // slot 145 > 0 after the F4 items
  kPendingGains = 44,        // slots 147 + 185 + 146 + 221 > 0
  kPendingCapital = 45,      // slots 174 + 186 + 152 + 222 > 0
  kPendingGeneralLosses = 46,  // slot 150 > 0
};
inline constexpr int kCount = 46;
}  // namespace apartado

// A_PAGINA (24 pages of the income form) and A_PAGINAPA (10 pages of the
// wealth form): element n is 1 when page n carries data and is shown/printed.
namespace pagina {
inline constexpr int kIncomePages = 24;
inline constexpr int kWealthPages = 10;
}  // namespace pagina

// ---------------------------------------------------------------------------
// A_DED_SDO / A_DED_APL: carried-forward deduction balances and the part of
// each applied this year (same index). Slots 1..92 are used.
namespace ded {
inline constexpr int kCount = 96;
inline constexpr int kM4V3First = 1;    // slots 1..77 = M4.V3 .. M4.V79
inline constexpr int kM4V3Last = 77;
inline constexpr int kM4V1 = 78;        // M4.V1
inline constexpr int kM4V2 = 79;        // M4.V2
inline constexpr int kM4V80First = 80;  // slots 80..84 = M4.V80 .. M4.V84
inline constexpr int kM4V84 = 84;       // M4.V84 (decides the 25 % / 50 % share)
// Slots 85..92 = M5.V1, M5.V2, M5.V4, M5.V3, M5.V5, M5.V6, M5.V7, M5.V8
// (V3 and V4 swapped at 87/88).
inline constexpr int kM5First = 85;
inline constexpr int kM5Last = 92;
}  // namespace ded

// A_OD_BASE: deduction bases of OD items and regional deductions of DA items.
namespace odbase {
inline constexpr int kCount = 45;
// Slots 1..6 and 9..13 = sums of OD.V1..V6 and OD.V9..V13; 7 and 8 stay empty.
enum Slot : int {
  kOd1 = 1, kOd2 = 2, kOd3 = 3, kOd4 = 4, kOd5 = 5,
  kOd6Rental = 6,        // rental base (transitional regime)
  kOd8 = 8,              // base of slot 61 (never filled by the items)
  kOd9 = 9, kOd10 = 10, kOd11 = 11, kOd12 = 12, kOd13 = 13,
  kRecurrent40 = 14,     // 40 when an OD item carries the donation rate 40 in V27
  kRecurrent35 = 15,     // 35 when an OD item carries 35 in V28
  kRegionalFirst = 17,   // 17..43 = sums of DA.V1 .. DA.V27
  kRegionalLast = 43,
};
}  // namespace odbase

// A_DC: sums of the DC items, slot n = sum of DC.Vn (n = 1 to 30).
namespace dc {
inline constexpr int kCount = 30;
enum Slot : int {
  kSavingsDoubleTaxAmount = 1,   // savings income taxed abroad (at the savings average rate)
  kSavingsDoubleTaxLimit = 2,    // cap of that deduction
  kGeneralDoubleTaxAmount = 3,   // general income taxed abroad (at the general average rate)
  kGeneralDoubleTaxLimit = 4,    // cap of that deduction
  kDc6 = 6,                      // amount of slot 72
  kAddedToTax7 = 7,              // -> slot 76
  kAddedToTax8 = 8,              // -> slot 77
  kExemptWithProgression = 9,    // -> slot 105
  kAtTotalAverageRate = 13,      // -> slot 116
  kDc14 = 14,                    // -> slot 117
  kDc15 = 15,                    // cap base of slot 116
  kDc16 = 16,                    // -> slot 248
  kWithheld19 = 19,              // -> slot 171
  kAddedToTax20 = 20,            // -> slots 136..139 (20..23)
  kAddedToTax23 = 23,
  kAtGeneralAverageRate = 24,    // -> slot 140
  kGeneralAverageRateLimit = 25, // cap of slot 140
  kPreviousSelfAssessment = 26,  // -> slot 143
  kWithheld30 = 30,              // -> slot 151
};
}  // namespace dc

}  // namespace declarix::calc
