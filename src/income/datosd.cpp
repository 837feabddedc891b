#include "income/datosd.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "income/custom_screen.h"
#include "platform/console/picture.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "store/items.h"
#include "store/schema.h"
#include "store/tabla.h"

namespace declarix::income {

using namespace cp850_literals;
using console::Form;
using shell::Amounts;
using shell::ElementState;
using shell::Shell;
namespace key = console::key;

namespace {

constexpr char kAmount[] = "9999,999.99";
constexpr char kIndex[] = "9.99";
constexpr int kGroups = 17;  // product groups of D5 (16 shown)
const Money kOne = Money::Units(1);

// ---- Text layouts ------------------------------------------------------------

constexpr store::TextPiece kTextD12[] = {
    {1, 1, 27}, {2, 28, 6}, {3, 34, 24}, {6, 58, 1}, {5, 59, 1}, {4, 60, 1}, {7, 61, 10},
};
constexpr store::TextPiece kTextD4[] = {
    {1, 1, 27}, {2, 28, 6}, {3, 34, 5}, {4, 39, 5}, {5, 44, 16}, {6, 60, 1}, {7, 61, 10},
};
// Joined as 1, 14, 12, 13, then 2 to 11 (store::JoinText).
constexpr store::TextPiece kTextD5[] = {
    {1, 1, 18},  {14, 19, 1}, {12, 20, 4}, {13, 24, 4}, {2, 28, 5},  {3, 33, 1},  {4, 34, 1},
    {5, 35, 4},  {6, 39, 4},  {7, 43, 4},  {8, 47, 4},  {9, 51, 4},  {10, 55, 5}, {11, 60, 1},
};

std::span<const store::TextPiece> Layout(const std::string& ap) {
  if (ap == "D4") return kTextD4;
  if (ap == "D5") return kTextD5;
  return kTextD12;
}

// The D5 index parts: column on row 12, text piece, help, values accepted.
struct IndexPart {
  int col;
  int piece;
  const char8_t* help;
  std::array<const char*, 5> allowed;
};
constexpr IndexPart kIndexParts[] = {
    {45, 5, u8"Medios Ajenos. Válido : 1/0.75", {"1.00", "0.75"}},
    {50, 6, u8"Personal Asalariado. Válido : 1/0.90/0.85/0.80/0.75",
     {"1.00", "0.90", "0.85", "0.80", "0.75"}},
    {55, 7, u8"Tierras arrendadas. Válido : 1/0.90", {"1.00", "0.90"}},
    {60, 8, u8"Piensos Adquiridos más 50%. Válido : 1/0.95/0.75", {"1.00", "0.95", "0.75"}},
    {65, 12, u8"Agri.Ecológica/Regadio Eléctric. Válido : 1/0.95/0.80", {"1.00", "0.95", "0.80"}},
    {70, 9, u8"Rend.Minorado<=9.447,91. Válido : 1/0.90", {"1.00", "0.90"}},
    {75, 13, u8"Determ.Activ.Forestales. Válido : 1/0.80", {"1.00", "0.80"}},
};

// ---- Working variables of one element screen ------------------------------------

struct Work {
  std::vector<Money> A_BASE;  // D4: the threshold, then the per-unit amounts listed
  int M_LARGO = 0;            // D4: modules listed
  std::vector<Money> A_COEF;  // D5: indices of the product groups
  int M_CAMPOVAR = 1;         // value number of the reduction field being entered
  Money M_COEF;               // the sum of incomes typed in the window
};

using Recompute = bool (*)(Shell&, ElementState&, Work&, int f, bool value);

// ---- Small helpers ----------------------------------------------------------------

void Show(Shell& sh, int row, int col, Money m, const char* mask = kAmount) {
  shell::Say(sh, row, col, console::Transform(m, mask));
}

// R(a x b) with b an amount of two decimals (an index, units, a percentage
// in hundredths).
Money Times(Money a, Money b) {
  return Money::FromCents(DivRoundHalfAway(static_cast<__int128>(a.cents()) * b.cents(), 100));
}
Money Percent(Money a, int64_t pct) { return MulRate(a, pct, 100); }

// A number written as text ("0.90", "1", "  ") as an amount.
Money TextNumber(std::string_view text) {
  std::string t;
  for (char c : text)
    if (c != ' ') t += c == ',' ? '.' : c;
  Money m;
  if (t.empty() || !Money::Parse(t, &m)) return Money();
  return m;
}

std::string Fit(std::string s, size_t w) {
  s.resize(w, ' ');
  return s;
}

// Every piece back to its width (a field with a shorter mask writes fewer
// characters than the piece holds).
void FitPieces(ElementState& st) {
  for (const auto& p : Layout(st.MAPARTADO)) {
    std::string& piece = st.Piece(p.number);
    piece = Fit(piece, static_cast<size_t>(p.width));
  }
}

table::Table* Tabla(Shell& sh) { return sh.s.areas ? sh.s.areas->At(store::kAreaTabla) : nullptr; }

void SelectItems(Shell& sh) { sh.s.areas->Select(store::kAreaRenta); }

// ---- Fields --------------------------------------------------------------------------

// A text piece of the header (help kind 1); `accepted` lists the first
// characters accepted (null: anything).
void AddText(Shell& sh, ElementState& st, int row, int col, int piece, const char* mask,
             const char8_t* help, const char* accepted = nullptr) {
  const std::string h = Cp850(help);
  console::Check when = [&sh, h](Form&) { return shell::F_WHEN(sh, 1, h); };
  console::Check valid;
  if (piece == 1) {
    valid = [&sh, &st](Form& form) { return shell::F_ELIMINA(sh, st, form, 1); };
  } else if (accepted) {
    valid = [&sh, &st, piece, accepted](Form&) {
      const std::string v = st.Piece(piece);
      return shell::F_MENU(sh, v.empty() ? " " : v.substr(0, 1), accepted);
    };
  }
  shell::F_GET(sh, row, col, "A_TEXTOELE[" + std::to_string(piece) + "]", &st.Piece(piece), mask,
               when, valid);
}

// An amount of the value form: help kind 4 (the calculator on "+"), the
// regime's recomputation as its check. `accept` may refuse a value.
void AddAmount(Shell& sh, ElementState& st, Work& w, Recompute rc, int row, int col, int n,
               const char* mask = kAmount, const char8_t* help = u8"",
               bool (*accept)(Money) = nullptr) {
  const std::string h = Cp850(help);
  console::Check when = [&sh, h](Form&) { return shell::F_WHEN(sh, 4, h); };
  console::Check valid = [&sh, &st, &w, rc, n, mask, accept](Form&) {
    const Money v = st.A_ELEMENTO[n];
    if (v < Money() || v > shell::MaskLimit(mask) || (accept && !accept(v))) {
      shell::Beep(sh);
      return false;
    }
    shell::SetKey(sh, console::CharKey('+'), nullptr);
    return rc(sh, st, w, n, true);
  };
  shell::F_GET(sh, row, col, "A_ELEMENTO[" + std::to_string(n) + "]", &st.A_ELEMENTO[n], mask,
               when, valid);
}

// ---- Reduction of article 32.2.3 ---------------------------------------------------

// Insert on the reduction field: the sum of incomes asked in a window.
void F_CALCRE32(Shell& sh, ElementState& st, Work& w, Recompute rc, Form& form) {
  const int n = w.M_CAMPOVAR;
  st.A_ELEMENTO[n] = Money();
  console::KeyBindings& keys = sh.env.keys;
  const console::KeyHandler escape = keys.Find(key::kEscape);
  const console::KeyHandler insert = keys.Find(key::kIns);
  keys.Unbind(key::kIns);
  bool escaped = false;
  keys.Bind(key::kEscape, [&escaped](Form& f) {
    escaped = true;
    f.End();
  });
  shell::F_ABRECUAD(sh, 5, 63, 11, 79, " SUMA RENTAS ");
  w.M_COEF = Money();
  // A form of its own: the element's form is still being read.
  Form window(sh.con, sh.env);
  console::Field f;
  f.row = 8;
  f.col = 67;
  f.name = "M_COEF";
  f.var = &w.M_COEF;
  f.picture = kAmount;
  f.when = [&sh](Form&) { return shell::F_WHEN(sh, 4, ""); };
  window.Add(std::move(f));
  const console::ReadResult r = window.Read();
  shell::SetKey(sh, console::CharKey('+'), shell::F_CALCULA);  // the reduction field's again
  shell::F_CIERCUAD(sh);
  keys.Bind(key::kEscape, escape);
  keys.Bind(key::kIns, insert);
  if (!escaped && r.end != console::ReadEnd::kInputEnded)
    st.A_ELEMENTO[n] = ReductionForIncomes(w.M_COEF);
  rc(sh, st, w, n, true);
  (void)form;
}

// The reduction field: on entering, the help with the window's key and the
// handlers of "+" and Insert; on leaving, Insert back to its own meaning.
void AddReduction(Shell& sh, ElementState& st, Work& w, Recompute rc, int row, int col, int n) {
  console::Check when = [&sh, &st, &w, rc, n](Form&) {
    shell::Blank(sh, 23, 1, 23, 78);
    shell::Say(sh, 23, 4, u8"(+) Calculadora / (Insert) Cálculo Reducc.32.2.3 s/Suma Rentas"_cp);
    w.M_CAMPOVAR = n;
    shell::SetKey(sh, console::CharKey('+'), shell::F_CALCULA);
    shell::SetKey(sh, key::kIns, [&st, &w, rc](Shell& s, Form& f) { F_CALCRE32(s, st, w, rc, f); });
    return true;
  };
  console::Check valid = [&sh, &st, &w, rc, n](Form&) {
    const Money v = st.A_ELEMENTO[n];
    if (v < Money() || v > shell::MaskLimit(kAmount)) {
      shell::Beep(sh);
      return false;
    }
    shell::SetKey(sh, key::kIns, nullptr);
    shell::SetKey(sh, console::CharKey('+'), nullptr);
    return rc(sh, st, w, n, true);
  };
  shell::F_GET(sh, row, col, "A_ELEMENTO[" + std::to_string(n) + "]", &st.A_ELEMENTO[n], kAmount,
               when, valid);
}

// ---- D1 and D2 -----------------------------------------------------------------------

bool F_EMPRD1(Shell& sh, ElementState& st, Work&, int f, bool) {
  Amounts& v = st.A_ELEMENTO;
  const bool simplified = st.MAPARTADO == "D2";
  const Money income = v[1] + v[2] + v[3] + v[31];
  Show(sh, 12, 27, income);
  Money expenses = v[32] + v[33];
  for (int i = 5; i <= 20; ++i) expenses += v[i];
  Money net = income - expenses;
  if (!simplified) {
    Show(sh, 15, 68, expenses);
  } else {
    Show(sh, 14, 68, expenses);
    Show(sh, 15, 56, net);
    if (net > Money()) {
      if (f < 21 || f == 31) {
        const bool ten = st.Piece(4) == "2" && st.Piece(6) == "+";
        shell::Say(sh, 15, 40, ten ? "10" : " 5");
        v[21] = Percent(net, ten ? 10 : 5);
      }
      v[21] = std::min(v[21], Money::Units(2000));
    } else {
      v[21] = Money();
    }
    if (v[24] > Money()) v[21] = Money();
    Show(sh, 15, 68, v[21]);
    net -= v[21];
  }
  Show(sh, 16, 68, net);
  if (f == 25) {
    v[26] = Percent(v[25], 30);
    Show(sh, 17, 68, v[26]);
  }
  net -= v[26];
  if (net > Money() && (v[24] > Money() || v[29] > Money() || v[23] > Money())) {
    const Money q = v[24] + v[29] + v[23];
    net = net > q ? net - q : Money();
  }
  v[30] = net;
  Show(sh, 21, 68, net);
  return true;
}

void FormD12(Shell& sh, ElementState& st, Work& w) {
  const Recompute rc = F_EMPRD1;
  AddAmount(sh, st, w, rc, 7, 3, 27);
  AddAmount(sh, st, w, rc, 7, 15, 28);
  AddAmount(sh, st, w, rc, 8, 27, 1);
  AddAmount(sh, st, w, rc, 9, 27, 2);
  AddAmount(sh, st, w, rc, 10, 27, 3);
  AddAmount(sh, st, w, rc, 11, 27, 31);
  shell::F_GRUPO(sh, st);
  for (int i = 5; i <= 7; ++i) AddAmount(sh, st, w, rc, 9 + i, 27, i);
  AddAmount(sh, st, w, rc, 17, 7, 32, kAmount, u8". Gastos manutención contribuyente");
  AddAmount(sh, st, w, rc, 17, 27, 8, kAmount, u8". Otros gastos de personal");
  for (int i = 9; i <= 11; ++i) AddAmount(sh, st, w, rc, 9 + i, 27, i);
  AddAmount(sh, st, w, rc, 21, 7, 33, kAmount, u8". Suministros");
  AddAmount(sh, st, w, rc, 21, 27, 12, kAmount, u8". Otros servicios exteriores");
  shell::F_GRUPO(sh, st);
  for (int i = 13; i <= 19; ++i) AddAmount(sh, st, w, rc, i - 6, 68, i);
  if (st.MAPARTADO == "D1") {
    AddAmount(sh, st, w, rc, 14, 68, 20);
  } else {
    AddAmount(sh, st, w, rc, 15, 68, 21, kAmount, u8". Máximo del conjunto de actividades: 2,000.00");
  }
  shell::F_GRUPO(sh, st);
  AddAmount(sh, st, w, rc, 17, 51, 25);
  AddAmount(sh, st, w, rc, 17, 68, 26);
  AddAmount(sh, st, w, rc, 18, 68, 24);
  AddReduction(sh, st, w, rc, 19, 68, 23);
  AddAmount(sh, st, w, rc, 20, 68, 29);
}

// ---- D4 --------------------------------------------------------------------------------

bool NewActivityIndex(Money v) {
  for (int64_t c : {100, 80, 90, 60, 70})
    if (v.cents() == c) return true;
  return false;
}

void NormaliseIndicesD4(Amounts& v) {
  if (v[18] <= Money() || v[18] > kOne) v[18] = kOne;
  if (v[8].is_zero()) v[8] = kOne;
  if (v[9].is_zero()) v[9] = kOne;
  if (!NewActivityIndex(v[10])) v[10] = kOne;
}

bool F_EMPRS1(Shell& sh, ElementState& st, Work& w, int f, bool) {
  if (f == 30) return true;
  Amounts& v = st.A_ELEMENTO;
  const Money exceso = w.A_BASE.empty() ? Money() : w.A_BASE[0];
  if (f < 21) {
    if (f >= 1 && f <= 7 && f < static_cast<int>(w.A_BASE.size()))
      v[f + 10] = Times(w.A_BASE[static_cast<size_t>(f)], v[f]);
    Money sum;
    for (int i = 11; i <= 17; ++i) sum += v[i];
    Show(sh, 14, 35, sum, "999,999.99");
    sum -= v[19] + v[20];
    Show(sh, 17, 35, sum, "999,999.99");
    if (f > 0) {
      // One rounding of the whole product: cents x four two-decimal factors.
      Money yield = Money::FromCents(DivRoundHalfAway(
          static_cast<__int128>(sum.cents()) * v[18].cents() * v[8].cents() * v[9].cents(),
          static_cast<__int128>(1000000)));
      // The excess increase: 30 % of what exceeds the epigraph's amount,
      // only for a business that is not small; an epigraph without an
      // amount (0) has no excess index.
      if (exceso > Money() && yield > exceso && v[8] == kOne) {
        shell::Say(sh, 19, 17, "1.30");
        yield += Percent(yield - exceso, 30);
      } else {
        shell::Say(sh, 19, 17, "    ");
      }
      if (v[9] != kOne && v[10] != kOne) {
        v[10] = kOne;
        Show(sh, 19, 28, v[10], kIndex);
      }
      v[22] = Times(yield, v[10]);
      Show(sh, 20, 35, v[22], "999,999.99");
    }
  }
  if (f < 23) {
    Show(sh, 8, 68, v[22]);
    v[21] = v[22] > Money() ? Percent(v[22], 5) : Money();
    Show(sh, 9, 68, v[21]);
  }
  Money net = v[22] - v[21] - v[31] - v[23] + v[27];
  Show(sh, 13, 68, net);
  if (f == 25) {
    v[26] = Percent(v[25], 30);
    Show(sh, 16, 68, v[26]);
  }
  net -= v[26];
  if (net > Money()) net = net > v[24] ? net - v[24] : Money();
  v[30] = net;
  Show(sh, 18, 68, net);
  return true;
}

// The module lookup: lists the epigraph's modules and prepares the value
// form. False when the epigraph is blank or not in the table.
bool F_EMPRS(Shell& sh, ElementState& st, Work& w) {
  w.A_BASE.clear();
  store::ModuleRow row;
  table::Table* t = Tabla(sh);
  if (!t || !store::FindModuleRow(*t, st.Piece(2), &row).ok()) return false;
  w.A_BASE.push_back(row.exceso);
  int k = 0;
  for (const auto& m : row.modules) {
    if (k == 7) break;
    ++k;
    shell::Say(sh, 6 + k, 1, Fit(m.name, 16));
    Show(sh, 6 + k, 17, m.per_unit, "99,999.99");
    shell::Say(sh, 6 + k, 26, "x");
    w.A_BASE.push_back(m.per_unit);
  }
  if (k < 7) shell::Blank(sh, 7 + k, 1, 13, 44);
  Show(sh, 19, 6, row.exceso, "99,999.99");
  w.M_LARGO = k;
  Amounts& v = st.A_ELEMENTO;
  for (int i = k + 1; i <= 7; ++i) v[i] = v[i + 10] = Money();
  NormaliseIndicesD4(v);
  F_EMPRS1(sh, st, w, 0, false);
  return true;
}

void FormD4(Shell& sh, ElementState& st, Work& w) {
  const Recompute rc = F_EMPRS1;
  AddAmount(sh, st, w, rc, 6, 6, 28, "999,999.99", u8". Pagos Fraccionados");
  shell::F_GRUPO(sh, st);
  for (int k = 1; k <= w.M_LARGO; ++k) {
    AddAmount(sh, st, w, rc, 6 + k, 27, k, "99999.99");
    AddAmount(sh, st, w, rc, 6 + k, 36, 10 + k, "99,999.99");
  }
  shell::F_GRUPO(sh, st);
  AddAmount(sh, st, w, rc, 15, 35, 19, "999,999.99");
  AddAmount(sh, st, w, rc, 16, 35, 20, "999,999.99");
  shell::F_GRUPO(sh, st);
  AddAmount(sh, st, w, rc, 18, 6, 18, kIndex, u8". Indice Especial");
  AddAmount(sh, st, w, rc, 18, 17, 8, kIndex, u8". Indice Pequeña Dimensión");
  AddAmount(sh, st, w, rc, 18, 28, 9, kIndex, u8". Indice Temporada");
  AddAmount(sh, st, w, rc, 19, 28, 10, kIndex,
            u8". Indice Nueva Actividad, Válido : 1/0.80/0.90/0.60/0.70", NewActivityIndex);
  AddAmount(sh, st, w, rc, 20, 35, 22, "999,999.99");
  shell::F_GRUPO(sh, st);
  AddAmount(sh, st, w, rc, 10, 68, 31);
  AddAmount(sh, st, w, rc, 11, 68, 23);
  AddAmount(sh, st, w, rc, 12, 68, 27);
  AddAmount(sh, st, w, rc, 16, 51, 25);
  AddAmount(sh, st, w, rc, 16, 68, 26);
  AddReduction(sh, st, w, rc, 17, 68, 24);
  AddAmount(sh, st, w, rc, 21, 68, 29);
}

// ---- D5 ---------------------------------------------------------------------------------

bool F_EMPRD51(Shell& sh, ElementState& st, Work& w, int f, bool value) {
  Amounts& v = st.A_ELEMENTO;
  auto coef = [&w](int n) {
    return n >= 1 && n <= static_cast<int>(w.A_COEF.size()) ? w.A_COEF[static_cast<size_t>(n - 1)]
                                                             : Money();
  };
  auto total = [&v] {
    Money t;
    for (int n = 1; n <= 16; ++n) t += v[n];
    return t;
  };
  auto fifth = [&v] { v[17] = v[20] > Money() ? Percent(v[20], 5) : Money(); };
  // A product group the tax table has no index for would yield nothing:
  // its income is refused rather than silently left out of the net.
  if (value && f >= 1 && f <= 16 && v[f] > Money() && coef(f).is_zero()) {
    shell::Beep(sh);
    shell::Message(sh, Cp850(u8"PRODUCTO SIN ÍNDICE DE RENDIMIENTO EN LA TABLA"));
    return false;
  }
  if (f == 0) {
    for (int n = 1; n <= 16; ++n) Show(sh, 5 + n, 30, Times(v[n], coef(n)), "999,999.99");
    Show(sh, 7, 52, total());
    fifth();
    Show(sh, 14, 68, v[17]);
  }
  if (f >= 1 && f <= 16 && value) {
    Show(sh, 5 + f, 30, Times(v[f], coef(f)), "999,999.99");
    Show(sh, 7, 52, total());
    Money sum;
    for (int n = 1; n <= 16; ++n) sum += Times(v[n], coef(n));
    v[18] = sum;
    Show(sh, 7, 68, v[18]);
  }
  if (f < 20 || f == 21 || f == 24) {
    const Money previous = v[18] - v[21] - v[24] - v[19];
    Show(sh, 10, 68, previous);
    if (f > 0) {
      __int128 num = previous.cents(), den = 1;
      for (const auto& p : kIndexParts) {
        num *= TextNumber(st.Piece(p.piece)).cents();
        den *= 100;
      }
      v[20] = Money::FromCents(DivRoundHalfAway(num, den));
      Show(sh, 13, 68, v[20]);
      fifth();
      Show(sh, 14, 68, v[17]);
    }
  }
  Money y = v[20] - v[17];
  if (f > 0 && f < 25 && f != 22) {
    v[29] = Money::FromCents(DivRoundHalfAway(static_cast<__int128>(y.cents()) * v[23].cents(), 10000));
    Show(sh, 15, 68, v[29]);
  }
  y -= v[29] + v[22];
  Show(sh, 17, 68, y);
  if (f == 25) {
    v[26] = Percent(v[25], 30);
    Show(sh, 19, 68, v[26]);
  }
  Money net = y - v[26];
  if (net > Money()) net = net > v[31] ? net - v[31] : Money();
  v[30] = net;
  Show(sh, 21, 68, net);
  return true;
}

// The indices of the product groups, shown beside their income; index
// parts that read as zero become "1.00".
bool F_EMPRD5(Shell& sh, ElementState& st, Work& w) {
  const bool transformed = st.Piece(3) == "+";
  if (!transformed && st.Piece(4) == "+") {
    w.A_COEF.assign(kGroups, TextNumber(st.Piece(10)));
  } else {
    table::Table* t = Tabla(sh);
    w.A_COEF.assign(kGroups, Money());
    if (t) {
      if (const Status r = store::ReadProductIndices(*t, transformed, kGroups, &w.A_COEF); !r.ok())
        shell::ShowFailure(sh, r);
    }
  }
  for (int n = 1; n <= 16; ++n) Show(sh, 5 + n, 26, w.A_COEF[static_cast<size_t>(n - 1)], kIndex);
  for (const auto& p : kIndexParts)
    if (TextNumber(st.Piece(p.piece)).is_zero()) st.Piece(p.piece) = "1.00";
  shell::Say(sh, 14, 64, "5");
  return true;
}

bool PercentLaw1995(Money v) { return v.is_zero() || v == Money::Units(25); }

void FormD5(Shell& sh, ElementState& st, Work& w) {
  const Recompute rc = F_EMPRD51;
  AddAmount(sh, st, w, rc, 5, 52, 27, kAmount, u8". Retenciones");
  AddAmount(sh, st, w, rc, 5, 68, 28, kAmount, u8". Pagos Fracc");
  shell::F_GRUPO(sh, st);
  for (int n = 1; n <= 16; ++n) AddAmount(sh, st, w, rc, 5 + n, 15, n, "999,999.99", u8". Ingresos");
  shell::F_GRUPO(sh, st);
  AddAmount(sh, st, w, rc, 7, 68, 18);
  AddAmount(sh, st, w, rc, 9, 68, 19);
  shell::F_GRUPO(sh, st);
  for (const auto& p : kIndexParts) {
    const std::string h = Cp850(p.help);
    console::Check when = [&sh, h](Form&) { return shell::F_WHEN(sh, 1, h); };
    const IndexPart* part = &p;
    console::Check valid = [&sh, &st, &w, part](Form&) {
      const std::string text = Fit(st.Piece(part->piece), 4);
      for (const char* a : part->allowed) {
        if (a && text == a) {
          st.Piece(part->piece) = text;
          return F_EMPRD51(sh, st, w, part->piece, false);
        }
      }
      shell::Beep(sh);
      return false;
    };
    std::string& piece = st.Piece(p.piece);
    piece = Fit(piece, 4);
    shell::F_GET(sh, 12, p.col, "A_TEXTOELE[" + std::to_string(p.piece) + "]", &piece, kIndex,
                 when, valid);
  }
  shell::F_GRUPO(sh, st);
  AddAmount(sh, st, w, rc, 13, 68, 20);
  AddAmount(sh, st, w, rc, 15, 63, 23, "99", u8"", PercentLaw1995);
  AddAmount(sh, st, w, rc, 15, 68, 29);
  AddAmount(sh, st, w, rc, 16, 68, 22);
  AddAmount(sh, st, w, rc, 19, 48, 25);
  AddAmount(sh, st, w, rc, 19, 68, 26);
  AddReduction(sh, st, w, rc, 20, 68, 31);
}

// ---- Summaries -----------------------------------------------------------------------------

void TotalsD12(Shell& sh, ElementState& st) {
  const Amounts& s = st.A_SUM;
  const bool simplified = st.MAPARTADO == "D2";
  Show(sh, 7, 3, s.at(27));
  Show(sh, 7, 15, s.at(28));
  for (int i : {1, 2, 3}) Show(sh, 7 + i, 27, s.at(i));
  Show(sh, 11, 27, s.at(31));
  const Money income = s.at(1) + s.at(2) + s.at(3) + s.at(31);
  Show(sh, 12, 27, income);
  for (int i = 5; i <= 12; ++i) Show(sh, 9 + i, 27, s.at(i));
  Show(sh, 17, 7, s.at(32));
  Show(sh, 21, 7, s.at(33));
  for (int i = 13; i <= 19; ++i) Show(sh, i - 6, 68, s.at(i));
  Money expenses = s.at(32) + s.at(33);
  for (int i = 5; i <= 20; ++i) expenses += s.at(i);
  const Money net = income - expenses;
  if (!simplified) {
    Show(sh, 14, 68, s.at(20));
    Show(sh, 15, 68, expenses);
  } else {
    Show(sh, 14, 68, expenses);
    Show(sh, 15, 56, net);
    Show(sh, 15, 68, s.at(21));
  }
  Show(sh, 16, 68, net - (simplified ? s.at(21) : Money()));
  Show(sh, 17, 51, s.at(25));
  Show(sh, 17, 68, s.at(26));
  Show(sh, 18, 68, s.at(24));
  Show(sh, 19, 68, s.at(23));
  Show(sh, 20, 68, s.at(29));
  Show(sh, 21, 68, s.at(30));
}

void TotalsD4(Shell& sh, ElementState& st) {
  const Amounts& s = st.A_SUM;
  Show(sh, 6, 6, s.at(28), "999,999.99");
  Money sum;
  for (int i = 11; i <= 17; ++i) {
    Show(sh, i - 4, 34, s.at(i));
    sum += s.at(i);
  }
  Show(sh, 14, 35, sum, "999,999.99");
  Show(sh, 15, 35, s.at(19), "999,999.99");
  Show(sh, 16, 35, s.at(20), "999,999.99");
  Show(sh, 17, 35, sum - s.at(19) - s.at(20), "999,999.99");
  Show(sh, 20, 35, s.at(22), "999,999.99");
  Show(sh, 8, 68, s.at(22));
  Show(sh, 9, 68, s.at(21));
  Show(sh, 10, 68, s.at(31));
  Show(sh, 11, 68, s.at(23));
  Show(sh, 12, 68, s.at(27));
  Show(sh, 13, 68, s.at(22) - s.at(21) - s.at(31) - s.at(23) + s.at(27));
  Show(sh, 16, 51, s.at(25));
  Show(sh, 16, 68, s.at(26));
  Show(sh, 17, 68, s.at(24));
  Show(sh, 18, 68, s.at(30));
  Show(sh, 21, 68, s.at(29));
}

void TotalsD5(Shell& sh, ElementState& st) {
  const Amounts& s = st.A_SUM;
  Show(sh, 5, 52, s.at(27));
  Show(sh, 5, 68, s.at(28));
  Money income;
  for (int n = 1; n <= 16; ++n) {
    Show(sh, 5 + n, 14, s.at(n), "999,999.99");
    income += s.at(n);
  }
  Show(sh, 7, 52, income);
  Show(sh, 7, 68, s.at(18));
  Show(sh, 9, 68, s.at(19));
  Show(sh, 10, 68, s.at(18) - s.at(21) - s.at(24) - s.at(19));
  Show(sh, 13, 68, s.at(20));
  Show(sh, 14, 68, s.at(17));
  Show(sh, 15, 68, s.at(29));
  Show(sh, 16, 68, s.at(22));
  // As on the element screen: the net yield of modules.
  Show(sh, 17, 68, s.at(20) - s.at(17) - s.at(29) - s.at(22));
  Show(sh, 19, 47, s.at(25));
  Show(sh, 19, 68, s.at(26));
  Show(sh, 20, 68, s.at(31));
  Show(sh, 21, 68, s.at(30));
}

shell::SectionOps MakeOps(void (*totals)(Shell&, ElementState&)) {
  shell::SectionOps o;
  o.amounts = kActivityAmounts;
  o.number_col = 11;
  o.heading_col = 11;
  o.heading_blank = true;
  o.show_totals = totals;
  return o;
}
const shell::SectionOps kOpsD12 = MakeOps(TotalsD12);
const shell::SectionOps kOpsD4 = MakeOps(TotalsD4);
const shell::SectionOps kOpsD5 = MakeOps(TotalsD5);

const shell::SectionOps& OpsFor(const std::string& ap) {
  if (ap == "D4") return kOpsD4;
  if (ap == "D5") return kOpsD5;
  return kOpsD12;
}

// ---- The header ----------------------------------------------------------------------------

void Header(Shell& sh, ElementState& st) {
  const std::string& ap = st.MAPARTADO;
  AddText(sh, st, 5, 15, 1, "@!", u8"Actividad. En blanco anula");
  const char8_t* cash = u8"[+] Criterio de imputación cobros y pagos";
  if (ap == "D1" || ap == "D2") {
    AddText(sh, st, 5, 43, 4, "9",
            u8"Clave: [1]Mercantil /[2]Agr.Gan./[3]No merc./[4]Art.Dep./[5]O.Profes.", "12345");
    AddText(sh, st, 5, 45, 2, "###.##", u8"Epígrafe I.A.E. para Mercantil y Profesional");
    AddText(sh, st, 5, 52, 5, "#", cash, " +");
    AddText(sh, st, 5, 54, 6, "#", u8"[+] Anticipo derechos de autor ", " +");
  } else if (ap == "D4") {
    AddText(sh, st, 5, 43, 2, "###.##", u8"Epígrafe I.A.E. (---. Mejillón en batea)");
    AddText(sh, st, 5, 50, 6, "#", cash, " +");
  } else {
    AddText(sh, st, 5, 34, 11, "#", cash, " +");
    AddText(sh, st, 5, 36, 2, "9", u8"Clase Actividad : 1/2/3/4/5/6/7/8/9", "123456789");
    AddText(sh, st, 5, 38, 3, "#", u8"[+] Transformación productos", " +");
  }
  shell::F_GRUPO(sh, st);
  FitPieces(st);
  if (ap != "D5" || st.Piece(3) != " ") return;
  AddText(sh, st, 5, 40, 4, "#", u8"[+] Reducción de coeficientes por causas extraordinarias", " +");
  shell::F_GRUPO(sh, st);
  FitPieces(st);
  if (st.Piece(4) != "+") return;
  AddText(sh, st, 5, 42, 10, "9.99", u8"Coeficiente modificado");
  shell::F_GRUPO(sh, st);
  FitPieces(st);
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

Money ReductionForIncomes(Money sum) {
  if (sum > Money::Units(12000) || sum <= Money()) return Money();
  if (sum <= Money::Units(8000)) return Money::Units(1620);
  return Money::Units(1620) - MulRate(sum - Money::Units(8000), 405, 1000);
}

void DATOSD(Shell& sh, ElementState& st) {
  const std::string ap = st.MAPARTADO;
  const shell::SectionOps& ops = OpsFor(ap);
  Work w;
  if (ap == "D5") w.A_COEF.assign(kGroups, Money());
  SelectItems(sh);
  if (sh.MPASA == " ") {
    shell::F_SUMAS(sh, st, kActivityAmounts);
    shell::ShowSummary(sh, st, ops, false);
    return;
  }
  if (!OpenElement(sh, st, ops, kActivityAmounts)) return;
  Amounts& v = st.A_ELEMENTO;
  if (ap == "D4" && (v[18] <= Money() || v[18] > kOne)) v[18] = kOne;
  if (ap == "D5" && !v[23].is_zero() && !PercentLaw1995(v[23])) v[23] = Money();
  for (;;) {
    shell::Blank(sh, 5, 1, 5, ap == "D5" ? 46 : 78);
    shell::Say(sh, 5, 1, "ELEMENTO: ");
    shell::Say(sh, 5, 11, console::Transform(static_cast<int64_t>(st.MELEMENTO), "999"));
    st.A_TEXTOELE = store::SplitText(st.MTEXTO, Layout(ap));
    Header(sh, st);
    bool dropped = false;
    Recompute rc = F_EMPRD1;
    if (ap == "D1" || ap == "D2") {
      FormD12(sh, st, w);
    } else if (ap == "D4") {
      rc = F_EMPRS1;
      if (!IsBlank(st.Piece(2))) {
        if (F_EMPRS(sh, st, w)) {
          FormD4(sh, st, w);
        } else {
          shell::ClearGets(sh);
          shell::Beep(sh);
          shell::Beep(sh);
          shell::Blank(sh, 23, 1, 23, 78);
          shell::Say(sh, 23, 4, u8"¡ Epigrafe del I.A.E. Incorrecto ! Pulse una tecla para continuar."_cp);
          sh.con.GetKey();
          dropped = true;
        }
      }
    } else {
      rc = F_EMPRD51;
      F_EMPRD5(sh, st, w);
      if (sh.MPASA == "-" && st.MELIMINA == "-") F_EMPRD51(sh, st, w, 0, false);
      FormD5(sh, st, w);
    }
    if (dropped) {
      // Nothing is saved and the totals stay as they were.
      if (st.MREGISELE == 0) st.MELEMENTO = 0;
      sh.s.MOPCION = "-";
      break;
    }
    if ((sh.MPASA == "+" || st.MELIMINA != "-") && !(ap == "D4" && IsBlank(st.Piece(2))))
      rc(sh, st, w, 0, false);
    if (shell::F_FINALELE(sh, st, store::kRentaValorBase, kActivityAmounts, 1)) break;
    sh.MPASA = "-";
  }
  // Escape on the reduction field leaves it without its validation: Insert
  // must not outlive this screen's working variables.
  shell::SetKey(sh, key::kIns, nullptr);
  sh.con.Restore(sh.MPANTAENTR);
  shell::ShowSummary(sh, st, ops, true);
}

}  // namespace declarix::income
