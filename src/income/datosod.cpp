/*
 * Runs the DATOSOD screen, which sends the element to one of three editors by its section: "OD"
 * and "DC" have their own, and any other section goes to the regional editor DA. Each editor
 * builds a CustomSection around a SectionOps (30 amounts, text pieces, an optional field check and
 * a totals display) plus a group builder, then hands it to RunCustom. OD recomputes each line's
 * deduction into V(n + 13) through F_OD when a base or rate field is left. DA picks its amount
 * layout from kRegionRows by the declarant's region, or the spouse's for declarant 2, and
 * refreshes a running sum. Dates are kept as dd-mm-aa text in a piece, read into a local Date when
 * the group is built and written back when the date field is validated.
 */
#include "income/datosod.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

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

// ---- OD: the deduction of a line ------------------------------------------------------

namespace {

// One OD line: `base` is the amount index of its base, `row` its screen row, and `rate` a rate in
// hundredths of a percent, so 2000 means 20 %.
struct OdLine {
  int line, base, row;
  int rate;  // hundredths of a percent
  const char8_t* help;
};
constexpr OdLine kOdLines[] = {
    {1, 1, 8, 2000, u8". Máximo 12.080,00"},
    {2, 2, 9, 1500, u8". Máxim. 9.040,00"},
    {3, 3, 10, 1500, u8". Máximo conjunto 9.040,00"},
    {4, 4, 11, 1500, u8". Máximo conjunto 9.040,00"},
    {5, 5, 12, 3000, u8". Máximo 50.000,00"},
    {6, 6, 13, 1005, u8". Límites B.Imp.<24.107,20 : 9.040,00 "},
    {9, 9, 17, 1500, u8""},
    {10, 10, 18, 1000, u8""},
    {11, 11, 19, 2000, u8""},
    {12, 12, 20, 0, u8""},
    {13, 13, 21, 0, u8""},
};
// The donation threshold of 150.00; only the part above it uses the rate chosen in V27 or V28.
constexpr Money kDonationFloor = Money::Units(150);
constexpr Money kLine11Cap = Money::Units(120);

// Scales `base` by hundredths of a percent through MulRate over 10000. For example, 1000.00 at
// 1500 gives 150.00.
Money Percent(Money base, int64_t hundredths) { return MulRate(base, hundredths, 10000); }

}  // namespace

Money F_OD(const Amounts& v, int line) {
  const Money base = v.at(line);
  switch (line) {
    case 12:
      if (base <= kDonationFloor) return Percent(base, 8000);
      return Money::Units(120) + Percent(base - kDonationFloor, v.at(27).cents());
    case 13:
      if (base <= kDonationFloor) return Percent(base, 7500);
      return Money::FromCents(11250) + Percent(base - kDonationFloor, v.at(28).cents());
    case 8:
      return Percent(base, 2000);
    case 11:
      return std::min(Percent(base, 2000), kLine11Cap);
    default:
      // Any other line uses its table rate; a line with no entry, such as 7, yields a zero Money.
      for (const auto& l : kOdLines)
        if (l.line == line) return Percent(base, l.rate);
      return Money();
  }
}

namespace {

// All three sections (OD, DC and DA) use 30 amounts.
constexpr int kAmounts = 30;

// A date kept as text (dd-mm-aa) in a piece: the date field's variable is
// read from the piece when the element is loaded and written back to it
// (F_VALFECHA, F_VALFECDA) when the field is left.
Date DateOfPiece(const std::string& text) {
  Date d;
  // Blank text or text that does not parse as dd-mm-aa both give an empty Date.
  if (text.find_first_not_of(' ') == std::string::npos || !Date::FromDmy(text, &d)) return Date();
  return d;
}
std::string PieceOfDate(Date d) {
  // An empty date becomes eight spaces; resize also cuts longer text, so the piece stays exactly 8
  // characters.
  std::string t = d.empty() ? std::string() : d.ToDmy(false);
  t.resize(8, ' ');
  return t;
}

// ---- OD ------------------------------------------------------------------------------

constexpr store::TextPiece kTextOD[] = {{1, 1, 12},  {2, 13, 8}, {3, 21, 10},
                                       {4, 31, 20}, {5, 51, 8}, {6, 59, 1}};

// The loan/reference mark (piece 6) accepts only a blank, "1" or "3".
constexpr ElementField kHeadOD[] = {
    {.group = 1, .row = 5, .col = 16, .piece = 1, .mask = "@!",
     .help = u8"En blanco anula/Descripción/Extranjero NI"},
    {.group = 1, .row = 5, .col = 50, .piece = 6, .mask = "#",
     .help = u8"[1] Préstamo/[3] Ref.Catastral", .accepted = " 13"},
    {.group = 1, .row = 5, .col = 58, .piece = 4, .mask = "@!",
     .help = u8"Código de la Cuenta/Refer.Catastral"},
};
constexpr ElementField kNifOD = {.group = 1, .row = 6, .col = 30, .piece = 3, .mask = "@!",
                                 .help = u8"N.I.F. del Promotor/Constructor/Arrendador/Empresa"};
// V30 is the amount paid and V29 the percentage (mask 999.99); neither enters F_OD.
constexpr ElementField kPaidOD[] = {
    {.group = 1, .row = 6, .col = 49, .amount = 30,
     .help = u8". Importe pagado al Promotor/Constructor/Arrendador"},
    {.group = 1, .row = 6, .col = 68, .amount = 29, .mask = "999.99",
     .help = u8". Porcentaje: Préstamo invertido/Participación deducción"},
};
constexpr ElementField kRate12 = {
    .group = 2, .row = 20, .col = 41, .amount = 27, .mask = "99.9",
    .help = u8". Tipo aplicable>150: 35.0/40.0->Reiteración de donaciones "};
constexpr ElementField kRate13 = {
    .group = 2, .row = 21, .col = 41, .amount = 28, .mask = "99.9",
    .help = u8". Tipo aplicable>150: 30.0/35.0->Reiteración de donaciones "};

// The base fields of the OD lines (V1..V6, V9..V13).
const std::vector<ElementField>& OdBaseFields() {
  // Built once on first use from kOdLines. Every base field sits at column 51 with its table help
  // text.
  static const std::vector<ElementField> f = [] {
    std::vector<ElementField> out;
    for (const auto& l : kOdLines)
      out.push_back({.group = 2, .row = l.row, .col = 51, .amount = l.base, .help = l.help});
    return out;
  }();
  return f;
}

// Returns 0 for a line with no kOdLines entry.
int RowOfLine(int line) {
  for (const auto& l : kOdLines)
    if (l.line == line) return l.row;
  return 0;
}

// Recomputes and shows the deduction of `line` of the element.
void ShowOdLine(Shell& sh, Amounts& v, int line) {
  v[line + 13] = F_OD(v, line);
  ShowAmount(sh, RowOfLine(line), 67, v[line + 13]);
}

void ShowOdLines(Shell& sh, Amounts& v) {
  for (const auto& l : kOdLines) ShowOdLine(sh, v, l.line);
}

const shell::SectionOps kOpsOD = [] {
  shell::SectionOps o;
  o.amounts = kAmounts;
  o.number_col = 11;
  o.text = kTextOD;
  o.check = [](Shell& sh, ElementState& st, Form& form, const ElementField& f) {
    if (f.piece == 3) return NifField(sh, form, 10);
    Amounts& v = st.A_ELEMENTO;
    if (f.amount == 27 || f.amount == 28) {
      const Money a = f.amount == 27 ? Money::Units(35) : Money::Units(30);
      const Money b = f.amount == 27 ? Money::Units(40) : Money::Units(35);
      if (v[f.amount] != a && v[f.amount] != b) {
        shell::Beep(sh);
        return false;
      }
      ShowOdLine(sh, v, f.amount == 27 ? 12 : 13);
    } else if ((f.amount >= 1 && f.amount <= 13)) {
      ShowOdLine(sh, v, f.amount);
    }
    return true;
  };
  // Prints the summed bases and deductions from A_SUM in the same columns as the element's fields:
  // 51 for bases, 67 for deductions.
  o.show_totals = [](Shell& sh, ElementState& st) {
    for (const auto& l : kOdLines) {
      ShowAmount(sh, l.row, 51, st.A_SUM.at(l.base));
      ShowAmount(sh, l.row, 67, st.A_SUM.at(l.line + 13));
    }
  };
  return o;
}();

void DatosOD(Shell& sh, ElementState& st) {
  Date date;
  CustomSection c;
  c.ops = &kOpsOD;
  c.groups = 2;
  // Forces V27 and V28 to an allowed rate (defaulting to 35 and 30), so a new element with zero
  // rates passes the rate check and gets a usable rate in F_OD.
  c.on_load = [&sh, &st] {
    Amounts& v = st.A_ELEMENTO;
    if (v[27] != Money::Units(35) && v[27] != Money::Units(40)) v[27] = Money::Units(35);
    if (v[28] != Money::Units(30) && v[28] != Money::Units(35)) v[28] = Money::Units(30);
  };
  // Group 1 builds the header. `date` belongs to DatosOD and is captured by reference, so it stays
  // valid for the whole RunCustom call.
  c.add_group = [&sh, &st, &date](int g) {
    const shell::SectionOps& ops = kOpsOD;
    if (g == 1) {
      // Piece 2 (text 13-20) holds the first date.
      date = DateOfPiece(st.Piece(2));
      for (const auto& f : kHeadOD) shell::AddElementField(sh, st, ops, f);
      shell::F_GET(
          sh, 6, 16, "MFECHA", &date, "",
          [&sh](Form&) {
            return shell::F_WHEN(sh, 1, u8"Viv.Habitual: Fecha Adquis./Obras/Depósito."_cp);
          },
          [&st, &date](Form&) {  // F_VALFECHA
            st.Piece(2) = PieceOfDate(date);
            return true;
          });
      shell::AddElementField(sh, st, ops, kNifOD);
      for (const auto& f : kPaidOD) shell::AddElementField(sh, st, ops, f);
      return;
    }
    ShowOdLines(sh, st.A_ELEMENTO);
    for (const auto& f : OdBaseFields()) {
      if (f.amount == 12) shell::AddElementField(sh, st, ops, kRate12);
      if (f.amount == 13) shell::AddElementField(sh, st, ops, kRate13);
      shell::AddElementField(sh, st, ops, f);
    }
  };
  c.computed = [&sh, &st] { ShowOdLines(sh, st.A_ELEMENTO); };
  RunCustom(sh, st, c);
}

// ---- DC ------------------------------------------------------------------------------

constexpr store::TextPiece kTextDC[] = {{1, 1, 30}, {2, 31, 1}, {3, 32, 1}, {4, 33, 1},
                                       {5, 34, 13}};

// The piece 2 digit and the piece 3 "+" mark are single characters; the mark accepts only a blank
// or "+".
constexpr ElementField kHeadDC[] = {
    {.group = 1, .row = 5, .col = 18, .piece = 1, .mask = "@!", .help = u8"En blanco anula"},
    {.group = 1, .row = 5, .col = 76, .piece = 2, .mask = "9",
     .help = u8"Nº Operaciones Rég.Especial fusión entidades no residentes"},
    {.group = 1, .row = 6, .col = 36, .piece = 3, .mask = "#",
     .help = u8"[+] Pérdida deducciones D.A.45.2a y .3 Viv.Habit.", .accepted = " +"},
};

// Builds a group 2 amount field with no mask or help text.
constexpr ElementField A(int row, int col, int amount) {
  return {.group = 2, .row = row, .col = col, .amount = amount};
}
// The screen order of DC's amounts, which are kept but not computed. Amounts 5, 10 to 12, 17, 18
// and 27 to 29 get no field; V26 is added separately after the key.
constexpr ElementField kAmountsDC[] = {
    A(7, 36, 1),   A(7, 67, 2),   A(8, 36, 3),   A(8, 67, 4),   A(9, 36, 24),
    A(9, 67, 25),  A(10, 36, 30), A(10, 67, 19), A(11, 67, 6),  A(12, 36, 7),
    A(12, 67, 8),  A(13, 36, 20), A(13, 67, 21), A(14, 36, 22), A(14, 67, 23),
    A(15, 67, 9),  A(16, 67, 15), A(17, 67, 13), A(18, 67, 14), A(19, 67, 16),
};
// Piece 4 (text 33) accepts a blank or one of the 16 key characters 0-9 and A-F, matching
// kComplementaryKeys.
constexpr ElementField kKeyDC = {.group = 2, .row = 20, .col = 34, .piece = 4, .mask = "!",
                                 .help = u8"Claves de Complementaria",
                                 .accepted = " 0123456789ABCDEF"};
constexpr ElementField kPreviousDC = A(20, 67, 26);
constexpr ElementField kReceiptDC = {.group = 2, .row = 21, .col = 55, .piece = 5,
                                     .mask = "#############",
                                     .help = u8"Núm.Justificante si Rectificación Autoliquidación"};

// One entry per accepted key, in key order; F_WHENCOMP prints them on rows 8 to 23.
constexpr const char8_t* kComplementaryKeys[] = {
    u8"[0] Solicitud de rectificación", u8"[1] Por atrasos de trabajo",
    u8"[2] Devolución cláusula suelo",  u8"[3] Pérdida condición contribu.",
    u8"[4] Traslado resid.rentas ptes.", u8"[5] Traslado resid.gananc.ptes.",
    u8"[6] Traslado resid.UE socios",   u8"[7] No efecto cambio C.Autónoma",
    u8"[8] Disposición antic.prev.soc.", u8"[9] Disposición patrim.protegi.",
    u8"[A] Incumpli.reinver.viv.habi.", u8"[B] Incumpli.reinver.r.vitali.",
    u8"[C] Incumpli.accio.trabajadores", u8"[D] Pérdida exención despido",
    u8"[E] Adquis.valo.pérdida patrim.", u8"[F] Otros supuestos complemen.",
};

// F_WHENCOMP: the list of complementary-return keys.
void F_WHENCOMP(Shell& sh) {
  // Opens a box on rows 5 to 24 and columns 46 to 79, then lists one key per row starting at row
  // 8.
  shell::F_ABRECUAD(sh, 5, 46, 24, 79, " CLAVES DE COMPLEMENTARIA ");
  int row = 8;
  for (const char8_t* k : kComplementaryKeys) shell::Say(sh, row++, 47, Cp850(k));
}

const shell::SectionOps kOpsDC = [] {
  shell::SectionOps o;
  o.amounts = kAmounts;
  o.number_col = 11;
  o.text = kTextDC;
  // DC has no check. The totals are A_SUM printed at each field's own position, plus V26.
  o.show_totals = [](Shell& sh, ElementState& st) {
    for (const auto& f : kAmountsDC) ShowAmount(sh, f.row, f.col, st.A_SUM.at(f.amount));
    ShowAmount(sh, kPreviousDC.row, kPreviousDC.col, st.A_SUM.at(26));
  };
  return o;
}();

void DatosDC(Shell& sh, ElementState& st) {
  // Tracks whether the key list box is open, so it is opened only once and closed only once.
  bool list_open = false;
  CustomSection c;
  c.ops = &kOpsDC;
  c.groups = 1;
  c.add_group = [&sh, &st, &list_open](int) {
    const shell::SectionOps& ops = kOpsDC;
    for (const auto& f : kHeadDC) shell::AddElementField(sh, st, ops, f);
    for (const auto& f : kAmountsDC) {
      shell::AddElementField(sh, st, ops, f);
    }
    console::Field& key = shell::AddElementField(sh, st, ops, kKeyDC);
    // Wraps the key field's own when and valid checks. The list opens when the field is entered
    // and closes only after a value passes the base check; a refused value leaves the box open.
    console::Check base_when = key.when, base_valid = key.valid;
    key.when = [&sh, &list_open, base_when](Form& form) {
      if (!list_open) F_WHENCOMP(sh);
      list_open = true;
      return base_when(form);
    };
    key.valid = [&sh, &list_open, base_valid](Form& form) {
      if (!base_valid(form)) return false;
      if (list_open) shell::F_CIERCUAD(sh);
      list_open = false;
      return true;
    };
    shell::AddElementField(sh, st, ops, kPreviousDC);
    shell::AddElementField(sh, st, ops, kReceiptDC);
  };
  // Closes the key list if the read ends while it is still open.
  c.after_read = [&sh, &list_open] {
    if (list_open) shell::F_CIERCUAD(sh);
    list_open = false;
  };
  RunCustom(sh, st, c);
}

// ---- DA ------------------------------------------------------------------------------

// V1..Vn down column 67 from row 7.
template <int N>
constexpr std::array<RegionalField, N> Column() {
  // Places V1..VN down column 67 starting at row 7. For example, Column<7> puts V7 on row 13.
  std::array<RegionalField, N> a{};
  for (int i = 0; i < N; ++i) a[static_cast<size_t>(i)] = {i + 1, 7 + i, 67};
  return a;
}

constexpr auto kLayout7 = Column<7>();
constexpr auto kLayout9 = Column<9>();
constexpr auto kLayout11 = Column<11>();
constexpr auto kLayout12 = Column<12>();
constexpr auto kLayout13 = Column<13>();
constexpr auto kLayout15 = Column<15>();
// On row 15, V10 is listed before V9 because it sits at column 36, to the left; the list follows
// screen order.
constexpr RegionalField kLayout6[] = {
    {1, 7, 67}, {2, 8, 67}, {3, 9, 67}, {4, 10, 67}, {5, 11, 67},
    {6, 12, 67}, {7, 13, 67}, {8, 14, 67}, {10, 15, 36}, {9, 15, 67}};
constexpr RegionalField kLayout5[] = {
    {1, 7, 67},   {2, 8, 67},   {3, 9, 67},   {4, 10, 67},  {5, 11, 67},  {6, 12, 67},
    {7, 13, 67},  {8, 14, 67},  {9, 15, 67},  {10, 16, 67}, {11, 17, 67}, {12, 18, 67},
    {13, 19, 67}, {14, 20, 36}, {15, 20, 67}, {17, 21, 36}, {16, 21, 67}};
constexpr RegionalField kLayout2[] = {
    {1, 7, 67},   {2, 8, 67},   {3, 9, 67},   {4, 10, 67},  {5, 11, 67},  {6, 12, 67},
    {7, 13, 67},  {8, 14, 67},  {9, 15, 67},  {10, 16, 67}, {11, 17, 67}, {12, 18, 67},
    {13, 19, 36}, {14, 19, 67}, {15, 20, 36}, {16, 20, 67}, {17, 21, 36}};
constexpr RegionalField kLayout8[] = {
    {1, 7, 67},   {2, 8, 67},   {3, 9, 36},   {4, 9, 67},   {5, 10, 67},
    {6, 11, 67},  {7, 12, 67},  {8, 13, 67},  {9, 14, 67},  {10, 15, 67},
    {11, 16, 36}, {12, 16, 67}, {13, 17, 67}, {15, 18, 36}, {14, 18, 67},
    {16, 19, 36}, {17, 19, 67}, {18, 20, 36}, {19, 20, 67}, {20, 21, 67}};
// Region 17's 27 amounts place V25, V26 and V27 between the others. Its totals use kSummary26
// instead of this layout.
constexpr RegionalField kLayout17[] = {
    {1, 7, 36},   {2, 7, 67},   {3, 8, 67},   {4, 9, 67},   {5, 10, 36},  {6, 10, 67},
    {7, 11, 36},  {8, 11, 67},  {9, 12, 67},  {10, 13, 36}, {11, 13, 67}, {12, 14, 36},
    {25, 14, 67}, {13, 15, 36}, {14, 15, 67}, {26, 16, 36}, {15, 16, 67}, {16, 17, 36},
    {17, 17, 67}, {18, 18, 36}, {19, 18, 67}, {20, 19, 36}, {21, 19, 67}, {22, 20, 36},
    {23, 20, 67}, {24, 21, 36}, {27, 21, 67}};
// The summary of n = 26 (region 17).
constexpr RegionalField kSummary26[] = {
    {1, 7, 36},   {2, 7, 67},   {3, 8, 67},   {4, 9, 67},   {5, 10, 36},  {6, 10, 67},
    {7, 11, 36},  {8, 11, 67},  {9, 12, 67},  {10, 13, 36}, {11, 13, 67}, {12, 14, 67},
    {13, 15, 36}, {14, 15, 67}, {15, 16, 36}, {16, 16, 67}, {17, 17, 36}, {18, 17, 67},
    {19, 18, 36}, {20, 18, 67}, {21, 19, 36}, {22, 19, 67}, {23, 20, 36}, {24, 20, 67},
    {25, 21, 36}, {26, 21, 67}};

// `count` is how many amounts, V1 onward, F_DA sums for an element. `summary` is the n that
// F_DASUM uses to pick the totals layout. For example, region 2 sums 17 amounts but its summary 18
// also shows V18.
struct RegionRow {
  int region, count, summary;
  std::span<const RegionalField> layout;
};
const RegionRow kRegionRows[] = {
    {16, 7, 7, kLayout7},    {13, 9, 9, kLayout9},    {6, 9, 9, kLayout6},
    {4, 11, 11, kLayout11},  {9, 11, 11, kLayout11},  {10, 12, 12, kLayout12},
    {7, 13, 13, kLayout13},  {11, 13, 13, kLayout13}, {12, 13, 13, kLayout13},
    {1, 15, 15, kLayout15},  {3, 15, 15, kLayout15},  {5, 16, 16, kLayout5},
    {2, 17, 18, kLayout2},   {8, 20, 20, kLayout8},   {17, 27, 26, kLayout17},
};

// Returns nullptr for a region not in the table, such as 14 or 15; DA then has header fields only.
const RegionRow* FindRegion(int region) {
  for (const auto& r : kRegionRows)
    if (r.region == region) return &r;
  return nullptr;
}

int RegionOf(const Shell& sh) {
  // Declarant "2" uses the spouse's region.
  return sh.s.MDECLAR == "2" ? sh.s.MCONYUCOM : sh.s.MCOMUNIDAD;
}

// Sums V1 through Vn inclusive; n = 0 gives zero.
Money SumTo(const Amounts& v, int n) {
  Money s;
  for (int i = 1; i <= n; ++i) s += v.at(i);
  return s;
}

// F_DA(n): the running sum of the region's amounts.
bool F_DA(Shell& sh, const Amounts& v, int n) {
  shell::SetKey(sh, CharKey('+'), nullptr);
  if (n < 15) {
    shell::Say(sh, n + 7, 56, "SUMA [568]");
    ShowAmount(sh, n + 7, 67, SumTo(v, n));
  }
  return true;
}

// F_DASUM(n): the group's sums in the region's summary layout.
void F_DASUM(Shell& sh, const Amounts& v, int n) {
  // Prints each field of a layout from `v`, leaving out amount `skip`; a skip of 0 leaves nothing
  // out, since amounts start at 1.
  auto show = [&sh, &v](std::span<const RegionalField> fields, int skip) {
    for (const auto& f : fields)
      if (f.amount != skip) ShowAmount(sh, f.row, f.col, v.at(f.amount));
  };
  // The n values reaching this function are the summaries in kRegionRows: 7, 9, 11, 12, 13, 15,
  // 16, 18, 20 and 26. Values up to 15 use the plain column, and any value not matched below falls
  // to kSummary26.
  if (n < 16) {
    for (int i = 1; i <= n; ++i) ShowAmount(sh, 6 + i, 67, v.at(i));
    if (n < 15) {
      shell::Say(sh, n + 7, 56, "SUMA [568]");
      ShowAmount(sh, n + 7, 67, SumTo(v, n));
    }
  } else if (n == 16) {
    show(kLayout5, 17);
  } else if (n == 18) {
    show(kLayout2, 0);
    ShowAmount(sh, 21, 67, v.at(18));
  } else if (n == 20) {
    show(kLayout8, 0);
  } else {
    show(kSummary26, 0);
  }
}

// The header of a region: which pieces hold what and the fields.
struct DaHeader {
  std::vector<store::TextPiece> text;
  std::vector<ElementField> fields;
  // Indexed by piece number, 1 to 7 in use.
  bool nif_pieces[8] = {};  // pieces checked as NIFs
  int date_piece = 0;       // region 8: the two dates kept in this piece
};

DaHeader HeaderOf(int region) {
  DaHeader h;
  // The default pieces are 1-20, 21-30, 31-40 and 41-60, the last being 20 characters.
  h.text = {{1, 1, 20}, {2, 21, 10}, {3, 31, 10}, {4, 41, 20}};
  h.fields.push_back({.group = 1, .row = 5, .col = 18, .piece = 1, .mask = "@!",
                      .help = u8"En blanco anula /NIF extranjero /Descripción"});
  // Regions 1 to 12 and 17 get a landlord NIF field on piece 2, validated as a NIF.
  const bool landlord = (region >= 1 && region <= 12) || region == 17;
  if (landlord) {
    h.fields.push_back({.group = 1, .row = 5, .col = 40, .piece = 2, .mask = "@!",
                        .help = u8"N.I.F. del arrendador"});
    h.nif_pieces[2] = true;
  }
  switch (region) {
    case 1:
      h.fields.push_back({.group = 1, .row = 5, .col = 52, .piece = 4, .mask = "@!",
                          .help = u8"Código Cuenta de Cotización"});
      break;
    case 5:
      h.fields.push_back({.group = 1, .row = 5, .col = 52, .piece = 4, .mask = "@!",
                          .help = u8"Referencia Catastral"});
      break;
    case 6:
      h.fields.push_back({.group = 1, .row = 5, .col = 51, .piece = 3, .mask = "@!",
                          .help = u8"N.I.F. constructor"});
      h.nif_pieces[3] = true;
      break;
    case 11:
      h.fields.push_back({.group = 1, .row = 5, .col = 52, .piece = 4, .mask = "@!",
                          .help = u8"Código O.V.Industria"});
      break;
    case 16:
      // The municipality code takes 5 of the 10 characters; the rest is kept.
      h.text = {{1, 1, 20}, {2, 21, 10}, {3, 31, 5}, {4, 36, 5}, {5, 41, 20}};
      h.fields.push_back({.group = 1, .row = 5, .col = 52, .piece = 3, .mask = "!!!!!",
                          .help = u8"Código del Municipio vivienda"});
      break;
    case 8:
      h.fields.push_back({.group = 1, .row = 5, .col = 51, .piece = 3, .mask = "@!",
                          .help = u8"N.I.F. de otras deducciones"});
      h.nif_pieces[3] = true;
      // Region 8 keeps two 8-character dates and four blanks in piece 4, which is exactly 20
      // characters.
      h.date_piece = 4;
      break;
    case 17:
      h.text = {{1, 1, 20}, {2, 21, 10}, {3, 31, 10}, {4, 41, 10}, {5, 51, 10}};
      h.fields.push_back({.group = 1, .row = 5, .col = 52, .piece = 3, .mask = "@!",
                          .help = u8"N.I.F. del arrendador por desplazamiento"});
      h.fields.push_back({.group = 1, .row = 5, .col = 64, .piece = 4, .mask = "!!!!!!!!!!",
                          .help = u8"N.I.F. del constructor"});
      break;
    default:
      break;
  }
  // Regions 1 to 3, 5 to 12 and 17 also enter V29 and V30; region 4 does not.
  const bool rent = (region >= 1 && region <= 3) || (region >= 5 && region <= 12) || region == 17;
  if (rent) {
    h.fields.push_back({.group = 1, .row = 6, .col = 36, .amount = 29,
                        .help = u8". Cantidades satisfechas al arrendador"});
    h.fields.push_back({.group = 1, .row = 6, .col = 49, .amount = 30,
                        .help = u8". Arrendamientos con derecho a deducción"});
  }
  return h;
}

void DatosDA(Shell& sh, ElementState& st) {
  const int region = RegionOf(sh);
  const RegionRow* r = FindRegion(region);
  const DaHeader head = HeaderOf(region);
  std::vector<ElementField> amounts;
  if (r)
    for (const auto& f : r->layout)
      amounts.push_back({.group = 1, .row = f.row, .col = f.col, .amount = f.amount});
  shell::SectionOps ops;
  ops.amounts = kAmounts;
  ops.number_col = 11;
  // `ops` is local and is captured by reference in `c`. The text pieces point into `head`, so both
  // must outlive RunCustom.
  ops.text = head.text;
  // Every regional amount refreshes the running sum (V29 and V30 are not
  // regional amounts).
  ops.check = [](Shell& sh, ElementState& st, Form&, const ElementField& f) {
    const RegionRow* r = FindRegion(RegionOf(sh));
    // The lambda captures nothing, so it looks the region up again. Text fields and V29/V30 skip
    // the running sum.
    if (f.piece == 0 && f.amount < 29 && r) return F_DA(sh, st.A_ELEMENTO, r->count);
    return true;
  };
  ops.show_totals = [](Shell& sh, ElementState& st) {
    const int region = RegionOf(sh);
    if (const RegionRow* r = FindRegion(region)) F_DASUM(sh, st.A_SUM, r->summary);
    const bool rent =
        (region >= 1 && region <= 3) || (region >= 5 && region <= 12) || region == 17;
    if (rent) {
      ShowAmount(sh, 6, 36, st.A_SUM.at(29));
      ShowAmount(sh, 6, 49, st.A_SUM.at(30));
    }
  };
  Date dates[2];
  CustomSection c;
  c.ops = &ops;
  c.groups = 1;
  c.add_group = [&](int) {
    for (const auto& f : head.fields) {
      console::Field& added = shell::AddElementField(sh, st, ops, f);
      // The NIF check runs only after the field's own check passes.
      if (f.piece > 0 && f.piece < 8 && head.nif_pieces[f.piece]) {
        console::Check base_valid = added.valid;
        added.valid = [&sh, base_valid](Form& form) {
          return base_valid(form) && NifField(sh, form, 10);
        };
      }
    }
    if (head.date_piece > 0) {
      // Characters 1-8 hold the first date and 9-16 the second. A piece shorter than 16 characters
      // gives an empty second date.
      const std::string& kept = st.Piece(head.date_piece);
      dates[0] = DateOfPiece(kept.substr(0, 8));
      dates[1] = DateOfPiece(kept.size() >= 16 ? kept.substr(8, 8) : std::string());
      const char8_t* helps[2] = {u8"Viv.Habitual: Fecha Visado", u8"Autoempleo: Fecha Alta"};
      for (int i = 0; i < 2; ++i) {
        const std::string help = Cp850(helps[i]);
        shell::F_GET(
            sh, 5, i == 0 ? 62 : 71, i == 0 ? "MFECHAINI" : "MFECHAFIN", &dates[i], "",
            [&sh, help](Form&) { return shell::F_WHEN(sh, 1, help); },
            [&st, &dates, &head](Form&) {  // F_VALFECDA
              // Rewrites the whole piece as 8 + 8 + 4 = 20 characters, so leaving either date
              // field keeps both dates.
              st.Piece(head.date_piece) =
                  PieceOfDate(dates[0]) + PieceOfDate(dates[1]) + "    ";
              return true;
            });
      }
    }
    for (const auto& f : amounts) shell::AddElementField(sh, st, ops, f);
  };
  // `r` is captured by value; it points into the static kRegionRows.
  c.computed = [&sh, &st, r] {
    if (r) F_DA(sh, st.A_ELEMENTO, r->count);
  };
  RunCustom(sh, st, c);
}

}  // namespace

std::span<const RegionalField> RegionalLayout(int region) {
  const RegionRow* r = FindRegion(region);
  // Returns an empty span for a region with no entry.
  return r ? r->layout : std::span<const RegionalField>();
}

int RegionalCount(int region) {
  const RegionRow* r = FindRegion(region);
  // Returns 0 for a region with no entry.
  return r ? r->count : 0;
}

void DATOSOD(Shell& sh, ElementState& st) {
  // The rent work area is selected before any of the three editors runs.
  sh.s.areas->Select(store::kAreaRenta);
  if (st.MAPARTADO == "OD") {
    DatosOD(sh, st);
  } else if (st.MAPARTADO == "DC") {
    DatosDC(sh, st);
  } else {
    DatosDA(sh, st);
  }
}

}  // namespace declarix::income
