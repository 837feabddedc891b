#include "office/maintenance.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/text.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/os/printer.h"
#include "platform/table/reclock.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/select.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {

using namespace cp850_literals;
using shell::Beep;
using shell::Blank;
using shell::Message;
using shell::Say;
using shell::Shell;
using table::Table;

namespace {

// Every lock released and the exclusive use of the tables given back.
void ReleaseAll(Shell& sh) {
  table::EndMaintenance(*sh.s.areas);
  sh.s.areas->Select(store::kAreaLista);
}


// "¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir": true for "+".
bool AskContinue(Shell& sh, std::string_view text) {
  sh.env.confirm = false;
  Beep(sh);
  Message(sh, text);
  std::string answer = " ";
  bool answered = shell::ReadKeyField(sh, 23, 19, &answer, "+-");
  shell::ConfirmFromSettings(sh);
  return answered && answer == "+";
}

// The exclusive-use check of the operations that rewrite tables: every
// other workstation (and command) must have left the program.
bool TakeTables(Shell& sh) {
  const Status st = table::LockMaintenanceTables(*sh.s.areas);
  if (st.ok()) return true;
  ReleaseAll(sh);
  if (!st.IsLocked()) {
    shell::ShowFailure(sh, st);  // the lock system failed: not another user
    return false;
  }
  Beep(sh);
  Message(sh, table::kMsgOtroUsuarioRed);
  sh.con.GetKey();
  return false;
}

void Lines(Shell& sh, int col, std::initializer_list<std::pair<int, const char8_t*>> lines) {
  for (const auto& [row, text] : lines) Say(sh, row, col, Cp850(text));
}

// A failure while rewriting: said on row 23, the operator presses a key.
void Failed(Shell& sh, const Status& s) {
  Beep(sh);
  std::string text = u8"¡ ERROR: "_cp + s.message();
  if (text.size() > 74) text.resize(74);
  Message(sh, text);
  sh.con.GetKey();
}

void FlushIfAsked(Shell& sh) {
  if (sh.s.mem.MMEMDOS != "-") return;
  if (const Status st = sh.s.areas->FlushAll(true); !st.ok()) Failed(sh, st);
}

// The warning page of an option and its "¿ CONTINUAR ?" question; false
// (every lock released) unless the operator answered "+".
bool WarnAndAsk(Shell& sh, std::string_view title,
                std::initializer_list<std::pair<int, const char8_t*>> lines) {
  shell::F_CENTRA(sh, 3, 1, 78, title);
  Lines(sh, 17, lines);
  if (AskContinue(sh, u8"¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir"_cp)) return true;
  ReleaseAll(sh);
  return false;
}

}  // namespace

void RestoreIndexes(Shell& sh) {
  table::WorkAreas& areas = *sh.s.areas;
  if (!TakeTables(sh)) return;
  if (!WarnAndAsk(sh, " 5.1.- RESTAURAR INDICES ",
        {{8, u8"¡ ATENCION ! con esta opción se restauran"},
         {9, u8"             todos los ficheros Indice que"},
         {10, u8"             el programa necesita para un"},
         {11, u8"             correcto funcionamiento."},
         {13, u8"IMPORTANTE : esta opción es conveniente"},
         {14, u8"             realizarla siempre que se haya"},
         {15, u8"             salido del programa sin seguir"},
         {16, u8"             el orden de los menús."}}))
    return;
  Message(sh, "PROCESANDO . . .");
  sh.con.Refresh();
  Status s;
  for (int area : {store::kAreaTexto, store::kAreaRenta, store::kAreaLista}) {
    Table* t = areas.At(area);
    if (t && s.ok()) s = t->Reindex();
  }
  if (s.ok()) s = areas.At(store::kAreaRenta)->SetOrder(store::kOrderFamilyDeclSection);
  // Every reservation and batch-print mark is cleared.
  Table* lista = areas.At(store::kAreaLista);
  if (s.ok()) {
    lista->SetDeletedVisible(true);
    for (uint32_t r = 1; s.ok() && r <= lista->RecCount(); ++r) {
      s = lista->GoTo(r);
      if (s.ok()) s = lista->PutString(store::field::kCaracter, store::kFree);
      if (s.ok()) s = lista->Commit();
    }
    lista->SetDeletedVisible(areas.DeletedVisible());
  }
  if (!s.ok()) Failed(sh, s);
  ReleaseAll(sh);
  FlushIfAsked(sh);
}

void DeleteFamily(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  if (!TakeTables(sh)) return;
  shell::F_CENTRA(sh, 3, 1, 78, " 5.3.- ELIMINAR UNA DECLARACION ");
  Lines(sh, 17,
        {{8, u8"¡ ATENCION ! con esta opción se elimina"},
         {9, u8"             del fichero la Declaración"},
         {10, u8"             que especifique. El número"},
         {11, u8"             eliminado no se podrá uti-"},
         {12, u8"             lizar hasta el ejercicio"},
         {13, u8"             siguiente."}});
  s.MMENSAJE = "ELIJA DECLARACION A ELIMINAR";
  Table* lista = areas.At(store::kAreaLista);
  for (;;) {
    areas.Select(store::kAreaLista);
    s.MNUMERO = 0;
    if (!shell::AskFamilyNumber(sh)) {  // "-", or no more keys
      s.MMENSAJE = "";
      ReleaseAll(sh);
      return;
    }
    if (s.MNUMERO == 0 || s.MNUMERO == 999) {
      if (s.MNUMERO == 0) shell::F_LOCA(sh);
      s.MMENSAJE = "ELIJA DECLARACION A ELIMINAR";
      continue;
    }
    if (!store::SeekFamily(areas, s.MNUMERO)) {
      s.MMENSAJE = u8" ¡ NO EXISTE !"_cp;
      continue;
    }
    std::string name, renimpres, patimpres;
    if (!lista->GetString("DECLANOM", &name).ok()) name = {};
    if (!lista->GetString(store::field::kRenimpres, &renimpres).ok()) renimpres = {};
    if (!lista->GetString(store::field::kPatimpres, &patimpres).ok()) patimpres = {};
    Blank(sh, 1, 1, 1, 78);
    char num[8];
    std::snprintf(num, sizeof num, "%3d", s.MNUMERO);
    Say(sh, 1, 4, "Familia    : ");
    Say(sh, 1, 17, num);
    Say(sh, 1, 22, name);
    const int archived = std::max(shell::ArchiveNumber(renimpres), shell::ArchiveNumber(patimpres));
    if (archived >= 1) {
      s.MMENSAJE = u8" ¡ ESTA GUARDADA !"_cp;
      Say(sh, 19, 18,
          u8"Está en el disquete con A:RENTA_"_cp +
              std::to_string(shell::ArchiveNumber(renimpres)) + ".DBF");
      continue;
    }
    break;
  }
  s.MMENSAJE = "";
  if (!AskContinue(sh, u8"¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir "_cp)) {
    ReleaseAll(sh);
    return;
  }
  Message(sh, "PROCESANDO . . .");
  const int family = s.MNUMERO;
  Status st;
  // Items first, then the register; the records stay in the files (deleted),
  // so the number remains taken.
  Table* items = areas.At(store::kAreaRenta);
  st = items->Seek(store::FamilyKey(family));
  while (st.ok() && !items->Eof()) {
    int64_t n = 0;
    if (!items->GetNumber("RENTANUM", &n).ok()) n = {};
    if (n != family) break;
    st = items->Delete();
    if (st.ok()) st = items->Commit();
    if (st.ok()) st = items->Skip(1);
  }
  if (st.ok()) st = lista->SeekNumber(family);
  while (st.ok() && !lista->Eof()) {
    int64_t n = 0;
    if (!lista->GetNumber("RENTANUM", &n).ok()) n = {};
    if (n != family) break;
    st = lista->Delete();
    if (st.ok()) st = lista->Commit();
    if (st.ok()) st = lista->Skip(1);
  }
  if (!st.ok()) Failed(sh, st);
  s.MNUMERO = 0;
  Blank(sh, 1, 1, 1, 78);
  ReleaseAll(sh);
  FlushIfAsked(sh);
}

namespace {

// The configuration form: labels at column 11, fields at column 32.
struct ConfigValues {
  Date fecha;
  std::string puerto, impwin, dirwin, impre, sound, confir, factur, refer, solo1, copia, lengu;
  int mlong = 66, cursor = 1;
};

void ConfigLabels(Shell& sh) {
  Lines(sh, 11,
        {{5, u8"Impresora (LPT1)   : "},
         {6, u8"Fecha de Trabajo   : "},
         {7, u8"Impresión de Listados"},
         {8, u8"en programa Windows:    ([+] Sí /[-] Impresión en LPT1)"},
         {9, u8"Ruta\\programa Wind.:"},
         {10, u8"Comprobar el Estado"},
         {11, u8"de Impresora LPT1  :    (+/-) En Visualiz./Listados LPT1"},
         {12, u8"Tamaño de Página   :    (72/66) En Visualiz./Listados LPT1"},
         {13, u8"Avisos Sonoros     :    (+/-)"},
         {14, u8"Confirmar Entradas :    (+/-)"},
         {15, u8"Tipo de Cursor     :    (1='_'/2='▄'/3='█'/4='▀')"},
         {16, u8"Facturar al Acabar :    (+/-)"},
         {17, u8"PDF nombre Fichero :    (+/-) Imprime en 1ª página"},
         {18, u8"PDF Impresión única:    (+/-) Una declaración cada vez 2.7 y 3.5"},
         {19, u8"PDF Imprimir copia :    (+/-) Copia en impresión directa 1.8"},
         {20, u8"PDF lengua autonóm.:    (E)spañol-Castellano /(C)atalán"}});
  Say(sh, 21, 35, u8"(G)allego /(V)alenciano"_cp);
}

// Adds the fields; `read` false only shows them.
bool ConfigForm(Shell& sh, ConfigValues& v, bool read) {
  console::Form form(sh.con, sh.env);
  auto flag = [&](int row, std::string* var, const char* name, std::string allowed,
                  const char* picture = "#") {
    console::Field f;
    f.row = row;
    f.col = 32;
    f.var = var;
    f.picture = picture;
    f.name = name;
    f.valid = [&sh, var, allowed](console::Form&) { return shell::F_MENU(sh, *var, allowed); };
    form.Add(std::move(f));
  };
  // The printer: a device path or one program word (its name is never a
  // command line).
  auto one_word = [&sh](const std::string& value) {
    std::string program;
    if (os::CheckProgramName(value, &program).ok()) return true;
    Beep(sh);
    return false;
  };
  {
    console::Field f;
    f.row = 5;
    f.col = 32;
    f.var = &v.puerto;
    f.picture = "@";
    f.name = "MMEMPUERTO";
    f.width = static_cast<int>(v.puerto.size());
    f.valid = [&v, one_word](console::Form&) { return one_word(v.puerto); };
    form.Add(std::move(f));
  }
  {
    console::Field f;
    f.row = 6;
    f.col = 32;
    f.var = &v.fecha;
    f.name = "MFECHA";
    form.Add(std::move(f));
  }
  flag(8, &v.impwin, "MMEMIMPWIN", "+-P");  // P: the PDF route
  {
    console::Field f;
    f.row = 9;
    f.col = 32;
    f.var = &v.dirwin;
    f.picture = "@";  // file names keep their case
    f.name = "MMEMDIRWIN";
    f.width = static_cast<int>(v.dirwin.size());
    form.Add(std::move(f));
  }
  flag(11, &v.impre, "MMEMIMPRE", "+-");
  {
    console::Field f;
    f.row = 12;
    f.col = 32;
    f.var = &v.mlong;
    f.picture = "99";
    f.name = "MLONG";
    f.valid = [&v](console::Form&) { return v.mlong == 72 || v.mlong == 66; };
    form.Add(std::move(f));
  }
  flag(13, &v.sound, "MAVISO", "+-");
  flag(14, &v.confir, "MMEMCONFIR", "+-");
  {
    console::Field f;
    f.row = 15;
    f.col = 32;
    f.var = &v.cursor;
    f.picture = "9";
    f.name = "MCURSOR";
    f.valid = [&v](console::Form&) { return v.cursor >= 1 && v.cursor <= 4; };
    form.Add(std::move(f));
  }
  flag(16, &v.factur, "MMEMFACTUR", "+-");
  flag(17, &v.refer, "MMEMREFER", "+-");
  flag(18, &v.solo1, "MMEMSOLO1", "+-");
  flag(19, &v.copia, "MMEMCOPIA", "+-");
  flag(20, &v.lengu, "MMEMLENGU", "ECGV", "!");
  if (!read) return true;
  return form.Read().updated;
}

}  // namespace

void Configuration(Shell& sh) {
  Session& s = sh.s;
  Settings& m = s.mem;
  ConfigValues v;
  v.fecha = s.MFECHA;
  v.puerto = m.MMEMPUERTO;
  v.puerto.resize(39, ' ');
  v.impwin = m.MMEMIMPWIN;
  v.dirwin = m.MMEMDIRWIN;
  v.dirwin.resize(39, ' ');
  v.impre = m.MMEMIMPRE;
  v.sound = m.MMEMAVISO.value_or("") == "\a" ? "+" : "-";
  v.confir = m.MMEMCONFIR.value_or("-");
  v.factur = m.MMEMFACTUR;
  v.refer = m.MMEMREFER;
  v.solo1 = m.MMEMSOLO1;
  v.copia = m.MMEMCOPIA;
  v.lengu = m.MMEMLENGU;
  v.mlong = s.MLONG;
  v.cursor = s.MCURSOR;
  for (;;) {
    sh.con.Restore(sh.MPANTAMENU);
    shell::F_CENTRA(sh, 3, 1, 78, " 5.4.- CONFIGURACIONES ");
    ConfigLabels(sh);
    ConfigForm(sh, v, false);
    sh.env.confirm = false;
    Beep(sh);
    Message(sh, u8"¿ CORRECTO ?  [ ]  [+] Revisar"_cp);
    std::string answer = " ";
    const bool answered = shell::ReadKeyField(sh, 23, 19, &answer, " +");
    shell::ConfirmFromSettings(sh);
    if (!answered) return;  // nobody left to answer: nothing saved
    if (answer != "+") break;
    Blank(sh, 23, 1, 23, 78);
    if (!ConfigForm(sh, v, true)) continue;
    // Applied at once, so that the screen shows the new settings.
    s.MFECHA = v.fecha;
    m.MMEMPUERTO = v.puerto.substr(0, v.puerto.find_last_not_of(' ') + 1);
    m.MMEMIMPWIN = v.impwin;
    m.MMEMDIRWIN = v.dirwin;
    m.MMEMIMPRE = v.impre;
    s.MLONG = v.mlong;
    m.MMEMPAGINA = v.mlong;
    m.MMEMAVISO = v.sound == "+" ? "\a" : "";
    m.MMEMCONFIR = v.confir;
    s.MCURSOR = v.cursor;
    m.MMEMFACTUR = v.factur;
    m.MMEMREFER = v.refer;
    m.MMEMSOLO1 = v.solo1;
    m.MMEMCOPIA = v.copia;
    m.MMEMLENGU = v.lengu;
    shell::ConfirmFromSettings(sh);
    sh.con.SetCursorShape(static_cast<console::CursorShape>(s.MCURSOR));
    shell::SelectColorScheme(sh);
    shell::DrawMenuBackground(sh);
  }
  m.MMEMCURSOR = s.MCURSOR;
  Status st = shell::SaveSettings(s);
  if (!st.ok()) Failed(sh, st);
  // RENSOLO1.POS exists exactly while MMEMSOLO1 is "+" (a copy of .NEG).
  const std::string pos = os::JoinPath(s.data_dir, "RENSOLO1.POS");
  const std::string neg = os::JoinPath(s.data_dir, "RENSOLO1.NEG");
  if (m.MMEMSOLO1 == "+" && !os::FileExists(pos)) {
    st = os::FileExists(neg) ? os::CopyFile(neg, pos) : os::WriteWholeFile(pos, "");
    if (!st.ok()) Failed(sh, st);
  } else if (m.MMEMSOLO1 == "-" && os::FileExists(pos)) {
    IgnoreInCleanup(os::RemoveFile(pos));
  }
}

namespace {

// A directory name typed by the operator: one to eight letters, digits, "_"
// or "-" (no separators, no "." or ".."), so it can only name a folder
// directly under the drive root.
bool PlainDirectoryName(const std::string& d) {
  if (d.empty() || d.size() > 8) return false;
  for (char c : d)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
          c == '_' || c == '-'))
      return false;
  return true;
}

const char* const kResultFields[] = {
    "CUOTA",    "BASEREN",  "BASEGEN",  "GANAGEN",  "REDULIM",  "REDULIQ",  "GANAESP", "BASEESP",
    "ANUHIJOS", "RETENCION", "PENSIEXE", "TIPOMED", "CUOTAREN", "CUOTAEFE", "CUOTALIQ", "CUOTAEXT",
    "BASEEXT",  "BASEPAT",  "BASENO",   "BASECEU",  "CUOTAPAT", "NUMERICO", "PATGENER", "PATDIVIR",
    "PATCUOTR", "BIENCAT",  "BIENVAL",  "IMPOPAT",  "BIENEXTR", "BASAHORRO", "CUOAHORRO"};

// The family register of last year, reset for the new year.
Status RecoverRegister(const std::string& dir, const std::string& from, int* highest) {
  std::unique_ptr<Table> t, src;
  Status s = Table::Open(os::JoinPath(dir, store::kLista18), table::OpenMode::kExclusive, &t);
  if (!s.ok()) return s;
  if (!(s = t->Zap()).ok()) return s;
  if (!(s = Table::Open(from, table::OpenMode::kShared, &src)).ok()) return s;
  if (!(s = t->AppendFrom(*src)).ok()) return s;
  IgnoreInCleanup(src->Close());
  *highest = 0;
  for (uint32_t r = 1; r <= t->RecCount(); ++r) {
    if (!(s = t->GoTo(r)).ok()) return s;
    int64_t n = 0;
    if (!t->GetNumber("RENTANUM", &n).ok()) n = {};
    if (n < 999 && n > *highest) *highest = static_cast<int>(n);
    s = t->PutDate("PERIODO", "20181231");
    if (s.ok()) s = t->PutNumber("DIAS", 365);
    for (auto [f, v] :
         {std::pair{store::field::kEledeclar, "0"}, std::pair{store::field::kRenimpres, "  "},
          std::pair{store::field::kPatimpres, "0 "}, std::pair{"REVISADO", " "},
          std::pair{store::field::kCaracter, store::kFree}, std::pair{"DECLABOR", " "},
          std::pair{"CONYUBOR", " "}})
      if (s.ok()) s = t->PutString(f, v);
    for (int c = 1; c <= store::lista::kChildren && s.ok(); ++c)
      s = t->PutString(store::lista::ChildPersonField(c, store::lista::Person::kBor), " ");
    for (const char* f : kResultFields)
      if (s.ok()) s = t->PutNumber(f, 0);
    if (s.ok()) s = t->Commit();
    if (!s.ok()) return s;
  }
  return t->Close();
}

// Last year's items: wealth items, bank accounts and properties only.
Status RecoverItems(const std::string& dir, const std::string& from) {
  std::unique_ptr<Table> t, src;
  Status s = Table::Open(os::JoinPath(dir, store::kRenta18), table::OpenMode::kExclusive, &t);
  if (!s.ok()) return s;
  if (!(s = t->Zap()).ok()) return s;
  if (!(s = Table::Open(from, table::OpenMode::kShared, &src)).ok()) return s;
  auto keep = [](const Table& r) {
    int64_t valor = 0;
    std::string clave, apartado;
    if (!r.GetNumber("VALOR", &valor).ok()) valor = {};
    if (!r.GetString("CLAVE", &clave).ok()) clave = {};
    if (!r.GetString("APARTADO", &apartado).ok()) apartado = {};
    return valor != 0 || clave == "BA" || apartado == "B ";
  };
  if (!(s = t->AppendFrom(*src, nullptr, keep)).ok()) return s;
  IgnoreInCleanup(src->Close());
  for (uint32_t r = 1; r <= t->RecCount(); ++r) {
    if (!(s = t->GoTo(r)).ok()) return s;
    std::string apartado;
    if (!t->GetString("APARTADO", &apartado).ok()) apartado = {};
    const bool property = apartado == "B ";
    int64_t valor = 0;
    if (!t->GetNumber("VALOR", &valor).ok()) valor = {};
    if (!property) s = t->PutString("APARTADO", "  ");
    if (s.ok()) s = t->PutNumber("VALORANT", valor);
    if (s.ok()) s = t->PutNumber("VALOR", 0);
    if (s.ok() && property) {
      std::string texto;
      if (!t->GetString("TEXTO", &texto).ok()) texto = {};
      if (texto.size() >= 60) texto.replace(57, 3, "   ");
      s = t->PutString("TEXTO", texto);
    }
    for (int n = 1; n <= 30 && s.ok(); ++n) {
      // A property keeps its keys, shares, days, percentage and nature.
      if (property && ((n >= 2 && n <= 7) || n == 20 || n == 21)) continue;
      s = t->PutNumber(store::kRentaValorBase + n, 0);
    }
    if (s.ok()) s = t->Commit();
    if (!s.ok()) return s;
  }
  return t->Close();
}

}  // namespace

void RecoverHeaders(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  if (!TakeTables(sh)) return;
  shell::F_CENTRA(sh, 3, 1, 78, " 5.2.- RECUPERAR CABECERAS DE 2017 ");
  Lines(sh, 17,
        {{7, u8"¡ ATENCION ! con esta opción se borrarán"},
         {8, u8"             todas las Declaraciones ya"},
         {9, u8"             introducidas de 2018 y se"},
         {10, u8"             añadirán los datos de cabe-"},
         {11, u8"             cera de las de 2017."},
         {12, u8"             Se añadiran también los da-"},
         {13, u8"             tos de Ref.Catastrales."},
         {15, u8"IMPORTANTE : Indique el directorio donde"},
         {16, u8"             se encuentren los ficheros"},
         {17, u8"             \"LISTA17.DBF\" y \"RENTA17.DBF\"."}});
  Beep(sh);
  Message(sh, u8"¿ DIRECTORIO ? [        ]  [        ] Salir"_cp);
  std::string dir = s.mem.MMEMDIRANT.substr(0, 8);
  dir.resize(8, ' ');
  if (shell::ReadOneField(sh, 23, 20, &dir, "!!!!!!!!", "MDIRANT").end ==
      console::ReadEnd::kInputEnded)
    dir.clear();
  dir = Trim(dir);
  if (dir.empty()) {
    ReleaseAll(sh);
    return;
  }
  const std::string folder = os::JoinPath(s.root_dir, dir);
  const std::string lista17 = os::JoinPath(folder, "LISTA17.DBF");
  const std::string renta17 = os::JoinPath(folder, "RENTA17.DBF");
  if (!PlainDirectoryName(dir) || !os::FileExists(lista17) || !os::FileExists(renta17)) {
    Beep(sh);
    Beep(sh);
    ReleaseAll(sh);
    Message(sh, u8"¡ NO ESTAN LOS FICHEROS EN EL DIRECTORIO \\"_cp + dir + "!");
    sh.con.GetKey();
    return;
  }
  Blank(sh, 15, 17, 18, 78);
  Say(sh, 15, 17, u8"IMPORTANTE : Los datos se recuperarán de"_cp);
  Say(sh, 16, 17, "             los ficheros de 2017 :");
  Say(sh, 17, 17, std::string(13, ' ') + "\"\\" + dir + "\\LISTA17.DBF\" y    ");
  Say(sh, 18, 17, std::string(13, ' ') + "\"\\" + dir + "\\RENTA17.DBF\".    ");
  if (!AskContinue(sh, u8"¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir"_cp)) {
    ReleaseAll(sh);
    return;
  }
  Message(sh, "PROCESANDO . . .");
  sh.con.Refresh();
  s.mem.MMEMDIRANT = dir;
  Status st = shell::SaveSettings(s);
  IgnoreInCleanup(areas.CloseAll());
  int highest = 0;
  if (st.ok()) st = RecoverRegister(s.data_dir, lista17, &highest);
  if (st.ok()) st = RecoverItems(s.data_dir, renta17);
  // The indexes are built anew from the refilled tables.
  for (const char* ix : {"LISTA18.NDX", "RENTA18.NDX", "IMPRE18.NDX", "PATRI18.NDX"})
    if (st.ok()) st = os::RemoveFile(os::JoinPath(s.data_dir, ix));
  Status reopen = store::OpenPermanentTables(s.data_dir, areas);
  if (st.ok()) st = reopen;
  if (st.ok()) {
    areas.Select(store::kAreaTexto);
    Table* texto = areas.Current();
    st = texto->GoTo(1);
    if (st.ok()) st = shell::RECLOCK(sh, 0);
    if (st.ok()) st = store::WriteFamilyCounter(*texto, highest);
  }
  if (!st.ok()) Failed(sh, st);
  ReleaseAll(sh);
  FlushIfAsked(sh);
  const std::string pos = os::JoinPath(s.data_dir, "RENPUENT.POS");
  const std::string neg = os::JoinPath(s.data_dir, "RENPUENT.NEG");
  if (!os::FileExists(pos) && os::FileExists(neg)) {
    if (const Status renamed = os::RenameFile(neg, pos); !renamed.ok()) Failed(sh, renamed);
  }
}

void ImportExports(Shell& sh) {
  table::WorkAreas& areas = *sh.s.areas;
  if (!TakeTables(sh)) return;
  if (!WarnAndAsk(sh, " 5.5.- IMPORTAR FICHEROS ",
        {{8, u8"¡ ATENCION ! con esta opción se importan todos"},
         {9, u8"             los ficheros de enlace con otros"},
         {10, u8"             programas compatibles que exporten"},
         {11, u8"             datos de actividades económicas."},
         {13, u8"IMPORTANTE : esta opción es conveniente realizarla"},
         {14, u8"             siempre que se haya modificado alguna"},
         {15, u8"             actividad en el programa de origen,"},
         {16, u8"             antes deberá realizarse la exportación."}}))
    return;
  Message(sh, "PROCESANDO . . .");
  Status st;
  for (const char* name : {"EMPDN18", "EMPDS18", "EMPEM18", "AGREM18"}) {
    const std::string txt = os::JoinPath(sh.s.data_dir, std::string(name) + ".TXT");
    const std::string dbf = os::JoinPath(sh.s.data_dir, std::string(name) + ".DBF");
    if (!os::FileExists(txt) || !os::FileExists(dbf)) continue;
    st = areas.Use(store::kAreaExport, dbf, name, table::OpenMode::kExclusive);
    Table* t = areas.At(store::kAreaExport);
    if (st.ok()) st = t->Zap();
    if (st.ok()) st = t->AppendFromSdf(txt);
    IgnoreInCleanup(areas.Close(store::kAreaExport));
    if (!st.ok()) break;
  }
  if (!st.ok()) Failed(sh, st);
  ReleaseAll(sh);
  FlushIfAsked(sh);
}

void ENTRAMAN(Shell& sh) {
  const std::string opt = sh.s.MOPCION;
  if (opt == "1") {
    RestoreIndexes(sh);
  } else if (opt == "2") {
    RecoverHeaders(sh);
  } else if (opt == "3") {
    DeleteFamily(sh);
  } else if (opt == "4") {
    Configuration(sh);
  } else if (opt == "5") {
    ImportExports(sh);
  } else {
    Beep(sh);
    Message(sh, u8"¡ OPCION AUN NO DISPONIBLE !  Pulse una tecla"_cp);
    sh.con.GetKey();
  }
  sh.s.MMENSAJE = "";
  sh.s.areas->Select(store::kAreaLista);
}

}  // namespace declarix::office
