// Page 2 of the income return, record 04: work income ("A ") and financial
// capital income ("C1"), one declarant per sheet.
//
//   | #     | width   | box                                                 |
//   |-------|---------|-----------------------------------------------------|
//   | 1     | 1       | "0"                                                 |
//   | 2     | 1       | work income: the sheet's declarant code             |
//   | 3     | 1       | "1" when text character 52 of its last item is "1"  |
//   | 4-12  | 13 each | values 4, 1, 3, 14, 5, 6, 18, 17, 9                 |
//   | 13    | 13      | 4 + 5 + 6 + 18 + 17 - 9                             |
//   | 14-17 | 13 each | values 10, 11, 12, 13                               |
//   | 18    | 13      | box 13 - (10 + 11 + 12 + 13)                        |
//   | 19-25 | 13 each | sheet 1: net work income (1+2+3+167+166-4-5), 153,  |
//   |       |         | 156, 47, the net after them (6+7), 7, 6             |
//   | 26    | 1       | capital income: the sheet's declarant code          |
//   | 27-35 | 13 each | values 8, 10, 9, 11, 12, 13, 14, 19, 21             |
//   | 36-40 | 13 each | sum; v23; sum - v23; v15; sum - v23 - v15           |
//   | 41    | 13      | sheet 1: slot 11                                    |
//   | 42    | 1       | "C1" with filter "1": the sheet's declarant code    |
//   | 43-44 | 13 each | values 16, 17                                       |
//   | 45    | 600     | blanks                                              |
#include <algorithm>

#include "calc/slots.h"
#include "forms/gather.h"
#include "forms/pages.h"

namespace declarix::forms {

namespace {

using namespace calc::liq;

constexpr int kPerSheet = 1;

}  // namespace

void IMPR2(const FormReturn& r, PageState& p) {
  SubmissionLine& l = p.line;
  GatherScope g{r.family, r.menudecla, r.mode, &r.s};
  if (p.MPAGACTU == 1) {
    p.MPAGCOMP = std::max({p.MPAGCOMP, F_CONTADEC(g, r.menuvis, "A ", kPerSheet, ""),
                           F_CONTADEC(g, r.menuvis, "C1", kPerSheet, "C1"),
                           F_CONTADEC(g, r.menuvis, "C1", kPerSheet, "1")});
  }
  const bool first = p.MPAGACTU == 1;
  auto total = [&](Money m) { F_IMPR(l, first ? m : Money()); };

  SlotSheet a;
  F_IMPRDEC(g, r.menuvis, "A ", kPerSheet, "", p.MPAGACTU, &a);
  auto v = [&a](int n) { return a.Elem(1, n); };
  F_IMPR(l, "0", 1);
  F_IMPR(l, a.A_DECLA[1], 1);
  F_IMPR(l, a.A_TEXTO[1].size() >= 52 && a.A_TEXTO[1][51] == '1' ? "1" : "0", 1);
  for (int n : {4, 1, 3, 14, 5, 6, 18, 17, 9}) F_IMPR(l, v(n));
  const Money income = v(4) + v(5) + v(6) + v(18) + v(17) - v(9);
  F_IMPR(l, income);
  for (int n : {10, 11, 12, 13}) F_IMPR(l, v(n));
  F_IMPR(l, income - (v(10) + v(11) + v(12) + v(13)));
  auto slot = [&r](int n) { return r.Slot(n); };
  const IncomeFigures& fig = r.Figures();
  total(fig.work_net);
  total(slot(kOtherWorkExpenses));
  total(slot(kMobilityIncrement));
  total(slot(kDisabledWorkerIncrement));
  total(fig.work_net_after_allowances);
  total(slot(kWorkReduction));
  total(slot(kWorkNet));

  SlotSheet c;
  F_IMPRDEC(g, r.menuvis, "C1", kPerSheet, "C1", p.MPAGACTU, &c);
  auto w = [&c](int n) { return c.Elem(1, n); };
  F_IMPR(l, c.A_DECLA[1], 1);
  Money sum;
  for (int n : {8, 10, 9, 11, 12, 13, 14, 19, 21}) {
    F_IMPR(l, w(n));
    sum += w(n);
  }
  F_IMPR(l, sum);
  F_IMPR(l, w(23));
  F_IMPR(l, sum - w(23));
  F_IMPR(l, w(15));
  F_IMPR(l, sum - w(23) - w(15));
  total(slot(kCapitalC1Net));

  SlotSheet f;
  F_IMPRDEC(g, r.menuvis, "C1", kPerSheet, "1", p.MPAGACTU, &f);
  F_IMPR(l, f.A_DECLA[1], 1);
  F_IMPR(l, f.Elem(1, 16));
  F_IMPR(l, f.Elem(1, 17));
  l.Blanks(600);
}

}  // namespace declarix::forms
