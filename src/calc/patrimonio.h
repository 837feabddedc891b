// Wealth tax of one declarant, in two steps.
//
// F_REDCALPA totals the wealth items by key into A_LIQUIPAT, exempts the
// habitual dwelling, decides the filing obligation, subtracts the exempt
// minimum and applies the wealth scale (F_CUOPATRI): MTOTBIE, MBASIMP,
// MDEDGEN, MBASLIQ, MCUOINT. F_PATINGRE then applies the joint limit with the
// income tax, the deductions for tax paid abroad and for Ceuta and Melilla
// and the regional bonuses: MCUOING, the tax to pay.
//
// Both work on figures handed in by the caller (the items and record fields
// read from the tables), so they read no table themselves.
#pragma once

#include <span>
#include <string>

#include "base/money.h"
#include "calc/scale.h"
#include "store/session.h"

namespace declarix::calc {

// One wealth item as read from RENTA18 (wealth index).
struct WealthItem {
  std::string clave;      // CLAVE, two characters ("A ", "C1", "DE")
  Money valor{};          // VALOR
  bool dwelling = false;  // text position 2 is "H": habitual dwelling
  bool half = false;      // held under declarant 0 and counted at 0.50
  std::string texto;      // TEXTO (the viewer and the submission file list it)
};

// Fields of the declarant's LISTA18 record read by the first step.
struct WealthDeclarant {
  int region = 0;           // COMUNIDAD
  char disability = ' ';    // DECLADIS
  char nonresident = ' ';   // DECLAEXT: "+", "1", "3" real obligation
  Money exempt_for_rate{};  // BIENEXTR: exempt assets counted for the rate
};

// True for DECLAEXT "+", "1" and "3" (taxed by real obligation).
bool WealthRealObligation(char declaext);

// Full wealth tax (MCUOINT) of the liquid base MBASLIQ in the wealth scale of
// `region`, with the exempt assets MBIENEXTR counted for the rate. Returns
// the bracket of MBASLIQ + MBIENEXTR (for the page that shows it).
ScaleResult F_CUOPATRI(Session& s, int region);

// First step: clears and fills A_LIQUIPAT, A_CLAVE, A_PAGINAPA, MSUMVIVHAB,
// MSUMVIVEXE, MTOTBIE, MBASIMP, MOBLDEC, MDEDGEN, MBASLIQ, MBIENEXTR,
// MCATALAN and MCUOINT. Items of keys outside the key list are ignored.
void F_REDCALPA(Session& s, const WealthDeclarant& d, std::span<const WealthItem> items);

// What the second step reads besides MBASIMP, MBASLIQ and MCUOINT of the
// declarant (as stored by the first step).
struct WealthLimitInput {
  int region = 0;              // COMUNIDAD
  char nonresident = ' ';      // DECLAEXT
  char income_return = ' ';    // ELEDECLAR of the head record: "C" joint
  Money tax_paid_abroad{};     // CUOTAEXT
  Money base_abroad{};         // BASEEXT
  Money base_ceuta_melilla{};  // BASECEU
  Money base_no_income{};      // BASENO: assets that produce no income
  Money bonus_galicia{};       // BIENVAL (region 11)
  Money bonus_declared{};      // BIENCAT (regions 2, 3, 4, 9)
  // Income-tax figures of the limit: the declarant's, or for a joint income
  // return those of the head record.
  Money income_tax{};        // PATCUOTR
  Money income_bases{};      // PATGENER
  Money income_dividends{};  // PATDIVIR
  Money savings_base{};      // BASAHORRO
  Money savings_tax{};       // CUOAHORRO
  // Joint income return only: totals of the family.
  Money family_base_no_income{};  // sum of BASENO over the family's records
  Money family_taxable_base{};    // total of the wealth taxable bases
  Money family_full_tax{};        // CUOTAPAT of the head record
};

// Second step: fills MTIPMED, MCUOEXT, MPOREXT, MDEDEXT, MBASCEU, MPORCEU,
// MDEDCEU, MPATGENER, MPATDIVIR, MBASAHORRO, MCUOIRP, MCUOAHORRO, MPARINT,
// MSUMCUO, MLIMIRP, MDEDEXC, MDEDLIM, MDEDEFE, MCUOEFE, MCUOMIN, MBIENVAL,
// MBIENCAT and MCUOING; sets MOBLDEC to "+" when there is tax to pay.
//
// The parts of the tax that fall on the assets in Ceuta and Melilla and on
// the assets that produce no income are in proportion to the taxable base
// MBASIMP (for a joint income return, the family's total taxable base).
void F_PATINGRE(Session& s, const WealthLimitInput& in);

}  // namespace declarix::calc
