#include "wealth/entrapat.h"

#include <algorithm>

#include "base/text.h"
#include "calc/items.h"
#include "calc/patrimonio.h"
#include "platform/console/picture.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/select.h"
#include "shell/texts.h"
#include "store/items.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"
#include "wealth/patri.h"

namespace declarix::wealth {

using namespace cp850_literals;
using console::CharKey;
using console::Field;
using console::Form;
using console::ReadEnd;
using console::Rect;
using shell::Shell;
using table::Table;

namespace {

namespace key = console::key;

constexpr WealthClass kClasses[] = {
    {"A ", "A ", "A.- BIENES INMUEBLES DE NATURALEZA URBANA", "", "01", "a "},
    {"B ", "B ", "B.- BIENES INMUEBLES DE NATURALEZA RUSTICA", "", "02", "b "},
    {"C1", "C1", "C1.- BIENES AFECTOS ACTIV. EMPRES. PROFES. NO EXENTOS", "", "A ", "c1"},
    {"C2", "C2", "C2.- INMUEBLES AFECTOS ACTIV. EMPRES. PROFES. NO EXENTOS", "", "B ", "c "},
    {"D ", "C3", "D.- BIENES AFECTOS ACTIV. EMPRES. PROFES. EXENTOS", "", "04", "c "},
    {"E ", "D ", "E.- CUENTAS CORRIENTES, AHORRO Y PLAZO", "", "05", "d "},
    {"F1", "E1", "F1.- DEUDA PUBLICA,OBLIGA.,BONOS Y TITULOS NEGOCIABLES", "DESCRIPCION", "06",
     "e "},
    {"F2", "E2", "F2.- CERTIF.DEPOSITO,PAGARES Y TITULOS NO NEGOCIABLES", "DESCRIPCION", "07",
     "e "},
    {"G1", "F1", "G1.- PARTICIP. EN SOCIEDADES Y FONDOS INVERS. NEGOCIABLES", "DESCRIPCION",
     "08", "e "},
    {"G2", "F2", "G2.- PARTICIPACIONES EN OTRAS ENTIDADES NEGOCIABLES", "DESCRIPCION", "09",
     "e "},
    {"G3", "F3", "G3.- PARTICIP. SOCIEDADES Y FONDOS INVERS. NO NEGOCIABLES", "DESCRIPCION",
     "10", "e "},
    {"G4", "F4", "G4.- PARTICIPACIONES EN OTRAS ENTIDADES NO NEGOCIABLES", "DESCRIPCION", "11",
     "e "},
    {"H1", "F6", "H1.- PARTICIP. EN OTRAS ENTIDADES NEGOCIABLES EXENTAS", "DESCRIPCION", "12",
     "e1"},
    {"H2", "F5", "H2.- PARTICIP. EN OTRAS ENTIDADES NO NEGOCIABLES EXENTAS", "DESCRIPCION",
     "13", "e1"},
    {"I ", "G ", "I.- SEGUROS DE VIDA", "ENTIDAD ASEGURADORA", "14", "e "},
    {"J ", "H ", "J.- RENTAS TEMPORALES O VITALICIAS", "ENTIDAD PAGADORA", "15", "h "},
    {"K ", "I ", "K.- JOYAS,PIELES,VEHICULOS,EMBARCACIONES Y AERONAVES", "DESCRIPCION", "16",
     "e "},
    {"L ", "J ", "L.- OBJETOS DE ARTE Y ANTIG\x9A" "EDADES", "DESCRIPCION", "17", "e "},
    {"M ", "K ", "M.- DERECHOS REALES DE USO Y DISFRUTE", "", "18", "k "},
    {"N ", "L ", "N.- CONCESIONES ADMINISTRATIVAS", "DESCRIPCION", "19", "e "},
    {"O ", "M ", "O.- DERECHOS DE PROPIEDAD INTELECTUAL E INDUSTRIAL", "DESCRIPCION", "20", "e "},
    {"P ", "N ", "P.- OPCIONES CONTRACTUALES", "DESCRIPCION", "21", "e "},
    {"Q ", "O ", "Q.- DEMAS BIENES Y DERECHOS", "DESCRIPCION", "22", "e "},
    {"DE", "DE", "DE.- DEUDAS", "DESCRIPCION", "24", "e "},
};

constexpr char kValueMask[] = "99,999,999.99";
constexpr char kBigTotalMask[] = "999999,999.99";

constexpr char8_t kHelpOwnership[] = u8"[P] P.Dominio /[N] Nuda P. /[M] Multipropiedad /";
constexpr char8_t kHelpUse[] = u8"[H] Viv.Habitual /[V] Vivienda / [L] Local / [O] Otro ";
constexpr char8_t kHelpBasis[] =
    u8"V.Usado:[V] Catastral/[A] Comprobado/[P] Precio/[C] Construc./[D] Multipro.";
constexpr char8_t kHelpUrban[] = u8"[U] Urbano / [R] Rústico ";
constexpr char8_t kHelpAnnuity[] = u8"[T] Temporal / [V] Vitalicia ";
constexpr char8_t kHelpRight[] = u8"[U] Usufructo /[D] Der.aprovecha. /[O] Otros /";
constexpr char8_t kHelpNumber[] = u8"[+] Calculadora ";

LinePart Choice(int pos, int col, const char* allowed, const char8_t* help) {
  return {.pos = pos, .width = 1, .col = col, .mask = "!", .allowed = allowed, .help = help};
}
LinePart Text(int pos, int width, int col) { return {.pos = pos, .width = width, .col = col}; }
LinePart Number(int pos, int width, int col, const char* mask) {
  return {.pos = pos, .width = width, .col = col, .mask = mask, .number = true,
          .help = kHelpNumber};
}
LinePart Basis(int col) { return Choice(60, col, "VAPCD ", kHelpBasis); }

std::string Blanks(size_t n) { return std::string(n, ' '); }

std::string Pad(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// A number kept in a text part: right-aligned with two decimals, blank
// when zero.
std::string NumberText(Money m, int width) {
  if (m == Money()) return Blanks(static_cast<size_t>(width));
  std::string t = m.ToString();
  if (static_cast<int>(t.size()) > width) return Blanks(static_cast<size_t>(width));
  return Blanks(static_cast<size_t>(width) - t.size()) + t;
}

// The largest number a text part of `width` characters keeps.
Money NumberLimit(int width) {
  int64_t cents = 1;
  for (int i = 0; i < width - 1; ++i) cents *= 10;  // width - 1 digits (the point)
  return Money::FromCents(cents - 1);
}

std::string Help(const char8_t* text) {
  return cp850::FromUtf8(reinterpret_cast<const char*>(text));
}

bool Allowed(const LinePart& p, std::string_view value) {
  if (p.allowed == nullptr) return true;
  const char c = value.empty() ? ' ' : value[0];
  return std::string_view(p.allowed).find(c) != std::string_view::npos;
}

// ---- State of one visit --------------------------------------------------------------

// The line arrays and window of the class being edited, and the
// complementary data of the declarant.
struct PatState {
  const WealthClass* cls = nullptr;
  std::string MCLAVE = "  ";  // stored class ("DC" for the complementary data)
  LineLayout layout;
  std::vector<WealthLine> lines;  // M_LEN = lines.size()
  WealthLine empty;               // M_VACIVAR1..6, M_VACIVALO
  int M_POS = 1, M_NUM = 1;
  static constexpr int M_LIN = 7;
  bool edit = false;              // the pass: view (false) or edit
  console::Region detail, footer;  // empty row 8 and footer row 19
  bool escaped = false;           // the last key was Escape
  int M_ULTIMA_T = 0;             // navigation key that ended the key part
  // Complementary data (rows of the screen, in the order of kDc).
  Money dc[13];
  std::string state = " ";        // ELEDECLAR of the head record
};

int Len(const PatState& st) { return static_cast<int>(st.lines.size()); }

void ShowTotal(Shell& sh, const PatState& st) {
  Money total;
  for (const auto& l : st.lines) total += l.valo;
  const char* mask = total > Money::FromCents(999999999) ? kBigTotalMask : kValueMask;
  shell::Say(sh, 19, 65, console::Transform(total, mask));
}

void RestoreRow(Shell& sh, const console::Region& r, int row) {
  if (r.empty()) {
    shell::Blank(sh, row, 1, row, 78);
    return;
  }
  console::Region moved = r;
  moved.rect.top = moved.rect.bottom = row;
  sh.con.Restore(moved);
}

void DrawLine(Shell& sh, const PatState& st, const WealthLine& l, int row) {
  RestoreRow(sh, st.detail, row);
  if (l.var.empty() || Trim(l.var[0]).empty()) return;
  for (size_t i = 0; i < st.layout.parts.size(); ++i) {
    const LinePart& p = st.layout.parts[i];
    if (p.number) {
      shell::Say(sh, row, p.col, console::Transform(l.num[i], p.mask));
    } else {
      shell::Say(sh, row, p.col, Pad(l.var[i], static_cast<size_t>(p.width)));
    }
  }
  shell::Say(sh, row, 65, console::Transform(l.valo, kValueMask));
}

// F_SAYPATRI: rows `first`..`last` from line `from` on.
void F_SAYPATRI(Shell& sh, const PatState& st, int first, int last, int from) {
  int n = from;
  for (int row = first; row <= last; ++row, ++n) {
    if (n >= 1 && n <= Len(st)) {
      DrawLine(sh, st, st.lines[static_cast<size_t>(n - 1)], row);
    } else {
      RestoreRow(sh, st.detail, row);
    }
  }
}

WealthLine EmptyLine(const PatState& st) {
  WealthLine l = st.empty;
  l.clav = st.MCLAVE;
  return l;
}

// ---- Loading and saving -----------------------------------------------------------------

std::string Ambito(const Session& s, int decl, std::string_view clave) {
  return store::FamilyKey(s.MNUMERO) + std::to_string(decl) + std::string(clave);
}

int DeclarantNumber(const Session& s) {
  return s.MDECLAR.empty() || s.MDECLAR[0] < '0' || s.MDECLAR[0] > '8' ? 0 : s.MDECLAR[0] - '0';
}

// F_BUSCAPAT
void F_BUSCAPAT(Shell& sh, PatState& st) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  st.lines.clear();
  st.empty = SplitLine(st.MCLAVE, Blanks(store::kTextoWidth));
  st.empty.clav = "  ";
  Table* t = areas.At(store::kAreaRenta);
  Status read = t ? t->SetOrder(store::kOrderFamilyDeclClass) : Status::OK();
  if (t && read.ok()) {
    read = store::ForEachWithPrefix(*t, Ambito(s, DeclarantNumber(s), st.MCLAVE), [&](Table& r) {
      std::string texto, clave, apar;
      if (!r.GetString("TEXTO", &texto).ok() || Trim(texto).empty()) return true;
      if (!r.GetString("CLAVE", &clave).ok()) clave.clear();
      if (!r.GetString("APARTADO", &apar).ok()) apar.clear();
      WealthLine l = SplitLine(st.MCLAVE, texto);
      l.regi = r.RecNo();
      l.clav = clave;
      l.apar = Pad(apar, 2);
      int64_t v = 0;
      if (r.GetNumber("ELEMENTO", &v).ok()) l.elem = static_cast<int>(v);
      if (r.GetNumberScaled("VALOR", 2, &v).ok()) l.valo = Money::FromCents(v);
      l.valo_loaded = l.valo;
      if (r.GetNumberScaled("VALORANT", 2, &v).ok()) l.valor_an = Money::FromCents(v);
      st.lines.push_back(std::move(l));
      return true;
    });
  }
  if (!read.ok()) shell::ShowFailure(sh, read);
  if (st.lines.empty()) {
    st.edit = true;
    st.lines.push_back(EmptyLine(st));
  }
}

// The record (re-read under its lock) is still the live item of this
// family, declarant and class.
bool StillOurs(const Table& t, int family, int decl, std::string_view clave, const WealthLine& l) {
  int64_t f = -1, d = -1, v = 0;
  std::string c, texto, apar;
  if (t.Deleted() || !t.GetNumber("RENTANUM", &f).ok() || f != family ||
      !t.GetNumber("DECLANUM", &d).ok() || d != decl || !t.GetString("CLAVE", &c).ok() ||
      c != clave)
    return false;
  // Nor changed since (the income screens share a linked item: its text,
  // value or section may have changed there).
  if (!t.GetString("TEXTO", &texto).ok() || !t.GetString("APARTADO", &apar).ok() ||
      !t.GetNumberScaled("VALOR", 2, &v).ok())
    return false;
  return Pad(texto, store::kTextoWidth) == l.texto && Pad(apar, 2) == l.apar &&
         Money::FromCents(v) == l.valo_loaded;
}

// F_TRASPASA: each line under its own lock. True when every line was
// stored. A line changed by another workstation since it was loaded is left
// as it is now (" ¡ LINEAS NO GUARDADAS !" after the prompt); a line that
// could not be written is said on row 23 with its failure. Either way the
// caller loads the class again, so that the screen shows what is stored.
bool F_TRASPASA(Shell& sh, PatState& st) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  shell::Blank(sh, 23, 1, 23, 78);
  shell::Say(sh, 23, 4, "GUARDANDO ... ");
  areas.Select(store::kAreaRenta);
  Table* t = areas.Current();
  if (!t) {
    shell::ShowFailure(sh, Status::InvalidArgument("RENTA18 no esta abierto"));
    return false;
  }
  const int decl = DeclarantNumber(s);
  bool changed_elsewhere = false;
  Status failure;  // the first line that could not be written
  for (const WealthLine& l : st.lines) {
    const bool blank = l.clav == "  " || l.var.empty() || Trim(l.var[0]).empty();
    const std::string texto = BuildTexto(st.MCLAVE, l);
    Status w;
    if (l.regi == 0) {
      if (blank) continue;
      w = shell::ADDREC(sh, 0);
      if (!w.ok()) {
        if (failure.ok()) failure = w;
        continue;
      }
      w = t->PutNumber("RENTANUM", s.MNUMERO);
      if (w.ok()) w = t->PutNumber("DECLANUM", decl);
      if (w.ok()) w = t->PutString("APARTADO", "  ");
      if (w.ok()) w = t->PutNumber("ELEMENTO", 0);
      if (w.ok()) w = t->PutString("CLAVE", st.MCLAVE);
      if (w.ok()) w = t->PutString("TEXTO", texto);
      if (w.ok()) w = t->PutNumberScaled("VALOR", 2, l.valo.cents());
      if (w.ok()) w = t->Commit();
      if (!w.ok()) {
        // The blank record appended is no item: it is taken away.
        t->Revert();
        IgnoreInCleanup(t->Delete());
        IgnoreInCleanup(t->Commit());
      }
    } else {
      w = t->GoTo(l.regi);
      if (w.ok() && t->Eof()) w = Status::NotFound("RENTA18: registro " + std::to_string(l.regi));
      if (w.ok()) w = shell::RECLOCK(sh, 0);
      if (!w.ok()) {
        if (failure.ok()) failure = w;
        continue;
      }
      if (!StillOurs(*t, s.MNUMERO, decl, st.MCLAVE, l)) {
        // Deleted or moved by another workstation since it was loaded: the
        // record is left as it is now.
        changed_elsewhere = true;
        IgnoreInCleanup(t->Unlock());
        continue;
      }
      if (blank) {
        std::string apar;
        w = t->GetString("APARTADO", &apar);
        if (w.ok()) {
          w = Trim(apar).empty() ? t->Delete()
                                 : t->PutString("CLAVE", "  ");  // the income item stays
        }
      } else {
        w = t->PutString("TEXTO", texto);
        if (w.ok()) w = t->PutNumberScaled("VALOR", 2, l.valo.cents());
      }
      if (w.ok()) w = t->Commit();
      if (!w.ok()) t->Revert();
    }
    const Status released = t->Unlock();
    if (w.ok()) w = released;
    if (!w.ok() && failure.ok()) failure = w;
  }
  if (changed_elsewhere) s.MMENSAJE = u8" ¡ LINEAS NO GUARDADAS !"_cp;
  if (!failure.ok()) shell::ShowFailure(sh, failure, u8"¡ LINEAS NO GUARDADAS ! "_cp);
  return failure.ok() && !changed_elsewhere;
}

// ---- The line editor -----------------------------------------------------------------------

void ShowLink(Shell& sh, const WealthLine& l) {
  if (Trim(l.apar).empty()) {
    shell::Say(sh, 19, 4, "Sin Renta Asignada");
    return;
  }
  char num[8];
  std::snprintf(num, sizeof num, "%3d", l.elem % 1000);
  shell::Say(sh, 19, 4, "Apart.Renta : " + l.apar);
  shell::Say(sh, 19, 21, std::string("Elemento : ") + num);
}

// F_CALVALPA: the previous year's value in a window; true (with *value set)
// unless the window was left with Escape.
bool F_CALVALPA(Shell& sh, WealthLine& l, Money* value) {
  return PreviousValueWindow(sh, &l.valor_an, value);
}

void ReleaseNavigation(Shell& sh) {
  for (console::Key k : {CharKey('-'), key::kDown, key::kUp, key::kPgDn, key::kPgUp})
    shell::SetKey(sh, k, nullptr);
}

// Reads line M_NUM on its row. False when the editor is abandoned.
bool ReadLine(Shell& sh, PatState& st) {
  const int row = PatState::M_LIN + st.M_POS;
  WealthLine& l = st.lines[static_cast<size_t>(st.M_NUM - 1)];
  WealthLine edited = l;
  st.M_ULTIMA_T = 0;
  RestoreRow(sh, st.detail, row);
  ShowLink(sh, l);
  st.escaped = false;
  shell::SetKey(sh, key::kEscape, [&st](Shell&, Form& f) {
    st.escaped = true;
    f.End();
  });
  Form form(sh.con, sh.env);
  const auto& parts = st.layout.parts;
  for (size_t i = 0; i < parts.size(); ++i) {
    const LinePart& p = parts[i];
    Field f;
    f.row = row;
    f.col = p.col;
    f.picture = p.mask;
    f.name = "A_VAR" + std::to_string(i + 1);
    if (p.number) {
      f.var = &edited.num[i];
    } else {
      edited.var[i] = Pad(edited.var[i], static_cast<size_t>(p.width));
      f.var = &edited.var[i];
      f.width = p.width;
    }
    if (i == 0) {
      f.when = [&sh, &st, &p](Form&) {
        shell::Blank(sh, 21, 1, 21, 78);
        shell::Say(sh, 21, 4,
                   u8"Movimiento Pantalla : [Flechas : Arr./Aba.] / [Av.Pág.] / [Re.Pág.]"_cp);
        shell::Blank(sh, 23, 1, 23, 78);
        shell::Say(sh, 23, 4, "En blanco borra. " + Help(p.help) + "[-] Salir");
        for (console::Key k : {CharKey('-'), key::kDown, key::kUp, key::kPgDn, key::kPgUp}) {
          shell::SetKey(sh, k, [&st, &p, k](Shell& sh, Form& f) {
            if (!Allowed(p, f.current().text())) {
              shell::Beep(sh);
              return;
            }
            st.M_ULTIMA_T = k;
            f.End();
          });
        }
        return true;
      };
      f.valid = [&sh, &st, &p](Form& f) {
        const std::string v = f.current().text();
        if (!Allowed(p, v)) {
          shell::Beep(sh);
          return false;
        }
        if (Trim(v).empty() || st.M_ULTIMA_T != 0) f.End();
        shell::Blank(sh, 21, 1, 21, 78);
        ReleaseNavigation(sh);
        return true;
      };
    } else {
      f.when = [&sh, &p](Form&) {
        if (p.no_help) return true;
        shell::Blank(sh, 23, 1, 23, 78);
        shell::Say(sh, 23, 4, Help(p.help));
        if (p.number) shell::SetKey(sh, CharKey('+'), shell::F_CALCULA);
        return true;
      };
      f.valid = [&sh, &st, &p](Form& f) {
        shell::SetKey(sh, CharKey('+'), nullptr);
        if (p.number) {
          const Money v = f.current().number();
          if (v > NumberLimit(p.width)) {
            shell::Beep(sh);
            return false;
          }
        } else if (!Allowed(p, f.current().text())) {
          shell::Beep(sh);
          return false;
        }
        if (st.M_ULTIMA_T != 0) f.End();
        return true;
      };
    }
    form.Add(std::move(f));
  }
  Field v;
  v.row = row;
  v.col = 65;
  v.var = &edited.valo;
  v.picture = kValueMask;
  v.name = "A_VALO";
  v.when = [&sh, &edited](Form&) {
    shell::Blank(sh, 23, 1, 23, 78);
    shell::Say(sh, 23, 4, "(+) Calculadora / (Insert) Recupera Valor Ejerc. Anterior");
    shell::SetKey(sh, CharKey('+'), shell::F_CALCULA);
    shell::SetKey(sh, key::kIns, [&edited](Shell& sh, Form& f) {
      Money value;
      if (F_CALVALPA(sh, edited, &value)) f.current().SetNumber(value);
    });
    return true;
  };
  v.valid = [&sh](Form&) {
    shell::SetKey(sh, CharKey('+'), nullptr);
    shell::SetKey(sh, key::kIns, nullptr);
    return true;
  };
  form.Add(std::move(v));
  const ReadEnd end = form.Read().end;
  ReleaseNavigation(sh);
  for (console::Key k : {CharKey('+'), key::kIns, key::kEscape}) shell::SetKey(sh, k, nullptr);
  shell::Blank(sh, 21, 1, 21, 78);
  if (end == ReadEnd::kInputEnded) st.escaped = true;
  if (st.escaped) return false;
  if (Trim(edited.var[0]).empty()) {
    // An emptied line: its parts back to the template, no class.
    const uint32_t regi = edited.regi;
    const int elem = edited.elem;
    const std::string apar = edited.apar, texto = edited.texto;
    const Money loaded = edited.valo_loaded;
    edited = st.empty;
    edited.valo_loaded = loaded;
    edited.regi = regi;
    edited.elem = elem;
    edited.apar = apar;
    edited.texto = texto;
    edited.clav = "  ";
    RestoreRow(sh, st.detail, row);
  } else {
    if (edited.clav == "  ") edited.clav = st.MCLAVE;
    DrawLine(sh, st, edited, row);
  }
  l = edited;
  RestoreRow(sh, st.footer, 19);
  ShowTotal(sh, st);
  return true;
}

// F_DATOSPAT: the lines of the class, from line M_NUM. False when the
// editor was abandoned with Escape.
bool F_DATOSPAT(Shell& sh, PatState& st) {
  for (;;) {
    if (!ReadLine(sh, st)) return false;
    if (st.M_ULTIMA_T == CharKey('-')) return true;
    bool redraw = false;
    MoveLine(st.M_ULTIMA_T, Len(st), &st.M_NUM, &st.M_POS, &redraw);
    if (st.M_NUM > Len(st)) st.lines.push_back(EmptyLine(st));
    if (st.M_POS > 10) st.M_POS = 10;
    if (st.M_POS < 1) st.M_POS = 1;
    if (redraw) {
      F_SAYPATRI(sh, st, 8, 17, st.M_NUM);
    } else {
      // Scrolling keeps M_POS at the edge: the window shows the lines
      // around M_NUM again.
      F_SAYPATRI(sh, st, 8, 17, st.M_NUM - st.M_POS + 1);
    }
  }
}

// ---- Complementary data ------------------------------------------------------------------

struct DcField {
  int row, col;
  const char* var;
  const char* field;
};
constexpr DcField kDc[13] = {
    {8, 65, "MBASEIMP", "PATGENER"},     {9, 65, "MCUOTAREN", "PATCUOTR"},
    {10, 65, "MPATDIVIR", "PATDIVIR"},   {11, 44, "MBASAHORRO", "BASAHORRO"},
    {11, 65, "MCUOAHORRO", "CUOAHORRO"}, {13, 65, "MCUOTAEXT", "CUOTAEXT"},
    {14, 65, "MBASEEXT", "BASEEXT"},     {15, 65, "MBASENO", "BASENO"},
    {16, 65, "MBASECEU", "BASECEU"},     {17, 65, "MBIENEXTR", "BIENEXTR"},
    {18, 65, "MCUOTAEFE", "CUOTAEFE"},   {20, 65, "MBIENVAL", "BIENVAL"},
    {21, 65, "MBIENCAT", "BIENCAT"},
};

// ELEDECLAR (one character): not activated or in preparation.
bool IncomeOpen(const std::string& state) {
  return state == std::string(1, store::kNotActivated) || state == store::kIncomeInPreparation;
}

std::string StateText(const std::string& state) {
  if (state.size() != 1) return "PENDIENTE";
  switch (state[0]) {
    case store::kNotActivated:
      return "SIN DATOS";
    case store::kIndividual:
      return "INDIVIDUAL";
    case store::kJoint:
      return "CONJUNTA";
    case store::kSeparate:
      return "SEPARADA";
  }
  return "PENDIENTE";
}

// F_PATRIDC: shows (view pass) or reads (edit pass) the complementary data.
void F_PATRIDC(Shell& sh, PatState& st) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  Table* lista = areas.At(store::kAreaLista);
  const int decl = DeclarantNumber(s);
  if (!st.edit && lista) {
    const Status moved = lista->GoTo(s.MREGISLIS);
    store::FieldReader head(lista);
    st.state = Pad(head.Text(store::field::kEledeclar), 1);
    Money head_general = head.Amount("PATGENER"), head_tax = head.Amount("PATCUOTR");
    Status damaged = moved.ok() ? head.status() : moved;
    std::fill(std::begin(st.dc), std::end(st.dc), Money());
    if (store::GotoDeclarant(areas, s.MNUMERO, decl)) {
      store::FieldReader own(lista);
      for (int i = 0; i < 13; ++i) st.dc[i] = own.Amount(kDc[i].field);
      if (damaged.ok()) damaged = own.status();
    }
    // A damaged amount is said; the screen shows it as 0 until it is saved.
    if (!damaged.ok()) shell::ShowFailure(sh, damaged);
    if (st.state == std::string(1, store::kJoint)) {
      st.dc[0] = head_general;
      st.dc[1] = head_tax;
    }
    shell::Say(sh, 5, 65, Pad(StateText(st.state), 10));
  }
  const bool editable_income = IncomeOpen(st.state) && decl != 0;
  shell::SetKey(sh, key::kEscape, [&st](Shell&, Form& f) {
    st.escaped = true;
    f.End();
  });
  st.escaped = false;
  Form form(sh.con, sh.env);
  for (int i = 0; i < 13; ++i) {
    Field f;
    f.row = kDc[i].row;
    f.col = kDc[i].col;
    f.var = &st.dc[i];
    f.picture = kValueMask;
    f.name = kDc[i].var;
    if (i < 2 && !editable_income) f.when = [](Form&) { return false; };
    f.valid = [&sh](Form& f) {
      if (f.current().number() < Money()) {
        shell::Beep(sh);
        return false;
      }
      return true;
    };
    form.Add(std::move(f));
  }
  if (st.edit) {
    if (form.Read().end == ReadEnd::kInputEnded) st.escaped = true;
  } else {
    form.Clear();
  }
  shell::SetKey(sh, key::kEscape, nullptr);
}

// The complementary data on the declarant's record; a failure is shown on
// row 23 (the figures on screen were not stored). True when stored.
bool SaveDc(Shell& sh, PatState& st) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  areas.Select(store::kAreaLista);
  Table* t = areas.Current();
  Status w;
  if (!t || !store::GotoDeclarant(areas, s.MNUMERO, DeclarantNumber(s))) {
    w = Status::NotFound("LISTA18: declarante " + std::to_string(DeclarantNumber(s)));
  } else if (w = shell::RECLOCK(sh, 0); !w.ok()) {
    if (w.IsLocked()) w = Status::Locked("LISTA18: registro " + std::to_string(t->RecNo()));
  } else {
    for (int i = 0; i < 13 && w.ok(); ++i) {
      if (i < 2 && !IncomeOpen(st.state)) continue;
      w = t->PutNumberScaled(kDc[i].field, 2, st.dc[i].cents());
    }
    if (w.ok()) w = t->Commit();
    if (!w.ok()) t->Revert();
    const Status released = t->Unlock();
    if (w.ok()) w = released;
  }
  if (!w.ok()) shell::ShowFailure(sh, w);
  return w.ok();
}

// ---- The class menu ------------------------------------------------------------------------

// PATIMPRES of the head record set to blank (pending); only from "0" when
// `only_when_not_activated`. A failure is shown on row 23.
void MarkPending(Shell& sh, bool only_when_not_activated) {
  const Status st =
      store::SetState(*sh.s.areas, sh.s.MREGISLIS, store::field::kPatimpres, store::kWealthPending,
                      only_when_not_activated ? store::kNotActivated : 0);
  if (!st.ok()) shell::ShowFailure(sh, st);
}

// F_MOSTRAPA: "->" before each class that holds items of the family's
// declarants (the common items are reached through each of them, as the
// wealth calculation reads them).
void F_MOSTRAPA(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  Table* t = areas.At(store::kAreaRenta);
  if (!t) return;
  const uint32_t at = t->RecNo();
  std::vector<calc::WealthItem> items;
  bool damaged = false;
  for (char k : s.MMENUDECLA) {
    if (k < '1' || k > '8') continue;
    damaged |= !calc::ReadWealthItems(areas, s.MNUMERO, k - '0', false, &items).ok();
  }
  damaged |= !calc::ReadWealthItems(areas, s.MNUMERO, 0, true, &items).ok();
  IgnoreInCleanup(t->SetOrder(store::kOrderFamilyDeclClass));
  IgnoreInCleanup(t->GoTo(at));
  if (damaged) shell::Beep(sh);
  std::vector<std::string> held;
  for (const auto& item : items)
    if (std::find(held.begin(), held.end(), item.clave) == held.end()) held.push_back(item.clave);
  bool any = false;
  for (size_t i = 0; i < std::size(kClasses); ++i) {
    const WealthClass& c = kClasses[i];
    if (std::find(held.begin(), held.end(), c.clave) == held.end()) continue;
    const int n = static_cast<int>(i);
    if (n < 12) shell::Say(sh, 8 + n, 1, "->");
    else shell::Say(sh, 8 + n - 12, 38, "->");
    const std::string_view letter = c.letter;
    if (letter != "Q " && letter != "DE" && letter != "H1") any = true;
  }
  if (any) shell::Say(sh, 20, 38, "->");
}

// The class menu prompt; the key stays in MOPCION.
bool AskClass(Shell& sh) {
  return shell::AskTwoKeyOption(sh, "p0", u8"¿ OPCION ?    [  ]  [. ] Marcar Datos / [- ] Salir"_cp, kWealthMenuKeys,
                                [](Shell& sh) { F_MOSTRAPA(sh); });
}

void PaintClass(Shell& sh, PatState& st) {
  sh.con.Restore(sh.MPANTAMENU);
  shell::ShowFamilyLine(sh);
  if (st.MCLAVE == "DC") {
    shell::F_PANTA(sh, "dc");
  } else {
    const WealthClass& c = *st.cls;
    shell::F_CENTRA(sh, 3, 1, 78, " " + cp850::FromUtf8(c.title) + " ");
    std::vector<std::string> lines;
    shell::ReadTextBlock(*sh.s.areas, c.screen, 2, 16, &lines);
    for (int i = 0; i < 16; ++i) {
      if (static_cast<size_t>(i) < lines.size()) {
        shell::Say(sh, 5 + i, 1, std::string_view(lines[static_cast<size_t>(i)]).substr(0, 78));
      } else {
        shell::Blank(sh, 5 + i, 1, 5 + i, 78);
      }
    }
    if (*c.subtitle) shell::Say(sh, 6, 8, c.subtitle);
    shell::Say(sh, 19, 62, c.form);
    st.detail = sh.con.Save(Rect{8, 1, 8, 78});
    st.footer = sh.con.Save(Rect{19, 1, 19, 78});
  }
  shell::Blank(sh, 23, 1, 23, 78);
  sh.MPANTAENTR = sh.con.Save(Rect{2, 0, 24, 79});
}

// Steps 6 to 9 for one class: declarants until "-".
void RunClass(Shell& sh, PatState& st) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  for (;;) {
    shell::F_DECLARAN(sh, "xx");
    if (s.MDECLAR == "-" || sh.con.input_ended()) return;
    // The view pass.
    st.edit = false;
    st.escaped = false;
    if (st.MCLAVE != "DC") {
      st.M_POS = 1;
      st.M_NUM = 1;
      F_BUSCAPAT(sh, st);
      F_SAYPATRI(sh, st, 8, 17, 1);
      ShowTotal(sh, st);
    }
    for (;;) {
      if (st.MCLAVE == "DC") {
        F_PATRIDC(sh, st);
      } else if (st.edit) {
        if (!F_DATOSPAT(sh, st)) st.escaped = true;
      }
      if (st.escaped || sh.con.input_ended()) break;
      shell::F_CORRECTO(sh, " +-");
      if (sh.con.input_ended()) break;
      if (s.MOPCION == "+") {
        if (st.MCLAVE != "DC") {
          st.M_NUM = 1;
          st.M_POS = 1;
          F_SAYPATRI(sh, st, 8, 17, 1);
        }
        st.edit = true;
        continue;
      }
      if (s.MOPCION == " ") {
        if (st.edit && st.MCLAVE != "DC" && !F_TRASPASA(sh, st)) {
          // What was not stored leaves the screen: the lines as stored now.
          st.M_POS = 1;
          st.M_NUM = 1;
          F_BUSCAPAT(sh, st);
          F_SAYPATRI(sh, st, 8, 17, 1);
          ShowTotal(sh, st);
        }
        MarkPending(sh, false);
        if (st.MCLAVE == "DC" && !SaveDc(sh, st)) {
          st.edit = false;  // the figures as stored now
          F_PATRIDC(sh, st);
        }
        areas.Select(store::kAreaRenta);
        if (s.mem.MMEMDOS == "-") {
          if (const Status flushed = areas.FlushAll(true); !flushed.ok()) shell::ShowFailure(sh, flushed);
        }
      }
      break;
    }
    IgnoreInCleanup(areas.UnlockAll());  // each save gave its locks back
    if (sh.con.input_ended()) return;
  }
}

}  // namespace

std::span<const WealthClass> WealthClasses() { return kClasses; }

const WealthClass* FindWealthClass(std::string_view clave) {
  for (const auto& c : kClasses)
    if (clave == c.clave) return &c;
  return nullptr;
}

LineLayout PartsOf(std::string_view clave) {
  LineLayout l;
  if (clave == "A ") {
    l.parts = {Choice(1, 2, "PNM ", kHelpOwnership), Choice(2, 4, "HVLO ", kHelpUse),
               Text(3, 20, 6), Text(23, 35, 27), Basis(63)};
    l.blanks = {{58, 2}};
  } else if (clave == "B ") {
    l.parts = {Choice(1, 2, "PNM ", kHelpOwnership), Text(2, 20, 4), Text(22, 11, 25),
               Text(33, 11, 37), Text(44, 12, 49), Basis(63)};
    l.blanks = {{56, 4}};
  } else if (clave == "C1") {
    l.parts = {Text(28, 6, 2), Text(34, 20, 10), Text(1, 27, 37)};
  } else if (clave == "C2" || clave == "C3") {
    l.parts = {Text(28, 6, 2), Choice(34, 10, "UR ", kHelpUrban), Text(35, 20, 12),
               Text(1, 27, 35), Basis(63)};
    l.blanks = {{55, 5}};
  } else if (clave == "D ") {
    LinePart second = Text(39, 20, 44);
    second.no_help = true;
    l.parts = {Text(1, 38, 2), second};
  } else if (clave == "F5" || clave == "F6") {
    l.parts = {Text(1, 47, 2), Number(48, 6, 51, "999.99"), Number(54, 6, 58, "999.99")};
  } else if (clave == "H ") {
    l.parts = {Text(1, 40, 2), Choice(41, 49, "TV", kHelpAnnuity),
               Number(42, 10, 51, kValueMask)};
  } else if (clave == "K ") {
    l.parts = {Choice(1, 2, "UDO ", kHelpRight), Text(2, 20, 4), Text(22, 23, 25), Basis(49),
               Number(47, 10, 51, kValueMask)};
    l.blanks = {{45, 2}, {57, 3}};
  } else {
    l.parts = {Text(1, 60, 2)};
  }
  return l;
}

WealthLine SplitLine(std::string_view clave, std::string_view texto) {
  const LineLayout layout = PartsOf(clave);
  std::string t = Pad(std::string(texto), store::kTextoWidth);
  WealthLine l;
  l.texto = t;
  for (const LinePart& p : layout.parts) {
    const std::string piece = t.substr(static_cast<size_t>(p.pos - 1), static_cast<size_t>(p.width));
    if (p.number) {
      Money m;
      if (!Money::Parse(Trim(piece), &m)) m = Money();  // a damaged number reads 0
      l.var.push_back("");
      l.num.push_back(m);
    } else {
      l.var.push_back(piece);
      l.num.push_back(Money());
    }
  }
  return l;
}

std::string BuildTexto(std::string_view clave, const WealthLine& line) {
  const LineLayout layout = PartsOf(clave);
  std::string t = Pad(line.texto, store::kTextoWidth);
  for (const auto& [pos, width] : layout.blanks)
    t.replace(static_cast<size_t>(pos - 1), static_cast<size_t>(width), Blanks(width));
  for (size_t i = 0; i < layout.parts.size(); ++i) {
    const LinePart& p = layout.parts[i];
    std::string piece;
    if (p.number) {
      piece = NumberText(i < line.num.size() ? line.num[i] : Money(), p.width);
    } else {
      piece = Pad(i < line.var.size() ? line.var[i] : "", static_cast<size_t>(p.width));
    }
    t.replace(static_cast<size_t>(p.pos - 1), static_cast<size_t>(p.width), piece);
  }
  return t;
}

void MoveLine(int k, int len, int* num, int* pos, bool* redraw) {
  *redraw = false;
  if (k == key::kUp) {
    if (*num > 1) {
      --*num;
      --*pos;
    }
  } else if (k == key::kPgDn) {
    *num = std::min(*num + 10 - *pos, std::max(len, 1));
    *pos = 1;
    *redraw = true;
  } else if (k == key::kPgUp) {
    *num = std::max(*num - (8 + *pos), 1);
    *pos = 1;
    *redraw = true;
  } else {
    ++*num;
    ++*pos;
  }
}

void ENTRAPAT(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  Table* items = areas.At(store::kAreaRenta);
  if (items) IgnoreInCleanup(items->SetOrder(store::kOrderFamilyDeclClass));
  MarkPending(sh, true);  // the wealth return is activated
  s.MMENSAJE = "";
  PatState st;
  while (AskClass(sh)) {
    s.MMENSAJE = "";
    const std::string clave = store::F_ADAPPA(s.MOPCION);
    st = PatState();
    st.MCLAVE = clave;
    if (clave != "DC") {
      st.cls = FindWealthClass(clave);
      if (!st.cls) continue;
      st.layout = PartsOf(clave);
    }
    s.MMENUVAL = s.MMENUDECLA;
    if (clave == "DC")
      s.MMENUVAL.erase(std::remove(s.MMENUVAL.begin(), s.MMENUVAL.end(), '0'), s.MMENUVAL.end());
    s.MDECLAR = " ";
    s.MPERCE = "";
    s.MMENSAJE = "/ [" + shell::F_DECLA(s.MMENUVAL) + "] Declarantes";
    PaintClass(sh, st);
    RunClass(sh, st);
    s.MMENSAJE = "";
    if (sh.con.input_ended()) break;
  }
  if (items) IgnoreInCleanup(items->SetOrder(store::kOrderFamilyDeclSection));
  sh.MPANTAENTR = {};
  s.MMENSAJE = "";
  sh.MPASA = " ";
  IgnoreInCleanup(areas.UnlockAll());
  areas.Select(store::kAreaLista);
}

}  // namespace declarix::wealth
