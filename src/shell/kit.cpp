#include "shell/kit.h"

#include "shell/red.h"

#include "platform/console/picture.h"
#include "platform/os/cp850.h"
#include "store/store.h"

namespace declarix::shell {

using namespace cp850_literals;
using console::CharKey;
using console::Field;
using console::ReadEnd;
using console::ReadResult;
namespace key = console::key;

namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The one-key prompt of F_OPCION and F_CORRECTO: `text` and `tail`.
bool OneKeyPrompt(Shell& sh, const std::string& text, std::string_view keys,
                  const std::string& tail) {
  sh.env.confirm = false;
  Beep(sh);
  sh.s.MOPCION = " ";
  Blank(sh, 23, 1, 23, 78);
  Say(sh, 23, 4, text + tail);
  const bool answered = ReadKeyField(sh, 23, 19, &sh.s.MOPCION, keys);
  ConfirmFromSettings(sh);
  if (!answered) sh.s.MOPCION = "-";  // nobody left to answer: leave
  return sh.s.MOPCION != "-";
}

// Calculator arithmetic on cents; false when the result leaves the range the
// calculator shows (or on a division by zero).
constexpr __int128 kCalcLimit = __int128{99999999900};  // 999,999,999.00

__int128 DivRound(__int128 num, __int128 den) {
  if (den < 0) { num = -num; den = -den; }
  __int128 q = num / den;
  __int128 r = num % den;
  if (r < 0) r = -r;
  if (2 * r >= den) q += (num < 0 ? -1 : 1);
  return q;
}

// total `op` operand, each in cents; the result rounded to the cent.
bool Apply(Money total, char op, Money operand, Money* out) {
  __int128 t = total.cents(), o = operand.cents(), v = 0;
  switch (op) {
    case '+': v = t + o; break;
    case '-': v = t - o; break;
    case '*': v = DivRound(t * o, 100); break;
    case '/':
      if (o == 0) return false;
      v = DivRound(t * 100, o);
      break;
    default: v = o; break;
  }
  if (v > kCalcLimit || v < -kCalcLimit) return false;
  *out = Money::FromCents(static_cast<int64_t>(v));
  return true;
}

// (total `op` operand) / 100, rounded to the cent once.
bool Percent(Money total, char op, Money operand, Money* out) {
  __int128 t = total.cents(), o = operand.cents(), v = 0;
  switch (op) {
    case '+': v = DivRound(t + o, 100); break;
    case '-': v = DivRound(t - o, 100); break;
    case '*': v = DivRound(t * o, 10000); break;
    case '/':
      if (o == 0) return false;
      v = DivRound(t, o);
      break;
    default: v = DivRound(o, 100); break;
  }
  if (v > kCalcLimit || v < -kCalcLimit) return false;
  *out = Money::FromCents(static_cast<int64_t>(v));
  return true;
}

constexpr char kCalcMask[] = "999,999,999.99";

}  // namespace

// ---- Conventions ------------------------------------------------------------

void Beep(Shell& sh) { sh.con.Beep(sh.s.mem.MMEMAVISO.value_or("")); }

void Say(Shell& sh, int row, int col, std::string_view text) { sh.con.Say(row, col, text); }

void Message(Shell& sh, std::string_view text) {
  Blank(sh, 23, 1, 23, 78);
  Say(sh, 23, 4, text.substr(0, 75));
}

void ShowFailure(Shell& sh, const Status& st, std::string_view lead, AfterFailure after,
                 Damage damage) {
  Beep(sh);
  if (damage == Damage::kNamed && st.IsCorruption()) {
    std::string text = store::DamageText(st);
    if (after == AfterFailure::kWaitKey) text += " Pulse una tecla";
    Message(sh, text);
  } else {
    Message(sh, std::string(lead) + cp850::FromUtf8(st.ToString()));
  }
  if (after == AfterFailure::kWaitKey) sh.con.GetKey();
}

void ShowFailure(Shell& sh, const Status& st, AfterFailure after) {
  ShowFailure(sh, st, u8"¡ ERROR ! "_cp, after);
}

void Blank(Shell& sh, int top, int left, int bottom, int right) {
  sh.con.Box(console::Rect{top, left, bottom, right}, sh.s.MBORRAR, sh.con.color().standard);
}

void SetNormalColor(Shell& sh) { sh.con.SetColor(sh.colors.normal); }
void SetWindowColor(Shell& sh) { sh.con.SetColor(sh.colors.window); }
void SetBannerColor(Shell& sh) { sh.con.SetColor(sh.colors.banner); }

void ConfirmFromSettings(Shell& sh) { sh.env.confirm = sh.s.mem.MMEMCONFIR.value_or("-") == "+"; }

void SetKey(Shell& sh, Key k, std::function<void(Shell&, Form&)> handler) {
  if (!handler) {
    sh.env.keys.Unbind(k);
    return;
  }
  sh.env.keys.Bind(k, [&sh, h = std::move(handler)](Form& form) { h(sh, form); });
}

// ---- Windows and titles -----------------------------------------------------

bool F_ABRECUAD(Shell& sh, int top, int left, int bottom, int right, std::string_view caption) {
  const console::Rect r{top, left, bottom, right};
  sh.A_VENTANA.push_back(sh.con.Save(r));
  sh.A_MARCO.push_back(r);
  sh.con.Fill(r, ' ', sh.con.color().standard);
  SetWindowColor(sh);
  const console::Attr a = sh.con.color().standard;
  sh.con.Box(console::Rect{top, left, top + 2, right}, sh.s.MMARCO + u8"░"_cp, a);
  sh.con.Box(console::Rect{bottom - 2, left, bottom, right}, sh.s.MMARCO, a);
  sh.con.Box(r, sh.s.MMARCO, a);
  SetNormalColor(sh);
  F_CENTRA(sh, top + 1, left + 1, right - 1, caption);
  return true;
}

bool F_CIERCUAD(Shell& sh) {
  if (sh.A_VENTANA.empty() || sh.A_MARCO.empty()) return true;
  sh.con.Restore(sh.A_VENTANA.back());
  sh.A_VENTANA.pop_back();
  sh.A_MARCO.pop_back();
  return true;
}

bool F_CENTRA(Shell& sh, int row, int left, int right, std::string_view text) {
  // INT() of the program truncates toward zero, as C++ division does.
  int col = (left + right - static_cast<int>(text.size())) / 2;
  console::ColorSet before = sh.con.color();
  SetWindowColor(sh);
  Say(sh, row, col, text);
  sh.con.SetColor(before);
  return true;
}

bool F_PANTA(Shell& sh, std::string_view code) {
  std::string title;
  std::vector<std::string> lines;
  if (sh.templates == nullptr || !sh.templates->Template(code, &title, &lines)) {
    title.clear();
    lines.clear();
  }
  size_t b = title.find_first_not_of(' ');
  size_t e = title.find_last_not_of(' ');
  std::string trimmed = b == std::string::npos ? std::string() : title.substr(b, e - b + 1);
  F_CENTRA(sh, 3, 1, 78, " " + trimmed + " ");
  for (int i = 0; i < 17; ++i) {
    if (static_cast<size_t>(i) < lines.size()) {
      // The work area is columns 1 to 78: the frame stays whole.
      Say(sh, 5 + i, 1, std::string_view(lines[i]).substr(0, 78));
    } else {
      Blank(sh, 5 + i, 1, 5 + i, 78);  // past the end of the template: nothing left over
    }
  }
  Blank(sh, 23, 1, 23, 78);
  return true;
}

// ---- Prompts ------------------------------------------------------------------

bool F_OPCION(Shell& sh, std::string_view keys) {
  return OneKeyPrompt(sh, u8"¿ OPCION ?    [ ]  [-] Salir"_cp, keys, sh.s.MMENSAJE);
}

bool F_CORRECTO(Shell& sh, std::string_view keys) {
  // The message kept for the option and declarant prompts (such as the
  // declarants offered) has nothing to do here.
  return OneKeyPrompt(sh, u8"¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios"_cp, keys, "");
}

console::ReadResult ReadOneField(Shell& sh, int row, int col, console::Binding var,
                                 std::string picture, std::string name, console::Check valid,
                                 int width) {
  Form form(sh.con, sh.env);
  Field f;
  f.row = row;
  f.col = col;
  f.var = var;
  f.picture = std::move(picture);
  f.name = std::move(name);
  f.valid = std::move(valid);
  f.width = width;
  form.Add(std::move(f));
  return form.Read();
}

bool ReadKeyField(Shell& sh, int row, int col, std::string* answer, std::string_view allowed,
                  std::string name, std::string picture) {
  std::string keys(allowed);
  return ReadOneField(sh, row, col, answer, std::move(picture), std::move(name),
                      [&sh, answer, keys](Form&) { return F_MENU(sh, *answer, keys); })
             .end != ReadEnd::kInputEnded;
}

bool AskTwoKeyOption(Shell& sh, std::string_view code, std::string_view prompt,
                     std::string_view keys, std::function<void(Shell&)> mark) {
  Session& s = sh.s;
  sh.con.Restore(sh.MPANTAMENU);
  ShowFamilyLine(sh);
  F_PANTA(sh, code);
  Beep(sh);
  s.MOPCION = "  ";
  Blank(sh, 23, 1, 23, 78);
  Say(sh, 23, 4, std::string(prompt) + s.MMENSAJE);
  SetKey(sh, CharKey('.'), [mark](Shell& sh, Form&) { mark(sh); });
  SetKey(sh, CharKey('-'), F_SETMENU);
  sh.env.confirm = false;
  const bool answered = ReadKeyField(sh, 23, 19, &s.MOPCION, keys, "MOPCION", "!!");
  SetKey(sh, CharKey('.'), nullptr);
  SetKey(sh, CharKey('-'), nullptr);
  ConfirmFromSettings(sh);
  return answered && s.MOPCION != "-";
}

bool F_MENU(Shell& sh, std::string_view value, std::string_view allowed) {
  const size_t n = value.size();
  if (n > 0) {
    for (size_t i = 0; i + n <= allowed.size(); i += n)
      if (allowed.substr(i, n) == value) return true;
  }
  Beep(sh);
  return false;
}

// ---- Hot keys -----------------------------------------------------------------

void F_SETMENU(Shell& sh, Form& form) {
  const Key k = form.key();
  if (k == key::kPgDn || k == key::kPgUp) {
    Beep(sh);
    return;
  }
  Field& f = form.current();
  const bool number = f.numeric();
  switch (k) {
    case '+': number ? f.SetNumber(Money::Units(999)) : f.SetText("+"); break;
    case '-': number ? f.SetNumber(Money::Units(-1)) : f.SetText("-"); break;
    case '.': number ? f.SetNumber(Money::Units(0)) : f.SetText("."); break;
    case key::kIns: number ? f.SetNumber(Money::Units(9999)) : f.SetText("I"); break;
    default: return;
  }
  form.End();
}

// ---- Field routines -------------------------------------------------------------

console::Field& F_GET(Shell& sh, int row, int col, std::string name, console::Binding var,
                      std::string mask, console::Check when, console::Check valid) {
  Field f;
  f.row = row;
  f.col = col;
  f.name = std::move(name);
  f.var = var;
  f.picture = std::move(mask);
  f.when = std::move(when);
  f.valid = std::move(valid);
  return sh.gets.Add(std::move(f));
}

console::ReadResult ReadGets(Shell& sh) { return sh.gets.Read(); }

void ClearGets(Shell& sh) { sh.gets.Clear(); }

bool F_WHEN(Shell& sh, int kind, std::string_view text) {
  Blank(sh, 23, 1, 23, 78);
  const std::string t(text);
  switch (kind) {
    case 1:
      Say(sh, 23, 4, t);
      if (Contains(t, "[.] Salto")) SetKey(sh, '.', F_SALTO);
      break;
    case 2:
      SetKey(sh, '.', F_SALTO);
      Say(sh, 23, 4, "En blanco no hay. [.] Salto" + t);
      break;
    case 3:
      Say(sh, 23, 4, "Dato obligatorio" + t);
      if (Contains(t, "[.] Salto")) SetKey(sh, '.', F_SALTO);
      break;
    case 4:
      SetKey(sh, '+', F_CALCULA);
      Say(sh, 23, 4, "(+) Calculadora" + t);
      break;
    case 5:
      Say(sh, 23, 4, u8"[ ] Borra Línea /[+] Avanza /[-] Retrocede /[.] Acaba Pantalla"_cp + t);
      break;
    default:
      break;
  }
  return true;
}

void F_SALTO(Shell& sh, Form& form) {
  SetKey(sh, '.', nullptr);
  form.End();
  sh.M_SALTO = "+";
}

bool F_NADA(Shell& sh, std::string_view text) {
  if (Contains(text, "[.]")) SetKey(sh, '.', nullptr);
  if (Contains(text, "[+]")) SetKey(sh, '+', nullptr);
  if (Contains(text, "[-]")) SetKey(sh, '-', nullptr);
  return true;
}

bool F_NULO(Shell& sh, Form& form, std::string_view value, int top, int left, int bottom,
            int right) {
  SetKey(sh, '.', nullptr);
  if (value.find_first_not_of(' ') == std::string_view::npos) {
    Blank(sh, top, left, bottom, right);
    form.End();
  }
  return true;
}

bool F_NULO(Shell& sh, Form& form, Money value, int top, int left, int bottom, int right) {
  SetKey(sh, '.', nullptr);
  if (value.is_zero()) {
    Blank(sh, top, left, bottom, right);
    form.End();
  }
  return true;
}

bool F_ESCAPE(Shell& sh, Form& form) {
  sh.MPASA = "+";
  form.End();
  for (Key k : {CharKey('+'), CharKey('-'), CharKey('.'), key::kPgDn, key::kPgUp, key::kHome,
                key::kEnd, key::kIns, key::kDel, key::kUp, key::kDown, key::kRight, key::kLeft,
                key::kEscape})
    SetKey(sh, k, nullptr);
  sh.s.MOPCION = "-";
  return true;
}

void F_SETVALID(Shell& sh, Form& form) {
  sh.calc_key = form.key();
  form.End();
}

// ---- Calculator -----------------------------------------------------------------

bool F_CALCULA(Shell& sh, Form& form) {
  if (!form.reading()) return true;
  Field& target = form.current();
  if (!target.numeric()) return true;

  SetKey(sh, '+', nullptr);
  sh.MCAMPOGET = target.name;
  sh.MOPERANDO = target.number();
  sh.MOPERADOR = "+";
  sh.MTOTAL_CAL = Money();

  F_ABRECUAD(sh, 13, 0, 24, 18, "");
  SetWindowColor(sh);
  Say(sh, 14, 3, " CALCULADORA ");
  Blank(sh, 22, 1, 22, 17);
  Say(sh, 18, 1, u8"═════════════════"_cp);
  Say(sh, 19, 2, "[%] [/] [*] [-]");
  Say(sh, 20, 2, "[7] [8] [9]");
  Say(sh, 21, 2, "[4] [5] [6] [+]");
  Say(sh, 22, 2, "[1] [2] [3]");
  Say(sh, 23, 2, "[  0  ] [.] [=]");
  SetNormalColor(sh);

  sh.env.confirm = true;
  for (char k : {'\x1b', '+', '-', '*', '/', '%'})
    SetKey(sh, k == '\x1b' ? key::kEscape : CharKey(k), F_SETVALID);

  auto error = [&sh] {
    sh.MTOTAL_CAL = Money();
    sh.MOPERANDO = Money();
    sh.MOPERADOR = "+";
    Beep(sh);
    Say(sh, 16, 17, "E");
  };

  while (true) {
    Say(sh, 16, 2, console::Transform(sh.MTOTAL_CAL, kCalcMask));
    Say(sh, 16, 16, sh.MOPERADOR);
    Form calc(sh.con, sh.env);
    Field f;
    f.row = 17;
    f.col = 2;
    f.var = &sh.MOPERANDO;
    f.picture = kCalcMask;
    f.name = "MOPERANDO";
    calc.Add(std::move(f));
    sh.calc_key = 0;
    ReadResult r = calc.Read();
    Say(sh, 16, 17, " ");
    if (r.end == ReadEnd::kInputEnded) break;
    const Key k = r.end == ReadEnd::kEnded ? sh.calc_key : r.last_key;
    if (k == key::kEscape) break;
    const char op = sh.MOPERADOR.empty() ? '+' : sh.MOPERADOR[0];

    if (op == '/' && sh.MOPERANDO.is_zero()) {  // division by zero
      error();
      continue;
    }
    if (k == '%') {
      char pending = op;
      if (pending == '%') {
        sh.MTOTAL_CAL = Money();
        pending = '+';
      }
      Money operand;
      if (!Percent(sh.MTOTAL_CAL, pending, sh.MOPERANDO, &operand)) {
        error();
        continue;
      }
      sh.MOPERANDO = operand;
      if (pending != '*') sh.MTOTAL_CAL = Money();
      sh.MOPERADOR = "%";
      continue;
    }
    char pending = op;
    if (pending == '%') {
      if (k == '+' || k == '-') {
        Money operand;
        if (!Apply(sh.MTOTAL_CAL, static_cast<char>(k), sh.MOPERANDO, &operand)) {
          error();
          continue;
        }
        sh.MOPERANDO = operand;
        sh.MTOTAL_CAL = Money();
        sh.MOPERADOR = "+";
        continue;
      }
      sh.MTOTAL_CAL = Money();
      pending = '+';
    }
    Money total;
    if (!Apply(sh.MTOTAL_CAL, pending, sh.MOPERANDO, &total)) {  // above 999,999,999
      error();
      continue;
    }
    sh.MTOTAL_CAL = total;
    sh.MOPERANDO = Money();
    if (k == key::kEnter || k == key::kPgDn || k == key::kPgUp || k == key::kCtrlW) {
      target.SetNumber(sh.MTOTAL_CAL);
      break;
    }
    sh.MOPERADOR = std::string(1, static_cast<char>(k));
  }

  F_CIERCUAD(sh);
  ConfirmFromSettings(sh);
  SetKey(sh, key::kEscape, F_ESCAPE);
  SetKey(sh, '+', F_CALCULA);
  for (char k : {'-', '*', '/', '%'}) SetKey(sh, CharKey(k), nullptr);
  return true;
}

// ---- Listings and title screen ----------------------------------------------

std::string F_CORTAR(Shell& sh, int* MLIN) {
  if (sh.s.MOPCION != "2") return "NO";
  const int row = sh.con.cursor_row();
  if (row < 21) Blank(sh, row + 1, 1, 21, 78);
  const Key k = sh.con.GetKey();
  if (k == key::kEnd || k == key::kScriptEnd) return "SI";
  if (MLIN != nullptr) *MLIN = 2;
  return "NO";
}

bool F_DISTRIBU(Shell& sh, const std::function<Status()>& save) {
  // An empty line is given the width of the banner (columns 21 to 58).
  std::string text = sh.s.mem.MMEMDISTRI.value_or("");
  if (text.empty()) text.assign(38, ' ');
  Beep(sh);
  Form form(sh.con, sh.env);
  Field f;
  f.row = 21;
  f.col = 21;
  f.var = &text;
  f.name = "MMEMDISTRI";
  f.width = static_cast<int>(text.size());
  form.Add(std::move(f));
  ReadResult r = form.Read();
  if (r.end == ReadEnd::kInputEnded) return true;  // nothing was confirmed: nothing saved
  sh.s.mem.MMEMDISTRI = text;
  Status st = save ? save() : Status::OK();
  SetBannerColor(sh);
  Say(sh, 21, 21, text);
  SetNormalColor(sh);
  if (!st.ok()) {
    Beep(sh);
    Blank(sh, 23, 1, 23, 78);
    Say(sh, 23, 4, u8"¡ NO SE PUEDE GRABAR RENMEMOR.MEM !"_cp);
  }
  return true;
}

}  // namespace declarix::shell
