#include "income/datosd6.h"

#include <span>
#include <string>

#include "platform/console/picture.h"
#include "platform/os/cp850.h"
#include "shell/kit.h"

namespace declarix::income {

using namespace cp850_literals;
using console::CharKey;
using console::Form;
using shell::Amounts;
using shell::ElementField;
using shell::ElementState;
using shell::Shell;
namespace key = console::key;

void AttributedNets(Amounts& v, int left) {
  if (v.size() < 35) v.values().resize(35);
  const bool all = left == 0;
  if (all || left == 2 || left == 3 || left == 4) v[5] = v[2] - v[3] - v[4];
  if (all || left == 8 || left == 9) v[11] = v[8] - v[9] - v[10] - v[14];
  if (all || left == 12 || left == 13) v[15] = v[12] - v[13] - v[31] - v[32] - v[33] - v[34];
}

void AttributedGain(Amounts& v, int left) {
  if (v.size() < 35) v.values().resize(35);
  if (left != 25) v[25] = v[18] - v[21] - v[22] - v[35] - v[24];
  v[29] = v[25];
}

namespace {

constexpr char kMask[] = "9999,999.99";
constexpr int kAmounts = 35;

constexpr store::TextPiece kText[] = {{1, 1, 27}, {2, 28, 9}, {3, 37, 1}};

constexpr ElementField Amt(int row, int col, int amount, const char8_t* help = u8"",
                           bool negative = false) {
  return {.group = 1, .row = row, .col = col, .amount = amount, .help = help,
          .negative = negative};
}

// All in one form, in this order.
constexpr ElementField kFields[] = {
    {.group = 1, .row = 5, .col = 15, .piece = 1, .mask = "@!",
     .help = u8"Nombre Entidad/NI Extranjero. En blanco anula"},
    {.group = 1, .row = 5, .col = 43, .piece = 2, .mask = "!!!!!!!!!",
     .help = u8"N.I.F. Entidad Nacional/Blanco Extranjero"},
    {.group = 1, .row = 5, .col = 66, .amount = 1, .mask = "999.99"},
    Amt(7, 3, 27),
    Amt(7, 15, 28),
    Amt(8, 27, 2),
    Amt(8, 39, 3),
    Amt(8, 51, 4),
    Amt(8, 67, 5, u8"", true),
    Amt(9, 67, 6),
    Amt(10, 67, 7),
    Amt(11, 27, 8),
    Amt(11, 39, 9),
    Amt(11, 67, 11, u8"", true),
    {.group = 1, .row = 12, .col = 24, .piece = 3, .mask = "#",
     .help = u8"[+] Criterio de imputación cobros y pagos", .accepted = " +"},
    Amt(12, 27, 12),
    Amt(12, 39, 13),
    Amt(12, 67, 15, u8"", true),
    Amt(13, 67, 16),
    Amt(14, 67, 17),
    Amt(15, 51, 18, u8". Ganancia patrimonial"),
    Amt(16, 27, 21, u8". Ganancias exentas 50% inmuebles urbanos"),
    Amt(16, 51, 35, u8". Ganancias exentas Reinv.Entid.Nueva Creación"),
    Amt(17, 27, 19, u8". Valor trans.destinado renta vitalicia"),
    Amt(17, 51, 22, u8". Ganancias exentas reinver.renta vitalicia"),
    Amt(18, 27, 20, u8". Valor trans.aplicable D.T.9"),
    Amt(18, 51, 24, u8". Reducción aplicada D.T.9"),
    Amt(19, 27, 23, u8". Ganancia reducible D.T.9"),
    Amt(19, 51, 25, u8". Ganancia reducida no exenta", true),
    Amt(20, 67, 29, u8". Ganancia no exenta imputable a 2018", true),
    Amt(21, 67, 30, u8". Pérdidas atribuidas por la entidad"),
};

void Show(Shell& sh, int row, int col, Money m) {
  shell::Say(sh, row, col, console::Transform(m, kMask));
}

// F_ATRIB3: the sums of the reductions of a window's kind, at row, col.
void F_ATRIB3(Shell& sh, const Amounts& v, int kind, int row, int col) {
  Show(sh, row, col,
       kind == 1 ? v.at(10) + v.at(14) : v.at(31) + v.at(32) + v.at(33) + v.at(34));
}

// F_ATRIB: the reduction sums and the net incomes the field left asks for.
bool F_ATRIB(Shell& sh, ElementState& st, int left) {
  shell::SetKey(sh, CharKey('+'), nullptr);
  shell::SetKey(sh, CharKey('.'), nullptr);
  Amounts& v = st.A_ELEMENTO;
  F_ATRIB3(sh, v, 1, 11, 51);
  F_ATRIB3(sh, v, 2, 12, 51);
  AttributedNets(v, left);
  if (left == 2 || left == 3 || left == 4) Show(sh, 8, 67, v[5]);
  if (left == 8 || left == 9) Show(sh, 11, 67, v[11]);
  if (left == 12 || left == 13) Show(sh, 12, 67, v[15]);
  return true;
}

// F_ATRIB2: the reduced gain and the gain imputed to the year.
bool F_ATRIB2(Shell& sh, ElementState& st, int left) {
  shell::SetKey(sh, CharKey('+'), nullptr);
  shell::SetKey(sh, CharKey('.'), nullptr);
  AttributedGain(st.A_ELEMENTO, left);
  Show(sh, 19, 51, st.A_ELEMENTO[25]);
  Show(sh, 20, 67, st.A_ELEMENTO[29]);
  return true;
}

// F_REDUATRI: the reductions of the real-estate (1) or activity (2) income
// in a window; the net income of the row then includes them.
void F_REDUATRI(Shell& sh, ElementState& st, int kind) {
  Amounts& v = st.A_ELEMENTO;
  shell::SetKey(sh, key::kIns, nullptr);
  shell::SetKey(sh, CharKey('-'), nullptr);
  shell::F_ABRECUAD(sh, 3, 43, 17, 79,
                    kind == 1 ? " REDUCCIONES C.INMOBILIARIO " : " REDUCCIONES A.ECONOMICAS ");
  struct Line {
    const char* label;
    int amount;
  };
  static constexpr Line kEstate[] = {{"Reducc.a.23.2 .", 10}, {"A.23.3 y DT 25.", 14}};
  static constexpr Line kActivity[] = {{"Prov.Gtos.Difi.", 31}, {"Reducc.a.32.1 ", 32},
                                       {"Reducc.a.32.2.3", 33}, {"Reducc.a.32.3 ", 34}};
  std::span<const Line> lines = kind == 1 ? std::span<const Line>(kEstate) : kActivity;
  const int sum_row = 6 + static_cast<int>(lines.size());
  shell::Say(sh, sum_row, 48, "Suma Reducciones");
  F_ATRIB3(sh, v, kind, sum_row, 67);
  Form form(sh.con, sh.env);
  int row = 6;
  for (const auto& l : lines) {
    shell::Say(sh, row, 48, l.label);
    console::Field f;
    f.row = row++;
    f.col = 67;
    f.var = &v[l.amount];
    f.picture = kMask;
    f.name = "A_ELEMENTO[" + std::to_string(l.amount) + "]";
    f.when = [&sh](Form&) { return shell::F_WHEN(sh, 4, ""); };
    f.valid = [&sh, &v, kind, sum_row](Form&) {
      shell::SetKey(sh, CharKey('+'), nullptr);
      F_ATRIB3(sh, v, kind, sum_row, 67);
      return true;
    };
    form.Add(std::move(f));
  }
  // Escape leaves the window keeping what was typed (also after the
  // calculator, whose Escape would otherwise abandon the whole element).
  const std::string mode = sh.MPASA;
  shell::SetKey(sh, key::kEscape, [](Shell&, Form& f) { f.End(); });
  form.Read();
  shell::SetKey(sh, key::kEscape, shell::F_ESCAREN);
  sh.MPASA = mode;
  shell::SetKey(sh, CharKey('+'), nullptr);
  shell::F_CIERCUAD(sh);
  F_ATRIB(sh, st, kind == 1 ? 9 : 13);
}

bool Check(Shell& sh, ElementState& st, Form&, const ElementField& f) {
  const int a = f.amount;
  switch (a) {
    case 2: case 3: case 4: case 8: case 12:
      return F_ATRIB(sh, st, a);
    case 9:
      F_ATRIB(sh, st, a);
      F_REDUATRI(sh, st, 1);
      return true;
    case 13:
      F_ATRIB(sh, st, a);
      F_REDUATRI(sh, st, 2);
      return true;
    case 18: case 21: case 35: case 22: case 24: case 25:
      return F_ATRIB2(sh, st, a);
    default:
      return true;
  }
}

void Heading(Shell& sh, ElementState& st) {
  shell::Blank(sh, 5, 1, 5, 78);
  shell::Say(sh, 5, 1, "ELEMENTO: ");
  shell::Say(sh, 5, 53, "% Particip.:       %");
  F_ATRIB3(sh, st.A_ELEMENTO, 1, 11, 51);
  F_ATRIB3(sh, st.A_ELEMENTO, 2, 12, 51);
}

void ShowTotals(Shell& sh, ElementState& st) {
  const Amounts& s = st.A_SUM;
  for (const auto& f : kFields)
    if (f.amount > 1) Show(sh, f.row, f.col, s.at(f.amount));
  F_ATRIB3(sh, s, 1, 11, 51);
  F_ATRIB3(sh, s, 2, 12, 51);
}

const shell::SectionOps kOps = [] {
  shell::SectionOps o;
  o.amounts = kAmounts;
  o.number_col = 11;
  o.text = kText;
  o.first_piece = 1;
  o.fields = kFields;
  o.heading_col = 11;
  o.heading_blank = true;
  o.heading_clear_from = 11;
  o.on_load = Heading;
  o.check = Check;
  o.show_computed = [](Shell& sh, ElementState& st) {
    F_ATRIB3(sh, st.A_ELEMENTO, 1, 11, 51);
    F_ATRIB3(sh, st.A_ELEMENTO, 2, 12, 51);
  };
  o.show_totals = ShowTotals;
  return o;
}();

}  // namespace

void DATOSD6(Shell& sh, ElementState& st) { shell::RunElementScreen(sh, st, kOps); }

}  // namespace declarix::income
