#include "shell/element.h"

#include <algorithm>

#include "platform/console/picture.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::shell {

using namespace cp850_literals;
using console::CharKey;
using console::Field;
using console::ReadEnd;
using table::Table;
namespace key = console::key;

namespace {

constexpr int kBase = store::kRentaValorBase;

Table* Items(Shell& sh) {
  sh.s.areas->Select(store::kAreaRenta);
  return sh.s.areas->Current();
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string Num3(int64_t n) { return console::Transform(n, "999"); }

// Whether a value fits a numeric field of the items table (N 14,2).
bool FitsValor(Money m) {
  return m.ToString().size() <= static_cast<size_t>(store::kValorWidth);
}

void BindNumberPromptKeys(Shell& sh, bool bind, bool with_import) {
  std::function<void(Shell&, Form&)> h = bind ? std::function<void(Shell&, Form&)>(F_SETMENU) : nullptr;
  for (char c : {'+', '-', '.'}) SetKey(sh, CharKey(c), h);
  if (with_import) SetKey(sh, key::kIns, h);
}

// The element prompt of F_ELEMENTO and F_ELEMIMPO.
void AskElement(Shell& sh, ElementState& st, bool with_import) {
  Session& s = sh.s;
  std::string message = st.message;  // a failure of the last save, else empty
  st.message.clear();
  const std::string prompt =
      with_import ? u8"¿ ELEMENTO ?      (.) Buscar /(-) Salir /(+) Alta/(Insert) "_cp
                  : u8"¿ ELEMENTO ?      (.) Buscar /(-) Salir /(+) Alta "_cp;
  for (;;) {
    sh.env.confirm = false;
    BindNumberPromptKeys(sh, true, with_import);
    Beep(sh);
    Blank(sh, 23, 1, 23, 78);
    Say(sh, 23, 4, prompt + message);
    Form form(sh.con, sh.env);
    Field f;
    f.row = 23;
    f.col = 17;
    f.var = &st.MELEMENTO;
    f.picture = "999";
    f.name = "MELEMENTO";
    f.valid = [&st](Form&) { return st.MELEMENTO >= 1 && st.MELEMENTO <= store::kMaxElement; };
    form.Add(std::move(f));
    const bool ended = form.Read().end == ReadEnd::kInputEnded;
    BindNumberPromptKeys(sh, false, with_import);
    ConfirmFromSettings(sh);
    if (st.list_open) {
      F_CIERCUAD(sh);
      st.list_open = false;
    }
    if (ended) st.MELEMENTO = -1;  // nobody left at the keyboard: leave
    const int n = st.MELEMENTO;
    if (n == -1) return;
    if (n == 0) {
      message.clear();
      LOCAELEM(sh, st, &message);
      continue;
    }
    if (n == 999 || (with_import && n == 9999)) {
      st.MREGISELE = 0;
      return;
    }
    Table* t = Items(sh);
    if (s.MREGIS != 0 && t && store::FindElement(*t, s.MREGIS, st.MAMBITO, n)) {
      st.MREGISELE = t->RecNo();
      return;
    }
    message = u8"¡ NO EXISTE !"_cp;
  }
}

// The continuation question of the element list; true to show a new page.
bool AskContinue(Shell& sh) {
  sh.env.confirm = false;
  Beep(sh);
  Say(sh, 21, 17, u8"¿ CONTINUAR ? [ ]  [-] Salir"_cp);
  std::string answer = " ";
  const bool ended = !ReadKeyField(sh, 21, 32, &answer, " -");
  ConfirmFromSettings(sh);
  return !ended && answer == " ";
}

bool Save(Shell& sh, ElementState& st, int base, int n);

// Nothing was written: the message waits for the next element prompt, and
// the answer no longer counts as accepted, so the totals stay as they were.
void SaveFailed(Shell& sh, ElementState& st) {
  st.message = u8" ¡ NO SE HA PODIDO GRABAR EL ELEMENTO !"_cp;
  sh.s.MOPCION = "-";
}

// A lock or append refused: another workstation keeps the message of a
// failed save; any other failure is shown first with its text.
void LockFailed(Shell& sh, ElementState& st, const Status& why) {
  if (!why.IsLocked()) ShowFailure(sh, why);
  SaveFailed(sh, st);
}

}  // namespace

// ---- ElementState -------------------------------------------------------------------

std::string& ElementState::Piece(int n) {
  if (n < 1) n = 1;
  if (A_TEXTOELE.size() < static_cast<size_t>(n)) A_TEXTOELE.resize(static_cast<size_t>(n));
  return A_TEXTOELE[static_cast<size_t>(n - 1)];
}

int ElementState::Declarant(const Session& s) {
  return !s.MDECLAR.empty() && s.MDECLAR[0] >= '0' && s.MDECLAR[0] <= '9' ? s.MDECLAR[0] - '0' : 0;
}

void ElementState::Reset() {
  A_SUM.Reset(0);
  A_ELEMENTO.Reset(0);
  A_ELEANTE.Reset(0);
  A_TEXTOELE.clear();
  MELEMENTO = 0;
  MNUEVOELE = 0;
  MREGISELE = 0;
  MLISTAELE = 0;
  MGUARDA = "-";
  MELIMINA = "-";
  MCLAVE = "  ";
  MTEXTO = std::string(store::kTextoWidth, ' ');
  MVALOR = MVALORANT = Money();
  loaded_clave = "  ";
  loaded_texto.clear();
  loaded_valor = Money();
  loaded_values.clear();
  A_NUMER.Reset(0);
  A_RETEN.Reset(0);
  A_IMPOR.Reset(0);
  A_TEXTO.clear();
  M_ING_D = M_GAS_D = M_ING_C = M_GAS_C = M_ING_S = Money();
  last_key = 0;
  list_open = false;
  message.clear();
}

// ---- The dialogue around a section routine -----------------------------------------------

void OpenElementGroup(Shell& sh, ElementState& st) {
  Session& s = sh.s;
  st.MAMBITO = store::GroupPrefix(s.MNUMERO, ElementState::Declarant(s), st.MAPARTADO);
  Table* t = Items(sh);
  s.MREGIS = t ? store::FirstOfGroup(*t, st.MAMBITO) : 0;
  sh.MPASA = " ";
  st.Reset();
}

void RunElementLoop(Shell& sh, ElementState& st, ElementRoutine routine, bool with_import) {
  sh.MPASA = " ";
  routine(sh, st);  // the summary
  for (;;) {
    AskElement(sh, st, with_import);
    if (st.MELEMENTO == -1) return;
    sh.con.Restore(sh.MPANTAENTR);
    // A new or imported element is edited at once; an existing one is
    // first shown.
    sh.MPASA = st.MREGISELE == 0 ? "-" : "+";
    routine(sh, st);  // the element, then the summary
  }
}

// ---- Totals and the element prompt ---------------------------------------------------

bool F_SUMAS(Shell& sh, ElementState& st, int n) {
  Table* t = Items(sh);
  store::GroupTotals totals;
  totals.sums.assign(static_cast<size_t>(n), Money());
  if (t && sh.s.MREGIS != 0 && t->GoTo(sh.s.MREGIS).ok()) {
    Status s = store::SumGroup(*t, st.MAMBITO, kBase, n, &totals);
    if (!s.ok()) st.message = u8" ¡ HAY ELEMENTOS DAÑADOS !"_cp;
  }
  st.A_SUM.values() = std::move(totals.sums);
  st.MNUEVOELE = std::max(st.MNUEVOELE, totals.highest);
  return true;
}

void F_ELEMENTO(Shell& sh, ElementState& st) { AskElement(sh, st, false); }

void F_ELEMIMPO(Shell& sh, ElementState& st) { AskElement(sh, st, true); }

void LOCAELEM(Shell& sh, ElementState& st, std::string* message) {
  Session& s = sh.s;
  if (s.MREGIS == 0) {
    *message = u8"¡ NO TIENE ! "_cp;
    return;
  }
  for (Key k : {CharKey('+'), CharKey('-'), CharKey('.'), key::kIns}) SetKey(sh, k, nullptr);
  F_ABRECUAD(sh, 11, 13, 22, 79, " LOCALIZACION DE ELEMENTOS ");
  st.list_open = true;
  Say(sh, 14, 14, u8"Núm. Descripcion"_cp);
  Table* t = Items(sh);
  int row = 15, shown = 0;
  if (t && t->GoTo(s.MREGIS).ok()) {
    while (!t->Eof() && t->CurrentKey().compare(0, st.MAMBITO.size(), st.MAMBITO) == 0) {
      if (shown == 5) {
        if (!AskContinue(sh)) break;
        Blank(sh, 15, 14, 19, 78);
        row = 15;
        shown = 0;
      }
      int64_t number = 0;
      std::string text;
      if (!t->GetNumber("ELEMENTO", &number).ok()) number = {};
      if (!t->GetString("TEXTO", &text).ok()) text = {};
      Say(sh, row, 15, Num3(number));
      Say(sh, row, 19, text.substr(0, 60));
      ++row;
      ++shown;
      if (!t->Skip(1).ok()) break;
    }
  }
  if (row <= 19) Blank(sh, row, 14, 19, 78);
  Blank(sh, 21, 14, 21, 78);
}

// ---- Loading and reading ---------------------------------------------------------------

bool F_INICIELE(Shell& sh, ElementState& st, int base, int n) {
  st.last_key = 0;
  if (st.MELEMENTO == 9999 && F_IMPORTAR(sh, st)) return true;
  Table* t = Items(sh);
  if (!t) return false;
  store::ItemRecord r;
  Status s;
  if (st.MREGISELE == 0) {
    st.MELEMENTO = st.MNUEVOELE + 1;
    s = t->GoTo(t->RecCount() + 1);  // past the last record: every field blank
    if (s.ok()) s = store::ReadItem(*t, base, n, &r);
  } else {
    s = t->GoTo(st.MREGISELE);
    if (s.ok()) s = store::ReadItem(*t, base, n, &r);
  }
  if (!s.ok()) {
    st.message = u8" ¡ ELEMENTO DAÑADO ! "_cp;
    return false;
  }
  st.MCLAVE = store::F_DEVUPA(r.clave);
  st.MTEXTO = r.texto;
  st.MVALOR = r.valor;
  st.MVALORANT = r.valorant;
  st.A_ELEMENTO.values() = r.values;
  st.A_ELEANTE.values() = r.values;
  st.loaded_clave = r.clave;
  st.loaded_texto = r.texto;
  st.loaded_valor = r.valor;
  st.loaded_values = r.values;
  return true;
}

bool StillAsLoaded(const Table& t, const Session& s, const ElementState& st, int base, int n) {
  store::ItemRecord r;
  if (t.Eof() || t.Deleted() || !store::ReadItem(t, base, n, &r).ok()) return false;
  int64_t family = -1, decl = -1, number = -1;
  std::string apartado;
  if (!t.GetNumber("RENTANUM", &family).ok()) family = {};
  if (!t.GetNumber("DECLANUM", &decl).ok()) decl = {};
  if (!t.GetNumber("ELEMENTO", &number).ok()) number = {};
  if (!t.GetString("APARTADO", &apartado).ok()) apartado = {};
  if (family != s.MNUMERO || decl != ElementState::Declarant(s) || number != st.MELEMENTO ||
      apartado != st.MAPARTADO)
    return false;
  if (r.clave != st.loaded_clave || r.texto != st.loaded_texto || r.valor != st.loaded_valor)
    return false;
  // The amounts that were loaded (a section may save more than it read).
  const size_t known = std::min(st.loaded_values.size(), static_cast<size_t>(n));
  for (size_t i = 0; i < known; ++i)
    if (r.values[i] != st.loaded_values[i]) return false;
  return true;
}

void RememberLoaded(const Table& t, ElementState& st, int base, int n) {
  store::ItemRecord r;
  if (!store::ReadItem(t, base, n, &r).ok()) return;
  st.loaded_clave = r.clave;
  st.loaded_texto = r.texto;
  st.loaded_valor = r.valor;
  st.loaded_values = r.values;
}

void F_GRUPO(Shell& sh, ElementState& st) {
  if (sh.MPASA == "+" || st.MELIMINA != "-") {
    ClearGets(sh);  // only shown
    return;
  }
  SetKey(sh, key::kEscape, F_ESCAREN);
  console::ReadResult r = ReadGets(sh);
  SetKey(sh, key::kEscape, nullptr);
  st.last_key = r.last_key;
  if (r.end == ReadEnd::kInputEnded) {  // nobody left at the keyboard: abandon
    sh.MPASA = "+";
    st.last_key = key::kEscape;
  }
}

void F_ESCAREN(Shell& sh, Form& form) {
  sh.MPASA = "+";
  form.End();
}

bool F_ELIMINA(Shell& sh, ElementState& st, Form& form, int first_piece) {
  SetKey(sh, CharKey('+'), nullptr);
  if (sh.MPASA == "-" && IsBlank(st.Piece(first_piece)) && st.MELIMINA == "-") {
    for (size_t i = 0; i < st.A_TEXTOELE.size(); ++i)
      if (static_cast<int>(i) + 1 != first_piece)
        st.A_TEXTOELE[i].assign(std::max<size_t>(st.A_TEXTOELE[i].size(), 1), ' ');
    for (Money& m : st.A_ELEMENTO.values()) m = Money();
    st.MELIMINA = "+";
    sh.con.Restore(sh.MPANTAENTR);
    form.End();
  }
  return true;
}

// ---- Finishing --------------------------------------------------------------------------

bool F_FINALELE(Shell& sh, ElementState& st, int base, int n, int first_piece) {
  F_GRUPO(sh, st);
  const bool is_new = st.MREGISELE == 0;
  if (st.last_key == key::kEscape) {
    if (is_new) st.MELEMENTO = 0;
    return true;
  }
  if (sh.MPASA == "-") {
    // A wealth item's text is laid out by its class: it is kept as it is.
    std::string& key_piece = st.Piece(first_piece);
    if (IsBlank(st.MCLAVE)) key_piece = store::LeftAlign(key_piece, key_piece.size());
    st.MTEXTO = store::JoinText(st.MAPARTADO, st.A_TEXTOELE);
  }
  if (st.MELIMINA == "+") {
    st.MELIMINA = ".";
    return false;
  }
  if (st.MELIMINA == ".") st.MELIMINA = "-";
  F_CORRECTO(sh, " +-");
  if (sh.s.MOPCION == "+") return false;
  if (sh.s.MOPCION == "-" || sh.MPASA == "+") {
    if (is_new) st.MELEMENTO = 0;
    return true;
  }
  if (is_new && (st.MTEXTO.empty() || st.MTEXTO[0] == ' ')) return true;  // no description: nothing
  return Save(sh, st, base, n);
}

namespace {

// Steps 6 to 10 of the finishing: the record appended or rewritten (or
// deleted), the group's first record kept, the head record marked.
bool Save(Shell& sh, ElementState& st, int base, int n) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  const bool is_new = st.MREGISELE == 0;
  const bool blank = st.MTEXTO.empty() || st.MTEXTO[0] == ' ';
  // Everything is checked before the record is touched, so that a value
  // that cannot be stored leaves the record as it was.
  bool fits = FitsValor(st.MVALOR);
  for (int i = 1; i <= n; ++i) fits = fits && FitsValor(st.A_ELEMENTO.at(i));
  if (!fits) {
    SaveFailed(sh, st);
    return true;
  }
  Table* t = Items(sh);
  if (!t) return true;
  Status w;
  if (is_new) {
    if (const Status added = ADDREC(sh, 0); !added.ok()) {
      LockFailed(sh, st, added);
      return true;
    }
    w = t->PutNumber("RENTANUM", s.MNUMERO);
    if (w.ok()) w = t->PutNumber("DECLANUM", ElementState::Declarant(s));
    if (w.ok()) w = t->PutNumber("ELEMENTO", st.MNUEVOELE + 1);
  } else {
    if (!t->GoTo(st.MREGISELE).ok() || t->Eof()) {
      SaveFailed(sh, st);
      return true;
    }
    if (const Status locked = RECLOCK(sh, 0); !locked.ok()) {
      LockFailed(sh, st, locked);
      return true;
    }
    if (!StillAsLoaded(*t, s, st, base, n)) {
      // Another workstation changed or deleted the record since it was
      // loaded (the wealth screens share it): it is left as it is now.
      IgnoreInCleanup(t->Unlock());
      st.message = u8" ¡ CAMBIADO EN OTRO PUESTO: NO GRABADO !"_cp;
      s.MOPCION = "-";
      return true;
    }
  }
  if (w.ok()) w = t->PutString("APARTADO", st.MAPARTADO);
  if (w.ok()) w = t->PutString("CLAVE", store::F_ADAPPA(st.MCLAVE));
  if (w.ok()) w = t->PutString("TEXTO", st.MTEXTO);
  if (w.ok()) w = t->PutNumberScaled("VALOR", 2, st.MVALOR.cents());
  for (int i = 1; i <= n && w.ok(); ++i)
    w = t->PutNumberScaled(base + i, 2, st.A_ELEMENTO.at(i).cents());
  if (w.ok() && blank) w = t->Delete();
  if (w.ok()) w = t->Commit();
  const uint32_t rec = t->RecNo();
  if (!w.ok()) {
    t->Revert();  // nothing of a change that failed half-way is written
    if (is_new) {  // the blank record appended is no element: take it away
      IgnoreInCleanup(t->Delete());
      IgnoreInCleanup(t->Commit());
    }
    IgnoreInCleanup(t->Unlock());
    SaveFailed(sh, st);
    return true;
  }
  IgnoreInCleanup(t->Unlock());
  if (is_new) {
    ++st.MNUEVOELE;
    if (s.MREGIS == 0) s.MREGIS = rec;
    st.MREGISELE = rec;
    st.MELEMENTO = st.MNUEVOELE;
    ++st.MLISTAELE;
  }
  if (blank) {
    if (rec == s.MREGIS) s.MREGIS = store::FirstOfGroup(*t, st.MAMBITO);
    st.MREGISELE = 0;
  }
  // The group's first record stays the first in index order.
  if (s.MREGIS != 0 && t->GoTo(s.MREGIS).ok() && t->Skip(-1).ok() && !t->Bof() &&
      t->CurrentKey().compare(0, st.MAMBITO.size(), st.MAMBITO) == 0)
    s.MREGIS = store::FirstOfGroup(*t, st.MAMBITO);
  // The family's returns must be finished again.
  areas.Select(store::kAreaLista);
  Table* head = areas.Current();
  if (head && head->GoTo(s.MREGISLIS).ok() && !head->Eof()) {
    Status m = RECLOCK(sh, 0);
    if (!m.ok() && !m.IsLocked()) ShowFailure(sh, m);
    std::string patimpres;
    if (m.ok()) m = head->GetString(store::field::kPatimpres, &patimpres);
    if (m.ok()) m = head->PutString(store::field::kPatimpres, store::PatimpresAfterSave(patimpres, st.MCLAVE));
    if (m.ok()) m = head->Commit();
    const Status released = head->Unlock();
    if (m.ok()) m = released;
    if (!m.ok()) st.message = u8" ¡ NO SE HA PODIDO MARCAR LA FAMILIA !"_cp;
  }
  const int decl = ElementState::Declarant(s);
  if (decl == 0) {
    if (head) IgnoreInCleanup(head->GoTo(s.MREGISLIS));
  } else {
    store::GotoDeclarant(areas, s.MNUMERO, decl);
  }
  areas.Select(store::kAreaRenta);
  if (s.mem.MMEMDOS == "-") {
    if (const Status flushed = areas.FlushAll(true); !flushed.ok()) ShowFailure(sh, flushed);
  }
  st.MGUARDA = "+";
  return true;
}

}  // namespace

// ---- Import ------------------------------------------------------------------------------

bool F_IMPORTAR(Shell& sh, ElementState& st) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  const std::string file = store::ExportTableFor(st.MAPARTADO);
  F_ABRECUAD(sh, 5, 27, 16, 53, " IMPORTAR DATOS ");
  auto leave = [&](bool opened) {
    if (opened) IgnoreInCleanup(areas.Close(store::kAreaExport));
    areas.Select(store::kAreaRenta);
    F_CIERCUAD(sh);
    return false;
  };
  Status open = file.empty() ? Status::NotFound("no export for " + st.MAPARTADO)
                             : areas.Use(store::kAreaExport, os::JoinPath(s.data_dir, file), "",
                                         table::OpenMode::kShared);
  if (!open.ok()) {
    if (open.IsNotFound()) {
      Say(sh, 9, 29, "NO EXISTE EL FICHERO");
      Say(sh, 10, 29, "DE IMPORTACION.");
    } else {
      Say(sh, 9, 29, "FICHERO DE IMPORTACION");
      Say(sh, 10, 29, u8"DAÑADO."_cp);
    }
    Say(sh, 12, 29, "Pulse una tecla");
    Beep(sh);
    Beep(sh);
    sh.con.GetKey();
    return leave(false);
  }
  Table* exp = areas.Current();
  Say(sh, 9, 29, u8"Indique el Número del"_cp);
  Say(sh, 10, 29, "Declarante en el otro");
  Say(sh, 11, 29, "Programa de Origen");
  store::ExportRecord found;
  for (;;) {
    sh.env.confirm = false;
    SetKey(sh, CharKey('-'), F_SETMENU);
    Beep(sh);
    Blank(sh, 15, 28, 15, 52);
    Say(sh, 15, 28, u8"¿ NUMERO ?       (-) Salir"_cp);
    int number = 0;
    const bool ended =
        ReadOneField(sh, 15, 39, &number, "9999", "MNUMERO", [&number](Form&) {
          return number >= 1 && number <= 9998;
        }).end == ReadEnd::kInputEnded;
    SetKey(sh, CharKey('-'), nullptr);
    ConfirmFromSettings(sh);
    Blank(sh, 13, 28, 13, 52);
    if (ended || number == -1) return leave(true);
    Status st_find = store::FindExport(*exp, number, &found);
    if (st_find.ok()) break;
    Say(sh, 13, 29, st_find.IsNotFound() ? u8"¡ NO EXISTE !"_cp : u8"¡ DATOS ERRONEOS !"_cp);
  }
  st.MELEMENTO = st.MNUEVOELE + 1;
  st.MCLAVE = "  ";
  st.MTEXTO = store::NormaliseImportText(st.MAPARTADO, found.texto);
  st.MVALOR = st.MVALORANT = Money();
  st.A_ELEMENTO.values().assign(found.amounts.begin(), found.amounts.end());
  // A new element: nothing of it is in the totals yet, so the whole of it
  // is the difference the summary adds.
  st.A_ELEANTE.Reset(store::kExportAmounts);
  leave(true);
  return true;
}

// ---- Table-described sections ------------------------------------------------------------

Money MaskLimit(std::string_view mask) {
  int whole = 0, decimals = 0;
  bool point = false;
  for (char c : mask) {
    if (c == '.') point = true;
    else if (c == '9' || c == '#' || c == '*') (point ? decimals : whole)++;
  }
  int64_t cents = 0;
  for (int i = 0; i < whole; ++i) cents = cents * 10 + 9;
  cents *= 100;
  int64_t frac = 0;
  for (int i = 0; i < decimals && i < 2; ++i) frac = frac * 10 + 9;
  for (int i = decimals; i < 2; ++i) frac *= 10;
  return Money::FromCents(cents + frac);
}

Field& AddElementField(Shell& sh, ElementState& st, const SectionOps& ops, const ElementField& f) {
  console::Binding var;
  std::string name;
  if (f.piece > 0) {
    var = &st.Piece(f.piece);
    name = "A_TEXTOELE[" + std::to_string(f.piece) + "]";
  } else {
    var = &st.A_ELEMENTO[f.amount];
    name = "A_ELEMENTO[" + std::to_string(f.amount) + "]";
  }
  const std::string help = Cp850(f.help);
  const bool amount = f.piece == 0;
  console::Check when = [&sh, help, amount](Form&) { return F_WHEN(sh, amount ? 4 : 1, help); };
  console::Check valid;
  const SectionOps* o = &ops;
  const ElementField* fd = &f;
  if (f.piece > 0 && f.piece == ops.first_piece) {
    valid = [&sh, &st, o](Form& form) { return F_ELIMINA(sh, st, form, o->first_piece); };
  } else if (f.piece > 0) {
    valid = [&sh, &st, o, fd](Form& form) {
      if (fd->accepted && !F_MENU(sh, st.Piece(fd->piece), fd->accepted)) return false;
      return o->check ? o->check(sh, st, form, *fd) : true;
    };
  } else {
    const Money limit = f.max.is_zero() ? MaskLimit(f.mask) : f.max;
    valid = [&sh, &st, o, fd, limit](Form& form) {
      const Money v = st.A_ELEMENTO[fd->amount];
      if (v > limit || v > MaskLimit(fd->mask) || (v < Money() && !fd->negative)) {
        Beep(sh);
        return false;
      }
      SetKey(sh, CharKey('+'), nullptr);  // the calculator key of the field just left
      return o->check ? o->check(sh, st, form, *fd) : true;
    };
  }
  Field& added = F_GET(sh, f.row, f.col, name, var, f.mask, when, valid);
  added.allow_negative = amount && f.negative;
  return added;
}

void ShowSummary(Shell& sh, ElementState& st, const SectionOps& ops, bool after_element) {
  if (st.A_SUM.size() < ops.amounts) st.A_SUM.values().resize(static_cast<size_t>(ops.amounts));
  if (after_element && sh.s.MOPCION == " " && sh.MPASA == "-") {
    const int count = std::min(ops.difference_count > 0 ? ops.difference_count : ops.amounts,
                               st.A_SUM.size());
    for (int i = 1; i <= count; ++i) st.A_SUM[i] += st.A_ELEMENTO.at(i) - st.A_ELEANTE.at(i);
  }
  if (ops.heading_clear_from > 0) Blank(sh, 5, ops.heading_clear_from, 5, 78);
  const std::string lead = ops.heading_blank ? " " : "";
  Say(sh, 5, ops.heading_col, lead + (sh.s.MREGIS == 0 ? "NINGUNO" : "RESUMEN DE TODOS"));
  if (ops.show_totals) ops.show_totals(sh, st);
}

void RunElementScreen(Shell& sh, ElementState& st, const SectionOps& ops) {
  Items(sh);
  if (sh.MPASA == " ") {
    F_SUMAS(sh, st, ops.amounts);
    ShowSummary(sh, st, ops, false);
    return;
  }
  st.MELIMINA = "-";
  if (!F_INICIELE(sh, st, kBase, ops.amounts)) {
    sh.con.Restore(sh.MPANTAENTR);
    ShowSummary(sh, st, ops, false);
    return;
  }
  // An element always has the section's amounts, whatever was loaded.
  st.A_ELEMENTO.values().resize(static_cast<size_t>(ops.amounts));
  st.A_ELEANTE.values().resize(static_cast<size_t>(ops.amounts));
  if (ops.on_load) ops.on_load(sh, st);
  int last = 0;
  for (const auto& f : ops.fields) last = std::max(last, f.group);
  for (;;) {
    st.A_TEXTOELE = store::SplitText(st.MTEXTO, ops.text);
    Say(sh, 5, ops.number_col, Num3(st.MELEMENTO));
    for (int g = 1; g <= last; ++g) {
      for (const auto& f : ops.fields)
        if (f.group == g) AddElementField(sh, st, ops, f);
      if (g < last) F_GRUPO(sh, st);
    }
    if ((sh.MPASA == "+" || st.MELIMINA != "-") && ops.show_computed) ops.show_computed(sh, st);
    if (F_FINALELE(sh, st, kBase, ops.amounts, ops.first_piece)) break;
    sh.MPASA = "-";
  }
  sh.con.Restore(sh.MPANTAENTR);
  ShowSummary(sh, st, ops, true);
}

}  // namespace declarix::shell
