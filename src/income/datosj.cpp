#include "income/datosj.h"

#include <string>

#include "income/custom_screen.h"
#include "income/entry_checks.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "store/schema.h"

namespace declarix::income {

using namespace cp850_literals;
using console::CharKey;
using console::Form;
using shell::Amounts;
using shell::ElementField;
using shell::ElementState;
using shell::Shell;
namespace key = console::key;

Money F_EXCE(const Amounts& v, int w) {
  const ExcessWindow& x = kExcessWindows[w - 1];
  Money sum;
  for (int i = x.first; i <= x.last; ++i) sum += v.at(i);
  return sum;
}

namespace {

// ---- J1 ------------------------------------------------------------------------

constexpr int kAmountsJ1 = 35;
constexpr store::TextPiece kTextJ1[] = {{1, 1, 45}, {2, 46, 10}};

constexpr ElementField kFieldsJ1[] = {
    {.group = 1, .row = 5, .col = 15, .piece = 1, .mask = "@!", .help = u8"En blanco anula."},
    {.group = 1, .row = 5, .col = 61, .piece = 2, .mask = "@!",
     .help = u8"N.I.F. del minusválido, en su caso"},
    {.group = 2, .row = 10, .col = 55, .amount = 1},
    {.group = 2, .row = 11, .col = 55, .amount = 7},
    {.group = 2, .row = 12, .col = 55, .amount = 12},
    {.group = 2, .row = 13, .col = 55, .amount = 13},
    {.group = 2, .row = 14, .col = 55, .amount = 19},
    {.group = 2, .row = 15, .col = 55, .amount = 25},
    {.group = 2, .row = 16, .col = 55, .amount = 30},
};

// The window of the group whose year amount is `amount`, 0 for none.
int WindowOf(int amount) {
  for (int w = 1; w <= 6; ++w)
    if (kExcessWindows[w - 1].group_amount == amount) return w;
  return 0;
}

// A window's own form: Escape leaves it keeping what was typed and the
// element stays in edit mode; the element's Escape is bound again after.
void ReadWindow(Shell& sh, Form& form) {
  const std::string mode = sh.MPASA;
  shell::SetKey(sh, key::kEscape, [](Shell&, Form& f) { f.End(); });
  shell::SetKey(sh, key::kIns, nullptr);
  shell::SetKey(sh, CharKey('-'), nullptr);
  form.Read();
  shell::SetKey(sh, key::kEscape, shell::F_ESCAREN);
  sh.MPASA = mode;
}

// F_EXCEANT: the excesses of the earlier years of window w.
void F_EXCEANT(Shell& sh, ElementState& st, int w) {
  const ExcessWindow& x = kExcessWindows[w - 1];
  Amounts& v = st.A_ELEMENTO;
  const int n = x.last - x.first + 1;
  const int first_year = n == 5 ? 2013 : 2014;
  const int total_row = 6 + n;
  shell::F_ABRECUAD(sh, 3, 43, 17, 79, x.title);
  shell::Say(sh, 6, 48, "Ejercicio " + std::to_string(first_year) + ".");
  for (int i = 1; i < n; ++i)
    shell::Say(sh, 6 + i, 48, "\"         " + std::to_string(first_year + i) + ".");
  shell::Say(sh, total_row, 48, "Suma excesos. .");
  ShowAmount(sh, total_row, 67, F_EXCE(v, w));
  Form form(sh.con, sh.env);
  for (int i = 0; i < n; ++i) {
    console::Field f;
    f.row = 6 + i;
    f.col = 67;
    f.var = &v[x.first + i];
    f.picture = kAmountMask;
    f.name = "A_ELEMENTO[" + std::to_string(x.first + i) + "]";
    f.when = [&sh](Form&) { return shell::F_WHEN(sh, 4, ""); };
    f.valid = [&sh, &v, w, total_row, at = x.first + i](Form&) {
      if (v[at] < Money()) {
        shell::Beep(sh);
        return false;
      }
      shell::SetKey(sh, CharKey('+'), nullptr);
      ShowAmount(sh, total_row, 67, F_EXCE(v, w));
      return true;
    };
    form.Add(std::move(f));
  }
  ReadWindow(sh, form);
  shell::SetKey(sh, CharKey('+'), nullptr);
  shell::F_CIERCUAD(sh);
  ShowAmount(sh, x.row, 67, F_EXCE(v, w));
}

void ShowExcesses(Shell& sh, const Amounts& v) {
  for (int w = 1; w <= 6; ++w) ShowAmount(sh, kExcessWindows[w - 1].row, 67, F_EXCE(v, w));
}

const shell::SectionOps kOpsJ1 = [] {
  shell::SectionOps o;
  o.amounts = kAmountsJ1;
  o.text = kTextJ1;
  o.fields = kFieldsJ1;
  o.on_load = [](Shell& sh, ElementState& st) { ShowExcesses(sh, st.A_ELEMENTO); };
  o.check = [](Shell& sh, ElementState& st, Form& form, const ElementField& f) {
    if (f.piece == 2) return NifField(sh, form, 10);
    if (const int w = WindowOf(f.amount); w > 0) F_EXCEANT(sh, st, w);
    return true;
  };
  o.show_computed = [](Shell& sh, ElementState& st) { ShowExcesses(sh, st.A_ELEMENTO); };
  o.show_totals = [](Shell& sh, ElementState& st) {
    for (const auto& f : kFieldsJ1)
      if (f.amount > 0) ShowAmount(sh, f.row, 55, st.A_SUM.at(f.amount));
    ShowExcesses(sh, st.A_SUM);
  };
  return o;
}();

// ---- J2 and J3 ------------------------------------------------------------------

constexpr int kAmountsJ2 = 5;
constexpr store::TextPiece kTextJ2[] = {{1, 1, 45}, {2, 46, 10}};

constexpr ElementField kFieldsJ2[] = {
    {.group = 1, .row = 5, .col = 15, .piece = 1, .mask = "@!",
     .help = u8"En blanco anula. Nombre del Perceptor/Extranjero NI"},
    {.group = 1, .row = 5, .col = 61, .piece = 2, .mask = "@!",
     .help = u8"Cálculo Automático del N.I.F., si tiene"},
    {.group = 2, .row = 9, .col = 67, .amount = 1},
    {.group = 2, .row = 11, .col = 67, .amount = 2},
};
constexpr ElementField kFieldsJ3[] = {
    kFieldsJ2[0],
    kFieldsJ2[1],
    {.group = 2, .row = 10, .col = 67, .amount = 1},
};

shell::SectionOps OpsJ2(std::span<const ElementField> fields) {
  shell::SectionOps o;
  o.amounts = kAmountsJ2;
  o.text = kTextJ2;
  o.fields = fields;
  o.check = [](Shell& sh, ElementState&, Form& form, const ElementField& f) {
    return f.piece == 2 ? NifField(sh, form, 10) : true;
  };
  return o;
}

const shell::SectionOps kOpsJ2 = [] {
  shell::SectionOps o = OpsJ2(kFieldsJ2);
  o.show_totals = [](Shell& sh, ElementState& st) {
    ShowAmount(sh, 9, 67, st.A_SUM.at(1));
    ShowAmount(sh, 11, 67, st.A_SUM.at(2));
  };
  return o;
}();

const shell::SectionOps kOpsJ3 = [] {
  shell::SectionOps o = OpsJ2(kFieldsJ3);
  o.show_totals = [](Shell& sh, ElementState& st) { ShowAmount(sh, 10, 67, st.A_SUM.at(1)); };
  return o;
}();

}  // namespace

void DATOSJ1(Shell& sh, ElementState& st) {
  sh.s.areas->Select(store::kAreaRenta);
  shell::RunElementScreen(sh, st, kOpsJ1);
}

void DATOSJ2(Shell& sh, ElementState& st) {
  sh.s.areas->Select(store::kAreaRenta);
  shell::RunElementScreen(sh, st, st.MAPARTADO == "J3" ? kOpsJ3 : kOpsJ2);
}

}  // namespace declarix::income

// ---- J4 ----------------------------------------------------------------------------

namespace declarix::income {

namespace {

constexpr int kAmountsJ4 = 18;
constexpr store::TextPiece kTextJ4[] = {{1, 1, 30}, {2, 31, 1},  {3, 32, 9},
                                        {4, 41, 9}, {5, 50, 9}, {6, 59, 9}};

struct FamilyKind {
  char key;
  const char8_t* list;
  const char* name;
  bool asks_nif;
};
constexpr FamilyKind kFamilyKinds[] = {
    {'1', u8"1 Por maternidad", "MATERNINAD", false},
    {'2', u8"2 Familia Numerosa General", "F.NUMEROSA GENERAL ", false},
    {'3', u8"3 \"       \"        Especial", "F.NUMEROSA ESPECIAL", false},
    {'4', u8"4 Descendiente discapacitado", "DESCENDIENTE       ", true},
    {'5', u8"5 Ascendiente  \"", "ASCENDIENTE        ", true},
    {'6', u8"6 Ascendiente con 2 hijos", "ASCENDIENTE 2 HIJOS", false},
    {'7', u8"7 Cónyuge discapacitado", "CONYUGE            ", true},
};

const FamilyKind* FindKind(char k) {
  for (const auto& f : kFamilyKinds)
    if (f.key == k) return &f;
  return nullptr;
}

char KindOf(ElementState& st) {
  const std::string& k = st.Piece(2);
  return k.empty() ? ' ' : k[0];
}

constexpr ElementField kDescJ4 = {
    .group = 1, .row = 5, .col = 16, .piece = 1, .mask = "@!",
    .help = u8"En blanco anula. Si Familia Numerosa : Nº Identificación/ Nombre/ Descripción"};
constexpr ElementField kKindJ4 = {.group = 1, .row = 5, .col = 55, .piece = 2, .mask = "#",
                                  .help = u8"Válido [1]/[2]/[3]/[4]/[5]/[6]/[7]"};
constexpr ElementField kNifJ4 = {.group = 2, .row = 6, .col = 55, .piece = 3, .mask = "@!",
                                 .help = u8"NIF del Discapacitado"};
constexpr ElementField kAmountsFieldsJ4[] = {
    {.group = 2, .row = 8, .col = 67, .amount = 1},
    {.group = 2, .row = 9, .col = 67, .amount = 2},
    {.group = 2, .row = 10, .col = 67, .amount = 3},
    {.group = 2, .row = 11, .col = 67, .amount = 4},
};
constexpr ElementField kCountsJ4[] = {
    {.group = 2, .row = 15, .col = 60, .amount = 5, .mask = "99"},
    {.group = 2, .row = 16, .col = 60, .amount = 6, .mask = "99"},
};
constexpr ElementField kNifsJ4[] = {
    {.group = 2, .row = 17, .col = 53, .piece = 4, .mask = "@!", .help = u8"NIF del cedente 1º"},
    {.group = 2, .row = 18, .col = 53, .piece = 5, .mask = "@!", .help = u8"NIF del cedente 2º"},
    {.group = 2, .row = 19, .col = 53, .piece = 6, .mask = "@!",
     .help = u8"NIF del beneficiario"},
};

// The dates of the element being edited.
struct FamilyDates {
  Date MFECHAINI, MFECHAFIN;
  bool kinds_open = false;
};

Money DaysAmount(Date d) { return d.empty() ? Money() : Money::Units(d.DaysAfter2018()); }

// F_FAMIL: the result line (and, when a date was left, V17 and V18).
bool F_FAMIL(Shell& sh, ElementState& st, const FamilyDates* dates) {
  shell::SetKey(sh, CharKey('+'), nullptr);
  Amounts& v = st.A_ELEMENTO;
  if (dates) {
    v[17] = DaysAmount(dates->MFECHAINI);
    v[18] = DaysAmount(dates->MFECHAFIN);
  }
  ShowAmount(sh, 12, 67, FamilyResult(v));
  return true;
}

// F_MOSTFAMI: the list of kinds while the kind is typed.
bool F_MOSTFAMI(Shell& sh, FamilyDates& d) {
  shell::F_WHEN(sh, 1, Cp850(kKindJ4.help));
  if (!d.kinds_open) {
    shell::F_ABRECUAD(sh, 9, 44, 22, 78, " CLAVE DE DEDUCCION ");
    int row = 12;
    for (const auto& k : kFamilyKinds) shell::Say(sh, row++, 47, Cp850(k.list));
    d.kinds_open = true;
  }
  return true;
}

void CloseKinds(Shell& sh, FamilyDates& d) {
  if (!d.kinds_open) return;
  shell::F_CIERCUAD(sh);
  d.kinds_open = false;
}

// F_VARIFAMI: with `ask` a kind outside "1234567" is refused; the list is
// closed, the kind's name written and the NIF line of the disabled person
// shown or cleared. The NIF itself is the first field of the next group,
// offered only for the kinds that have it.
bool F_VARIFAMI(Shell& sh, ElementState& st, FamilyDates& d, bool ask) {
  const char kind = KindOf(st);
  const FamilyKind* k = FindKind(kind);
  if (ask && !k) {
    shell::Beep(sh);
    return false;
  }
  CloseKinds(sh, d);
  std::string name = k ? k->name : "";
  name.resize(19, ' ');
  shell::Say(sh, 5, 58, name);
  if (k && k->asks_nif) {
    std::string nif = st.Piece(3);
    nif.resize(9, ' ');
    shell::Say(sh, 6, 48, "NIF   [" + nif + "]");
  } else {
    // A kind without a disabled person keeps no NIF of one.
    if (ask) st.Piece(3).assign(9, ' ');
    shell::Blank(sh, 6, 48, 6, 78);
  }
  return true;
}

void ShowFamilyTotals(Shell& sh, const Amounts& v) {
  for (const auto& f : kAmountsFieldsJ4) ShowAmount(sh, f.row, f.col, v.at(f.amount));
  ShowAmount(sh, 12, 67, FamilyResult(v));
}

const shell::SectionOps kOpsJ4 = [] {
  shell::SectionOps o;
  o.amounts = kAmountsJ4;
  o.text = kTextJ4;
  o.fields = kAmountsFieldsJ4;
  o.difference_count = 4;
  o.show_totals = [](Shell& sh, ElementState& st) { ShowFamilyTotals(sh, st.A_SUM); };
  return o;
}();

void AddDate(Shell& sh, ElementState& st, FamilyDates& d, int col, Date* date, const char* name) {
  shell::F_GET(
      sh, 14, col, name, date, "",
      [&sh](Form&) { return shell::F_WHEN(sh, 1, "Formato dd-mm-aa"); },
      [&sh, &st, &d](Form&) { return F_FAMIL(sh, st, &d); });
}

void FamilyElement(Shell& sh, ElementState& st) {
  const shell::SectionOps& ops = kOpsJ4;
  if (!OpenElement(sh, st, ops, kAmountsJ4)) return;
  Amounts& v = st.A_ELEMENTO;
  FamilyDates d;
  if (st.MREGISELE != 0) {
    d.MFECHAINI = Date::FromDaysAfter2018(static_cast<int32_t>(v[17].cents() / 100));
    d.MFECHAFIN = Date::FromDaysAfter2018(static_cast<int32_t>(v[18].cents() / 100));
  }
  for (;;) {
    st.A_TEXTOELE = store::SplitText(st.MTEXTO, ops.text);
    shell::Say(sh, 5, 11, console::Transform(int64_t{st.MELEMENTO}, "999"));
    F_VARIFAMI(sh, st, d, false);
    F_FAMIL(sh, st, nullptr);
    // Group 1: the description and the kind.
    shell::AddElementField(sh, st, ops, kDescJ4);
    {
      console::Field& kind = shell::AddElementField(sh, st, ops, kKindJ4);
      kind.when = [&sh, &d](Form&) { return F_MOSTFAMI(sh, d); };
      kind.valid = [&sh, &st, &d](Form&) { return F_VARIFAMI(sh, st, d, true); };
    }
    shell::F_GRUPO(sh, st);
    CloseKinds(sh, d);
    // Group 2: the rest.
    {
      console::Field& nif = shell::AddElementField(sh, st, ops, kNifJ4);
      console::Check base_when = nif.when;
      nif.when = [&st, base_when](Form& form) {
        const FamilyKind* k = FindKind(KindOf(st));
        return k && k->asks_nif && base_when(form);
      };
      nif.valid = [&sh](Form& form) { return NifField(sh, form, 9); };
    }
    for (const auto& f : kAmountsFieldsJ4) {
      console::Field& a = shell::AddElementField(sh, st, ops, f);
      console::Check base_valid = a.valid;
      a.valid = [&sh, &st, base_valid](Form& form) {
        return base_valid(form) && F_FAMIL(sh, st, nullptr);
      };
    }
    AddDate(sh, st, d, 36, &d.MFECHAINI, "MFECHAINI");
    AddDate(sh, st, d, 54, &d.MFECHAFIN, "MFECHAFIN");
    for (const auto& f : kCountsJ4) shell::AddElementField(sh, st, ops, f);
    for (const auto& f : kNifsJ4) {
      console::Field& n = shell::AddElementField(sh, st, ops, f);
      n.valid = [&sh](Form& form) { return NifField(sh, form, 9); };
    }
    if (sh.MPASA == "+" || st.MELIMINA != "-") {
      F_VARIFAMI(sh, st, d, false);
      F_FAMIL(sh, st, nullptr);
    }
    const bool done =
        shell::F_FINALELE(sh, st, store::kRentaValorBase, kAmountsJ4, ops.first_piece);
    CloseKinds(sh, d);
    if (done) break;
    sh.MPASA = "-";
  }
  sh.con.Restore(sh.MPANTAENTR);
  shell::ShowSummary(sh, st, ops, true);
}

}  // namespace

Money FamilyResult(const Amounts& v) { return v.at(1) - v.at(2) - v.at(3) + v.at(4); }

std::string_view FamilyKindName(char kind) {
  const FamilyKind* k = FindKind(kind);
  return k ? k->name : "";
}

void DATOSJ4(Shell& sh, ElementState& st) {
  sh.s.areas->Select(store::kAreaRenta);
  if (sh.MPASA == " ") {
    shell::F_SUMAS(sh, st, kAmountsJ4);
    shell::ShowSummary(sh, st, kOpsJ4, false);
    return;
  }
  FamilyElement(sh, st);
}

}  // namespace declarix::income
