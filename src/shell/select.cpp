#include "shell/select.h"

#include <cstdio>

#include "base/text.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::shell {

using namespace cp850_literals;
using console::Field;
using console::ReadEnd;
using table::Table;
namespace key = console::key;

namespace {

bool BeginsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

void BindNumberKeys(Shell& sh, bool bind) {
  for (char c : {'+', '-', '.'})
    SetKey(sh, console::CharKey(c), bind ? std::function<void(Shell&, Form&)>(F_SETMENU) : nullptr);
}

std::string Num3(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d", n % 1000);
  return buf;
}

}  // namespace

std::string F_DECLA(std::string_view keys) {
  std::string out;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i) out += '/';
    out += keys[i];
  }
  return out;
}

std::string DeclarantKeys(bool spouse, const std::string child_flags[6]) {
  std::string keys = spouse ? "012" : "1";
  for (int n = 1; n <= 6; ++n)
    if (child_flags[n - 1] == "+") keys += static_cast<char>('0' + n + 2);
  return keys;
}

int ArchiveNumber(std::string_view r) {
  size_t i = 0;
  while (i < r.size() && r[i] == ' ') ++i;
  int n = 0;
  while (i < r.size() && r[i] >= '0' && r[i] <= '9') n = n * 10 + (r[i++] - '0');
  return n;
}

bool AskFamilyNumber(Shell& sh) {
  Session& s = sh.s;
  sh.env.confirm = false;
  BindNumberKeys(sh, true);
  Beep(sh);
  Blank(sh, 23, 1, 23, 78);
  Say(sh, 23, 4, u8"¿ FAMILIA ?       (.) Buscar / (-) Salir / "_cp + s.MMENSAJE);
  int number = s.MNUMERO;
  console::ReadResult rr = ReadOneField(sh, 23, 17, &number, "999", "MNUMERO",
                                        [&number](Form&) { return number > 0 && number < 999; });
  BindNumberKeys(sh, false);
  ConfirmFromSettings(sh);
  if (rr.end == ReadEnd::kInputEnded) {  // nobody left to answer: leave as it is
    s.MNUMERO = 0;
    return false;
  }
  if (sh.search_window_open) {
    F_CIERCUAD(sh);
    sh.search_window_open = false;
  }
  Blank(sh, 23, 1, 23, 78);
  if (number == -1) {
    Blank(sh, 1, 1, 1, 78);
    s.MNUMERO = 0;
    s.MMENSAJE = "";
    return false;
  }
  s.MNUMERO = number;
  return true;
}

std::string F_RENTA(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  s.MNOMBRE = std::string(35, ' ');
  const bool offers_new = BeginsWith(s.MMENSAJE, "(+)");
  for (;;) {
    if (!AskFamilyNumber(sh)) return "-";
    const int number = s.MNUMERO;
    if (number == 0) {
      F_LOCA(sh);
      s.MMENSAJE = offers_new ? "(+) Alta " : "ELIJA DECLARACION";
      continue;
    }
    if (number == 999) return "+";
    areas.Select(store::kAreaLista);
    Table* t = areas.Current();
    auto refuse = [&](const char8_t* with_new, const char8_t* plain) {
      s.MMENSAJE = offers_new ? Cp850(with_new) : Cp850(plain);
    };
    // "Does not exist" only when the table agrees; a damaged index is
    // rebuilt (and said) or named.
    bool exists = false;
    const Status found = store::FindFamily(areas, number, &exists);
    std::vector<std::string> mended = store::RepairNotes(areas);
    if (!found.ok()) mended.push_back(store::DamageText(found));
    for (const std::string& note : mended) {
      Beep(sh);
      Blank(sh, 23, 1, 23, 78);
      Say(sh, 23, 4, (note + " Pulse una tecla").substr(0, 75));
      sh.con.GetKey();
    }
    if (!found.ok()) continue;
    if (!exists) {
      refuse(u8"(+) Alta  ¡ NO EXISTE !", u8" ¡ NO EXISTE !");
      continue;
    }
    if (ArchiveNumber(store::FieldText(t, store::field::kRenimpres)) >= 1) {
      refuse(u8"(+) Alta  ¡ GUARDADA !", u8" ¡ DECLARACION GUARDADA !");
      continue;
    }
    // The reservation: one attempt at the head record's lock, and the mark
    // tested and written under it; a mark left by a workstation that ended
    // is cleared on the way.
    bool stale = false;
    if (!store::TakeFamily(*t, &stale).ok()) {
      refuse(u8"(+) Alta  ¡ RESERVADA !", u8" ¡ DECLARACION RESERVADA !");
      continue;
    }
    const uint32_t head = t->RecNo();
    s.MREGISLIS = head;
    store::FieldReader family(t);
    s.MNOMBRE = family.Text("DECLANOM");
    s.MCOMUNIDAD = static_cast<int>(family.Number("COMUNIDAD"));
    const Date period = family.DateOf("PERIODO");
    s.MPERITRA = period.empty() ? s.MRENPERFIN : period;
    std::string children[store::lista::kChildren];
    for (int n = 1; n <= store::lista::kChildren; ++n)
      children[n - 1] = family.Text(store::lista::ChildLineField(n, store::lista::ChildLine::kCla));
    const bool spouse = family.Text("CONYUCLA") == "+";
    s.MMENUDECLA = DeclarantKeys(spouse, children);
    s.MCONYUCOM = s.MCOMUNIDAD;
    Status damaged = family.status();
    if (spouse && store::GotoDeclarant(areas, number, 2)) {
      store::FieldReader partner(t);
      const int region = static_cast<int>(partner.Number("COMUNIDAD"));
      if (damaged.ok()) damaged = partner.status();
      if (region != 0) s.MCONYUCOM = region;
    }
    IgnoreInCleanup(t->GoTo(head));
    // A damaged record of the family is said, and the family given back.
    if (!damaged.ok()) {
      ReleaseFamily(sh);
      s.MREGISLIS = 0;
      ShowFailure(sh, damaged);
      s.MMENSAJE = "";
      continue;
    }
    ShowFamilyLine(sh);
    s.MMENSAJE = stale ? kMsgStaleCleared : "";
    return s.MOPCION;
  }
}

void F_LOCA(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  s.MNOMBRE = std::string(35, ' ');
  F_ABRECUAD(sh, 8, 35, 22, 79, " LOCALIZACION DE DECLARANTES ");
  sh.search_window_open = true;
  Beep(sh);
  Say(sh, 11, 43, "PRIMEROS DIGITOS A BUSCAR");
  Say(sh, 12, 36, "Declar.Nombre ");
  {
    Form form(sh.con, sh.env);
    Field f;
    f.row = 13;
    f.col = 43;
    f.var = &s.MNOMBRE;
    f.picture = std::string(35, '!');
    f.name = "MNOMBRE";
    form.Add(std::move(f));
    if (form.Read().end == ReadEnd::kInputEnded) return;
  }
  const std::string wanted = RTrim(s.MNOMBRE);
  areas.Select(store::kAreaLista);
  Table* t = areas.Current();
  int row = 15, shown = 0;
  bool stop = false;
  for (Status st = t->GoTop(); st.ok() && !t->Eof() && !stop; st = t->Skip(1)) {
    store::FieldReader r(t);
    const int64_t family = r.Number("RENTANUM"), decl = r.Number("DECLANUM");
    if (!r.ok() || decl == 0 || !BeginsWith(r.Text("DECLANOM"), wanted)) continue;
    if (shown == 5) {
      // A full page: ask before the next one.
      Beep(sh);
      Say(sh, 21, 40, u8"¿ CONTINUAR ? [ ]  [-] Salir"_cp);
      std::string answer = " ";
      if (!ReadKeyField(sh, 21, 55, &answer, " -") || answer != " ") {
        stop = true;
        break;
      }
      Blank(sh, 15, 36, 19, 78);
      row = 15;
      shown = 0;
    }
    Say(sh, row, 37, Num3(static_cast<int>(family)));
    Say(sh, row, 40, "/");
    Say(sh, row, 41, std::to_string(decl % 10));
    Say(sh, row, 43, store::FieldText(t, "DECLANOM"));
    ++row;
    ++shown;
  }
  if (!stop) {
    if (shown == 0) {
      Say(sh, 15, 43, u8"¡ NO HAY DECLARANTES !"_cp);
      Blank(sh, 16, 36, 19, 78);
    } else if (row <= 19) {
      Blank(sh, row, 36, 19, 78);
    }
  }
  Blank(sh, 21, 36, 21, 78);
}

bool F_LOCADECL(Shell& sh, std::string_view section) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  const int remembered = areas.CurrentArea();
  areas.Select(store::kAreaLista);
  Table* t = areas.Current();
  IgnoreInCleanup(t->GoTo(s.MREGISLIS));
  F_ABRECUAD(sh, 7, 35, 22, 79, " TABLA DE DECLARANTES ");
  Beep(sh);
  Say(sh, 10, 36, "Declar.Nombre ");
  Table* items = areas.At(store::kAreaRenta);
  const bool marks = section != "xx";
  auto has_items = [&](int decl) {
    if (!items || items->Order() != store::kOrderFamilyDeclSection) return false;
    std::string k = store::DeclarantKey(s.MNUMERO, decl) + std::string(section);
    return items->Seek(k).ok() && items->Found();
  };
  int row = 11;
  if (s.MMENUVAL.find('0') != std::string::npos) {
    Say(sh, 11, 41, "0 MATRIMONIO EN CONJUNTO");
    if (marks && has_items(0)) Say(sh, 11, 39, "->");
    ++row;
  }
  for (Status st = t->Skip(1); st.ok() && !t->Eof() && row <= 19; st = t->Skip(1)) {
    store::FieldReader r(t);
    const int64_t family = r.Number("RENTANUM");
    const int decl = static_cast<int>(r.Number("DECLANUM"));
    if (!r.ok() || family != s.MNUMERO) break;
    Say(sh, row, 41, std::to_string(decl % 10));
    Say(sh, row, 43, store::FieldText(t, "DECLANOM"));
    if (marks && has_items(decl)) Say(sh, row, 39, "->");
    ++row;
  }
  if (row <= 19) Blank(sh, row, 36, 19, 78);
  areas.Select(remembered);
  s.MDECLAR = " ";
  return false;
}

namespace {

std::string Perce(Shell& sh, Table* head, char k) {
  switch (k) {
    case '0': return "MATRIM.";
    case '1': return "DECLAR.";
    case '2': return "CONYUG.";
    default: {
      int n = k - '0' - 2;
      return store::FieldText(head,
                              store::lista::ChildLineField(n, store::lista::ChildLine::kPar)) +
             " " + std::to_string(n);
    }
  }
}

}  // namespace

bool F_DECLARAN(Shell& sh, std::string_view section) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  const int remembered = areas.CurrentArea();
  areas.Select(store::kAreaLista);
  Table* t = areas.Current();
  ShowFamilyLine(sh);
  if (!sh.MPANTAENTR.empty()) sh.con.Restore(sh.MPANTAENTR);
  Beep(sh);
  sh.env.confirm = false;
  bool table_open = false;
  for (;;) {
    Blank(sh, 23, 1, 23, 78);
    Say(sh, 23, 4, u8"¿DECLARANTE?  [ ]  [.] Buscar /[-] Salir "_cp + s.MMENSAJE);
    s.MDECLAR = " ";
    const bool ended = !ReadKeyField(sh, 23, 19, &s.MDECLAR, ".-" + s.MMENUVAL, "MDECLAR");
    if (table_open) {
      F_CIERCUAD(sh);
      table_open = false;
    }
    if (ended) s.MDECLAR = "-";
    if (s.MDECLAR == ".") {
      F_LOCADECL(sh, section);
      table_open = true;
      continue;
    }
    break;
  }
  ConfirmFromSettings(sh);
  if (s.MDECLAR == "-") {
    areas.Select(remembered);
    return true;
  }
  const char k = s.MDECLAR[0];
  IgnoreInCleanup(t->GoTo(s.MREGISLIS));
  s.MPERCE = Perce(sh, t, k);
  std::string name = s.MNOMBRE;
  if (k != '0') {
    if (store::GotoDeclarant(areas, s.MNUMERO, k - '0')) name = store::FieldText(t, "DECLANOM");
  }
  s.MMENSAJE = "/ [" + F_DECLA(s.MMENUVAL) + "] Declarantes";
  Blank(sh, 1, 1, 1, 78);
  Say(sh, 1, 4, "Declarante : ");
  Say(sh, 1, 17, Num3(s.MNUMERO));
  Say(sh, 1, 20, "/" + std::string(1, k) + ".- " + s.MPERCE + ": " + name);
  areas.Select(remembered);
  return true;
}

}  // namespace declarix::shell
