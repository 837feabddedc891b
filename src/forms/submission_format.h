// The income-return submission file (model 100, tax year 2018): the one
// place that knows its name, its envelope, its page tags and page order.
//
// Name: "100" + family (3 digits) + "_" + declarant digit ("0" joint) +
// ".REN", in the folder \AEAT\100\ of the drive root. The register INTERREN
// keeps the full name "\AEAT\100\100005_0.REN" (characters 11-22 are the
// bare name).
//
// The file is one line of Windows-1252 text ended by CR LF:
//
//   | Part                         | Length | Content                        |
//   |------------------------------|--------|--------------------------------|
//   | opening of the declaration   | 17     | "<T100020180A0000>"            |
//   | auxiliary block, start       | 5      | "<AUX>"                        |
//   | reserved                     | 70     | blanks                         |
//   | program version              | 4      | "1.00"                         |
//   | reserved                     | 4      | blanks                         |
//   | developer's tax number       | 9      | kDeveloperNif                  |
//   | reserved                     | 213    | blanks                         |
//   | auxiliary block, end         | 6      | "</AUX>"                       |
//   | page records                 | varies | in page order (below)          |
//   | closing of the declaration   | 18     | "</T100020180A0000>"           |
//   | end of line                  | 2      | CR LF                          |
//
// A page record: "<T100" + tag (2 digits) + "000>", the sheet box (blank on
// a page's first sheet, "C" on each further one, always blank on page 20),
// the page's boxes, "</T100" + tag + "000>".
//
// Page order "1 2 3 ... 24D"; a page is written when its flag in A_PAGINA
// is set (page 1 always is), page D always. Tags:
//   | page     | tag                                                      |
//   |----------|----------------------------------------------------------|
//   | 1        | 01, then 02 (and 03 with a complementary-return code)    |
//   | 2        | 04                                                       |
//   | 3 to 19  | page + 2 (05 to 21)                                      |
//   | 20       | 22, then 23                                              |
//   | 21       | by region: above 16 -> 29, 12-16 -> 28, 9-11 -> 27,      |
//   |          | 6-8 -> 26, 4-5 -> 25, otherwise 24                       |
//   | 22 23 24 | 32 33 34                                                 |
//   | D        | 35                                                       |
#pragma once

#include <string>
#include <string_view>

namespace declarix::forms {

inline constexpr char kOpening[] = "<T100020180A0000>";   // 17 characters
inline constexpr char kClosing[] = "</T100020180A0000>";  // 18 characters
static_assert(sizeof kOpening - 1 == 17 && sizeof kClosing - 1 == 18);
inline constexpr char kAuxStart[] = "<AUX>";
inline constexpr char kAuxEnd[] = "</AUX>";
inline constexpr char kProgramVersion[] = "1.00";
// The tax number of whoever distributes the program (replaced by the
// distributor's own on delivery).
inline constexpr char kDeveloperNif[] = "A00000000";
inline constexpr int kAuxReservedBefore = 70;
inline constexpr int kAuxReservedMiddle = 4;
inline constexpr int kAuxReservedAfter = 213;
inline constexpr char kLineEnd[] = "\r\n";

// The pages of the form in file order, two characters each.
inline constexpr char kPageList[] = "1 2 3 4 5 6 7 8 9 101112131415161718192021222324D ";
inline constexpr int kPageD = 25;  // page D's place after page 24

// The folder of the files under the drive root, and the register's prefix.
inline constexpr char kSubmissionFolder[] = "AEAT/100";
inline constexpr char kRegisterPrefix[] = "\\AEAT\\100\\";  // 10 characters

// "100005_0.REN". REQUIRES: 0 <= family <= 999, 0 <= declarant <= 9.
std::string SubmissionFileName(int family, int declarant);
// "\AEAT\100\100005_0.REN": the TEXTO of the register record.
std::string RegisterText(int family, int declarant);
// The bare file name of a register record (characters 11-22 of TEXTO),
// when it is a submission file name this program writes ("100nnn_d.REN");
// false for anything else, so that no other file is ever deleted.
bool RegisterFileName(std::string_view texto, std::string* bare);
// root + "/AEAT/100".
std::string SubmissionDir(const std::string& root_dir);

// The tag of a page record (page 1 to 24, or kPageD), by region for 21.
int PageTag(int page, int region);
// "<T10001000>" and "</T10001000>".
std::string OpenTag(int tag);
std::string CloseTag(int tag);
// The whole envelope before the first page record: opening and auxiliary
// block (328 characters).
std::string EnvelopeStart();
// The same for any model: `opening` and the auxiliary block whose first
// kAuxReservedBefore characters are `head` (blank-padded or cut).
std::string EnvelopeStart(std::string_view opening, std::string_view head);

}  // namespace declarix::forms
