// Small pieces shared by the form pages of the annexes and of pages 9 to 24:
// texts of an item by position, NIF boxes, state and regional halves, the
// totals and the six slots of a section, and the person of a sheet.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "base/money.h"
#include "base/text.h"
#include "forms/field_writer.h"
#include "forms/gather.h"
#include "forms/pages.h"

namespace declarix::forms::kit {

constexpr int kReservedPage = 600;
constexpr int kAccountWidth = 22;
constexpr int kAccountBox = 34;

using ::declarix::Trim;
// Text positions `from` (from 1) to `from` + `len` - 1 of `text`, blank
// where the text is shorter.
std::string Slice(std::string_view text, int from, int len);
bool Blank(std::string_view t);
// A NIF kept in an item's text: trimmed and zero-padded on the left to 9
// characters; "" when blank.
std::string PaddedNif(std::string_view raw);
// A NIF box of 9: the padded NIF, or 9 blanks (nothing without `include`).
void NifBox(SubmissionLine& l, std::string_view raw, bool include = true);

// The state share of an amount (half, rounded to the cent) and the regional
// rest; both written as two amount boxes.
Money Half(Money m);
void HalfAndRest(SubmissionLine& l, Money m);
// The amount when it is above 0, else 0.
Money Positive(Money m);

// A date kept as text in an item (day-month-year, "dd-mm-yy" as the entry
// screens store it, or eight digits ddmmyyyy); empty when it is not a day.
Date TextDate(std::string_view text);
// A date box: ddmmyyyy, or "00000000" for an empty date.
void DateBox(SubmissionLine& l, Date d);

// The account box of 34: "ES", the 22 characters of the account and 10
// blanks; 34 blanks without an account.
void AccountBox(SubmissionLine& l, const std::string& account);

// The scope of the gatherers for a return.
GatherScope Scope(const FormReturn& r);

// Values 1 to 35 of one slot.
using Values = std::array<Money, SlotSheet::kValues + 1>;

// The totals of a section over the return's persons (every item, with the
// gatherers' shares): values 1 to 35.
Values Totals(const GatherScope& g, std::string_view declarants, std::string_view apartado,
              std::string_view filter);

// The six slots of a section as the form pages list it: items 1 to 5 in
// slots 1 to 5 with their own text; slot 6 holds item 6, or with more
// items the sum of items 6 and later under "RESUMEN DE RESTANTES".
struct SixSlots {
  int count = 0;                   // items in the section
  std::array<std::string, 7> text;  // 1..6 (60 blanks when empty)
  std::array<Values, 7> v{};
  Money Total(int n) const;  // value n summed over the six slots
};
SixSlots GatherSix(const GatherScope& g, std::string_view declarants, std::string_view apartado);

// The `k`-th item of a section that passes `filter` (one item per sheet of
// F_IMPRLIN).
SlotSheet ItemOf(const GatherScope& g, std::string_view declarants, std::string_view apartado,
                 std::string_view filter, int k);
// Every item of a section that passes `filter`, in the gatherers' order:
// owner code, text and values (with the gatherers' shares).
struct ListedItem {
  std::string code;
  std::string text;
  Values v{};
};
std::vector<ListedItem> AllItems(const GatherScope& g, std::string_view declarants,
                                 std::string_view apartado, std::string_view filter);

// F_CONTAELE and F_CONTADEC, answering 0 at once for a section the family
// has no item of.
int CountItems(const GatherScope& g, std::string_view declarants, std::string_view apartado,
               int slots, std::string_view filter);
int CountPersons(const GatherScope& g, std::string_view declarants, std::string_view apartado,
                 int slots, std::string_view filter);

// The person of sheet `sheet` for a section and filter (F_IMPRDEC with one
// slot): owner code in A_DECLA[1] ("0" without), values summed in slot 1.
SlotSheet PersonOf(const GatherScope& g, std::string_view declarants, std::string_view apartado,
                   std::string_view filter, int sheet);

// The entry of a per-person array for the person of an owner code ("2"
// declarant, "3" spouse, declarant + 1 for a child) on a return of
// `declarants`; 0 for "0" or "1" or a person outside the return.
Money EntryOfOwner(const std::vector<Money>& a, std::string_view owner, std::string_view menuvis);
// Entry `position` (from 1) of a per-person array; 0 outside.
Money Entry(const std::vector<Money>& a, int position);

}  // namespace declarix::forms::kit
