#include "income/datosb.h"

#include <algorithm>
#include <vector>

#include "cover/nif.h"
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
constexpr int kAmounts = 33;

constexpr store::TextPiece kText[] = {
    {1, 3, 20}, {2, 23, 35}, {3, 1, 2}, {4, 61, 10}, {5, 60, 1},
};

constexpr char8_t kHelpImputation[] = u8" / (Insert) Cálculo Imputación";

// The fields in their groups. Group 0 holds the reference and description
// (offered only when the element is no wealth item); groups 1, 2 and 4 are
// read on the screen, group 3 is the two expense windows.
constexpr ElementField kReference{.group = 1, .row = 5, .col = 18, .piece = 1, .mask = "@!",
                                  .help = u8"Referencia catastral. En blanco anula"};
constexpr ElementField kDescription{.group = 1, .row = 5, .col = 40, .piece = 2, .mask = "@!",
                                    .help = u8"Descripción/NI extranjero: Entidad/Arrendador"};
constexpr ElementField kGroup1[] = {
    {.group = 1, .row = 7, .col = 23, .amount = 4, .mask = "999.99",
     .help = u8" /[0.00] Sin propiedad", .max = Money::Units(100)},
    {.group = 1, .row = 7, .col = 41, .amount = 23, .mask = "999.99",
     .help = u8" /[0.00] Sin usufructo", .max = Money::Units(100)},
    {.group = 1, .row = 8, .col = 56, .amount = 7, .mask = "9", .max = Money::Units(5)},
    {.group = 1, .row = 8, .col = 77, .amount = 21, .mask = "9",
     .help = u8"Naturaleza del Inmueble: [1] Urbana / [2] Rústica", .max = Money::Units(2)},
    {.group = 1, .row = 9, .col = 56, .amount = 5, .mask = "9", .max = Money::Units(8)},
    {.group = 1, .row = 10, .col = 56, .amount = 6, .mask = "9", .max = Money::Units(4)},
    {.group = 1, .row = 11, .col = 67, .amount = 1, .help = kHelpImputation},
};
constexpr ElementField kGroup2[] = {
    {.group = 2, .row = 12, .col = 51, .amount = 8},
    {.group = 2, .row = 12, .col = 67, .amount = 9},
};
constexpr ElementField kInterest[] = {
    {.group = 3, .row = 6, .col = 67, .amount = 30},  {.group = 3, .row = 7, .col = 67, .amount = 31},
    {.group = 3, .row = 8, .col = 67, .amount = 32},  {.group = 3, .row = 9, .col = 67, .amount = 33},
    {.group = 3, .row = 11, .col = 67, .amount = 10},
};
constexpr ElementField kExpenses[] = {
    {.group = 3, .row = 6, .col = 67, .amount = 24},  {.group = 3, .row = 7, .col = 67, .amount = 25},
    {.group = 3, .row = 8, .col = 67, .amount = 26},  {.group = 3, .row = 9, .col = 67, .amount = 27},
    {.group = 3, .row = 10, .col = 67, .amount = 28}, {.group = 3, .row = 11, .col = 67, .amount = 29},
};
constexpr ElementField kLast[] = {
    {.group = 4, .row = 17, .col = 67, .amount = 16},
    {.group = 4, .row = 18, .col = 44, .amount = 17},
    {.group = 4, .row = 18, .col = 67, .amount = 18},
    {.group = 4, .row = 19, .col = 44, .amount = 14, .help = kHelpImputation},
    {.group = 4, .row = 19, .col = 67, .amount = 15},
};

void Show(Shell& sh, int row, int col, Money m) {
  shell::Say(sh, row, col, console::Transform(m, kAmountMask));
}

// The key windows of the situation, use and habitual-dwelling keys.
struct KeyWindow {
  int amount, top;
  const char* title;
  int first_row;
  std::vector<const char8_t*> lines;
};
const KeyWindow kKeyWindows[] = {
    {7, 13, " CLAVES SITUACION REF.CAT. ", 17,
     {u8"[1] En España excepto [2]/[5]", u8"[2] En País Vasco", u8"[3] Sin referencia catastral",
      u8"[4] Situado en el extranjero", u8"[5] En Navarra"}},
    {5, 12, " CLAVES DE USO ", 15,
     {u8"[0] Vivienda habitual", u8"[1] Arrendado", u8"[2] A disposición",
      u8"[3] Arrendado+A disposición", u8"[4] Arrendado+Afec.activ.econ.",
      u8"[5] A disposición+Afec.act.eco.", u8"[6] Afec.actividades económicas",
      u8"[7] Arrend.Entidad atrib.rentas", u8"[8] Viv.hijos/cónyuge separado"}},
    {6, 13, " CLAVES VIVIENDA HABITUAL ", 16,
     {u8"[0] No es vivienda habitual", u8"[1] Vivienda o garaje propiedad",
      u8"[2]    \"     \"   \"    usufructo", u8"[3] Vivienda en arrendamiento",
      u8"[4] Otras situaciones"}},
};

const KeyWindow* KeyWindowOf(int amount) {
  for (const auto& w : kKeyWindows)
    if (w.amount == amount) return &w;
  return nullptr;
}

// State of one element screen beyond the engine's: which key window is
// open, which field Ins computes into.
struct Screen {
  bool key_window = false;
  int imputation_target = 1;
};

// F_WHENINM1/2/3: the key window of the field.
void OpenKeyWindow(Shell& sh, Screen& scr, const KeyWindow& w) {
  if (scr.key_window) shell::F_CIERCUAD(sh);
  shell::F_ABRECUAD(sh, w.top, 46, 24, 79, w.title);
  int row = w.first_row;
  for (const char8_t* l : w.lines)
    shell::Say(sh, row++, 47, cp850::FromUtf8(reinterpret_cast<const char*>(l)));
  scr.key_window = true;
}

void CloseKeyWindow(Shell& sh, Screen& scr) {
  if (!scr.key_window) return;
  shell::F_CIERCUAD(sh);
  scr.key_window = false;
}

// The NIF shown after the use key (kind 1, row 9) or the dwelling key
// (kind 2, row 10).
void ShowNif(Shell& sh, ElementState& st, int kind) {
  shell::Say(sh, kind == 1 ? 9 : 10, 63, "NIF: " + st.Piece(4));
}

// F_VALINM4: the NIF dialogue after the use key or the dwelling key.
bool F_VALINM4(Shell& sh, ElementState& st, int kind) {
  const int use = static_cast<int>(st.A_ELEMENTO[5].cents() / 100);
  const int dwelling = static_cast<int>(st.A_ELEMENTO[6].cents() / 100);
  std::string title;
  if (kind == 1) {
    if (use != 1 && use != 3 && use != 4 && use != 7 && use != 8) {
      shell::Blank(sh, 9, 63, 9, 78);
      return true;
    }
    title = use == 7 ? " NIF ENTIDAD " : use == 8 ? " NIF EXCONYUGE " : "NIF ARRENDATARIO";
  } else {
    if (dwelling != 3) {
      shell::Blank(sh, 10, 63, 10, 78);
      return true;
    }
    title = " NIF ARRENDADOR ";
  }
  shell::F_ABRECUAD(sh, 6, 61, 14, 79, title);
  shell::Say(sh, 9, 63, "NIF:");
  shell::Say(sh, 10, 63, "si es residente");
  std::string& nif = st.Piece(4);
  nif.resize(10, ' ');
  auto outer_esc = sh.env.keys.Find(key::kEscape);
  sh.env.keys.Unbind(key::kEscape);
  Form form(sh.con, sh.env);
  Field f;
  f.row = 9;
  f.col = 68;
  f.var = &nif;
  f.picture = "@!";
  f.width = 10;
  f.name = "A_TEXTOELE[4]";
  f.valid = [&sh](Form& form) {
    std::string v = form.current().text();
    v.resize(10, ' ');
    const bool ok = cover::CheckNif(&v, 10);
    form.current().SetText(v);
    if (!ok) shell::Beep(sh);
    return ok;
  };
  form.Add(std::move(f));
  form.Read();
  if (outer_esc) sh.env.keys.Bind(key::kEscape, outer_esc);
  shell::F_CIERCUAD(sh);
  ShowNif(sh, st, kind);
  return true;
}

int64_t Units(Money m) { return m.cents() / 100; }

// F_CALCUINM, Ins: the imputation window. True when computed.
bool ImputationWindow(Shell& sh, ElementState& st, int target) {
  Amounts& v = st.A_ELEMENTO;
  shell::F_ABRECUAD(sh, 3, 43, 17, 79, " CALCULO DE LA IMPUTACION ");
  shell::Say(sh, 6, 48, "Valor IPPF");
  shell::Say(sh, 7, 48, "Parte Computable          %");
  shell::Say(sh, 8, 48, u8"Días Computables"_cp);
  shell::Say(sh, 9, 48, "Clave del Valor");
  shell::Say(sh, 10, 48, "Tabla de Claves");
  shell::Say(sh, 11, 45, u8"[0] Viv.habitual : Sin Imputación"_cp);
  shell::Say(sh, 12, 45, "[1] Valor Catastral NO rev.x 2%");
  shell::Say(sh, 13, 45, "[2]   \"   Catast.revisado  x 1,1%");
  shell::Say(sh, 14, 45, "[3]   \"   Compra    x 0.50 x 1,1%");
  bool escaped = false;
  auto outer_esc = sh.env.keys.Find(key::kEscape);
  shell::SetKey(sh, key::kEscape, [&escaped](Shell&, Form& f) {
    escaped = true;
    f.End();
  });
  Money value = st.MVALOR, percent = v[20];
  int days = static_cast<int>(Units(v[3]));
  int kind = static_cast<int>(Units(v[2]));
  Form form(sh.con, sh.env);
  auto add = [&](int row, console::Binding var, const char* mask, const char* name,
                 console::Check valid) {
    Field f;
    f.row = row;
    f.col = 67;
    f.var = var;
    f.picture = mask;
    f.name = name;
    f.when = [&sh](Form&) {
      shell::SetKey(sh, CharKey('+'), shell::F_CALCULA);
      return true;
    };
    f.valid = [&sh, valid](Form& form) {
      shell::SetKey(sh, CharKey('+'), nullptr);
      if (valid && !valid(form)) {
        shell::Beep(sh);
        return false;
      }
      return true;
    };
    form.Add(std::move(f));
  };
  add(6, &value, kAmountMask, "MVALOR", [](Form& f) { return f.current().number() >= Money(); });
  add(7, &percent, "999.99", "A_ELEMENTO[20]", [](Form& f) {
    return f.current().number() >= Money() && f.current().number() <= Money::Units(100);
  });
  add(8, &days, "999", "A_ELEMENTO[3]", [&days](Form&) { return days >= 0 && days <= 365; });
  add(9, &kind, "9", "A_ELEMENTO[2]", [&kind](Form&) { return kind >= 0 && kind <= 3; });
  if (form.Read().end == ReadEnd::kInputEnded) escaped = true;
  shell::SetKey(sh, CharKey('+'), nullptr);
  if (outer_esc) sh.env.keys.Bind(key::kEscape, outer_esc);
  else sh.env.keys.Unbind(key::kEscape);
  shell::F_CIERCUAD(sh);
  if (escaped) return false;
  st.MVALOR = value;
  v[20] = percent;
  v[3] = Money::Units(days);
  v[2] = Money::Units(kind);
  v[target] = ImputedIncome(value, percent, days, kind);
  return true;
}

// F_CALCUINM: "+" the calculator, Ins the imputation.
void F_CALCUINM(Shell& sh, ElementState& st, int target, Form& form) {
  shell::SetKey(sh, key::kIns, nullptr);
  shell::SetKey(sh, CharKey('-'), nullptr);
  if (form.key() == CharKey('+')) {
    shell::F_CALCULA(sh, form);
  } else {
    shell::SetKey(sh, CharKey('+'), shell::F_CALCULA);
    ImputationWindow(sh, st, target);
    shell::SetKey(sh, key::kEscape, shell::F_ESCAREN);
  }
  auto handler = [&st, target](Shell& sh, Form& f) { F_CALCUINM(sh, st, target, f); };
  shell::SetKey(sh, CharKey('+'), handler);
  shell::SetKey(sh, key::kIns, handler);
}

const shell::SectionOps& WindowOps();

// F_GASTOIN1 / F_GASTOIN2: an expense window (edit mode only).
void ExpenseWindow(Shell& sh, ElementState& st, bool interest) {
  Amounts& v = st.A_ELEMENTO;
  shell::SetKey(sh, key::kIns, nullptr);
  shell::SetKey(sh, CharKey('-'), nullptr);
  shell::F_ABRECUAD(sh, 3, 43, 17, 79, interest ? " INTS. MAS CONSER. " : " CALCULO DE GASTOS ");
  if (interest) {
    shell::Say(sh, 6, 48, "Pendientes 2014");
    for (int y = 2015; y <= 2017; ++y)
      shell::Say(sh, 6 + y - 2014, 48, "    \"      " + std::to_string(y));
    shell::Say(sh, 10, 48, "Suma pendientes");
    shell::Say(sh, 11, 48, "Ejercicio  2018");
    Show(sh, 10, 67, v[30] + v[31] + v[32] + v[33]);
  } else {
    int row = 6;
    for (const char* l : {"Tributos", "Cobros dudosos", "Servicios", "Amortiz.Inmueb.",
                          "Amortiz.Muebles", "Otros gastos", "Suma gastos"})
      shell::Say(sh, row++, 48, l);
    Show(sh, 12, 67, v[24] + v[25] + v[26] + v[27] + v[28] + v[29]);
  }
  // Escape only closes the window: the element stays in edit mode.
  auto outer_esc = sh.env.keys.Find(key::kEscape);
  shell::SetKey(sh, key::kEscape, [](Shell&, Form& f) { f.End(); });
  for (const ElementField& f : interest ? std::span<const ElementField>(kInterest)
                                        : std::span<const ElementField>(kExpenses)) {
    Field& added = shell::AddElementField(sh, st, WindowOps(), f);
    console::Check base = added.valid;
    added.valid = [&sh, &st, base, interest](Form& form) {
      if (base && !base(form)) return false;
      Amounts& v = st.A_ELEMENTO;
      if (interest) {
        v[22] = v[30] + v[31] + v[32] + v[33];
        Show(sh, 10, 67, v[22]);
      } else {
        v[13] = v[24] + v[25] + v[26] + v[27] + v[28] + v[29];
        Show(sh, 12, 67, v[13]);
      }
      return true;
    };
  }
  shell::ReadGets(sh);
  shell::SetKey(sh, CharKey('+'), nullptr);
  if (outer_esc) sh.env.keys.Bind(key::kEscape, outer_esc);
  else sh.env.keys.Unbind(key::kEscape);
  shell::F_CIERCUAD(sh);
  // The sums follow the window's amounts however it was left (a pending
  // sum capped by an earlier, lower rent is taken whole again).
  if (interest) v[22] = v[30] + v[31] + v[32] + v[33];
  else v[13] = v[24] + v[25] + v[26] + v[27] + v[28] + v[29];
  F_INMO2(sh, st, nullptr);
}

bool Check(Shell& sh, ElementState& st, Form&, const ElementField& f) {
  if (f.piece > 0) return true;  // the description
  const Money v = st.A_ELEMENTO[f.amount];
  if ((f.amount == 7 || f.amount == 21) && v < Money::Units(1)) {
    shell::Beep(sh);
    return false;
  }
  if (KeyWindowOf(f.amount) || f.amount == 21) return true;
  return F_INMO2(sh, st, &f);
}

void ShowComputed(Shell& sh, ElementState& st) {
  const int use = static_cast<int>(Units(st.A_ELEMENTO[5]));
  const int dwelling = static_cast<int>(Units(st.A_ELEMENTO[6]));
  if (use == 7) ShowNif(sh, st, 1);
  else if (dwelling == 3) ShowNif(sh, st, 2);
  F_INMO2(sh, st, nullptr);
}

void ShowTotals(Shell& sh, ElementState& st) {
  const Amounts& s = st.A_SUM;
  Show(sh, 11, 67, s.at(1));
  Show(sh, 12, 51, s.at(8));
  Show(sh, 12, 67, s.at(9));
  Show(sh, 13, 27, s.at(30) + s.at(31) + s.at(32) + s.at(33));
  Show(sh, 13, 44, s.at(10));
  Show(sh, 13, 67, s.at(22) + s.at(12));
  Show(sh, 14, 44, s.at(11));
  Show(sh, 15, 67, s.at(13));
  Show(sh, 16, 67, s.at(9) - (s.at(22) + s.at(12) + s.at(13)));
  Show(sh, 17, 67, s.at(16));
  Show(sh, 18, 44, s.at(17));
  Show(sh, 18, 67, s.at(18));
  Show(sh, 19, 44, s.at(14));
  Show(sh, 19, 67, s.at(15));
  Show(sh, 20, 67, s.at(19));
  Show(sh, 21, 67, s.at(1) + s.at(19));
}

const shell::SectionOps kOps = [] {
  shell::SectionOps o;
  o.amounts = kAmounts;
  o.number_col = 11;
  o.text = kText;
  o.first_piece = 1;
  o.heading_col = 11;
  o.heading_blank = true;
  o.heading_clear_from = 11;
  // Every total follows the element saved, the expense amounts 24-33 too
  // (else the summary would show them stale until the section is opened
  // again).
  o.check = Check;
  o.show_computed = ShowComputed;
  o.show_totals = ShowTotals;
  return o;
}();

// The fields of the expense windows: only their own checks (the lines of
// the element screen lie under the window).
const shell::SectionOps kWindowOps = [] {
  shell::SectionOps o = kOps;
  o.check = nullptr;
  return o;
}();
const shell::SectionOps& WindowOps() { return kWindowOps; }

// Adds a field of the screen, with the key windows and the imputation keys
// of the fields that have them.
void AddField(Shell& sh, ElementState& st, Screen& scr, const ElementField& f) {
  Field& added = shell::AddElementField(sh, st, kOps, f);
  if (const KeyWindow* w = KeyWindowOf(f.amount)) {
    const std::string help = cp850::FromUtf8(reinterpret_cast<const char*>(f.help));
    added.when = [&sh, &scr, w, help](Form&) {  // F_WHENINM1/2/3
      shell::F_WHEN(sh, 1, help);
      OpenKeyWindow(sh, scr, *w);
      return true;
    };
    console::Check base = added.valid;
    const int amount = f.amount;
    added.valid = [&sh, &st, &scr, base, amount](Form& form) {
      if (!base(form)) return false;
      CloseKeyWindow(sh, scr);  // the key is accepted
      if (amount == 5) F_VALINM4(sh, st, 1);
      if (amount == 6) F_VALINM4(sh, st, 2);
      return true;
    };
  } else if (f.amount == 21) {
    const std::string help = cp850::FromUtf8(reinterpret_cast<const char*>(f.help));
    added.when = [&sh, help](Form&) { return shell::F_WHEN(sh, 1, help); };
  } else if (f.amount == 1 || f.amount == 14) {
    const int target = f.amount;
    added.when = [&sh, &st, target](Form&) {  // F_WHENINMO
      shell::Blank(sh, 23, 1, 23, 78);
      shell::Say(sh, 23, 4, u8"(+) Calculadora / (Insert) Cálculo Imputación"_cp);
      auto handler = [&st, target](Shell& sh, Form& form) { F_CALCUINM(sh, st, target, form); };
      shell::SetKey(sh, CharKey('+'), handler);
      shell::SetKey(sh, key::kIns, handler);
      return true;
    };
  }
}

// Reads a group (F_GRUPO), closing a key window the group left open.
void ReadGroup(Shell& sh, ElementState& st, Screen& scr) {
  shell::F_GRUPO(sh, st);
  CloseKeyWindow(sh, scr);
  shell::SetKey(sh, key::kIns, nullptr);
}

}  // namespace

Money ImputedIncome(Money value, Money percent, int64_t days, int kind) {
  using I = __int128;
  const I vp = static_cast<I>(value.cents()) * percent.cents();  // cents x percent-cents
  int64_t yearly = 0;
  switch (kind) {
    case 1: yearly = DivRoundHalfAway(vp * 2, 1000000); break;    // V x P x 0.02 / 100
    case 2: yearly = DivRoundHalfAway(vp * 11, 10000000); break;  // V x P x 0.011 / 100
    case 3: {
      const int64_t half = DivRoundHalfAway(vp * 5, 1000);       // ROUND(V x P x 0.50, 2)
      yearly = DivRoundHalfAway(static_cast<I>(half) * 11, 100000);  // x 0.011 / 100
      break;
    }
    default: return Money();
  }
  return Money::FromCents(DivRoundHalfAway(static_cast<I>(yearly) * days, 365));
}

RealEstateLines F_INMO2Compute(Amounts& v, bool reduction_base_left) {
  if (v.size() < kAmounts) v.values().resize(kAmounts);
  RealEstateLines l;
  v[19] = v[9];
  v[12] = v[10];
  if (v[22] >= v[9]) {
    v[22] = v[9];
    v[19] = Money();
    v[12] = Money();
  } else {
    v[19] = v[9] - v[22];
    v[12] = std::min(v[12], v[19]);
  }
  v[11] = v[10] - v[12];
  l.pending = v[30] + v[31] + v[32] + v[33];
  l.applied = v[22] + v[12];
  v[19] = v[19] - (v[12] + v[13]);
  l.net_before_reductions = v[19];
  if (reduction_base_left)
    v[18] = Money::FromCents(DivRoundHalfAway(static_cast<__int128>(v[17].cents()) * 30, 100));
  v[19] = v[19] - (v[16] + v[18]);
  v[15] = v[14] > Money() && v[14] > v[19] ? v[14] - v[19] : Money();
  v[19] = v[19] + v[15];
  l.net = v[19];
  l.total = v[1] + v[19];
  return l;
}

bool F_INMO2(Shell& sh, ElementState& st, const ElementField* left) {
  for (console::Key k : {key::kIns, CharKey('+'), CharKey('.')}) shell::SetKey(sh, k, nullptr);
  Amounts& v = st.A_ELEMENTO;
  const RealEstateLines l = F_INMO2Compute(v, left && left->amount == 17);
  Show(sh, 13, 27, l.pending);
  Show(sh, 13, 44, v[10]);
  Show(sh, 13, 67, l.applied);
  Show(sh, 14, 44, v[11]);
  Show(sh, 15, 67, v[13]);
  Show(sh, 16, 67, l.net_before_reductions);
  if (left && left->amount == 17) Show(sh, 18, 67, v[18]);
  Show(sh, 19, 67, v[15]);
  Show(sh, 20, 67, l.net);
  Show(sh, 21, 67, l.total);
  return true;
}

const shell::SectionOps& RealEstateOps() { return kOps; }

void DATOSB(Shell& sh, ElementState& st) {
  sh.s.areas->Select(store::kAreaRenta);
  if (sh.MPASA == " ") {
    shell::F_SUMAS(sh, st, kAmounts);
    shell::ShowSummary(sh, st, kOps, false);
    return;
  }
  Screen scr;
  if (!OpenElement(sh, st, kOps, kAmounts)) return;
  Amounts& v = st.A_ELEMENTO;
  if (st.MREGISELE == 0) {  // a new property
    v[3] = Money::Units(365);
    v[4] = Money::Units(100);
    v[7] = Money::Units(1);
    v[20] = Money::Units(100);
    v[21] = Money::Units(1);
  }
  for (;;) {
    st.A_TEXTOELE = store::SplitText(st.MTEXTO, kText);
    wealth::F_PATRI(sh, st, kAmounts);
    st.A_TEXTOELE = store::SplitText(st.MTEXTO, kText);
    shell::Say(sh, 5, 11, console::Transform(static_cast<int64_t>(st.MELEMENTO), "999"));
    const bool linked = st.MCLAVE.find_first_not_of(' ') != std::string::npos;
    if (!linked) {
      st.Piece(3) = "P ";
      shell::Blank(sh, 5, 18, 5, 78);
      shell::AddElementField(sh, st, kOps, kReference);
      shell::AddElementField(sh, st, kOps, kDescription);
    } else {
      v[21] = Money::Units(store::F_ADAPPA(st.MCLAVE) == "B " ? 2 : 1);
    }
    for (const auto& f : kGroup1) AddField(sh, st, scr, f);
    ReadGroup(sh, st, scr);
    for (const auto& f : kGroup2) AddField(sh, st, scr, f);
    ReadGroup(sh, st, scr);
    if (sh.MPASA == "-" && st.MELIMINA == "-") {
      ExpenseWindow(sh, st, true);
      ExpenseWindow(sh, st, false);
    }
    for (const auto& f : kLast) AddField(sh, st, scr, f);
    if (sh.MPASA == "+" || st.MELIMINA != "-") ShowComputed(sh, st);
    // A property linked to a rural wealth item is rural, whatever was typed.
    if (linked) v[21] = Money::Units(store::F_ADAPPA(st.MCLAVE) == "B " ? 2 : 1);
    const bool done = shell::F_FINALELE(sh, st, store::kRentaValorBase, kAmounts, 1);
    CloseKeyWindow(sh, scr);
    shell::SetKey(sh, key::kIns, nullptr);
    if (done) break;
    sh.MPASA = "-";
  }
  sh.con.Restore(sh.MPANTAENTR);
  shell::ShowSummary(sh, st, kOps, true);
}

}  // namespace declarix::income
