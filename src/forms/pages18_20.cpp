// Pages 18 to 20 of the income return (annex records 20 to 23).
//
// Page 18 (record 20): the state deductions on the "OD" bases 1 to 6 with
// their bases worked back from the deduction (F_BAS_DE) and their state and
// regional halves; the lender of the dwelling loan, the companies invested
// in, the landlords of the rented dwelling (from the six slots of "OD").
// Page 19 (record 21): donations and the other "OD", "DC" and "M5" amounts.
// Page 20 (records 22 and 23): every carried-forward balance as balance,
// applied this year and left (balance 4 before balance 3); the record 22 is
// closed here and IMPR20B writes record 23, which the file writer closes.
#include "calc/slots.h"
#include "forms/page_kit.h"
#include "forms/submission_format.h"
#include "view/output.h"

namespace declarix::forms {

namespace {

using namespace calc::liq;

constexpr Rate k15{15, 100}, k20{20, 100}, k30{30, 100};

// Base, state half and regional rest of one deduction.
void Deduction(SubmissionLine& l, Money base, Money amount, Rate rate) {
  F_IMPR(l, view::F_BAS_DE(base, amount, rate));
  kit::HalfAndRest(l, amount);
}

bool HasNif(const std::string& text) { return !kit::Blank(kit::Slice(text, 21, 10)); }

Money Balance(const Session& s, int k) { return s.A_DED_SDO[static_cast<size_t>(k)].value_or(Money()); }
Money Applied(const Session& s, int k) { return s.A_DED_APL[static_cast<size_t>(k)].value_or(Money()); }

// Balance k: the balance, the part applied this year and what is left.
void Balance3(SubmissionLine& l, const Session& s, int k) {
  F_IMPR(l, Balance(s, k));
  F_IMPR(l, Applied(s, k));
  F_IMPR(l, Balance(s, k) - Applied(s, k));
}

}  // namespace

void IMPRRO18(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = kit::Scope(r);
  const kit::Values T = kit::Totals(g, r.menuvis, "OD", "OD");
  const kit::SixSlots six = kit::GatherSix(g, r.menuvis, "OD");
  auto slot = [&r](int n) { return r.Slot(n); };
  Deduction(l, T[2], slot(kDeductionOd2), k15);
  Deduction(l, T[3], slot(kDeductionOd3), k15);
  Deduction(l, T[4], slot(kDeductionOd4), k15);
  Deduction(l, T[1], slot(kDeductionOd1), k20);
  kit::HalfAndRest(l, slot(kDeductionOd2) + slot(kDeductionOd3) + slot(kDeductionOd4) +
                          slot(kDeductionOd1));
  // The builder of the dwelling: the first slot with a NIF and a dwelling base.
  int builder = 0;
  for (int k = 1; k <= 6 && !builder; ++k) {
    const auto& v = six.v[static_cast<size_t>(k)];
    if (HasNif(six.text[static_cast<size_t>(k)]) && v[2] + v[3] + v[4] > Money()) builder = k;
  }
  F_IMPR(l, builder ? six.v[static_cast<size_t>(builder)][30] : Money());
  F_IMPR(l, builder ? kit::PaddedNif(kit::Slice(six.text[static_cast<size_t>(builder)], 21, 10))
                    : "",
         9);
  // The summary of items 6 and later is no item: it has no date, loan,
  // percentage or landlord of its own.
  const int items = six.count > 6 ? 5 : 6;
  // The dwelling's loan: the first slot with an acquisition base.
  int loan = 0;
  for (int k = 1; k <= items && !loan; ++k)
    if (six.v[static_cast<size_t>(k)][2] > Money()) loan = k;
  if (loan) {
    const std::string& t = six.text[static_cast<size_t>(loan)];
    kit::DateBox(l, kit::TextDate(kit::Slice(t, 13, 8)));
    F_IMPR(l, kit::Slice(t, 31, 20), 20);
    F_IMPR(l, six.v[static_cast<size_t>(loan)][29].cents(), 5);
  } else {
    F_IMPR(l, "00000000", 8);
    l.Blanks(20);
    F_IMPR(l, int64_t{0}, 5);
  }
  // New companies: the first two slots with a NIF, when there is a base.
  int companies = 0;
  if (six.Total(5) > Money()) {
    for (int k = 1; k <= 6 && companies < 2; ++k) {
      const std::string& t = six.text[static_cast<size_t>(k)];
      if (!HasNif(t)) continue;
      kit::NifBox(l, kit::Slice(t, 21, 10));
      F_IMPR(l, six.v[static_cast<size_t>(k)][5]);
      ++companies;
    }
  }
  for (; companies < 2; ++companies) {
    l.Blanks(9);
    F_IMPR(l, Money());
  }
  F_IMPR(l, view::F_BAS_DE(T[5], slot(kDeductionOd5), k30));
  F_IMPR(l, slot(kDeductionOd5));
  // Landlords: the first two slots with rent paid.
  int landlords[2] = {0, 0};
  for (int k = 1, n = 0; k <= items && n < 2; ++k)
    if (six.v[static_cast<size_t>(k)][6] > Money()) landlords[n++] = k;
  for (int k : landlords) {
    if (!k) {
      l.Blanks(20);
      F_IMPR(l, "0", 1);
      continue;
    }
    const std::string& t = six.text[static_cast<size_t>(k)];
    if (HasNif(t)) {
      F_IMPR(l, kit::PaddedNif(kit::Slice(t, 21, 10)), 20);
      F_IMPR(l, "0", 1);
    } else {
      F_IMPR(l, kit::Slice(t, 1, 12), 20);
      F_IMPR(l, "1", 1);
    }
  }
  for (int k : landlords) F_IMPR(l, k ? six.v[static_cast<size_t>(k)][6] : Money());
  F_IMPR(l, six.Total(6));
  F_IMPR(l, slot(kRentalDeduction));
  kit::HalfAndRest(l, slot(kRentalDeduction));
  l.Blanks(kit::kReservedPage);
}

void IMPRRO19(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const GatherScope g = kit::Scope(r);
  const kit::Values T = kit::Totals(g, r.menuvis, "OD", "OD");
  const kit::Values M = kit::Totals(g, r.menuvis, "M5", "M5");
  auto slot = [&r](int n) { return r.Slot(n); };
  F_IMPR(l, T[12]);
  F_IMPR(l, slot(kDonationOd12));
  F_IMPR(l, T[13]);
  F_IMPR(l, slot(kDonationOd13));
  F_IMPR(l, T[10]);
  F_IMPR(l, slot(kDonationOd10));
  F_IMPR(l, T[11]);
  F_IMPR(l, slot(kDonationOd11));
  kit::HalfAndRest(l, slot(kDonationOd12) + slot(kDonationOd13) + slot(kDonationOd10) +
                          slot(kDonationOd11));
  F_IMPR(l, view::F_BAS_DE(T[9], slot(kDeductionOd9), k15));
  F_IMPR(l, slot(kDeductionOd9));
  kit::HalfAndRest(l, slot(kDeductionOd9));
  F_IMPR(l, slot(kDeductionDc6));
  kit::HalfAndRest(l, slot(kDeductionDc6));
  for (int i = 0; i < 5; ++i) F_IMPR(l, Money());
  kit::HalfAndRest(l, slot(kDeductionDc16));
  F_IMPR(l, M[20]);
  F_IMPR(l, M[25]);
  F_IMPR(l, Money());
  for (auto [a, b] : {std::pair{21, 26}, std::pair{22, 27}, std::pair{23, 28}}) {
    F_IMPR(l, M[static_cast<size_t>(a)]);
    F_IMPR(l, M[static_cast<size_t>(b)]);
    F_IMPR(l, Money());
    F_IMPR(l, M[static_cast<size_t>(a)] - M[static_cast<size_t>(b)]);
  }
  F_IMPR(l, slot(kDeductionDc13));
  F_IMPR(l, M[29]);
  F_IMPR(l, Money());
  l.Blanks(kit::kReservedPage);
}

void IMPRRO20(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  for (int k : {1, 2, 4, 3}) Balance3(l, r.s, k);
  for (int k = 5; k <= 55; ++k) Balance3(l, r.s, k);
  l.Blanks(kit::kReservedPage);
  l.Raw(CloseTag(22));
  IMPR20B(r, p);
}

void IMPR20B(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  const Session& s = r.s;
  l.Raw(OpenTag(23));
  l.Raw(" ");
  for (int k = 56; k <= 77; ++k) Balance3(l, s, k);
  for (int k : {80, 78, 82, 81, 79, 83}) F_IMPR(l, Balance(s, k));
  F_IMPR(l, r.Slot(kDeductionM4V50));
  for (int k = 85; k <= 92; ++k) Balance3(l, s, k);
  const Money applied =
      r.Slot(kCarriedBusinessApplied) + r.Slot(kCarriedOtherApplied) + r.Slot(kDeductionM4V50);
  F_IMPR(l, applied);
  kit::HalfAndRest(l, applied);
  l.Blanks(kit::kReservedPage);
}

}  // namespace declarix::forms
