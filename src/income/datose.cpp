#include "income/datose.h"

#include <algorithm>
#include <tuple>

#include "income/custom_screen.h"
#include "platform/console/picture.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "store/schema.h"
#include "shell/kit.h"
#include "wealth/patri.h"

namespace declarix::income {

using shell::Amounts;
using shell::ElementField;
using shell::ElementState;
using shell::Shell;

void F_E3(Amounts& v, int kind) {
  if (v.size() < 13) v.values().resize(13);
  switch (kind) {
    case 1:
      v[9] = v[7] + v[8];
      break;
    case 2:
      v[3] = v[1] - v[2];
      break;
    case 3:
      // The imputation is at least 15 % of the acquisition value.
      v[3] = std::max(v[1] - v[2], MulRate(v[2], 15, 100));
      break;
    default:
      break;
  }
}

namespace {

constexpr char kMask[] = "9999,999.99";
constexpr int kAmounts = 13;

constexpr store::TextPiece kTextName[] = {{1, 1, 45}, {2, 46, 10}};
constexpr store::TextPiece kTextTransfer[] = {{1, 1, 30}, {2, 31, 30}};

constexpr char8_t kNameHelp[] = u8"En blanco anula. Razón social";
constexpr char8_t kNoteHelp[] = u8". Ver nota (*) a pie de pantalla";

constexpr ElementField Name() {
  return {.group = 1, .row = 5, .col = 15, .piece = 1, .mask = "@!", .help = kNameHelp};
}
constexpr ElementField Amt(int group, int row, int amount, const char8_t* help = u8"") {
  return {.group = group, .row = row, .col = 67, .amount = amount, .help = help};
}

void Show(Shell& sh, int row, int col, Money m) {
  shell::Say(sh, row, col, console::Transform(m, kMask));
}

void ShowSums(Shell& sh, const ElementState& st, std::span<const ElementField> fields) {
  for (const auto& f : fields)
    if (f.amount > 0 && f.mask == std::string_view(kMask)) Show(sh, f.row, f.col, st.A_SUM.at(f.amount));
}

shell::SectionOps BaseOps(std::span<const ElementField> fields) {
  shell::SectionOps o;
  o.amounts = kAmounts;
  o.number_col = 11;
  o.text = kTextName;
  o.first_piece = 1;
  o.fields = fields;
  o.heading_col = 11;
  o.heading_blank = true;
  o.heading_clear_from = 11;
  return o;
}

// ---- E2: groupings of economic interest and temporary joint ventures ----------------

constexpr ElementField kFieldsE2[] = {
    Name(),
    {.group = 1, .row = 5, .col = 61, .piece = 2, .mask = "@!", .help = u8"N.I.F."},
    {.group = 2, .row = 7, .col = 60, .amount = 10, .mask = "9",
     .help = u8" [1] Aprobación cuentas /[2] Cierre ejercicio"},  // help of kind 1
    Amt(2, 8, 1),
    Amt(3, 10, 2, kNoteHelp),
    Amt(3, 11, 3, kNoteHelp),
    Amt(3, 12, 4, kNoteHelp),
    Amt(3, 13, 5, kNoteHelp),
    Amt(4, 15, 7, u8". Importe antes de aplicar los límites"),
};

const shell::SectionOps kOpsE2 = [] {
  shell::SectionOps o = BaseOps(kFieldsE2);
  // The kind of imputation is always 4.
  o.on_load = [](Shell&, ElementState& st) { st.A_ELEMENTO[11] = Money::Units(4); };
  o.check = [](Shell& sh, ElementState& st, console::Form&, const ElementField& f) {
    if (f.amount == 10) {
      const Money v = st.A_ELEMENTO[10];
      if (v != Money::Units(1) && v != Money::Units(2)) {
        shell::Beep(sh);
        return false;
      }
    }
    if (f.amount == 7) F_E3(st.A_ELEMENTO, 1);
    return true;
  };
  o.show_computed = [](Shell&, ElementState& st) { F_E3(st.A_ELEMENTO, 1); };
  o.show_totals = [](Shell& sh, ElementState& st) { ShowSums(sh, st, kFieldsE2); };
  return o;
}();

// ---- E3: international fiscal transparency --------------------------------------

constexpr ElementField kFieldsE3[] = {Name(), Amt(2, 9, 1), Amt(2, 10, 2)};

const shell::SectionOps kOpsE3 = [] {
  shell::SectionOps o = BaseOps(kFieldsE3);
  o.check = [](Shell& sh, ElementState& st, console::Form&, const ElementField&) {
    F_E3(st.A_ELEMENTO, 2);
    Show(sh, 11, 67, st.A_ELEMENTO[3]);
    return true;
  };
  o.show_computed = [](Shell& sh, ElementState& st) {
    F_E3(st.A_ELEMENTO, 2);
    Show(sh, 11, 67, st.A_ELEMENTO[3]);
  };
  o.show_totals = [](Shell& sh, ElementState& st) {
    ShowSums(sh, st, kFieldsE3);
    Show(sh, 11, 67, st.A_SUM.at(3));
  };
  return o;
}();

// ---- E4: transfer of image rights -------------------------------------------------

constexpr ElementField kFieldsE4[] = {
    {.group = 1, .row = 5, .col = 15, .piece = 1, .mask = "@!",
     .help = u8"En blanco anula. Identidad Cesionario"},
    {.group = 2, .row = 7, .col = 15, .piece = 2, .mask = "@!", .help = u8"Identidad Empleador"},
    Amt(2, 10, 1),
    Amt(2, 11, 2),
    Amt(2, 12, 3),
};

const shell::SectionOps kOpsE4 = [] {
  shell::SectionOps o = BaseOps(kFieldsE4);
  o.text = kTextTransfer;
  o.show_totals = [](Shell& sh, ElementState& st) { ShowSums(sh, st, kFieldsE4); };
  return o;
}();

// ---- E5: collective investment in tax havens --------------------------------------

constexpr ElementField kFieldsE5[] = {Name(), Amt(2, 9, 1), Amt(2, 10, 2), Amt(2, 11, 3)};

const shell::SectionOps kOpsE5 = [] {
  shell::SectionOps o = BaseOps(kFieldsE5);
  o.check = [](Shell& sh, ElementState& st, console::Form&, const ElementField& f) {
    if (f.amount == 1 || f.amount == 2) {
      F_E3(st.A_ELEMENTO, 3);
      Show(sh, 11, 67, st.A_ELEMENTO[3]);
    }
    return true;
  };
  o.show_totals = [](Shell& sh, ElementState& st) { ShowSums(sh, st, kFieldsE5); };
  return o;
}();

}  // namespace

namespace {

// The element of a linkable section (E2, E3, E5): the wealth link step
// first, each time the element is shown or revised; a linked element keeps
// its name from the wealth item, so the name fields are not offered.
// `adjust` may change a field just added.
void LinkedElement(Shell& sh, ElementState& st, const shell::SectionOps& ops,
                   void (*adjust)(Shell&, console::Field&, const ElementField&) = nullptr) {
  if (!OpenElement(sh, st, ops, kAmounts)) return;
  if (ops.on_load) ops.on_load(sh, st);
  int last = 1;
  for (const auto& f : ops.fields) last = std::max(last, f.group);
  for (;;) {
    st.A_TEXTOELE = store::SplitText(st.MTEXTO, ops.text);
    wealth::F_PATRI(sh, st, kAmounts);
    st.A_TEXTOELE = store::SplitText(st.MTEXTO, ops.text);
    shell::Say(sh, 5, ops.number_col, console::Transform(int64_t{st.MELEMENTO}, "999"));
    const bool linked = st.MCLAVE.find_first_not_of(' ') != std::string::npos;
    for (int g = 1; g <= last; ++g) {
      for (const auto& f : ops.fields) {
        if (f.group != g || (linked && f.piece > 0 && f.group == 1)) continue;
        console::Field& added = shell::AddElementField(sh, st, ops, f);
        if (adjust) adjust(sh, added, f);
      }
      if (g < last) shell::F_GRUPO(sh, st);
    }
    if ((sh.MPASA == "+" || st.MELIMINA != "-") && ops.show_computed) ops.show_computed(sh, st);
    if (shell::F_FINALELE(sh, st, store::kRentaValorBase, kAmounts, ops.first_piece)) break;
    sh.MPASA = "-";
  }
  sh.con.Restore(sh.MPANTAENTR);
  shell::ShowSummary(sh, st, ops, true);
}

// E2: the kind of imputation is a one-key answer (help of kind 1, no
// calculator).
void AccountsKind(Shell& sh, console::Field& added, const ElementField& f) {
  if (f.amount != 10) return;
  const std::string help = Cp850(f.help + 1);  // without the blank after the calculator's
  added.when = [&sh, help](console::Form&) { return shell::F_WHEN(sh, 1, help); };
}

}  // namespace

void DATOSE(Shell& sh, ElementState& st) {
  sh.s.areas->Select(store::kAreaRenta);
  if (st.MAPARTADO == "E4") {  // not a wealth item
    shell::RunElementScreen(sh, st, kOpsE4);
    return;
  }
  const shell::SectionOps& ops = st.MAPARTADO == "E2"   ? kOpsE2
                                 : st.MAPARTADO == "E3" ? kOpsE3
                                                        : kOpsE5;
  if (sh.MPASA == " ") {
    shell::F_SUMAS(sh, st, kAmounts);
    shell::ShowSummary(sh, st, ops, false);
    return;
  }
  LinkedElement(sh, st, ops, st.MAPARTADO == "E2" ? AccountsKind : nullptr);
}

}  // namespace declarix::income
