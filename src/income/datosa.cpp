#include "income/datosa.h"

#include <algorithm>

#include "platform/console/picture.h"
#include "shell/kit.h"

namespace declarix::income {

using shell::Amounts;
using shell::ElementField;
using shell::ElementState;
using shell::Shell;

namespace {

constexpr char kAmountMask[] = "9999,999.99";

constexpr store::TextPiece kText[] = {
    {1, 1, 30}, {2, 31, 1}, {3, 32, 20}, {4, 52, 1}, {5, 53, 1},
};

constexpr ElementField kFields[] = {
    // Group 1: the payer and the money income.
    {.group = 1, .row = 8, .col = 3, .piece = 1, .mask = "@!", .help = u8"En blanco anula"},
    {.group = 1, .row = 8, .col = 36, .piece = 5, .mask = "#",
     .help = u8"Desplazamiento laboral desempleados: [1] Sí", .accepted = " 1"},
    {.group = 1, .row = 8, .col = 42, .piece = 2, .mask = "#",
     .help = u8"[1] Pensión Lab./[2] P.Compensa./[3] Alimentos Padres /[4] Otros no Activos",
     .accepted = " 1234"},
    {.group = 1, .row = 8, .col = 47, .piece = 4, .mask = "#",
     .help = u8"Anticipo derechos de autor: [1] Sí ", .accepted = " 1"},
    {.group = 1, .row = 8, .col = 51, .amount = 2},
    {.group = 1, .row = 8, .col = 67, .amount = 4},
    // Group 2: the income in kind.
    {.group = 2, .row = 10, .col = 6, .piece = 3, .mask = "@!", .help = u8""},
    {.group = 2, .row = 10, .col = 27, .amount = 1},
    {.group = 2, .row = 10, .col = 39, .amount = 3},
    {.group = 2, .row = 10, .col = 51, .amount = 14},
    // Computed, but may be typed over until a later field is left; below 0
    // when more was passed on than was paid.
    {.group = 2, .row = 10, .col = 67, .amount = 5, .negative = true},
    // Group 3: contributions, further income and the irregular reduction.
    {.group = 3, .row = 11, .col = 67, .amount = 6},
    {.group = 3, .row = 12, .col = 67, .amount = 18},
    {.group = 3, .row = 13, .col = 67, .amount = 17},
    {.group = 3, .row = 14, .col = 30, .amount = 7},
    {.group = 3, .row = 14, .col = 55, .amount = 8, .mask = "99"},
    {.group = 3, .row = 14, .col = 67, .amount = 9},
    // Last group: the deductible expenses.
    {.group = 4, .row = 16, .col = 55, .amount = 10},
    {.group = 4, .row = 17, .col = 55, .amount = 11},
    {.group = 4, .row = 18, .col = 55, .amount = 12, .max = kMaxProfessionalFees},
    {.group = 4, .row = 19, .col = 55, .amount = 13, .max = kMaxLegalDefence},
};

void Show(Shell& sh, int row, int col, Money m) {
  shell::Say(sh, row, col, console::Transform(m, kAmountMask));
}

void ShowLines(Shell& sh, const WorkLines& l) {
  Show(sh, 15, 67, l.income);
  Show(sh, 20, 67, l.expenses);
  Show(sh, 21, 67, l.net);
}

bool Check(Shell& sh, ElementState& st, console::Form&, const ElementField& f) {
  return F_TRAB(sh, st, &f);
}

void ShowComputed(Shell& sh, ElementState& st) { F_TRAB(sh, st, nullptr); }

void ShowTotals(Shell& sh, ElementState& st) {
  const Amounts& s = st.A_SUM;
  for (const auto& [amount, row, col] :
       {std::tuple{2, 8, 51}, {4, 8, 67}, {1, 10, 27}, {3, 10, 39}, {14, 10, 51}, {5, 10, 67},
        {6, 11, 67}, {18, 12, 67}, {17, 13, 67}, {7, 14, 30}, {9, 14, 67}, {10, 16, 55},
        {11, 17, 55}})
    Show(sh, row, col, s.at(amount));
  // Two expenses are capped for the whole group, not per payer only.
  Amounts capped = s;
  capped.values().resize(18);
  capped[12] = std::min(capped[12], kMaxProfessionalFees);
  capped[13] = std::min(capped[13], kMaxLegalDefence);
  Show(sh, 18, 55, capped[12]);
  Show(sh, 19, 55, capped[13]);
  ShowLines(sh, ComputeWorkLines(capped));
}

const shell::SectionOps kOps = [] {
  shell::SectionOps o;
  o.amounts = 18;
  o.number_col = 12;
  o.text = kText;
  o.first_piece = 1;
  o.fields = kFields;
  o.heading_col = 12;
  o.heading_blank = false;
  o.check = Check;
  o.show_computed = ShowComputed;
  o.show_totals = ShowTotals;
  return o;
}();

}  // namespace

WorkLines ComputeWorkLines(const Amounts& v) {
  WorkLines l;
  l.income = v.at(4) + v.at(5) + v.at(6) + v.at(18) + v.at(17) - v.at(9);
  l.expenses = v.at(10) + v.at(11) + v.at(12) + v.at(13);
  l.net = l.income - l.expenses;
  return l;
}

bool F_TRAB(Shell& sh, ElementState& st, const ElementField* left) {
  shell::SetKey(sh, console::CharKey('+'), nullptr);
  Amounts& v = st.A_ELEMENTO;
  if (v.size() < 18) v.values().resize(18);
  if (left && left->piece > 0) {
    if (left->piece != 5) return true;
    v[15] = st.Piece(5) == "1" ? Money::Units(1) : Money();  // geographic mobility mark
  } else if (left && left->amount > 0) {
    const int a = left->amount;
    if (a == 1 || a == 3 || a == 14 || (a >= 10 && a <= 18)) {
      v[5] = v[1] + v[3] - v[14];
      Show(sh, 10, 67, v[5]);
    }
    if (a == 7 || a == 8) {
      // ROUND(V7 x V8 / 100, 2): cents x percent-in-cents / 10000.
      v[9] = Money::FromCents(
          DivRoundHalfAway(static_cast<__int128>(v[7].cents()) * v[8].cents(), 10000));
      Show(sh, 14, 67, v[9]);
    }
  }
  ShowLines(sh, ComputeWorkLines(v));
  return true;
}

const shell::SectionOps& WorkIncomeOps() { return kOps; }

void DATOSA(Shell& sh, ElementState& st) { shell::RunElementScreen(sh, st, kOps); }

}  // namespace declarix::income
