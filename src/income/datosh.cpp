#include "income/datosh.h"

#include <algorithm>
#include <tuple>

#include "income/custom_screen.h"
#include "platform/console/picture.h"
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

// ---- Figures ------------------------------------------------------------------------

const AssetKind kAssetKinds[11] = {
    {'0', u8"0 Acc./Part.negociadas en Bolsa", u8"ACC.EN BOLSA"},
    {'1', u8"1 Inmuebles afectos A.E.", u8"INM.AFECTOS "},
    {'2', u8"2 Otros bienes afectos", u8"OTROS AFECTO"},
    {'3', u8"3 Inmuebles no afectos", u8"INM.NO AFECT"},
    {'4', u8"4 Inmuebles de Entidades", u8"INM.ENTIDADE"},
    {'5', u8"5 Acc. no cotizadas", u8"ACC.NO COTIZ"},
    {'6', u8"6 Acc.cotiz.fuera Bolsa", u8"ACC.NO BOLSA"},
    {'7', u8"7 Otros elementos", u8"OTROS ELEMEN"},
    {'8', u8"8 Socie./Fondo Inversión", u8"SOC/FON.INVE"},
    {'9', u8"9 Intereses indemnizatorios", u8"INTER.INDEMN"},
    {'D', u8"D Derechos de suscripción", u8""},
};

namespace {

constexpr const char* kSituations[] = {"EN ESPA\xA5" "A", "P.VASCO", "SIN REFER", "EN EXTRAN",
                                       "NAVARRA"};

bool Within(char c, std::string_view set) { return c != 0 && set.find(c) != std::string_view::npos; }

// (month, day) of a date, to compare days of the year.
std::pair<int, int> MonthDay(Date d) {
  int y, m, dd;
  d.ToYmd(&y, &m, &dd);
  return {m, dd};
}

int Year(Date d) {
  int y, m, dd;
  d.ToYmd(&y, &m, &dd);
  return y;
}

Money DaysAmount(Date d) { return d.empty() ? Money() : Money::Units(d.DaysAfter2018()); }

}  // namespace

std::string_view SituationName(int situation) {
  return situation >= 1 && situation <= 5 ? kSituations[situation - 1] : "";
}

int YearsHeld(Date acquisition, Date transfer) {
  if (acquisition.empty() || transfer.empty() || acquisition >= transfer) return 1;
  int years = Year(transfer) - Year(acquisition);
  if (MonthDay(acquisition) < MonthDay(transfer)) ++years;
  return std::max(years, 1);
}

int YearsBefore1995(Date acquisition) {
  if (acquisition.empty()) return 0;
  int years = 1994 - Year(acquisition);
  if (MonthDay(acquisition) < MonthDay(kReductionCutOff)) ++years;
  return years < 1 ? 0 : years;
}

void F_INCRE2(Amounts& v) {
  if (v[1] < v[3]) {
    v[4] = v[3] - v[1];
    v[6] = Money();
  } else {
    v[4] = Money();
    v[6] = v[1] - v[3];
  }
}

Money F_REDUCIR(Amounts& v, char kind, Date acquisition, Date transfer, Money gain) {
  const int years = YearsBefore1995(acquisition);
  v[20] = Money::Units(years);
  if (years < 1) return Money();
  if (!transfer.empty() && transfer > kGainCutOff && transfer > acquisition) {
    if (Within(kind, "068")) {
      // Listed shares and funds: the gain up to their value at the cut-off.
      if (v[28] < v[1]) gain = std::max(v[28] - v[3], Money());
    } else {
      // Other assets: the share of the days held up to the cut-off.
      gain = MulDiv(gain, Money::FromCents(kGainCutOff - acquisition),
                    Money::FromCents(transfer - acquisition));
    }
  }
  if (v[2] > Money() && v[2] < v[1]) gain = std::max(MulDiv(v[2], gain, v[1]), Money());
  return gain;
}

Money F_REDUCI2(char kind, int years, Money amount) {
  if (Within(kind, "57") && years <= 6) return MulRate(amount, 1428 * years, 10000);
  if (Within(kind, "068") && years <= 3) return MulRate(amount, 2500 * years, 10000);
  if (Within(kind, "34") && years <= 8) return MulRate(amount, 1111 * years, 10000);
  if (Within(kind, "12")) return Money();
  return amount;
}

bool RecomputeTransfer(Amounts& v, char kind, Date acquisition, Date transfer, int left) {
  if (v.size() < 30) v.values().resize(30);
  const bool date = left == kLeftAcquisitionDate || left == kLeftTransferDate;
  if ((left >= 1 && left <= 3) || date) F_INCRE2(v);
  if (date) {
    v[19] = Money::Units(YearsHeld(acquisition, transfer));
    v[17] = DaysAmount(acquisition);
    v[18] = DaysAmount(transfer);
  }
  // A part before the cut-off or a reduction typed above the reducible
  // gain is refused, and so are less than one year held.
  if ((left == 11 || left == 12) && v[left] > v[10]) return false;
  if (left == 19 && v[19] < Money::Units(1)) return false;
  auto clear_gain = [&v] {
    for (int i = 7; i <= 16; ++i) v[i] = Money();
  };
  if (v[4] > Money()) {
    // The loss to integrate starts as the loss whenever the loss changes;
    // a value typed over it stands while the later fields are left.
    if ((left >= 1 && left <= 3) || date) v[5] = v[4];
    clear_gain();
  } else if (v[6] > Money()) {
    v[10] = std::max(v[6] - v[7] - v[8] - v[9] - v[16], Money());
    // What the operator typed after the reducible gain stands until a
    // figure it depends on is left again.
    const bool after_gain = left == 11 || left == 12 || left == 13 || left == 24;
    if (!after_gain) v[11] = std::min(F_REDUCIR(v, kind, acquisition, transfer, v[10]), v[10]);
    if (!after_gain || left == 11)
      v[12] = std::min(F_REDUCI2(kind, v[20].cents() / 100, v[11]), v[10]);
    v[14] = std::max(v[10] - v[12] - v[13], Money());
    v[15] = v[14];
    v[5] = Money();
  } else {
    v[5] = Money();
    clear_gain();
  }
  v[21] = v[5];
  v[22] = v[15];
  return true;
}

void RecomputeGainsF2(Amounts& v) {
  if (v.size() < 30) v.values().resize(30);
  v[15] = v[13] + v[14] - v[10];
  v[24] = std::max(v[15] + v[12] - v[16], Money());
  v[23] = v[20] + v[21] - v[22];
}

// ---- Screens ------------------------------------------------------------------------

namespace {

constexpr int kAmounts = 30;
constexpr char kMask[] = "9999,999.99";
constexpr char kDescMask[] = "!!!!!!!!!!!!!!!!!!!!";
constexpr char8_t kDescHelp[] =
    u8"En blanco anula. Si inmueble : Referencia Catastral/ NIF/ Descripción";

// The screen edits the first 20 characters of the description; piece 2
// keeps the rest as it was.
constexpr store::TextPiece kText[] = {{1, 1, 20}, {2, 21, 10}};
constexpr store::TextPiece kTextF3[] = {{1, 1, 20}, {2, 21, 10}, {3, 31, 1}, {4, 32, 1}};

constexpr ElementField Desc() {
  return {.group = 1, .row = 5, .col = 18, .piece = 1, .mask = kDescMask, .help = kDescHelp};
}
constexpr ElementField Amt(int group, int row, int col, int amount, const char8_t* help = u8"") {
  return {.group = group, .row = row, .col = col, .amount = amount, .help = help};
}

void Show(Shell& sh, int row, int col, Money m, const char* mask = kMask) {
  shell::Say(sh, row, col, console::Transform(m, mask));
}

// The sums of the fields of `fields` at their places.
void ShowFieldSums(Shell& sh, const ElementState& st, std::span<const ElementField> fields) {
  for (const auto& f : fields)
    if (f.amount > 0) Show(sh, f.row, f.col, st.A_SUM.at(f.amount), f.mask);
}

shell::SectionOps BaseOps(std::span<const ElementField> fields) {
  shell::SectionOps o;
  o.amounts = kAmounts;
  o.number_col = 11;
  o.text = kText;
  o.first_piece = 1;
  o.fields = fields;
  o.heading_col = 11;
  o.heading_blank = true;
  return o;
}

// ---- F2 ------------------------------------------------------------------------

constexpr ElementField kFieldsF2[] = {
    Desc(),
    Amt(1, 7, 39, 11),  Amt(1, 7, 67, 12),  Amt(1, 8, 27, 13),  Amt(1, 8, 39, 14),
    Amt(1, 8, 51, 10),  Amt(1, 9, 67, 16),  Amt(1, 12, 39, 18), Amt(1, 12, 67, 19),
    Amt(1, 13, 27, 20), Amt(1, 13, 39, 21), Amt(1, 13, 51, 22), Amt(1, 16, 67, 6),
    Amt(1, 17, 67, 25), Amt(1, 18, 67, 26), Amt(1, 19, 67, 7),  Amt(1, 20, 67, 17),
    Amt(1, 21, 42, 8),  Amt(1, 21, 67, 9),
};

// The computed figures of F2 from `v` (an element or the sums).
void ShowComputedF2(Shell& sh, const Amounts& v) {
  Show(sh, 8, 67, v.at(15));
  Show(sh, 10, 67, v.at(24));
  Show(sh, 13, 67, v.at(23));
  Show(sh, 10, 39, v.at(14) + v.at(11));
  Show(sh, 14, 39, v.at(21) + v.at(18));
  Show(sh, 14, 67, v.at(23) + v.at(19));
}

const shell::SectionOps kOpsF2 = [] {
  shell::SectionOps o = BaseOps(kFieldsF2);
  o.check = [](Shell& sh, ElementState& st, Form&, const ElementField&) {
    RecomputeGainsF2(st.A_ELEMENTO);
    ShowComputedF2(sh, st.A_ELEMENTO);
    return true;
  };
  o.show_computed = [](Shell& sh, ElementState& st) { ShowComputedF2(sh, st.A_ELEMENTO); };
  o.show_totals = [](Shell& sh, ElementState& st) {
    ShowFieldSums(sh, st, kFieldsF2);
    ShowComputedF2(sh, st.A_SUM);
  };
  return o;
}();

// ---- F4 and F5 -----------------------------------------------------------------

constexpr ElementField kFieldsF4[] = {
    Desc(),
    Amt(1, 8, 67, 2),   Amt(1, 9, 67, 3),   Amt(1, 10, 67, 7),
    Amt(1, 14, 31, 11), Amt(1, 14, 43, 12), Amt(1, 14, 55, 13), Amt(1, 14, 67, 14),
    Amt(1, 15, 31, 15),
    Amt(1, 17, 31, 17), Amt(1, 17, 43, 18), Amt(1, 17, 55, 19), Amt(1, 17, 67, 20),
    Amt(1, 18, 31, 21),
    Amt(1, 20, 31, 23), Amt(1, 20, 43, 24), Amt(1, 20, 55, 25), Amt(1, 20, 67, 26),
    Amt(1, 21, 31, 27), Amt(1, 21, 43, 28), Amt(1, 21, 55, 29), Amt(1, 21, 67, 30),
};

constexpr ElementField kFieldsF5[] = {
    Desc(),
    Amt(1, 8, 51, 1),   Amt(1, 8, 67, 13),  Amt(1, 9, 51, 2),   Amt(1, 9, 67, 14),
    Amt(1, 10, 51, 3),  Amt(1, 10, 67, 15), Amt(1, 11, 51, 4),  Amt(1, 11, 67, 16),
    Amt(1, 12, 51, 5),  Amt(1, 12, 67, 17), Amt(1, 15, 67, 7),  Amt(1, 16, 67, 8),
    Amt(1, 17, 67, 9),  Amt(1, 18, 67, 10), Amt(1, 19, 67, 11), Amt(1, 20, 67, 12),
};

const shell::SectionOps kOpsF4 = [] {
  shell::SectionOps o = BaseOps(kFieldsF4);
  o.show_totals = [](Shell& sh, ElementState& st) { ShowFieldSums(sh, st, kFieldsF4); };
  return o;
}();

const shell::SectionOps kOpsF5 = [] {
  shell::SectionOps o = BaseOps(kFieldsF5);
  o.show_totals = [](Shell& sh, ElementState& st) { ShowFieldSums(sh, st, kFieldsF5); };
  return o;
}();

// ---- F3 ------------------------------------------------------------------------

// The amount fields of a transfer in screen order (the dates and V19 come
// between V29 and V28).
constexpr ElementField kAmountsF3[] = {
    Amt(2, 7, 36, 29, u8". Retenciones e impuestos a cuenta soportados"),
    Amt(2, 9, 36, 28, u8". Valor I. Patrimonio/05 Ac.Cotizadas y Fondos Inversión"),
    Amt(2, 9, 67, 1, u8". Valor de transmisión"),
    Amt(2, 10, 36, 2, u8". Valor transmisión reducible DT 9 Máximo total 400,000"),
    Amt(2, 10, 67, 3, u8". Valor de adquisición"),
    Amt(2, 12, 67, 5),
    Amt(2, 14, 36, 7),
    Amt(2, 14, 67, 16),
    Amt(2, 15, 36, 25),
    Amt(2, 15, 67, 8),
    Amt(2, 16, 36, 26),
    Amt(2, 16, 67, 9),
    Amt(2, 18, 36, 11),
    Amt(2, 18, 67, 12),
    Amt(2, 19, 36, 24),
    Amt(2, 19, 67, 13),
};
constexpr ElementField kYearsF3 = {.group = 2, .row = 8, .col = 75, .amount = 19, .mask = "999"};
constexpr ElementField kKindF3 = {.group = 1, .row = 5, .col = 55, .piece = 3, .mask = "!",
                                  .help = u8"Válido [0]/[1]/[2]/[3]/[4]/[5]/[6]/[7]/[8]/[9]/[D]"};
constexpr ElementField kMarkF3 = {.group = 1, .row = 6, .col = 55, .piece = 4, .mask = "#",
                                  .help = u8"[+] Imputación Operación a plazos",
                                  .accepted = " +"};
// Computed and only shown.
constexpr std::tuple<int, int, int> kShownF3[] = {{11, 67, 4},  {13, 67, 6},  {17, 67, 10},
                                                  {20, 67, 14}, {21, 67, 15}};

const shell::SectionOps kOpsF3 = [] {
  shell::SectionOps o = BaseOps(kAmountsF3);
  o.text = kTextF3;
  o.show_totals = [](Shell& sh, ElementState& st) {
    ShowFieldSums(sh, st, kAmountsF3);
    for (const auto& [row, col, amount] : kShownF3) Show(sh, row, col, st.A_SUM.at(amount));
  };
  return o;
}();

// The dates of the transfer being edited (MFECHAINI, MFECHAFIN).
struct TransferDates {
  Date MFECHAINI, MFECHAFIN;
  bool kinds_open = false;  // the list of kinds is on the screen
};

char KindOf(ElementState& st) {
  const std::string& k = st.Piece(3);
  return k.empty() ? ' ' : k[0];
}

// F_VARIBIEN helpers: the short names of the kind and the situation on row 5.
void ShowKindNames(Shell& sh, ElementState& st) {
  const char kind = KindOf(st);
  std::string name(12, ' ');
  for (const auto& k : kAssetKinds)
    if (k.key == kind) name = Cp850(k.short_name);
  name.resize(12, ' ');
  shell::Say(sh, 5, 57, name);
  std::string where(SituationName(static_cast<int>(st.A_ELEMENTO.at(27).cents() / 100)));
  where.resize(9, ' ');
  shell::Say(sh, 5, 70, Within(kind, "13") ? where : std::string(9, ' '));
}

// F_APLABIEN: "OPE.APLAZADA" beside a deferred imputation.
void F_APLABIEN(Shell& sh, ElementState& st) {
  shell::Say(sh, 6, 57, st.Piece(4) == "+" ? "OPE.APLAZADA" : "            ");
}

void ShowComputedF3(Shell& sh, ElementState& st) {
  const Amounts& v = st.A_ELEMENTO;
  for (const auto& [row, col, amount] : kShownF3) Show(sh, row, col, v.at(amount));
  // Entered figures that the recomputation may change.
  for (const auto& f : kAmountsF3)
    if (f.amount == 5 || (f.amount >= 7 && f.amount <= 12) || f.amount == 16)
      Show(sh, f.row, f.col, v.at(f.amount));
  Show(sh, kYearsF3.row, kYearsF3.col, v.at(19), kYearsF3.mask);
}

// F_INCRE for F3 on the screen: recomputes and shows; false refuses.
bool F_INCRE(Shell& sh, ElementState& st, TransferDates& d, int left) {
  if (!RecomputeTransfer(st.A_ELEMENTO, KindOf(st), d.MFECHAINI, d.MFECHAFIN, left)) {
    shell::Beep(sh);
    return false;
  }
  ShowComputedF3(sh, st);
  return true;
}

// A window's own form: Escape leaves it keeping what was typed, and the
// element's Escape is bound again afterwards. The element stays in edit
// mode even when the calculator's Escape ended the window.
console::ReadResult ReadWindow(Shell& sh, console::Form& form) {
  const std::string mode = sh.MPASA;
  shell::SetKey(sh, key::kEscape, [](Shell&, Form& f) { f.End(); });
  shell::SetKey(sh, key::kIns, nullptr);
  shell::SetKey(sh, CharKey('-'), nullptr);
  console::ReadResult r = form.Read();
  shell::SetKey(sh, key::kEscape, shell::F_ESCAREN);
  sh.MPASA = mode;
  return r;
}

// F_MOSTBIEN: the list of kinds while the kind is typed (the window holds
// nine lines: the last two kinds share one).
bool F_MOSTBIEN(Shell& sh, TransferDates& d, const std::string& help) {
  shell::F_WHEN(sh, 1, help);
  if (!d.kinds_open) {
    shell::F_ABRECUAD(sh, 9, 44, 23, 78, " CLAVE DE BIENES ");
    int row = 12;
    for (const auto& k : kAssetKinds) {
      if (k.key == '9') break;
      shell::Say(sh, row++, 46, Cp850(k.list));
    }
    shell::Say(sh, 22, 46, u8"9 Int.indemnizat./D Der.suscrip."_cp);
    d.kinds_open = true;
  }
  return true;
}

void CloseKinds(Shell& sh, TransferDates& d) {
  if (!d.kinds_open) return;
  shell::F_CIERCUAD(sh);
  d.kinds_open = false;
}

// F_VARIBIEN: the kind typed; the situation of a property in a window.
bool F_VARIBIEN(Shell& sh, ElementState& st, TransferDates& d) {
  const char kind = KindOf(st);
  if (!Within(kind, "0123456789D")) {
    shell::Beep(sh);
    return false;
  }
  CloseKinds(sh, d);
  Amounts& v = st.A_ELEMENTO;
  if (Within(kind, "13")) {
    if (v[27] < Money::Units(1) || v[27] > Money::Units(5)) v[27] = Money::Units(1);
    shell::F_ABRECUAD(sh, 6, 47, 19, 79, " CLAVE SITUACION INMUEBLE ");
    static constexpr const char8_t* kLines[] = {
        u8"1 En España (salvo 2 y 5)", u8"2 País Vasco", u8"3 Sin referencia catastral",
        u8"4 En el extranjero", u8"5 Navarra"};
    for (int i = 0; i < 5; ++i) shell::Say(sh, 9 + i, 49, Cp850(kLines[i]));
    shell::Say(sh, 15, 49, u8"Situación :"_cp);
    console::Form form(sh.con, sh.env);
    console::Field f;
    f.row = 15;
    f.col = 61;
    f.var = &v[27];
    f.picture = "9";
    f.name = "A_ELEMENTO[27]";
    f.when = [&sh](Form&) { return shell::F_WHEN(sh, 1, u8"Válido [1]/[2]/[3]/[4]/[5]"_cp); };
    f.valid = [&sh, &v](Form&) {
      if (v[27] >= Money::Units(1) && v[27] <= Money::Units(5)) return true;
      shell::Beep(sh);
      return false;
    };
    form.Add(std::move(f));
    ReadWindow(sh, form);
    if (v[27] < Money::Units(1) || v[27] > Money::Units(5)) v[27] = Money::Units(1);
    shell::F_CIERCUAD(sh);
  } else {
    v[27] = Money();
  }
  ShowKindNames(sh, st);
  return F_INCRE(sh, st, d, kLeftKind);
}

// F_RED2016: the transfers reduced up to 2016, asked when V2 is given.
void F_RED2016(Shell& sh, ElementState& st) {
  Amounts& v = st.A_ELEMENTO;
  if (v[2].is_zero()) {
    v[30] = Money();
    return;
  }
  shell::F_ABRECUAD(sh, 3, 43, 17, 79, u8" ACUMLADO D.T.9 AL 2016 "_cp);
  int row = 7;
  for (const char8_t* line : {u8"Valor acumulado", u8"de transmisiones", u8"reducidas D.T.9",
                              u8"al ejercicio 2016", u8"(Un solo dato por", u8"contribuyente)"})
    shell::Say(sh, row++, 46, Cp850(line));
  console::Form form(sh.con, sh.env);
  console::Field f;
  f.row = 9;
  f.col = 67;
  f.var = &v[30];
  f.picture = kMask;
  f.name = "A_ELEMENTO[30]";
  f.when = [&sh](Form&) { return shell::F_WHEN(sh, 4, ""); };
  f.valid = [&sh](Form&) { return shell::F_NADA(sh, "[+]"); };
  form.Add(std::move(f));
  ReadWindow(sh, form);
  shell::SetKey(sh, CharKey('+'), nullptr);
  shell::F_CIERCUAD(sh);
  sh.MPASA = "-";
}

// Adds a field with the engine's checks, then F_INCRE; `when` (if any)
// decides whether it is offered.
void AddTransferField(Shell& sh, ElementState& st, TransferDates& d, const ElementField& f,
                      bool (*offered)(const Amounts&) = nullptr) {
  shell::AddElementField(sh, st, kOpsF3, f);
  console::Field& added = sh.gets.field(sh.gets.size() - 1);
  const int left = f.amount > 0 ? f.amount : kLeftMark;
  console::Check base_valid = added.valid;
  added.valid = [&sh, &st, &d, base_valid, left](Form& form) {
    if (base_valid && !base_valid(form)) return false;
    if (!F_INCRE(sh, st, d, left)) return false;
    if (left == 2) F_RED2016(sh, st);
    if (left == kLeftMark) F_APLABIEN(sh, st);
    return true;
  };
  if (offered) {
    console::Check base_when = added.when;
    added.when = [&st, base_when, offered](Form& form) {
      if (!offered(st.A_ELEMENTO)) return false;
      return base_when ? base_when(form) : true;
    };
  }
}

void AddDate(Shell& sh, ElementState& st, TransferDates& d, int col, Date* date, int left,
             const char* name) {
  shell::F_GET(
      sh, 8, col, name, date, "",
      [&sh](Form&) { return shell::F_WHEN(sh, 1, "Formato dd-mm-aa"); },
      [&sh, &st, &d, left](Form&) { return F_INCRE(sh, st, d, left); });
}

void TransferElement(Shell& sh, ElementState& st) {
  const shell::SectionOps& ops = kOpsF3;
  if (!OpenElement(sh, st, ops, kAmounts)) return;
  Amounts& v = st.A_ELEMENTO;
  if (v[19] < Money::Units(1)) v[19] = Money::Units(1);
  if (v[20] < Money()) v[20] = Money();
  TransferDates d;
  if (st.MREGISELE != 0) {
    d.MFECHAINI = Date::FromDaysAfter2018(static_cast<int32_t>(v[17].cents() / 100));
    d.MFECHAFIN = Date::FromDaysAfter2018(static_cast<int32_t>(v[18].cents() / 100));
  }
  for (;;) {
    st.A_TEXTOELE = store::SplitText(st.MTEXTO, ops.text);
    shell::Say(sh, 5, ops.number_col, console::Transform(int64_t{st.MELEMENTO}, "999"));
    shell::Say(sh, 5, 40, "Tipo de bien : ");
    shell::Say(sh, 6, 40, "Impu.Temporal: ");
    ShowKindNames(sh, st);
    F_APLABIEN(sh, st);
    ShowComputedF3(sh, st);
    // Group 1: description, kind and deferred mark.
    shell::AddElementField(sh, st, ops, Desc());
    {
      shell::AddElementField(sh, st, ops, kKindF3);
      console::Field& kind = sh.gets.field(sh.gets.size() - 1);
      const std::string help = Cp850(kKindF3.help);
      kind.when = [&sh, &d, help](Form&) { return F_MOSTBIEN(sh, d, help); };
      kind.valid = [&sh, &st, &d](Form&) { return F_VARIBIEN(sh, st, d); };
    }
    AddTransferField(sh, st, d, kMarkF3);
    shell::F_GRUPO(sh, st);
    CloseKinds(sh, d);
    // Group 2: the figures of the transfer.
    AddTransferField(sh, st, d, kAmountsF3[0]);
    AddDate(sh, st, d, 36, &d.MFECHAINI, kLeftAcquisitionDate, "MFECHAINI");
    AddDate(sh, st, d, 54, &d.MFECHAFIN, kLeftTransferDate, "MFECHAFIN");
    AddTransferField(sh, st, d, kYearsF3);
    for (size_t i = 1; i < std::size(kAmountsF3); ++i) {
      const ElementField& f = kAmountsF3[i];
      bool (*offered)(const Amounts&) = nullptr;
      if (f.amount == 5) offered = [](const Amounts& a) { return a.at(4) > Money(); };
      if (f.amount == 7 || f.amount == 16 || f.amount == 25 || f.amount == 8 ||
          f.amount == 26 || f.amount == 9)
        offered = [](const Amounts& a) { return a.at(6) > Money(); };
      AddTransferField(sh, st, d, f, offered);
    }
    if (sh.MPASA == "+" || st.MELIMINA != "-") ShowComputedF3(sh, st);
    if (shell::F_FINALELE(sh, st, store::kRentaValorBase, kAmounts, ops.first_piece)) break;
    sh.MPASA = "-";
  }
  sh.con.Restore(sh.MPANTAENTR);
  shell::ShowSummary(sh, st, ops, true);
}

}  // namespace

void DATOSH(Shell& sh, ElementState& st) {
  sh.s.areas->Select(store::kAreaRenta);
  if (st.MAPARTADO == "F3") {
    if (sh.MPASA == " ") {
      shell::F_SUMAS(sh, st, kAmounts);
      shell::ShowSummary(sh, st, kOpsF3, false);
      return;
    }
    TransferElement(sh, st);
    return;
  }
  const shell::SectionOps& ops = st.MAPARTADO == "F2"   ? kOpsF2
                                 : st.MAPARTADO == "F4" ? kOpsF4
                                                        : kOpsF5;
  shell::RunElementScreen(sh, st, ops);
}

}  // namespace declarix::income
