// The form pages of the income return as records of the submission file.
//
// Each page routine writes its page's boxes, in the order of the agency's
// record design, with F_IMPR into the line being written, for one sheet
// (MPAGACTU). A routine whose sections need more sheets raises MPAGCOMP on
// its first call; the file writer then calls it again for each further
// sheet. The routines read the return being written (FormReturn): the
// liquidation vector left by the computation, the family's items with all
// their amounts, and the family's LISTA18 records.
//
// Shared rules: a box without data is still written (amounts thirteen "0",
// codes "0" or blank, texts blanks); totals go on sheet 1 only (0 on
// further sheets); percentages are whole hundredths (50.00 % -> 05000).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/money.h"
#include "calc/items.h"
#include "forms/family_records.h"
#include "forms/field_writer.h"
#include "store/session.h"

namespace declarix::table {
class WorkAreas;
}

namespace declarix::forms {

// One row of RENTABLA: every field as text and its type, by position from 1.
struct TaxRow {
  std::string clave;  // CLAVE, trimmed
  std::vector<std::string> fields;
  std::vector<char> types;
  std::string Field(int n) const {
    return n >= 1 && n <= static_cast<int>(fields.size()) ? fields[static_cast<size_t>(n - 1)] : "";
  }
  char Type(int n) const {
    return n >= 1 && n <= static_cast<int>(types.size()) ? types[static_cast<size_t>(n - 1)] : ' ';
  }
};
// The rows of RENTABLA (the module amounts and yield indices the pages of
// activities by modules read), in table order; none when it is not open.
// A run reads them once and hands them to every return it builds.
struct TaxTable {
  std::vector<TaxRow> rows;
};
TaxTable ReadTaxTable(table::WorkAreas* areas);

// The return being written.
struct FormReturn {
  const Session& s;                 // A_LIQUI, A_PAGINA, MCOMUNIDAD of the return
  const calc::FamilyData& family;   // items read with all their amounts
  const FamilyRecords& records;
  int declarant = 0;                // MDECLAR: 1 to 8, or 0 for the joint return
  std::string menudecla;            // MMENUDECLA: the family's declarant keys
  std::string menuvis;              // MMENUVIS: the return's declarants
  std::string mode = "6";           // MOPCION: "6" submission file
  bool suspende = false;            // MSUSPENDE: the family's SUSPENDE is "+" (spouses)
  // RENTABLA as the run read it; none: read from s.areas when a page needs it.
  const TaxTable* tabla = nullptr;

  bool Joint() const { return declarant == 0; }
  // The return's record: the declarant's, or the head record for the joint
  // return.
  const ListaRecord& ReturnRecord() const;
  Money Slot(int n) const { return s.A_LIQUI[static_cast<size_t>(n)]; }
  // The figures the computation derived from the vector.
  const IncomeFigures& Figures() const { return s.figures; }
};

// The page being written.
struct PageState {
  SubmissionLine& line;
  int MPAGACTU = 1;     // the sheet being written
  int MPAGCOMP = 1;     // the sheets the page needs
  std::string MPAGINA;  // page 1: "1B" while record 02 is open, "1C" once 03 is
};

using PageRoutine = void (*)(const FormReturn&, PageState&);

// The result of the return as page D and page 1 read it.
struct ReturnResult {
  Money R;              // slot 220, or with the spouse's suspended result
  bool suspended = false;  // R was computed with the suspension mark
  Money P;              // CUOTA of the return's record when slot 143 is not 0, else R
  std::string account;  // the 22 characters of the declarant's "BA" item ("" without)
  char fraccionar = ' ';  // FRACCIONAR of the return's record
};
ReturnResult ResultOf(const FormReturn& r);

// Page 1: records 01, 02 and, with a complementary-return code, 03.
void IMPR1(const FormReturn& r, PageState& p);
void IMPR1B(const FormReturn& r, PageState& p);
void IMPR1C(const FormReturn& r, PageState& p, char code);
// Page 2: record 04, one declarant per sheet.
void IMPR2(const FormReturn& r, PageState& p);
// Pages 3 to 8: other capital income and real estate (record 05),
// activities in direct estimation (06), by modules (07), agricultural by
// modules (08), income attributed by entities (09), imputed income and
// gains not from transfers (10).
void IMPRRO3(const FormReturn& r, PageState& p);
void IMPRRO4(const FormReturn& r, PageState& p);
void IMPRRO5(const FormReturn& r, PageState& p);
void IMPRRO6(const FormReturn& r, PageState& p);
void IMPRRO7(const FormReturn& r, PageState& p);
void IMPRRO8(const FormReturn& r, PageState& p);
// The module names of an activity by modules (its epigraph, text 28-33):
// the names (15 characters each) of the modules that the tax-table row of
// the epigraph gives an amount, joined in order; "" without a row.
std::string F_IMPMODUL(const FormReturn& r, std::string_view epigraph);
// The seventeen yield indices of an agricultural activity by modules, in
// ten-thousandths: all the number of its text from character 55 when text
// 33 is blank and text 34 is "+"; otherwise the tax-table rows of key "7"
// in order (their twelfth field when text 33 is "+", else the eleventh).
std::array<int64_t, 17> F_IMPAGRIC(const FormReturn& r, std::string_view text);
// Pages 13 to 16: reductions per person, bases and minimums (record 15),
// gross and net taxes (16), total tax, withholdings and disabled relatives
// (17), large family, result and regional share (18).
void IMPRRO13(const FormReturn& r, PageState& p);
void IMPRRO14(const FormReturn& r, PageState& p);
void IMPRRO15(const FormReturn& r, PageState& p);
void IMPRRO16(const FormReturn& r, PageState& p);
// Page D: the payment or refund document (796 characters of boxes).
void IMPRD(const FormReturn& r, PageState& p);

// Pages 9 to 12 and 17 (records 11 to 14 and 19): gains and losses,
// integration and offsets of the bases, plan reductions, the result of a
// complementary return and the spouse's suspended payment.
void IMPRRO9(const FormReturn& r, PageState& p);
void IMPRRO10(const FormReturn& r, PageState& p);
void IMPRRO11(const FormReturn& r, PageState& p);
void IMPRRO12(const FormReturn& r, PageState& p);
void IMPRRO17(const FormReturn& r, PageState& p);
// Pages 18 to 24 (annex records 20 to 34): state deductions, donations,
// business-incentive balances (page 20: records 22 and 23, the second by
// IMPR20B), regional deductions with the rental annex (page 21 closes its
// own records), amounts pending from earlier years.
void IMPRRO18(const FormReturn& r, PageState& p);
void IMPRRO19(const FormReturn& r, PageState& p);
void IMPRRO20(const FormReturn& r, PageState& p);
void IMPR20B(const FormReturn& r, PageState& p);
void IMPRRO21(const FormReturn& r, PageState& p);
void IMPRRO22(const FormReturn& r, PageState& p);
void IMPRRO23(const FormReturn& r, PageState& p);
void IMPRRO24(const FormReturn& r, PageState& p);

// The routine of a form page (1 to 24; 25 is page D), or nullptr while the
// page is not built. A return with a flagged page without its routine gets
// no file (see BuildSubmissionLine).
PageRoutine PageRoutineOf(int page);

}  // namespace declarix::forms
