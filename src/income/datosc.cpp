#include "income/datosc.h"

#include <algorithm>
#include <vector>

#include "income/custom_screen.h"
#include "platform/console/picture.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "store/schema.h"
#include "wealth/patri.h"

namespace declarix::income {

using namespace cp850_literals;
using console::CharKey;
using console::Field;
using console::Form;
using console::ReadEnd;
using shell::Amounts;
using shell::ElementField;
using shell::ElementState;
using shell::Shell;
namespace key = console::key;

namespace {

constexpr char kAmountMask[] = "9999,999.99";

constexpr store::TextPiece kText[] = {{1, 1, 60}};

constexpr ElementField kDescription{.group = 1, .row = 5, .col = 18, .piece = 1, .mask = "@!",
                                    .help = u8"En blanco anula"};

constexpr ElementField kC1Fields[] = {
    {.group = 1, .row = 7, .col = 51, .amount = 1},
    {.group = 1, .row = 7, .col = 67, .amount = 8},
    {.group = 1, .row = 8, .col = 39, .amount = 25,
     .help = u8" / Retenciones no practicadas deducibles"},
    {.group = 1, .row = 8, .col = 51, .amount = 3,
     .help = u8" / Retenciones efectivamente soportadas"},
    {.group = 1, .row = 8, .col = 67, .amount = 10},
    {.group = 1, .row = 9, .col = 51, .amount = 2},
    {.group = 1, .row = 9, .col = 67, .amount = 9},
    {.group = 1, .row = 10, .col = 51, .amount = 4},
    {.group = 1, .row = 10, .col = 67, .amount = 11},
    {.group = 1, .row = 11, .col = 51, .amount = 5},
    {.group = 1, .row = 11, .col = 67, .amount = 12},
    {.group = 1, .row = 12, .col = 27, .amount = 16,
     .help = u8" / 2015/2017: Capitales con reducción Disp.Trans.4"},
    {.group = 1, .row = 12, .col = 39, .amount = 17,
     .help = u8" / 2018: Capitales con reducción Disp.Trans.4"},
    {.group = 1, .row = 12, .col = 51, .amount = 6},
    {.group = 1, .row = 12, .col = 67, .amount = 13},
    {.group = 1, .row = 13, .col = 51, .amount = 7},
    {.group = 1, .row = 13, .col = 67, .amount = 14},
    {.group = 1, .row = 14, .col = 51, .amount = 18},
    {.group = 1, .row = 14, .col = 67, .amount = 19},
    {.group = 1, .row = 15, .col = 51, .amount = 20},
    {.group = 1, .row = 15, .col = 67, .amount = 21},
    {.group = 2, .row = 18, .col = 67, .amount = 23},
    {.group = 2, .row = 20, .col = 67, .amount = 15},
};

constexpr ElementField kC2Fields[] = {
    {.group = 1, .row = 7, .col = 51, .amount = 1},
    {.group = 1, .row = 7, .col = 67, .amount = 8},
    {.group = 1, .row = 8, .col = 51, .amount = 2},
    {.group = 1, .row = 8, .col = 67, .amount = 9},
    {.group = 1, .row = 9, .col = 47, .amount = 26, .mask = "9",
     .help = u8"Anticipo derechos de autor: [1] Sí ", .max = Money::Units(1)},
    {.group = 1, .row = 9, .col = 51, .amount = 3},
    {.group = 1, .row = 9, .col = 67, .amount = 10},
    {.group = 1, .row = 10, .col = 51, .amount = 4},
    {.group = 1, .row = 10, .col = 67, .amount = 11},
    {.group = 1, .row = 11, .col = 51, .amount = 5},
    {.group = 1, .row = 11, .col = 67, .amount = 12},
    {.group = 2, .row = 13, .col = 67, .amount = 23},
    {.group = 2, .row = 16, .col = 67, .amount = 15},
};

// One of the two sections.
struct Capital {
  int amounts;
  std::span<const ElementField> fields;
  std::vector<int> withholdings;  // pre-validation F_WHENMOBI
  int last_19;                              // highest k with the 19 % window (V(k+7))
  const shell::SectionOps* ops;
};

void Show(Shell& sh, int row, int col, Money m) {
  shell::Say(sh, row, col, console::Transform(m, kAmountMask));
}

bool IsC1(const ElementState& st) { return st.MAPARTADO == "C1"; }

void ShowLines(Shell& sh, const ElementState& st) {
  if (IsC1(st)) {
    const CapitalLines l = CapitalC1Lines(st.A_ELEMENTO);
    Show(sh, 16, 51, l.withheld);
    Show(sh, 16, 67, l.income);
    Show(sh, 19, 67, l.net);
    Show(sh, 21, 67, l.final_net);
  } else {
    const CapitalLines l = CapitalC2Lines(st.A_ELEMENTO);
    Show(sh, 12, 51, l.withheld);
    Show(sh, 12, 67, l.income);
    Show(sh, 15, 67, l.net);
    Show(sh, 17, 67, l.final_net);
  }
}

// F_MOB1 / F_MOB2: validation of the amount fields.
bool F_MOB(Shell& sh, ElementState& st) {
  shell::SetKey(sh, CharKey('+'), nullptr);
  shell::SetKey(sh, key::kIns, nullptr);
  ShowLines(sh, st);
  return true;
}

bool Check(Shell& sh, ElementState& st, Form&, const ElementField&) { return F_MOB(sh, st); }

void ShowComputed(Shell& sh, ElementState& st) { ShowLines(sh, st); }

void ShowC1Totals(Shell& sh, ElementState& st) {
  const Amounts& s = st.A_SUM;
  for (const auto& f : kC1Fields) Show(sh, f.row, f.col, s.at(f.amount));
  const CapitalLines l = CapitalC1Lines(s);
  Show(sh, 16, 51, l.withheld);
  Show(sh, 16, 67, l.income);
  Show(sh, 18, 67, s.at(23));
  Show(sh, 19, 67, l.income - s.at(23));
  Show(sh, 20, 67, s.at(15));
  Show(sh, 21, 67, l.income - s.at(23) - s.at(15));
}

void ShowC2Totals(Shell& sh, ElementState& st) {
  const Amounts& s = st.A_SUM;
  for (const auto& f : kC2Fields) {
    if (f.group == 1 && f.amount != 26) Show(sh, f.row, f.col, s.at(f.amount));
  }
  const CapitalLines l = CapitalC2Lines(s);
  Show(sh, 12, 51, l.withheld);
  Show(sh, 12, 67, l.income);
  Show(sh, 14, 67, s.at(23));
  Show(sh, 15, 67, l.income - s.at(23));
  Show(sh, 16, 67, s.at(15));
  Show(sh, 17, 67, l.income - s.at(23) - s.at(15));
}

shell::SectionOps MakeOps(int amounts, std::span<const ElementField> fields,
                          void (*totals)(Shell&, ElementState&)) {
  shell::SectionOps o;
  o.amounts = amounts;
  o.number_col = 11;
  o.text = kText;
  o.first_piece = 1;
  o.fields = fields;
  o.heading_col = 11;
  o.heading_blank = true;
  o.heading_clear_from = 11;
  o.check = Check;
  o.show_computed = ShowComputed;
  o.show_totals = totals;
  return o;
}

const shell::SectionOps kC1Ops = MakeOps(25, kC1Fields, ShowC1Totals);
const shell::SectionOps kC2Ops = MakeOps(26, kC2Fields, ShowC2Totals);

const Capital kC1{25, kC1Fields, {1, 2, 4, 5, 6, 7, 18, 9}, 7, &kC1Ops};
const Capital kC2{26, kC2Fields, {1, 2, 3, 4, 5}, 5, &kC2Ops};

const ElementField* FieldOf(const Capital& c, int amount) {
  for (const auto& f : c.fields)
    if (f.amount == amount) return &f;
  return nullptr;
}

// F_CALCUMOB: "+" the calculator; Ins on withholding k (1 to 7) the 19 %
// window over the income V(k+7); on any other field Ins only recomputes.
void F_CALCUMOB(Shell& sh, ElementState& st, const Capital& c, int k, Form& form) {
  shell::SetKey(sh, key::kIns, nullptr);
  if (form.key() == CharKey('+')) {
    shell::F_CALCULA(sh, form);
  } else if (k >= 1 && k <= c.last_19) {
    shell::SetKey(sh, CharKey('+'), shell::F_CALCULA);
    Amounts& v = st.A_ELEMENTO;
    Money income = v[k + 7];
    shell::F_ABRECUAD(sh, 5, 63, 11, 79, " INGRESOS ");
    shell::Say(sh, 10, 70, "x19.0% =");
    bool escaped = false;
    auto outer_esc = sh.env.keys.Find(key::kEscape);
    shell::SetKey(sh, key::kEscape, [&escaped](Shell&, Form& f) {
      escaped = true;
      f.End();
    });
    Form window(sh.con, sh.env);
    Field f;
    f.row = 8;
    f.col = 67;
    f.var = &income;
    f.picture = kAmountMask;
    f.name = "A_ELEMENTO[" + std::to_string(k + 7) + "]";
    f.valid = [&sh](Form& w) {
      if (w.current().number() < Money()) {
        shell::Beep(sh);
        return false;
      }
      return true;
    };
    window.Add(std::move(f));
    if (window.Read().end == ReadEnd::kInputEnded) escaped = true;
    if (outer_esc) sh.env.keys.Bind(key::kEscape, outer_esc);
    else sh.env.keys.Unbind(key::kEscape);
    shell::SetKey(sh, CharKey('+'), nullptr);
    shell::F_CIERCUAD(sh);
    if (!escaped) {
      v[k + 7] = income;
      if (const ElementField* at = FieldOf(c, k + 7)) Show(sh, at->row, at->col, income);
      v[k] = Withholding19(income);
    }
  }
  ShowLines(sh, st);
  auto handler = [&st, &c, k](Shell& sh, Form& f) { F_CALCUMOB(sh, st, c, k, f); };
  shell::SetKey(sh, CharKey('+'), handler);
  shell::SetKey(sh, key::kIns, handler);
}

// Adds a field; the withholding fields get F_WHENMOBI as pre-validation.
void AddField(Shell& sh, ElementState& st, const Capital& c, const ElementField& f) {
  Field& added = shell::AddElementField(sh, st, *c.ops, f);
  if (f.amount == 26) {
    const std::string help = cp850::FromUtf8(reinterpret_cast<const char*>(f.help));
    added.when = [&sh, help](Form&) { return shell::F_WHEN(sh, 1, help); };
    return;
  }
  if (std::find(c.withholdings.begin(), c.withholdings.end(), f.amount) == c.withholdings.end())
    return;
  const int k = f.amount;
  added.when = [&sh, &st, &c, k](Form&) {  // F_WHENMOBI
    shell::Blank(sh, 23, 1, 23, 78);
    if (k >= 1 && k <= 7) shell::Say(sh, 23, 4, u8"(+) Calculadora / (Insert) Cálculo 19% s/Ingreso"_cp);
    auto handler = [&st, &c, k](Shell& sh, Form& form) { F_CALCUMOB(sh, st, c, k, form); };
    shell::SetKey(sh, CharKey('+'), handler);
    shell::SetKey(sh, key::kIns, handler);
    return true;
  };
}

void RunCapital(Shell& sh, ElementState& st, const Capital& c) {
  const shell::SectionOps& ops = *c.ops;
  sh.s.areas->Select(store::kAreaRenta);
  if (sh.MPASA == " ") {
    shell::F_SUMAS(sh, st, c.amounts);
    shell::ShowSummary(sh, st, ops, false);
    return;
  }
  if (!OpenElement(sh, st, ops, c.amounts)) return;
  for (;;) {
    st.A_TEXTOELE = store::SplitText(st.MTEXTO, kText);
    wealth::F_PATRI(sh, st, c.amounts);
    st.A_TEXTOELE = store::SplitText(st.MTEXTO, kText);
    shell::Say(sh, 5, 11, console::Transform(static_cast<int64_t>(st.MELEMENTO), "999"));
    const bool linked = st.MCLAVE.find_first_not_of(' ') != std::string::npos;
    if (!linked) shell::AddElementField(sh, st, ops, kDescription);
    for (const auto& f : c.fields)
      if (f.group == 1) AddField(sh, st, c, f);
    shell::F_GRUPO(sh, st);
    for (const auto& f : c.fields)
      if (f.group == 2) AddField(sh, st, c, f);
    if (sh.MPASA == "+" || st.MELIMINA != "-") ShowLines(sh, st);
    const bool done = shell::F_FINALELE(sh, st, store::kRentaValorBase, c.amounts, 1);
    shell::SetKey(sh, key::kIns, nullptr);
    if (done) break;
    sh.MPASA = "-";
  }
  sh.con.Restore(sh.MPANTAENTR);
  shell::ShowSummary(sh, st, ops, true);
}

}  // namespace

Money Withholding19(Money income) {
  return Money::FromCents(DivRoundHalfAway(static_cast<__int128>(income.cents()) * 19, 100));
}

CapitalLines CapitalC1Lines(const Amounts& v) {
  CapitalLines l;
  for (int i = 1; i <= 7; ++i) l.withheld += v.at(i);
  l.withheld += v.at(18) + v.at(20);
  for (int i = 8; i <= 14; ++i) l.income += v.at(i);
  l.income += v.at(19) + v.at(21);
  l.net = l.income - (v.at(23) + v.at(24));
  l.final_net = l.net - v.at(15);
  return l;
}

CapitalLines CapitalC2Lines(const Amounts& v) {
  CapitalLines l;
  for (int i = 1; i <= 7; ++i) l.withheld += v.at(i);
  for (int i = 8; i <= 14; ++i) l.income += v.at(i);
  l.net = l.income - (v.at(23) + v.at(24));
  l.final_net = l.net - v.at(15);
  return l;
}

const shell::SectionOps& CapitalC1Ops() { return kC1Ops; }
const shell::SectionOps& CapitalC2Ops() { return kC2Ops; }

void DATOSC1(Shell& sh, ElementState& st) { RunCapital(sh, st, kC1); }
void DATOSC2(Shell& sh, ElementState& st) { RunCapital(sh, st, kC2); }

}  // namespace declarix::income
