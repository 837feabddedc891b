// The wealth-tax submission file (model 714, tax year 2018): its name, its
// envelope, its page blocks (IMPPA1 to IMPPA10 and the payment document
// IMPPAD), the register INTERPAT, and the preparation of one family's
// files.
//
// Name: "714" + family (3 digits) + "_" + declarant digit + ".PAT", in the
// folder \AEAT\714\ of the drive root; INTERPAT keeps "\AEAT\714\714007_1.PAT".
// The file is Windows-1252 text on a single line WITHOUT a line terminator
// (the agency's import of model 714 takes it so, unlike model 100):
//
//   | part                 | length | content                              |
//   |----------------------|--------|--------------------------------------|
//   | envelope open        | 17     | "<T714020180A0000>"                  |
//   | auxiliary open       | 5      | "<AUX>"                              |
//   | reserved             | 30     | blanks                               |
//   | language             | 1      | MMEMLENGU: E, C, G or V (default E)  |
//   | reserved             | 39     | blanks                               |
//   | program version      | 4      | "1.00"                               |
//   | reserved             | 4      | blanks                               |
//   | developer's NIF      | 9      | kDeveloperNif                        |
//   | reserved             | 213    | blanks                               |
//   | auxiliary close      | 6      | "</AUX>"                             |
//   | page blocks          | varies | pages 01 to 10, then 11              |
//   | envelope close       | 18     | "</T714020180A0000>"                 |
//
// A page block (one per sheet): "<T714" + page (2 digits) + "000>", the
// sheet mark (blank on the first sheet, "C" on the others), the page's
// boxes, 286 blanks (page 01) or 300 (the others), "</T714" + page + "000>".
// Pages 01, 09, 10 and 11 are always written; 02 to 08 when the wealth
// liquidation flags them (A_PAGINAPA). Page contents per sheet: 01 807, 02
// 1410, 03 1730, 04 2128, 05 2065, 06 1305, 07 1742, 08 1778, 09 390, 10
// 316, 11 127 characters.
//
// Pages 02 to 08 list the items class by class, a fixed number of slots per
// class and sheet; a class with more items goes on complementary sheets,
// and the page has as many sheets as its fullest class needs. Class totals
// are written on the first sheet (zeros on the others). For declarants 1
// and 2 the couple's common items come first, each at half its value.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "calc/patrimonio.h"
#include "forms/family_records.h"
#include "forms/field_writer.h"
#include "platform/status.h"
#include "store/session.h"

namespace declarix::forms {

inline constexpr char kWealthOpening[] = "<T714020180A0000>";   // 17
inline constexpr char kWealthClosing[] = "</T714020180A0000>";  // 18
inline constexpr int kWealthAuxBeforeLanguage = 30;
inline constexpr int kWealthAuxAfterLanguage = 39;
inline constexpr char kWealthFolder[] = "AEAT/714";
inline constexpr char kWealthRegisterPrefix[] = "\\AEAT\\714\\";
// The page number of the payment document.
inline constexpr int kWealthPaymentPage = 11;

// "714007_1.PAT". REQUIRES: 0 <= family <= 999, 0 <= declarant <= 9.
std::string WealthFileName(int family, int declarant);
// "\AEAT\714\714007_1.PAT": the TEXTO of the register record.
std::string WealthRegisterText(int family, int declarant);
// root + "/AEAT/714".
std::string WealthSubmissionDir(const std::string& root_dir);
// Envelope open and auxiliary block (328 characters) with the language of
// the settings ("E" when it is not one of E, C, G, V).
std::string WealthEnvelopeStart(std::string_view language);
// "<T71402000>" and "</T71402000>".
std::string WealthOpenTag(int page);
std::string WealthCloseTag(int page);
// The working date's month as the form writes it: "ENERO" ... "DICIEMBRE".
const char* SpanishMonth(int month);

// The wealth return being written: the liquidation of the declarant just
// computed (F_REDCALPA and F_PATINGRE), its items and the family's records.
struct WealthReturn {
  const Session& s;  // A_LIQUIPAT, A_PAGINAPA, the M... of the liquidation
  const FamilyRecords& records;
  int declarant = 1;  // 1 to 8
  // The items in the order of PATRI18.NDX: for the spouses the couple's
  // common items (half) first, then the declarant's own.
  std::vector<calc::WealthItem> items;
  Date today;                    // the working date (MFECHA)
  std::string language = "E";    // MMEMLENGU

  const ListaRecord& Declarant() const;
  Money Slot(int n) const { return s.A_LIQUIPAT[static_cast<size_t>(n)]; }
  // P: the declarant's CUOTAEFE, 0 when negative; R: MCUOING - P, 0 when
  // negative.
  Money P() const;
  Money R() const;
  // The first 22 characters of the declarant's "BA" item, "" without one.
  std::string Account() const;
};

// One sheet of a page being written.
struct WealthPage {
  SubmissionLine& line;
  int MPAGACTU = 1;  // the sheet being written
  int MPAGCOMP = 1;  // the sheets the page needs (set on the first call)
};

using WealthPageRoutine = void (*)(const WealthReturn&, WealthPage&);

void IMPPA1(const WealthReturn& r, WealthPage& p);
void IMPPA2(const WealthReturn& r, WealthPage& p);
void IMPPA3(const WealthReturn& r, WealthPage& p);
void IMPPA4(const WealthReturn& r, WealthPage& p);
void IMPPA5(const WealthReturn& r, WealthPage& p);
void IMPPA6(const WealthReturn& r, WealthPage& p);
void IMPPA7(const WealthReturn& r, WealthPage& p);
void IMPPA8(const WealthReturn& r, WealthPage& p);
void IMPPA9(const WealthReturn& r, WealthPage& p);
void IMPPA10(const WealthReturn& r, WealthPage& p);
void IMPPAD(const WealthReturn& r, WealthPage& p);
// The routine of page 1 to 11.
WealthPageRoutine WealthPageRoutineOf(int page);

// The items of one section of pages 02 to 08, in file order: a stored class
// ("C1"), or for class "A " the habitual dwelling ("AH": use "H") and the
// other urban property ("AU").
std::vector<const calc::WealthItem*> SectionItems(const WealthReturn& r, std::string_view section);
// F_CONTAVAR: the larger of `sheets` and the sheets the section needs with
// `slots` items a sheet.
int F_CONTAVAR(const WealthReturn& r, int sheets, int slots, std::string_view section);

// The whole file (no line terminator). InvalidArgument when a figure does
// not fit its box: no file is written with a cut figure.
Status BuildWealthLine(const WealthReturn& r, std::string* line);

// F_FICHEPAT: writes the file of the return (under a temporary name, then
// renamed) into root/AEAT/714/ and appends its name to INTERPAT, which must
// be open (OpenWealthRegister). *path receives the file written.
Status F_FICHEPAT(Session& s, const WealthReturn& r, std::string* path);
// INTERPAT opened exclusively in work area 10 (created when missing): one
// workstation at a time prepares wealth files.
Status OpenWealthRegister(Session& s);
// Forces the register to disk and closes it; selects work area 5.
Status CloseWealthRegister(Session& s);

// The preparation of one family's wealth files: for each declarant of
// `keys` (digits 1 to 8) the wealth return is computed (both steps) and its
// file written. Files that could not be written are listed in `failed`
// with the reason and the others still written.
struct WealthOutcome {
  std::vector<std::string> written;
  std::vector<std::pair<int, Status>> failed;  // declarant, why
  bool Failed(int declarant) const;
};
Status PrepareWealthFiles(Session& s, int family, std::string_view keys,
                          const std::function<void(const std::string&)>& progress,
                          WealthOutcome* outcome);

}  // namespace declarix::forms
