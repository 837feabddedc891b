#include "income/datosm.h"

#include <string>
#include <vector>

#include "income/custom_screen.h"
#include "income/entry_checks.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "store/schema.h"

namespace declarix::income {

using console::CharKey;
using console::Form;
using shell::Amounts;
using shell::ElementField;
using shell::ElementState;
using shell::Shell;
namespace key = console::key;

Money InvestmentDeduction(Money invested, char mark) {
  return MulRate(invested, mark == '+' ? 250 : 500, 10000);
}

namespace {

Money Sum(const Amounts& v, int from, int to) {
  Money s;
  for (int i = from; i <= to; ++i) s += v.at(i);
  return s;
}

constexpr ElementField A(int row, int col, int amount, const char8_t* help = u8"") {
  return {.group = 1, .row = row, .col = col, .amount = amount, .help = help};
}

// The screens of an item after the first, shown for the element once it
// exists: each on its own background, first only shown.
struct NextScreen {
  const char* background;
  const CustomSection* section;
};

// Runs the element on its screens: the first (edited or shown as the
// engine chose), then the others in view mode while the element exists and
// was not abandoned. Each screen's background is the entry screen while it
// is shown; the section's screen and the group's totals come back at the end.
void RunScreens(Shell& sh, ElementState& st, const char* first_background,
                const CustomSection& first, std::span<const NextScreen> next) {
  const shell::SectionOps& ops = *first.ops;
  const console::Region section_screen = sh.MPANTAENTR;
  auto background = [&sh](const char* code) {
    shell::F_PANTA(sh, code);
    sh.MPANTAENTR = sh.con.Save(console::Rect{2, 0, 24, 79});
  };
  background(first_background);
  bool loaded = LoadElement(sh, st, ops.amounts);
  if (loaded) {
    if (first.on_load) first.on_load();
    ReadElement(sh, st, first);
    for (const auto& n : next) {
      if (st.MREGISELE == 0 || st.last_key == key::kEscape) break;
      background(n.background);
      sh.MPASA = "+";
      if (!LoadElement(sh, st, ops.amounts)) break;
      ReadElement(sh, st, *n.section);
    }
  }
  sh.MPANTAENTR = section_screen;
  sh.con.Restore(section_screen);
  // The totals read again: the element may have changed on every screen.
  shell::F_SUMAS(sh, st, ops.amounts);
  shell::ShowSummary(sh, st, ops, false);
}

// ---- M4 -------------------------------------------------------------------------------

constexpr int kAmountsM4 = 84;
constexpr store::TextPiece kTextM4[] = {{1, 1, 12}, {2, 13, 4}, {3, 17, 1}};

constexpr ElementField kFieldsM1[] = {
    {.group = 1, .row = 5, .col = 16, .piece = 1, .mask = "@!", .help = u8"En blanco anula"},
    {.group = 1, .row = 6, .col = 45, .piece = 3, .mask = "!",
     .help = u8"[ ] 5.0% / [+] 2.5%->Inversión con dedución anterior", .accepted = " +"},
    A(7, 24, 80, u8". Rendimientos netos invertidos"),
    A(7, 51, 1, u8". importe invertido con derecho a deducción"),
    A(8, 24, 81, u8". Rendimientos netos invertidos"),
    A(8, 51, 2, u8". importe invertido con derecho a deducción"),
    A(10, 51, 84, u8". Importe invertido 2018 límit. 25/50 o 60/90"),
    A(12, 67, 3), A(13, 67, 4),
    A(15, 67, 5), A(16, 67, 6), A(17, 67, 7), A(18, 67, 8), A(19, 67, 9),
};

char MarkOf(ElementState& st) {
  const std::string& m = st.Piece(3);
  return m.empty() ? ' ' : m[0];
}

// F_DEDUM1_1 and F_DEDUM1_2: the computed figures of the first screen.
void F_DEDUM1(Shell& sh, ElementState& st) {
  Amounts& v = st.A_ELEMENTO;
  v[82] = InvestmentDeduction(v[1], MarkOf(st));
  v[83] = InvestmentDeduction(v[2], MarkOf(st));
  ShowAmount(sh, 7, 67, v[82]);
  ShowAmount(sh, 8, 67, v[83]);
  ShowAmount(sh, 14, 67, v[3] + v[4]);
  ShowAmount(sh, 20, 67, Sum(v, 5, 9));
}

// F_DEDUM2_2: the sums of the second and third screens.
void F_DEDUM2_2(Shell& sh, const Amounts& v) {
  ShowAmount(sh, 20, 67, Sum(v, 10, 79));
  ShowAmount(sh, 21, 67, Sum(v, 5, 79));
}

// The balances of the second screen (V10..V48) and the third (V49..V79),
// thirteen to a column.
std::vector<ElementField> BalanceFields(int first, int last) {
  std::vector<ElementField> out;
  const int cols[] = {14, 40, 67};
  for (int a = first; a <= last; ++a) {
    const int i = a - first;
    out.push_back(A(7 + i % 13, cols[i / 13], a));
  }
  return out;
}
const std::vector<ElementField> kFieldsM2 = BalanceFields(10, 48);
const std::vector<ElementField> kFieldsM3 = BalanceFields(49, 79);

const shell::SectionOps kOpsM4 = [] {
  shell::SectionOps o;
  o.amounts = kAmountsM4;
  o.number_col = 11;
  o.text = kTextM4;
  o.check = [](Shell& sh, ElementState& st, Form&, const ElementField& f) {
    shell::SetKey(sh, CharKey('+'), nullptr);
    if (f.amount >= 10 && f.amount <= 79) {
      F_DEDUM2_2(sh, st.A_ELEMENTO);
    } else {
      F_DEDUM1(sh, st);
    }
    return true;
  };
  o.show_totals = [](Shell& sh, ElementState& st) {
    const Amounts& s = st.A_SUM;
    const Money balances = Sum(s, 5, 79);
    ShowAmount(sh, 7, 67, s.at(82) + s.at(83));
    ShowAmount(sh, 9, 67, s.at(3) + s.at(4));
    ShowAmount(sh, 10, 67, balances);
    ShowAmount(sh, 11, 67, balances + s.at(3) + s.at(4) + s.at(82) + s.at(83));
  };
  return o;
}();

CustomSection FieldsScreen(Shell& sh, ElementState& st, const shell::SectionOps& ops,
                           std::span<const ElementField> fields, std::function<void()> computed) {
  CustomSection c;
  c.ops = &ops;
  c.groups = 1;
  c.add_group = [&sh, &st, &ops, fields, computed](int) {
    if (computed) computed();
    for (const auto& f : fields) shell::AddElementField(sh, st, ops, f);
  };
  c.computed = computed;
  return c;
}

// ---- M5 -------------------------------------------------------------------------------

constexpr int kAmountsM5 = 30;
constexpr store::TextPiece kTextM5[] = {{1, 1, 54}, {2, 55, 1}, {3, 56, 5}};

constexpr ElementField kFieldsM6[] = {
    {.group = 1, .row = 5, .col = 18, .piece = 1, .mask = "@!", .help = u8"En blanco anula"},
    A(8, 67, 1),  A(9, 67, 2),  A(12, 67, 3), A(13, 67, 4),
    A(14, 67, 5), A(15, 67, 6), A(16, 67, 7), A(17, 67, 8),
};
constexpr ElementField kFieldsM9[] = {
    A(8, 37, 20),
    A(8, 49, 25),
    {.group = 1, .row = 8, .col = 63, .piece = 2, .mask = "#",
     .help = u8"[1] A.F.Inmob./[2] Resto A.F./[3] Deuda Púb. /[4] Acc.Part. /[5] Varios",
     .accepted = " 12345"},
    A(9, 37, 21),  A(9, 49, 26),  A(10, 37, 22), A(10, 49, 27),
    A(11, 37, 23), A(11, 49, 28), A(12, 49, 29),
};

// F_DEDUM5 and F_DEDUM7's sums and differences.
void F_DEDUM5_2(Shell& sh, const Amounts& v) {
  ShowAmount(sh, 10, 67, v.at(1) + v.at(2));
  ShowAmount(sh, 18, 67, Sum(v, 3, 8));
  ShowAmount(sh, 19, 67, Sum(v, 1, 8));
}
void F_DEDUM7_2(Shell& sh, const Amounts& v) {
  for (int i = 0; i < 3; ++i) ShowAmount(sh, 9 + i, 67, v.at(21 + i) - v.at(26 + i));
}

const shell::SectionOps kOpsM5 = [] {
  shell::SectionOps o;
  o.amounts = kAmountsM5;
  o.number_col = 11;
  o.text = kTextM5;
  o.check = [](Shell& sh, ElementState& st, Form&, const ElementField& f) {
    shell::SetKey(sh, CharKey('+'), nullptr);
    if (f.amount >= 20) {
      F_DEDUM7_2(sh, st.A_ELEMENTO);
    } else {
      F_DEDUM5_2(sh, st.A_ELEMENTO);
    }
    return true;
  };
  o.show_totals = [](Shell& sh, ElementState& st) {
    const Amounts& s = st.A_SUM;
    ShowAmount(sh, 7, 67, s.at(1) + s.at(2));
    ShowAmount(sh, 8, 67, Sum(s, 3, 8));
    ShowAmount(sh, 9, 67, Sum(s, 1, 8));
  };
  return o;
}();

}  // namespace

void DATOSM4(Shell& sh, ElementState& st) {
  sh.s.areas->Select(store::kAreaRenta);
  if (sh.MPASA == " ") {
    shell::F_SUMAS(sh, st, kAmountsM4);
    shell::ShowSummary(sh, st, kOpsM4, false);
    return;
  }
  const CustomSection s1 =
      FieldsScreen(sh, st, kOpsM4, kFieldsM1, [&sh, &st] { F_DEDUM1(sh, st); });
  auto sums = [&sh, &st] { F_DEDUM2_2(sh, st.A_ELEMENTO); };
  const CustomSection s2 = FieldsScreen(sh, st, kOpsM4, kFieldsM2, sums);
  const CustomSection s3 = FieldsScreen(sh, st, kOpsM4, kFieldsM3, sums);
  const NextScreen next[] = {{"M2", &s2}, {"M3", &s3}};
  RunScreens(sh, st, "M1", s1, next);
}

void DATOSM5(Shell& sh, ElementState& st) {
  sh.s.areas->Select(store::kAreaRenta);
  if (sh.MPASA == " ") {
    shell::F_SUMAS(sh, st, kAmountsM5);
    shell::ShowSummary(sh, st, kOpsM5, false);
    return;
  }
  const CustomSection s1 =
      FieldsScreen(sh, st, kOpsM5, kFieldsM6, [&sh, &st] { F_DEDUM5_2(sh, st.A_ELEMENTO); });
  CustomSection s2 = FieldsScreen(sh, st, kOpsM5, kFieldsM9, [&sh, &st] {
    F_DEDUM7_2(sh, st.A_ELEMENTO);
  });
  // The description is shown, not asked, on the second screen.
  auto add = s2.add_group;
  s2.add_group = [&sh, &st, add](int g) {
    shell::Say(sh, 5, 18, st.Piece(1));
    add(g);
  };
  const NextScreen next[] = {{"M9", &s2}};
  RunScreens(sh, st, "M6", s1, next);
}

}  // namespace declarix::income
