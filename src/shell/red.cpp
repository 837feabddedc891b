#include "shell/red.h"

#include <cstdio>
#include <ctime>

#include "platform/os/clock.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/startup_files.h"
#include "store/delivered.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::shell {

using console::Rect;
using namespace cp850_literals;

namespace {

// DECLARIX in block letters, rows 7 to 13: '#' full block, 'v' lower half,
// '^' upper half; the shadow line under it uses light lines.
const char* const kBanner[7] = {
    "#####v  #######  v####v ##        v#v   ######v  #####  ##   ##",
    "##  ^## ##      ##^   ^ ##       ## ##  ##   ##   ###    ## ## ",
    "##   ## ##      ##      ##      ##   ## ##   ##   ###     ###  ",
    "##   ## #####   ##      ##      ####### ######^   ###     ###  ",
    "##   ## ##      ##      ##      ##   ## ##  ##    ###     ###  ",
    "##  v## ##      ##v   v ##      ##   ## ##   ##   ###    ## ## ",
    "#####^  #######  ^####^ ####### ##   ## ##   ##  #####  ##   ##",
};

std::string BannerRow(const char* pattern) {
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    switch (*p) {
      case '#': out += '\xDB'; break;  // █
      case 'v': out += '\xDC'; break;  // ▄
      case '^': out += '\xDF'; break;  // ▀
      case '|': out += '\xB3'; break;  // │
      case 'r': out += '\xDA'; break;  // ┌
      default: out += ' ';
    }
  }
  return out;
}

void DrawFrames(Shell& sh) {
  console::Attr a = sh.con.color().standard;
  sh.con.Box(Rect{22, 0, 24, 79}, sh.s.MMARCO, a);
  sh.con.Box(Rect{2, 0, 24, 79}, sh.s.MMARCO, a);
}

// The file named at the start of a status message ("/dir/RENTEXTO.DBF: ...").
std::string FileOf(const Status& s) {
  const std::string& m = s.message();
  std::string path = m.substr(0, m.find(':'));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A start-up failure as the operator reads it on the message line.
std::string StartUpFailure(const Status& s) {
  std::string file = FileOf(s);
  if (s.IsNotFound()) return u8"¡ NO EXISTE "_cp + file + " ! No se puede continuar";
  if (s.IsLocked()) return u8"¡ "_cp + file + " EN USO POR OTRO USUARIO ! No se puede continuar";
  if (s.IsCorruption()) return store::DamageText(s);
  return u8"¡ NO SE PUEDE ESCRIBIR EN EL DIRECTORIO DE DATOS !"_cp;
}

bool Fatal(Shell& sh, const Status& s) {
  Beep(sh);
  std::string text = StartUpFailure(s);
  if (text.size() > 75) text.resize(75);
  Message(sh, text);
  sh.con.GetKey();
  return false;
}

// Settings without a default in the program take these when the file
// does not give them.
void CompleteSettings(Settings& m) {
  if (!m.MMEMCONFIR) m.MMEMCONFIR = "-";
  if (!m.MMEMAVISO) m.MMEMAVISO = "\a";
  if (!m.MMEMPAGINA) m.MMEMPAGINA = 66;
  if (!m.MMEMCURSOR) m.MMEMCURSOR = 1;
  if (!m.MMEMDISTRI) m.MMEMDISTRI = "";
}

// Loads the settings (step 2); returns the text to show on the message line
// when the program runs on defaults.
std::string LoadStartSettings(Shell& sh) {
  Session& s = sh.s;
  std::string note;
  Status st = InstallSettingsTemplate(s.data_dir);
  std::string mem = os::JoinPath(s.data_dir, kSettingsFile);
  if (!os::FileExists(mem)) {
    note = u8" ¡ CONFIGURACION POR OMISION !"_cp;
  } else {
    Settings loaded = s.mem;
    st = LoadSettings(mem, &loaded);
    if (st.ok()) {
      s.mem = loaded;
    } else {
      note = u8" ¡ RENMEMOR.MEM DAÑADO: VALORES POR OMISION !"_cp;
    }
  }
  s.mem.MMEMDIRANT = "RENTA17";
  // The page lists belong to the program: a settings file written by an
  // older release cannot bring back its lists.
  const Settings program;
  s.mem.MMEMSIM = program.MMEMSIM;
  s.mem.MMEMSIMPEG = program.MMEMSIMPEG;
  s.mem.MMEM1BLO1 = program.MMEM1BLO1;
  s.mem.MMEM2BLO1 = program.MMEM2BLO1;
  s.mem.MMEM1PAT1 = program.MMEM1PAT1;
  CompleteSettings(s.mem);
  s.MLONG = static_cast<int>(*s.mem.MMEMPAGINA);
  s.MCURSOR = static_cast<int>(*s.mem.MMEMCURSOR);
  return note;
}

// A data directory without the program's texts: the operator may have the
// delivered files installed there. True when they were; false when the
// operator declined (the start stops on the missing file) or the copy
// failed (`failed` set, the failure already shown).
bool OfferInstall(Shell& sh, bool* failed) {
  Session& s = sh.s;
  *failed = false;
  Beep(sh);
  s.MOPCION = " ";
  Message(sh, u8"¡ NO EXISTE RENTEXTO.DBF ! ¿ INSTALAR AQUI ?  [ ]  [+] Sí / [-] No"_cp);
  const bool answered = ReadKeyField(sh, 23, 51, &s.MOPCION, "+-");
  ConfirmFromSettings(sh);
  if (!answered || s.MOPCION != "+") return false;
  Message(sh, "INSTALANDO . . .");
  sh.con.Refresh();
  std::string from;
  Status st = store::FindDeliveredDir(&from);
  if (st.ok()) st = store::CopyDelivered(from, s.data_dir);
  if (!st.ok()) {
    *failed = true;
    return Fatal(sh, st);
  }
  return true;
}

// Step 6: the one-time residence correction of the cover sheets.
bool ResidenceCorrection(Shell& sh) {
  const std::string& dir = sh.s.data_dir;
  if (!ResidenceQuestionPending(dir)) return true;
  F_ABRECUAD(sh, 5, 26, 21, 54, " MODIFICACION CARATULAS ");
  static const char8_t* kLines[] = {
      u8"Con las versiones ante-", u8"riores, se traspasaron", u8"los datos personales",
      u8"arrastrando el campo",    u8"solicitud de borrador",  u8"en el campo actual de",
      u8"residencia en otro es-",  u8"tado de la UE. Se eli-", u8"rá este dato con error."};
  int row = 8;
  for (const char8_t* l : kLines) Say(sh, row++, 30, cp850::FromUtf8(reinterpret_cast<const char*>(l)));
  Say(sh, 18, 30, u8"Si elige [+] Sí, debe"_cp);
  Blank(sh, 19, 27, 19, 53);
  Say(sh, 19, 30, "asegurarse que no hay");
  Say(sh, 20, 30, "otro usuario en Renta.");
  sh.s.MMENSAJE = u8" sin cambiar /[+] Sí,cambiar /[.] Pendiente"_cp;
  F_OPCION(sh, "+.-");
  sh.s.MMENSAJE = "";
  const std::string answer = sh.s.MOPCION;
  if (answer == "+") {
    Status st = ClearNonResidentFlags(dir);
    if (!st.ok()) return Fatal(sh, st);
  }
  if (answer == "+" || answer == "-") {
    Status st = MarkResidenceAnswered(dir);
    if (!st.ok()) return Fatal(sh, st);
  }
  Message(sh, "PROCESANDO . . .");
  return true;
}

}  // namespace

std::string NetworkCoherenceNote(const std::string& data_dir) {
  if (os::FileSystemOfPath(data_dir) == os::FileSystemKind::kLocal) return "";
  bool coherent = true;
  Status st = os::ProbeCoherence(os::JoinPath(data_dir, kCoherenceProbeFile), &coherent);
  if (st.ok() && coherent) return "";
  return u8" ¡ RED INCOHERENTE: VER README !"_cp;
}

namespace {

void SubMenuTitle(Shell& sh, std::string_view title) {
  sh.con.Restore(sh.MPANTAMENU);
  F_CENTRA(sh, 3, 1, 78, title);
}

void ResetFamily(Session& s, bool regis) {
  s.MNUMERO = 0;
  s.MNOMBRE = std::string(35, ' ');
  s.MMENUDECLA = " ";
  if (regis) s.MREGIS = 0;
  s.MREGISLIS = 0;
}

// Runs an option's routine; an option whose routine is not part of this
// release says so on the next prompt instead of redrawing the menu silently.
void Run(Shell& sh, const EntryRoutines::Entry& e) {
  if (e)
    e(sh);
  else
    sh.s.MMENSAJE = u8" ¡ AUN NO DISPONIBLE !"_cp;
}

// Family menu; returns when the operator leaves it with "-" (the family is
// released) or input ends.
void FamilyMenu(Shell& sh, const EntryRoutines& r) {
  Session& s = sh.s;
  for (;;) {
    sh.con.Restore(sh.MPANTAMENU);
    F_CENTRA(sh, 3, 1, 78, " 1.- PREPARAR DECLARACIONES ");
    ShowFamilyLine(sh);
    Say(sh, 5, 18, u8"[1] Datos de Carátula"_cp);
    Say(sh, 7, 18, "[2] Datos de Renta");
    Say(sh, 9, 18, "[3] Datos de Patrimonio");
    Say(sh, 11, 18, "[4] Acabar Declaraciones");
    Say(sh, 13, 18, "[5] Visualizar Renta");
    Say(sh, 15, 18, "[6] Visualizar Patrimonio");
    Say(sh, 17, 18, u8"[7] Visualizar Estadística"_cp);
    Say(sh, 19, 18, u8"[8] Impresión/Preparación Directa"_cp);
    bool go = F_OPCION(sh, "12345678-");
    s.MMENSAJE = "";
    if (!go) {
      ReleaseFamily(sh);
      return;
    }
    const char opt = s.MOPCION[0];
    table::Table* head = s.areas->At(store::kAreaLista);
    s.areas->Select(store::kAreaLista);
    if (head) IgnoreInCleanup(head->GoTo(s.MREGISLIS));
    const std::string ele = store::FieldText(head, store::field::kEledeclar);
    const std::string pat = store::FieldText(head, store::field::kPatimpres);
    const char income = store::StateCode(ele), wealth = store::StateCode(pat);
    if (opt == '5' && income == store::kIncomeInPreparation[0]) {
      s.MMENSAJE = u8" ¡ RENTA INACABADA !"_cp;
    } else if (opt == '6' && pat.substr(0, 2) == store::kWealthPending) {
      s.MMENSAJE = u8" ¡ PATRIMONIO INACABADO !"_cp;
    } else if (opt == '5' && income == store::kNotActivated) {
      s.MMENSAJE = u8" ¡ RENTA SIN ACTIVAR !      "_cp;
    } else if (opt == '6' && wealth == store::kNotActivated) {
      s.MMENSAJE = u8" ¡ PATRIMONIO SIN ACTIVAR ! "_cp;
    } else if (opt == '4' && income == store::kNotActivated && wealth == store::kNotActivated) {
      s.MMENSAJE = u8" ¡ SIN ACTIVAR DATOS ECONOMICOS !"_cp;
    }
    if (!s.MMENSAJE.empty()) continue;
    sh.con.Restore(sh.MPANTAMENU);
    ShowFamilyLine(sh);
    if (opt >= '5' && opt <= '8') s.MOPCION = "2";
    switch (opt) {
      case '1': Run(sh, r.ENTRACAR); break;
      case '2': Run(sh, r.ENTRAREN); break;
      case '3': Run(sh, r.ENTRAPAT); break;
      case '4': Run(sh, r.ENTRAACA); break;
      case '5': Run(sh, r.ENTRAVIS); break;
      case '6': Run(sh, r.ENTVISPA); break;
      case '7': Run(sh, r.ENTESTAD); break;
      case '8': Run(sh, r.IMPRDIRE); break;
    }
    s.areas->Select(store::kAreaLista);
    if (sh.con.input_ended()) {
      ReleaseFamily(sh);
      return;
    }
  }
}

void FamilyLoop(Shell& sh, const EntryRoutines& r) {
  Session& s = sh.s;
  if (!r.F_RENTA) return;
  s.MNUMERO = 0;
  for (;;) {
    s.MOPCION = "1";
    s.MNOMBRE = std::string(35, ' ');
    s.MMENUDECLA = " ";
    s.MREGISLIS = 0;
    s.MREGIS = 0;
    s.MMENSAJE = "(+) Alta ";
    sh.con.Restore(sh.MPANTAMENU);
    F_CENTRA(sh, 3, 1, 78, " 1.- PREPARAR DECLARACIONES ");
    std::string got = r.F_RENTA(sh);
    if (got == "-" || sh.con.input_ended()) return;
    if (s.MNUMERO == 999) {
      Run(sh, r.ENTRACAR);
      if (s.MNUMERO == 0 || s.MNUMERO == 999) {
        s.MNUMERO = 0;
        if (sh.con.input_ended()) return;
        continue;
      }
    }
    FamilyMenu(sh, r);
    if (sh.con.input_ended()) return;
  }
}

// Sub-menu of main options 4, 5 and 6: shows the items, asks, runs the
// routine with the sub-option in MOPCION, until "-".
void SubMenu(Shell& sh, std::string_view title,
             const std::vector<std::pair<int, std::string>>& items, const std::string& keys,
             const EntryRoutines::Entry& entry) {
  for (;;) {
    SubMenuTitle(sh, title);
    for (const auto& [row, text] : items) Say(sh, row, 18, text);
    const bool go = F_OPCION(sh, keys);
    sh.s.MMENSAJE = "";
    if (!go) return;
    sh.con.Restore(sh.MPANTAMENU);
    Blank(sh, 23, 1, 23, 78);
    Run(sh, entry);
    sh.s.areas->Select(store::kAreaLista);
    if (sh.con.input_ended()) return;
  }
}

// The exit question; true when the operator confirmed.
bool ExitQuestion(Shell& sh) {
  Session& s = sh.s;
  sh.env.confirm = false;
  REDTITUL(sh);
  console::Region title = sh.con.SaveScreen();
  sh.con.Restore(sh.MPANTAMENU);
  // The menu background over the title screen: title box and frames.
  sh.con.Restore(title);
  sh.con.Box(Rect{2, 0, 4, 79}, s.MMARCO + "\xB0", sh.con.color().standard);
  DrawFrames(sh);
  F_CENTRA(sh, 3, 1, 78, " SALIR DEL PROGRAMA ");
  Beep(sh);
  s.MOPCION = " ";
  Message(sh, u8"¿ SEGURO ?    [ ]  [+] Sí / [-] Volver al Menú"_cp);
  const bool answered = ReadKeyField(sh, 23, 19, &s.MOPCION, "+-");
  ConfirmFromSettings(sh);
  if (!answered) return false;
  if (s.MOPCION != "+") return false;
  Beep(sh);
  Message(sh, u8"Salida de DECLARIX-18. Gracias por su utilización"_cp);
  sh.con.Refresh();
  s.mem.MMEMABANDO = "-";
  Status st = SaveSettings(s);
  if (!st.ok()) {
    Message(sh, u8"¡ NO SE PUDO GUARDAR LA CONFIGURACION ! Pulse una tecla"_cp);
    sh.con.GetKey();
  }
  IgnoreInCleanup(s.areas->CloseAll());
  return true;
}

}  // namespace

void ShowFamilyLine(Shell& sh) {
  Blank(sh, 1, 1, 1, 78);
  char num[8];
  std::snprintf(num, sizeof num, "%3d", sh.s.MNUMERO % 1000);
  Say(sh, 1, 4, "Familia    : ");
  Say(sh, 1, 17, num);
  Say(sh, 1, 21, sh.s.MNOMBRE);
}

void REDTITUL(Shell& sh) {
  SetWindowColor(sh);
  sh.con.Fill(Rect{0, 0, 24, 79}, ' ', sh.con.color().standard);
  sh.con.Box(Rect{2, 0, 24, 79}, sh.s.MMARCO + "\xB0", sh.con.color().standard);
  for (int i = 0; i < 7; ++i) {
    std::string row = BannerRow(kBanner[i]);
    Say(sh, 7 + i, (80 - static_cast<int>(row.size())) / 2, row);
  }
  F_CENTRA(sh, 15, 1, 78, kVersionLine);
  DrawFrames(sh);
  SetBannerColor(sh);
  Blank(sh, 18, 21, 20, 58);
  const std::string distri = sh.s.mem.MMEMDISTRI.value_or("");
  if (distri.find_first_not_of(' ') != std::string::npos) Say(sh, 21, 21, distri);
  SetNormalColor(sh);
}

void DrawMenuBackground(Shell& sh) {
  SetNormalColor(sh);
  sh.con.Clear();
  sh.con.Box(Rect{2, 0, 4, 79}, sh.s.MMARCO + "\xB0", sh.con.color().standard);
  DrawFrames(sh);
  sh.MPANTAMENU = sh.con.SaveScreen();
}

bool RedStartUp(Shell& sh) {
  Session& s = sh.s;
  // 1. Run-time settings: shared opens, deleted records invisible.
  s.areas->SetDeletedVisible(false);
  sh.con.Clear();
  // 2. Settings.
  const std::string note = LoadStartSettings(sh);
  // 3. Confirm mode and colours.
  ConfirmFromSettings(sh);
  if (!sh.con.has_colors()) s.mem.MMEMCOLOR = "-";
  SelectColorScheme(sh);
  // 4. Title screen.
  s.MOPCION = " ";
  sh.A_VENTANA.clear();
  sh.A_MARCO.clear();
  s.MBORRAR = std::string(9, ' ');
  DrawFrames(sh);
  REDTITUL(sh);
  Message(sh, "PROCESANDO . . .");
  sh.con.Refresh();
  std::string note_now = note;
  if (!os::FileExists(os::JoinPath(s.data_dir, store::kRentexto))) {
    bool failed = false;
    if (OfferInstall(sh, &failed)) {
      // The delivered settings replace the defaults the start began with.
      note_now = LoadStartSettings(sh);
      ConfirmFromSettings(sh);
      SelectColorScheme(sh);
      REDTITUL(sh);
      Message(sh, "PROCESANDO . . .");
      sh.con.Refresh();
    } else if (failed) {
      return false;
    } else {
      // Declined: nothing is written into a directory that is not the
      // program's.
      return Fatal(sh, Status::NotFound(os::JoinPath(s.data_dir, store::kRentexto) + ": no such file"));
    }
  }
  // 5-7. Year files (temporary files left by runs that were killed go
  // first), residence correction, tables with missing indexes built: the
  // same file work as `declarix install`.
  os::RemoveStaleTemporaries(s.data_dir);
  bool residence_failed = false;
  table::IndexReport report;
  Status st = PrepareDataFiles(
      s.data_dir, *s.areas,
      [&sh, &residence_failed]() {
        if (ResidenceCorrection(sh)) return Status::OK();
        residence_failed = true;
        return Status::IOError("residence correction");
      },
      &report);
  if (residence_failed) return false;
  if (!st.ok()) return Fatal(sh, st);
  const std::string coherence = NetworkCoherenceNote(s.data_dir);
  // What the opening mended (an index found damaged, a table whose last
  // append was cut short) is said before anything else.
  const std::vector<std::string> mended = store::RepairNotes(*s.areas, &report);
  if (!mended.empty()) {
    Beep(sh);
    std::string text = mended.front();
    if (mended.size() > 1) text += " (+" + std::to_string(mended.size() - 1) + ")";
    Message(sh, (text + " Pulse una tecla").substr(0, 75));
    sh.con.GetKey();
  }
  // 8-9. Shared variables (the session starts with them; the working date is
  // today) and the import flag.
  {
    const os::LocalTime now = os::Now();
    s.MFECHA = Date::FromYmd(now.year, now.month, now.day);
  }
  s.mem.MMEMIMPOR = ImportFilesPresent(s.data_dir) ? "+" : "-";
  // 10. Wait for a key; Ins edits the distributor line.
  Beep(sh);
  Message(sh, "Pulse cualquier tecla para continuar . . .");
  if (!note_now.empty()) Say(sh, 23, 46, note_now.substr(0, 32));
  else if (!coherence.empty()) Say(sh, 23, 46, coherence.substr(0, 32));
  sh.con.SetCursorShape(static_cast<console::CursorShape>(s.MCURSOR >= 1 && s.MCURSOR <= 4 ? s.MCURSOR : 1));
  console::Key k = sh.con.GetKey();
  if (k == console::key::kScriptEnd) return false;  // nobody left at the keyboard
  if (k == console::key::kIns)
    F_DISTRIBU(sh, [&sh]() { return SaveSettings(sh.s); });
  // 11. Menu background.
  F_CIERCUAD(sh);
  DrawMenuBackground(sh);
  return true;
}

bool RedMainMenu(Shell& sh, const EntryRoutines& r) {
  Session& s = sh.s;
  for (;;) {
    sh.con.Restore(sh.MPANTAMENU);
    F_CENTRA(sh, 3, 1, 78, " MENU DE DECLARIX-18 ");
    Say(sh, 8, 18, "[1] Preparar Declaraciones");
    Say(sh, 10, 18, "[2] Imprimir Rentas");
    Say(sh, 12, 18, "[3] Imprimir Patrimonios");
    Say(sh, 14, 18, "[4] Listados Informativos");
    Say(sh, 16, 18, "[5] Mantenimiento de Ficheros");
    Say(sh, 18, 18, "[6] Utilidades Despacho");
    bool go = F_OPCION(sh, "123456-");
    s.MMENSAJE = "";
    if (sh.con.input_ended()) return false;
    if (!go) {
      if (ExitQuestion(sh)) return true;
      if (sh.con.input_ended()) return false;
      continue;
    }
    switch (s.MOPCION[0]) {
      case '1':
        FamilyLoop(sh, r);
        break;
      case '2':
        s.areas->Select(store::kAreaLista);
        ResetFamily(s, true);
        Run(sh, r.ENTRAIMP);
        break;
      case '3':
        s.areas->Select(store::kAreaLista);
        ResetFamily(s, false);
        Run(sh, r.ENTIMPPA);
        break;
      case '4':
        SubMenu(sh, " 4.- LISTADOS INFORMATIVOS ",
                {{6, "[1] De Declaraciones Inacabadas"},
                 {8, "[2] De Rentas Pendientes de Imprimir"},
                 {10, "[3] Sin uso"},
                 {12, "[4] De Rentas Impresas"},
                 {14, "[5] Sin uso"},
                 {16, "[6] Total de Declarantes"},
                 {18, "[7] De Partidas Pendientes de Aplicar (Pendiente)"},
                 {20, "[8] Para Solicitud de Datos 2019"}},
                "12468-", r.ENTRALIS);
        break;
      case '5': {
        std::vector<std::pair<int, std::string>> items = {
            {8, "[1] Restaurar Indices"},
            {10, "[2] Recuperar Cabeceras de 2017"},
            {12, u8"[3] Eliminar una Declaración"_cp},
            {14, "[4] Configuraciones"}};
        std::string keys = "1234";
        if (s.mem.MMEMIMPOR == "+") {
          items.push_back({16, "[5] Importar Ficheros"});
          keys += "5";
        }
        SubMenu(sh, " 5.- MANTENIMIENTO DE FICHEROS ", items, keys + "-", r.ENTRAMAN);
        break;
      }
      case '6':
        SubMenu(sh, " 6.- UTILIDADES DESPACHO ",
                {{8, "[1] Modificar Cabecera Impresos"},
                 {10, u8"[2] Facturación Automática"_cp},
                 {12, "[3] Editar Circulares"},
                 {14, "[4] Listado de Facturas"},
                 {16, "[5] Imprimir Facturas"},
                 {18, "[6] Imprimir Circulares"},
                 {20, "[7] Imprimir Etiquetas"}},
                "1234567-", r.ENTRADES);
        break;
    }
    s.areas->Select(store::kAreaLista);
    if (sh.con.input_ended()) return false;
  }
}

int RED(Shell& sh, const EntryRoutines& routines) {
  if (!RedStartUp(sh)) {
    IgnoreInCleanup(sh.s.areas->CloseAll());
    return 1;
  }
  bool confirmed = RedMainMenu(sh, routines);
  IgnoreInCleanup(sh.s.areas->CloseAll());
  return confirmed ? 0 : 1;
}

}  // namespace declarix::shell
