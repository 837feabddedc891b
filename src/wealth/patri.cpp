#include "wealth/patri.h"

#include <algorithm>

#include "platform/console/picture.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/texts.h"
#include "store/family.h"
#include "store/items.h"
#include "store/schema.h"
#include "store/store.h"
#include "wealth/entrapat.h"

namespace declarix::wealth {

using namespace cp850_literals;
using console::CharKey;
using console::Field;
using console::Form;
using console::ReadEnd;
using console::Rect;
using shell::ElementState;
using shell::Shell;
using table::Table;
namespace key = console::key;

namespace {

constexpr char kValueMask[] = "99,999,999.99";
// Class prompt keys, two characters each.
constexpr char kClassKeys[] = "  . + A B C1C2D E F1F2G1G2G3G4H1H2I J K L M N O P Q DE";

bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string Num3(int64_t n) { return console::Transform(n, "999"); }

Table* Items(Shell& sh) {
  sh.s.areas->Select(store::kAreaRenta);
  return sh.s.areas->Current();
}

// Row 5 as view mode shows it: the class and, when linked, the text.
void ShowLinkRow(Shell& sh, const ElementState& st) {
  shell::Say(sh, 5, 15, Pad(st.MCLAVE, 2));
  if (!IsBlank(st.MCLAVE)) shell::Say(sh, 5, 18, Pad(st.MTEXTO, 60).substr(0, 60));
}

// The class prompt at row 5, column 15; the key typed (two characters).
// False on Escape (the element is abandoned).
bool AskClass(Shell& sh, std::string* cls) {
  sh.env.confirm = false;
  shell::SetKey(sh, CharKey('+'), shell::F_SETMENU);
  shell::SetKey(sh, CharKey('.'), shell::F_SETMENU);
  shell::SetKey(sh, key::kEscape, shell::F_ESCAREN);
  shell::Beep(sh);
  *cls = Pad(*cls, 2);
  const std::string help =
      u8"[  ] Sin Patrimonio /[. ] Busca Tabla /[+ ] Asignación Patrimonio Libre"_cp;
  shell::F_GET(
      sh, 5, 15, "MCLASE", cls, "!!", [&sh, help](Form&) { return shell::F_WHEN(sh, 1, help); },
      [&sh](Form& f) {
        std::string v = Pad(f.current().text(), 2);
        if (v[0] == '+' || v[0] == '.') v = std::string(1, v[0]) + " ";
        return shell::F_MENU(sh, v, kClassKeys);
      });
  const console::ReadResult r = shell::ReadGets(sh);
  for (console::Key k : {CharKey('+'), CharKey('.'), key::kEscape}) shell::SetKey(sh, k, nullptr);
  shell::ConfirmFromSettings(sh);
  if (r.end == ReadEnd::kInputEnded || sh.MPASA == "+") return false;
  *cls = Pad(*cls, 2);
  if ((*cls)[0] == '+' || (*cls)[0] == '.') *cls = std::string(1, (*cls)[0]) + " ";
  return true;
}

// The class table window (stays open until the next prompt is read).
void ShowClassTable(Shell& sh) {
  shell::F_ABRECUAD(sh, 6, 1, 22, 78, " TABLA DE CLAVES DE PATRIMONIO ");
  std::vector<std::string> lines;
  shell::ReadTextBlock(*sh.s.areas, "p0", 4, 12, &lines);
  for (size_t i = 0; i < lines.size() && i < 12; ++i) {
    const std::string l = Pad(lines[i], 78);
    shell::Say(sh, 9 + static_cast<int>(i), 2, l.substr(1, 76));
  }
}

// Working values of one F_PATRI dialogue.
struct PatriWork {
  std::string prev = "";  // previous stored class ("" none)
  std::string texto;      // wealth text being edited
  Money valor;
  std::vector<std::string> var;
  std::vector<Money> num;
  std::string blank_line;  // the class's blank line (row 11)
};

// Steps 5 to 12 for a class letter: the wealth window. Returns false on
// Escape; otherwise *answer is the confirmation's answer and *cls the class
// (blank when the text was blanked), in entry form.
bool WealthWindow(Shell& sh, ElementState& st, PatriWork& w, std::string* cls,
                  std::string* answer) {
  const std::string stored = store::F_ADAPPA(*cls);
  shell::F_ABRECUAD(sh, 4, 0, 24, 79,
                    " ELEMENTO : " + Num3(st.MELEMENTO) + "/ " + F_TITULPAT(stored, "1") + " ");
  std::vector<std::string> labels;
  shell::ReadTextBlock(*sh.s.areas, ClassLabelBlock(stored), 1, 6, &labels);
  for (int i = 0; i < 6; ++i) {
    const std::string l = static_cast<size_t>(i) < labels.size() ? labels[static_cast<size_t>(i)] : "";
    shell::Say(sh, 7 + i, 1, Pad(l, 78));
  }
  w.blank_line = Pad(labels.size() >= 6 ? labels[5] : "", 78);
  shell::Say(sh, 13, 1, u8"└"_cp + std::string(76, u8"─"_cp[0]) + u8"┘"_cp);
  const std::string subtitle = F_TITULPAT(stored, "2");
  if (!subtitle.empty()) shell::Say(sh, 9, 8, subtitle);
  if (stored != w.prev) {
    w.valor = st.MVALOR;
    w.texto = st.MTEXTO;
    w.prev = stored;
    const WealthLine l = SplitLine(stored, w.texto);
    w.var = l.var;
    w.num = l.num;
  }
  const LineLayout layout = PartsOf(stored);
  shell::SetKey(sh, key::kEscape, shell::F_ESCAREN);
  bool cleared = false;
  for (size_t i = 0; i < layout.parts.size(); ++i) {
    const LinePart& p = layout.parts[i];
    const std::string help = cp850::FromUtf8(reinterpret_cast<const char*>(p.help));
    console::Check when = [&sh, help, p](Form&) {
      if (!p.no_help) shell::F_WHEN(sh, 1, help);
      if (p.number) shell::SetKey(sh, CharKey('+'), shell::F_CALCULA);
      return true;
    };
    console::Check valid = [&sh, &w, p, i, &cleared](Form& f) {
      shell::SetKey(sh, CharKey('+'), nullptr);
      if (p.number) {
        if (f.current().number() < Money() ||
            f.current().number() > shell::MaskLimit(p.mask)) {
          shell::Beep(sh);
          return false;
        }
        return true;
      }
      const std::string v = f.current().text();
      if (p.allowed != nullptr &&
          std::string_view(p.allowed).find(v.empty() ? ' ' : v[0]) == std::string_view::npos) {
        shell::Beep(sh);
        return false;
      }
      if (i == 0 && IsBlank(v)) {
        // F_BORRAPAT: a blank key clears the wealth line.
        for (auto& s : w.var) s.assign(s.size(), ' ');
        for (auto& m : w.num) m = Money();
        w.valor = Money();
        w.prev = "";
        cleared = true;
        f.End();
      }
      return true;
    };
    console::Binding var;
    if (p.number) {
      var = &w.num[i];
    } else {
      w.var[i] = Pad(w.var[i], static_cast<size_t>(p.width));
      var = &w.var[i];
    }
    Field& added = shell::F_GET(sh, 11, p.col, "A_VAR" + std::to_string(i + 1), var, p.mask,
                                when, valid);
    if (!p.number) added.width = p.width;
  }
  Money* valor = &w.valor;
  shell::F_GET(
      sh, 11, 65, "MVALOR", valor, kValueMask,
      [&sh, &st](Form&) {  // F_WHEPAT
        shell::Blank(sh, 23, 1, 23, 78);
        shell::Say(sh, 23, 4, "(+) Calculadora / (Insert) Recupera Valor Ejerc. Anterior");
        shell::SetKey(sh, CharKey('+'), shell::F_CALCULA);
        shell::SetKey(sh, key::kIns, [&st](Shell& sh, Form& f) {  // F_CALPAT
          Money value;
          if (PreviousValueWindow(sh, &st.MVALORANT, &value)) f.current().SetNumber(value);
          shell::SetKey(sh, key::kEscape, shell::F_ESCAREN);
        });
        shell::SetKey(sh, key::kEscape, shell::F_ESCAREN);
        return true;
      },
      [&sh](Form& f) {  // F_VALPAT
        shell::SetKey(sh, CharKey('+'), nullptr);
        shell::SetKey(sh, key::kIns, nullptr);
        shell::SetKey(sh, key::kEscape, shell::F_ESCAREN);
        if (f.current().number() < Money()) {
          shell::Beep(sh);
          return false;
        }
        return true;
      });
  const console::ReadResult r = shell::ReadGets(sh);
  for (console::Key k : {CharKey('+'), key::kIns, key::kEscape}) shell::SetKey(sh, k, nullptr);
  if (cleared) shell::Say(sh, 11, 1, w.blank_line);
  if (r.end == ReadEnd::kInputEnded || sh.MPASA == "+") {
    shell::F_CIERCUAD(sh);
    return false;
  }
  const std::string kept = sh.s.MMENSAJE;
  sh.s.MMENSAJE.clear();
  shell::F_CORRECTO(sh, " +-");
  sh.s.MMENSAJE = kept;
  *answer = sh.s.MOPCION;
  shell::F_CIERCUAD(sh);
  if (sh.con.input_ended()) return false;
  w.texto = JoinWealthText(stored, w.texto, w.var, w.num);
  if (IsBlank(w.texto)) {
    *cls = "  ";
    w.prev = "";
  }
  return true;
}

// The family's wealth return is activated by a wealth item.
void ActivateWealth(Shell& sh) {
  table::WorkAreas& areas = *sh.s.areas;
  areas.Select(store::kAreaLista);
  Table* head = areas.Current();
  if (head && sh.s.MREGISLIS > 0) {
    const Status marked = store::SetState(areas, sh.s.MREGISLIS, store::field::kPatimpres,
                                          store::kWealthPending, store::kNotActivated);
    if (!marked.ok()) shell::ShowFailure(sh, marked);
  }
  const int decl = ElementState::Declarant(sh.s);
  if (decl == 0 || !store::GotoDeclarant(areas, sh.s.MNUMERO, decl)) {
    if (head) IgnoreInCleanup(head->GoTo(sh.s.MREGISLIS));
  }
  areas.Select(store::kAreaRenta);
}

// The free record `f`, locked and read again, is still the free item listed.
bool StillFree(const Table& t, const Session& s, int decl, const FreeItem& f) {
  if (t.Eof() || t.Deleted()) return false;
  int64_t family = -1, d = -1, valor = 0;
  std::string apartado, clave, texto;
  if (!t.GetNumber("RENTANUM", &family).ok()) family = {};
  if (!t.GetNumber("DECLANUM", &d).ok()) d = {};
  if (!t.GetString("APARTADO", &apartado).ok()) apartado = {};
  if (!t.GetString("CLAVE", &clave).ok()) clave = {};
  if (!t.GetString("TEXTO", &texto).ok()) texto = {};
  if (!t.GetNumberScaled("VALOR", 2, &valor).ok()) valor = {};
  return family == s.MNUMERO && d == decl && IsBlank(apartado) && clave == f.clave &&
         texto == f.texto && Money::FromCents(valor) == f.valor;
}

// Step 5: the free item becomes the element's wealth item. False (with
// *message) when a record changed meanwhile; nothing is then written.
bool TakeFreeItem(Shell& sh, ElementState& st, const FreeItem& f, int amounts,
                  std::string* message) {
  Session& s = sh.s;
  Table* t = Items(sh);
  const int decl = ElementState::Declarant(s);
  const std::string changed = u8"¡ CAMBIADO EN OTRO PUESTO !"_cp;
  if (!t) return false;
  // A lock refused keeps the message below; a fault of the lock system is
  // shown with its text first.
  auto lock = [&](uint32_t rec) {
    if (!t->GoTo(rec).ok() || t->Eof()) return false;
    const Status locked = shell::RECLOCK(sh, 0);
    if (!locked.ok() && !locked.IsLocked()) shell::ShowFailure(sh, locked);
    return locked.ok();
  };
  if (st.MREGISELE == 0) {
    // New element: the free record becomes the element.
    if (!lock(f.record)) {
      *message = u8"¡ NO SE PUEDE BLOQUEAR !"_cp;
      return false;
    }
    if (!StillFree(*t, s, decl, f)) {
      IgnoreInCleanup(t->Unlock());
      *message = changed;
      return false;
    }
    const int number = st.MNUEVOELE + 1;
    Status w = t->PutString("APARTADO", st.MAPARTADO);
    if (w.ok()) w = t->PutNumber("ELEMENTO", number);
    if (w.ok()) w = t->Commit();
    if (!w.ok()) {
      IgnoreInCleanup(t->Unlock());
      *message = u8"¡ NO SE HA PODIDO GRABAR !"_cp;
      return false;
    }
    st.MNUEVOELE = number;
    st.MELEMENTO = number;
    st.MREGISELE = f.record;
    ++st.MLISTAELE;
    shell::RememberLoaded(*t, st, store::kRentaValorBase, amounts);
    IgnoreInCleanup(t->Unlock());
    s.MREGIS = store::FirstOfGroup(*t, st.MAMBITO);
  } else {
    // Existing element: checked first, so that a refusal deletes nothing.
    if (!lock(st.MREGISELE)) {
      *message = u8"¡ NO SE PUEDE BLOQUEAR !"_cp;
      return false;
    }
    const bool ours = shell::StillAsLoaded(*t, s, st, store::kRentaValorBase, amounts);
    IgnoreInCleanup(t->Unlock());
    if (!ours) {
      *message = changed;
      return false;
    }
    if (!lock(f.record)) {
      *message = u8"¡ NO SE PUEDE BLOQUEAR !"_cp;
      return false;
    }
    if (!StillFree(*t, s, decl, f)) {
      IgnoreInCleanup(t->Unlock());
      *message = changed;
      return false;
    }
    Status w = t->Delete();
    if (w.ok()) w = t->Commit();
    IgnoreInCleanup(t->Unlock());
    if (!w.ok()) {
      *message = u8"¡ NO SE HA PODIDO GRABAR !"_cp;
      return false;
    }
    bool written = false;
    if (lock(st.MREGISELE) && shell::StillAsLoaded(*t, s, st, store::kRentaValorBase, amounts)) {
      w = t->PutString("CLAVE", f.clave);
      if (w.ok()) w = t->PutString("TEXTO", f.texto);
      if (w.ok()) w = t->PutNumberScaled("VALOR", 2, f.valor.cents());
      if (w.ok()) w = t->PutNumberScaled("VALORANT", 2, f.valorant.cents());
      if (w.ok()) w = t->Commit();
      written = w.ok();
      if (written) shell::RememberLoaded(*t, st, store::kRentaValorBase, amounts);
    }
    IgnoreInCleanup(t->Unlock());
    if (!written) {
      // The free item comes back: nothing is lost.
      if (lock(f.record)) {
        Status back = t->Recall();
        if (back.ok()) back = t->Commit();
        IgnoreInCleanup(t->Unlock());
        if (!back.ok()) shell::ShowFailure(sh, back);
      }
      *message = changed;
      return false;
    }
  }
  st.MCLAVE = store::F_DEVUPA(f.clave);
  st.MTEXTO = Pad(f.texto, store::kTextoWidth);
  st.MVALOR = f.valor;
  st.MVALORANT = f.valorant;
  ActivateWealth(sh);
  if (s.mem.MMEMDOS == "-") {
    if (const Status flushed = s.areas->FlushAll(true); !flushed.ok()) shell::ShowFailure(sh, flushed);
  }
  st.MGUARDA = "+";
  return true;
}

}  // namespace

std::string F_TITULPAT(std::string_view clave, std::string_view which) {
  const WealthClass* c = FindWealthClass(clave);
  if (!c) return "";
  return cp850::FromUtf8(which == "2" ? c->subtitle : c->title);
}

std::string ClassLabelBlock(std::string_view clave) {
  static constexpr const char* kShared[] = {"E1", "E2", "F1", "F2", "F3", "F4", "G ",
                                            "I ", "J ", "L ", "M ", "N ", "O ", "DE"};
  for (const char* c : kShared)
    if (clave == c) return "e ";
  if (clave == "F5" || clave == "F6") return "e1";
  if (clave == "C1") return "c1";
  if (clave.empty()) return "  ";
  char first = clave[0];
  if (first >= 'A' && first <= 'Z') first = static_cast<char>(first - 'A' + 'a');
  return std::string(1, first) + " ";
}

std::string JoinWealthText(std::string_view clave, std::string_view texto,
                           const std::vector<std::string>& var, const std::vector<Money>& num) {
  WealthLine l;
  l.texto = Pad(std::string(texto), store::kTextoWidth);
  l.var = var;
  l.num = num;
  bool any = false;
  for (const auto& v : var) any |= !IsBlank(v);
  for (const auto& m : num) any |= !m.is_zero();
  if (!any) return std::string(store::kTextoWidth, ' ');
  return BuildTexto(clave, l);
}

bool PreviousValueWindow(Shell& sh, Money* valorant, Money* value) {
  shell::F_ABRECUAD(sh, 5, 63, 10, 79, "VALOR ANTERIOR");
  bool escaped = false;
  auto outer_esc = sh.env.keys.Find(key::kEscape);
  auto outer_ins = sh.env.keys.Find(key::kIns);
  sh.env.keys.Unbind(key::kIns);
  shell::SetKey(sh, key::kEscape, [&escaped](Shell&, Form& f) {
    escaped = true;
    f.End();
  });
  Form form(sh.con, sh.env);
  Field f;
  f.row = 9;
  f.col = 65;
  f.var = valorant;
  f.picture = kValueMask;
  f.name = "MVALORANT";
  form.Add(std::move(f));
  if (form.Read().end == ReadEnd::kInputEnded) escaped = true;
  if (outer_esc) sh.env.keys.Bind(key::kEscape, outer_esc);
  else sh.env.keys.Unbind(key::kEscape);
  if (outer_ins) sh.env.keys.Bind(key::kIns, outer_ins);
  shell::F_CIERCUAD(sh);
  if (escaped) return false;
  *value = *valorant;
  return true;
}

std::vector<FreeItem> FreeItems(Shell& sh, int declarant) {
  std::vector<FreeItem> out;
  Table* t = Items(sh);
  if (!t) return out;
  const std::string prefix = store::FamilyKey(sh.s.MNUMERO) + std::to_string(declarant) + "  ";
  const Status walked = store::ForEachWithPrefix(*t, prefix, [&](Table& r) {
    FreeItem f;
    std::string apartado;
    if (!r.GetString("APARTADO", &apartado).ok()) apartado = {};
    if (!r.GetString("CLAVE", &f.clave).ok()) f.clave = {};
    if (!IsBlank(apartado) || IsBlank(f.clave)) return true;
    if (!r.GetString("TEXTO", &f.texto).ok()) f.texto = {};
    int64_t v = 0;
    if (r.GetNumberScaled("VALOR", 2, &v).ok()) f.valor = Money::FromCents(v);
    v = 0;
    if (r.GetNumberScaled("VALORANT", 2, &v).ok()) f.valorant = Money::FromCents(v);
    f.record = r.RecNo();
    out.push_back(std::move(f));
    return true;
  });
  if (!walked.ok()) shell::ShowFailure(sh, walked);
  return out;
}

bool F_ASIGPATR(Shell& sh, ElementState& st, int amounts) {
  Session& s = sh.s;
  Items(sh);
  shell::Blank(sh, 23, 1, 23, 78);
  shell::F_ABRECUAD(sh, 4, 0, 22, 79,
                    " ELEMENTO : " + Num3(st.MELEMENTO) + "/ ASIGNACION DE PATRIMONIO LIBRE ");
  shell::Say(sh, 8, 1,
             u8"Rgtro.    Descripción                                                Valor"_cp);
  std::vector<FreeItem> items = FreeItems(sh, ElementState::Declarant(s));
  std::string message = items.empty() ? u8"¡ NO HAY LIBRES !"_cp : "";
  size_t page = 0;
  auto show_page = [&] {
    int row = 9;
    for (size_t i = page; i < items.size() && row <= 18; ++i, ++row) {
      shell::Blank(sh, row, 1, row, 78);
      shell::Say(sh, row, 1, console::Transform(static_cast<int64_t>(items[i].record), "9,999"));
      shell::Say(sh, row, 7, Pad(items[i].texto, 60).substr(0, 60));
      shell::Say(sh, row, 67, console::Transform(items[i].valor, "9,999,999.99"));
    }
    if (row <= 19) shell::Blank(sh, row, 1, 19, 78);
  };
  show_page();
  for (;;) {
    sh.env.confirm = false;
    shell::SetKey(sh, CharKey('-'), shell::F_SETMENU);
    shell::SetKey(sh, CharKey('.'), shell::F_SETMENU);
    shell::Beep(sh);
    shell::Blank(sh, 21, 1, 21, 78);
    shell::Say(sh, 21, 4, u8"¿ REGISTRO ?        (.) Buscar /(-) Salir "_cp + message);
    int number = 0;
    const bool ended =
        shell::ReadOneField(sh, 21, 17, &number, "9,999", "MREGISTRO", [&number](Form&) {
          return number >= 1 && number <= 9998;
        }).end == ReadEnd::kInputEnded;
    shell::SetKey(sh, CharKey('-'), nullptr);
    shell::SetKey(sh, CharKey('.'), nullptr);
    shell::ConfirmFromSettings(sh);
    if (ended || number == -1) break;
    if (number == 0) {
      if (!items.empty()) {
        page += 10;
        if (page >= items.size()) page = 0;
        show_page();
      }
      continue;
    }
    auto it = std::find_if(items.begin(), items.end(),
                           [number](const FreeItem& f) { return f.record == static_cast<uint32_t>(number); });
    if (it == items.end()) {
      message = u8"¡ NO VALIDO !"_cp;
      continue;
    }
    if (TakeFreeItem(sh, st, *it, amounts, &message)) break;
    // Refused: the list is read again as it is now.
    items = FreeItems(sh, ElementState::Declarant(s));
    page = 0;
    show_page();
  }
  Items(sh);
  shell::F_CIERCUAD(sh);
  return true;
}

bool F_PATRI(Shell& sh, ElementState& st, int amounts) {
  if (sh.MPASA == "+" || st.MELIMINA != "-") {
    ShowLinkRow(sh, st);
    return true;
  }
  const console::Region saved = sh.con.Save(Rect{4, 0, 6, 79});
  shell::SetWindowColor(sh);
  sh.con.Box(Rect{4, 0, 6, 79}, sh.s.MMARCO + " ", sh.con.color().standard);
  shell::Say(sh, 5, 1, " PATRIMONIO : ");
  shell::SetNormalColor(sh);
  PatriWork w;
  std::string cls = Pad(st.MCLAVE, 2);
  bool table_open = false;
  bool escaped = false;
  for (;;) {
    const bool read = AskClass(sh, &cls);
    if (table_open) {
      shell::F_CIERCUAD(sh);
      table_open = false;
    }
    if (!read) {
      escaped = true;
      break;
    }
    if (cls == "  ") {
      st.MCLAVE = "  ";
      break;
    }
    if (cls == ". ") {
      ShowClassTable(sh);
      table_open = true;
      cls = "  ";
      continue;
    }
    if (cls == "+ ") {
      F_ASIGPATR(sh, st, amounts);
      cls = Pad(st.MCLAVE, 2);
      w.prev = "";  // the pieces come from the item taken over
      continue;
    }
    std::string answer;
    if (!WealthWindow(sh, st, w, &cls, &answer)) {
      escaped = true;
      break;
    }
    if (answer == "+") continue;
    if (answer == " ") {
      st.MCLAVE = Pad(cls, 2);
      st.MTEXTO = Pad(w.texto, store::kTextoWidth);
      st.MVALOR = IsBlank(cls) ? Money() : w.valor;
      if (IsBlank(cls)) st.MVALOR = Money();
    }
    break;
  }
  sh.con.Restore(saved);
  if (escaped) {
    sh.MPASA = "+";
    st.last_key = key::kEscape;
  }
  ShowLinkRow(sh, st);
  return true;
}

}  // namespace declarix::wealth
