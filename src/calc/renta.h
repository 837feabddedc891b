// The income-tax return of one declarant or the joint return of a family,
// and the wealth-tax return of one declarant, computed from a family read
// into memory (items.h).
//
// F_REDCALRE is the first half: it accumulates the items of the declarants
// of the return (the couple's common items, declarant 0, at 0.50 in each
// spouse's part) and derives net work income, the taxable bases, the
// welfare-plan reductions, the offsets of the savings base, the
// withholdings, the filing obligation and the pages that carry data.
// F_CALCUDED is the second half: minimums, work-income reduction, offsets of
// the general base, then the liquid bases, scales, deductions and result
// (minimos.h, liquida.h, cuota.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "calc/items.h"
#include "calc/patrimonio.h"
#include "store/session.h"

namespace declarix::calc {

// Where the liquidation takes the reductions and the bases of the first
// half from.
enum class CalcMode {
  // "SI": from the vector as the driver has just left it (viewers, printers;
  // the figures of the children who file come from their own driver run).
  kVector,
  // "NO": from the figures stored on LISTA18 when the returns were finished
  // (BASEGEN, BASEESP, REDULIM, REDULIQ, RETENCION, ANUHIJOS; the children's
  // BASEGEN, BASEESP and OBLDEC).
  kStored,
};

// First half, for the declarant string `decls` ("1", "2", "12", "1234"; never
// "0"). Reads MMENUDECLA (a leading "0": the family has common items) and
// MOBLDEC, MCLADEC as the caller left them.
void F_REDCALRE(Session& s, const FamilyData& f, std::string_view decls);

// Second half, right after F_REDCALRE with the same string; `declarant` is
// the return's declarant (1 to 8), or 0 for the joint return.
void F_CALCUDED(Session& s, const FamilyData& f, std::string_view decls, int declarant,
                CalcMode mode);

// Region of a return: for the joint return the family's (head record); for a
// declarant the region of the declarant's own record, the family's when
// that is 0 (children's records, a spouse living in the family's region).
int ReturnRegion(const FamilyData& f, int declarant);

// Declarant string of a return: the digit, or for the joint return (0) the
// family's declarants without the leading "0".
std::string ReturnDeclarants(const FamilyData& f, int declarant);

// The whole income return as the viewer computes it: sets MNUMERO,
// MMENUDECLA, MCOMUNIDAD, MCONYUCOM, MPERITRA, MOBLDEC "-" and MCLADEC "O",
// then runs both halves.
void ComputeIncomeReturn(Session& s, const FamilyData& f, int declarant, CalcMode mode);

// The wealth items of declarant `decl` (1 to 8) with, for the spouses of a
// family with common items, those of declarant 0 first at 0.50.
Status ReadWealthReturnItems(table::WorkAreas& areas, const FamilyData& f, int decl,
                             std::vector<WealthItem>* items);

// Both wealth steps for declarant `decl` with its stored figures: F_REDCALPA
// on `items`, then F_PATINGRE.
void ComputeWealthReturn(Session& s, const FamilyData& f, int decl,
                         std::span<const WealthItem> items);

}  // namespace declarix::calc
