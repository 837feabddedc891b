#include "office/circulars.h"

#include <algorithm>
#include <cstdio>

#include "office/despacho_kit.h"
#include "platform/console/text_editor.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "shell/kit.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"
#include "view/print_route.h"

namespace declarix::office {

using namespace cp850_literals;
using despacho::Ask;
using despacho::Frame;
using despacho::Message;
using despacho::Num3;
using despacho::Pad;
using despacho::ReadField;
using despacho::RTrim;
using shell::Beep;
using shell::Blank;
using shell::Say;
using shell::Shell;
using table::Table;

namespace {

std::string Path(const std::string& dir, const std::string& name) {
  return os::JoinPath(dir, name + ".TXT");
}

}  // namespace

bool ValidCircularName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  static const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (const char* d : kDevices)
    if (name == d) return false;
  if (name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) &&
      name[3] >= '1' && name[3] <= '9')
    return false;
  // The work file of the printed circular.
  if (name == "TEXTO") return false;
  return true;
}

Status ReadCircular(const std::string& dir, const std::string& name,
                    std::vector<std::string>* lines) {
  if (!ValidCircularName(name)) return Status::InvalidArgument("circular name");
  const std::string path = Path(dir, name);
  if (!os::FileExists(path)) return Status::NotFound(name + ".TXT");
  std::string data;
  Status st = os::ReadWholeFile(path, &data);
  if (!st.ok()) return st;
  lines->clear();
  size_t pos = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    std::string line = data.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.back() == '\x1A') line.pop_back();
    lines->push_back(line);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return Status::OK();
}

Status WriteCircular(const std::string& dir, const std::string& name,
                     const std::vector<std::string>& lines) {
  if (!ValidCircularName(name)) return Status::InvalidArgument("circular name");
  std::string data;
  for (const auto& l : lines) data += l + "\r\n";
  const std::string path = Path(dir, name);
  const std::string tmp = path + ".NEW";
  Status st = os::WriteWholeFile(tmp, data);
  if (st.ok()) st = os::RenameFile(tmp, path);
  return st;
}

// ---- Printing ------------------------------------------------------------------

void IMPRCIRC(view::Output& o, const std::vector<std::string>& text, const std::string& name,
              const Recipient* r, int family, int decl) {
  Session& s = o.sh.s;
  const Settings& m = s.mem;
  const int mlin = s.MLONG - 12;
  int counter = mlin + 1;
  int page = 0;
  int last_row = 0;
  auto at = [&](int row, int col, const std::string& t) {
    PrintAt(o, row, col, t);
    last_row = row;
  };
  const std::string head[6] = {m.MMEMLINEA1.value_or(""), m.MMEMLINEA2.value_or(""),
                               m.MMEMLINEA3.value_or(""), m.MMEMLINEA4.value_or(""),
                               m.MMEMLINEA5.value_or(""), m.MMEMLINEA6.value_or("")};
  for (const std::string& line : text) {
    if (counter > mlin) {
      if (page > 0) {
        at(last_row + 2, 40, "-" + std::to_string(page) + "-");
        Eject(o);
      }
      ++page;
      if (page == 1 && m.MMEMCABE.value_or("-") == "+") {
        at(1, 10, Ctl(o, "\x1B" "E\x0E") + Pad(head[0], 30) + Ctl(o, "\x14\x1B" "F"));
        at(2, 10, Ctl(o, "\x0F\x0E") + Pad(head[1], 30) + Ctl(o, "\x12"));
        for (int i = 2; i < 6; ++i) at(i + 1, 10, Ctl(o, "\x0F") + Pad(head[i], 30) + Ctl(o, "\x12"));
      }
      last_row = 6;
      if (page == 1) {
        if (r) {
          at(10, 40, r->name);
          at(11, 40, r->street);
          at(12, 40, r->town);
        } else {
          at(10, 40, "NOMBRE");
          at(11, 40, "DIRECCION");
          at(12, 40, "C.POSTAL  POBLACION");
        }
        at(14, 10, RTrim(m.MMEMLUGAR.value_or("")) + ", " + s.MFECHA.ToDmy());
        at(15, 10, "N/Ref.: " + name + " " +
                       (r ? Num3(family) + "/" + std::to_string(decl) : std::string("DECLA.")));
        counter = r ? 18 : 17;
      } else {
        counter = 9;
      }
    }
    at(counter + 1, 10, line);
    ++counter;
  }
  if (page > 1) at(mlin + 3, 40, "-" + std::to_string(page) + "-");
  if (page > 0) Eject(o);
}

void IMPRETIQ(view::Output& o, LabelRow& row, const Recipient& r, int family, int decl,
              int copies) {
  for (int i = 0; i < copies; ++i) {
    row.lines[0] += Pad(r.name, 35);
    row.lines[1] += Pad(r.street, 35);
    row.lines[2] += Pad(r.town, 35);
    row.lines[3] += std::string(30, ' ') + Num3(family) + "/" + std::to_string(decl) + " ";
    if (++row.count == 2) {
      FlushLabels(o, row);
    } else {
      for (auto& l : row.lines) l += "  ";
    }
  }
}

void FlushLabels(view::Output& o, LabelRow& row) {
  if (row.count == 0) return;
  for (int i = 0; i < 4; ++i) PrintAt(o, i, 0, RTrim(row.lines[i]));
  o.dev.MoveTo(5);
  Eject(o);
  row = LabelRow();
}

// ---- Selection -------------------------------------------------------------------

Status SelectDeclarants(table::WorkAreas& areas, const CircularSelection& sel,
                        std::vector<std::pair<int, int>>* out) {
  Table* t = areas.At(store::kAreaLista);
  if (!t) return Status::NotFound("LISTA18");
  Status st = t->GoTop();
  int family = -1;
  bool qualifies = false;
  while (st.ok() && !t->Eof()) {
    int64_t fam = 0, decl = 0;
    if (!t->GetNumber("RENTANUM", &fam).ok()) fam = {};
    if (!t->GetNumber("DECLANUM", &decl).ok()) decl = {};
    if (fam > sel.hi) break;
    if (fam != family) {
      family = static_cast<int>(fam);
      std::string ele, pat;
      if (!t->GetString(store::field::kEledeclar, &ele).ok()) ele = {};
      if (!t->GetString(store::field::kPatimpres, &pat).ok()) pat = {};
      ele = Pad(ele, 1);
      pat = Pad(pat, 2);
      const bool not_activated = store::StateCode(ele) == store::kNotActivated &&
                                 pat == std::string(1, store::kNotActivated) + " ";
      const bool pending =
          ele == store::kIncomeInPreparation || not_activated || pat == store::kWealthPending;
      qualifies = fam >= sel.lo && ((sel.pending && sel.finished) ||
                                    (sel.pending && !sel.finished && pending) ||
                                    (!sel.pending && sel.finished && !pending));
      if (qualifies && sel.first_only) out->push_back({family, static_cast<int>(decl)});
    } else if (qualifies && !sel.first_only) {
      out->push_back({family, static_cast<int>(decl)});
    }
    st = t->Skip();
  }
  return st;
}

// ---- Screens ---------------------------------------------------------------------

namespace {

// The circular's name at 12, 38; empty when left.
std::string AskName(Shell& sh) {
  for (;;) {
    std::string name(8, ' ');
    Beep(sh);
    if (!ReadField(sh, 12, 38, &name, "@!", {}, 8)) return "";
    name = RTrim(name);
    if (name.empty()) return "";
    Blank(sh, 13, 48, 16, 78);
    if (ValidCircularName(name)) {
      Blank(sh, 23, 1, 23, 78);
      return name;
    }
    Beep(sh);
    Say(sh, 13, 48, u8"¡ NOMBRE NO VALIDO ! Solo :"_cp);
    Say(sh, 14, 48, u8"Letras : A hasta Z, sin Ñ ni ñ"_cp);
    Say(sh, 15, 48, u8"Números: Todos"_cp);
    Say(sh, 16, 48, "Signos : _");
    Message(sh, u8"¡ NOMBRE NO VALIDO PARA LA CIRCULAR !"_cp);
  }
}

bool PrintedReady(Shell& sh) {
  const std::string mode = sh.s.MOPCION;
  sh.s.MOPCION = "3";
  const bool ready = view::PrinterReady(sh);
  sh.s.MOPCION = mode;
  return ready;
}

// A printed run in output mode "3"; `body` writes it.
void PrintRun(Shell& sh, const std::string& file, const std::function<void(view::Output&)>& body,
              bool labels) {
  const std::string mode = sh.s.MOPCION;
  sh.s.MOPCION = "3";
  view::Output o(sh);
  view::OpenPrint(o);
  if (o.port()) o.dev.Raw(labels ? std::string("\x1B\x18\r\x1B" "C\x06\r") : std::string("\x18\r"));
  body(o);
  IgnoreInCleanup(view::ClosePrint(o, file));
  sh.s.MOPCION = mode;
}

}  // namespace

void EDITCIRC(Shell& sh) {
  Session& s = sh.s;
  Frame(sh, " 6.3.- EDITAR CIRCULARES ");
  Say(sh, 8, 10, u8"¡ ATENCION ! Con esta opción podrá"_cp);
  Say(sh, 9, 10, "modificar una circular o crearla");
  Say(sh, 10, 10, u8"si todavía no existe."_cp);
  Say(sh, 12, 10, "Nombre del Texto a Editar :           [        ] Salir");
  const std::string name = AskName(sh);
  if (name.empty()) return;
  std::vector<std::string> text;
  Status st = ReadCircular(s.data_dir, name, &text);
  if (st.IsNotFound()) {
    if (Ask(sh, u8"¿ CREARLA ?   [ ]  [+] Si / [-] No  ¡ NO ESTA CREADA !"_cp, 19, "+-") != "+")
      return;
    text.clear();
  } else if (!st.ok()) {
    despacho::ShowFailure(sh, st);
    return;
  }
  const console::Region saved = sh.con.SaveScreen();
  Frame(sh, " 6.3.- EDITAR CIRCULAR : " + name + ".TXT ");
  const std::vector<std::string> legend_lines = {
      "MOVIM.CURSOR", "------------", "^ = \"Ctrl+\"", "Flechas", "Ini/Fin Lin.",
      u8"^Ini/Fín Tex"_cp, u8"Re/Av Págin."_cp, u8"^Re Pág.Inic"_cp, u8"^Av Pág.Fín."_cp,
      "COMANDOS", "--------", "Esc:No usar", "^W Acabar", "^Y Borr.Lin.", "^T  \"   Pal.",
      "^B Reformat."};
  for (size_t i = 0; i < legend_lines.size(); ++i) Say(sh, 6 + static_cast<int>(i), 1, legend_lines[i]);
  sh.con.Box(console::Rect{6, 15, 23, 76}, s.MMARCO, sh.con.color().standard);
  console::TextEditor ed(text, 60);
  if (ed.Edit(sh.con, console::Rect{7, 16, 22, 75}, sh.con.color().standard)) text = ed.Lines();
  if (sh.con.input_ended()) return;
  sh.con.Restore(saved);
  Blank(sh, 5, 1, 21, 78);
  Blank(sh, 23, 1, 23, 78);
  std::string keep = "+", test = "-";
  for (;;) {
    Say(sh, 12, 17, "Guardar Texto   +/-: ");
    Say(sh, 14, 17, "Imprimir Prueba +/-: ");
    auto flag = [&sh](std::string* v) {
      return [&sh, v](console::Form&) { return shell::F_MENU(sh, *v, "+-"); };
    };
    if (!ReadField(sh, 12, 38, &keep, "!", flag(&keep), 1)) return;
    if (!ReadField(sh, 14, 38, &test, "!", flag(&test), 1)) return;
    Beep(sh);
    Message(sh, u8"¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir"_cp);
    if (test == "+") Say(sh, 23, 48, u8"¡ PREPARE LA IMPRESORA !"_cp);
    std::string a = " ";
    sh.env.confirm = false;
    const bool got = shell::ReadKeyField(sh, 23, 19, &a, " +-", "MOPCION", "!");
    shell::ConfirmFromSettings(sh);
    if (!got || a == "-") return;
    if (a == "+") continue;
    break;
  }
  Message(sh, "PROCESANDO . . .");
  if (keep == "+") {
    st = WriteCircular(s.data_dir, name, text);
    if (!st.ok()) {
      despacho::ShowFailure(sh, st);
      return;
    }
  }
  if (test != "+") return;
  if (!PrintedReady(sh)) return;
  if (text.empty()) {
    Beep(sh);
    Blank(sh, 23, 1, 23, 78);
    Say(sh, 23, 1, u8"¡ NO HAY TEXTO QUE IMPRIMIR !"_cp);
    sh.con.GetKey();
    return;
  }
  Message(sh, "IMPRIMIENDO . . .");
  sh.con.Refresh();
  PrintRun(sh, "CIRCULARES.TXT",
           [&](view::Output& o) { IMPRCIRC(o, text, name, nullptr, 0, 0); }, false);
  Blank(sh, 23, 1, 23, 78);
}

void LIMICIRC(Shell& sh, char option) {
  Session& s = sh.s;
  std::string name;
  std::vector<std::string> text;
  if (option == '6') {
    Frame(sh, " 6.6.- IMPRIMIR CIRCULARES ");
    Say(sh, 12, 10, "Nombre de la Circular     :           [        ] Salir");
    name = AskName(sh);
    if (name.empty()) return;
    Status st = ReadCircular(s.data_dir, name, &text);
    if (st.IsNotFound()) {
      despacho::Pause(sh, u8"¡ ESTA CIRCULAR NO EXISTE !. Pulse una tecla ..."_cp);
      return;
    }
    if (!st.ok()) {
      despacho::ShowFailure(sh, st);
      return;
    }
  }
  const std::string what = option == '6' ? " 6.6.- IMPRIMIR CIRCULAR : " + name + ".TXT"
                                         : std::string(" 6.7.- IMPRIMIR ETIQUETAS");
  Frame(sh, what + " ");
  const std::string a = Ask(
      sh, u8"¿ SELECCIONAR POR FACTURAS ?  [ ]  [+] Si / [-] Por Declaraciones"_cp, 35, "+-");
  if (sh.con.input_ended()) return;
  std::vector<std::pair<int, int>> who;
  int copies = 1;
  if (a == "+") {
    std::vector<Invoice> invoices;
    bool invoice_form = true;
    const std::string title = option == '6' ? " 6.6.- IMPRIMIR CIRCULAR " + name + " POR FACTURAS "
                                            : " 6.7.- IMPRIMIR ETIQUETAS POR FACTURAS ";
    if (!SelectInvoices(sh, option, title, &invoices, &copies, &invoice_form)) return;
    for (const Invoice& inv : invoices) who.push_back({inv.family, inv.decl});
  } else {
    CircularSelection sel;
    for (;;) {
      Frame(sh, what + " POR DECLARACIONES ");
      if (!despacho::AskFamilyRange(sh, 8, 10, false, &sel.lo, &sel.hi)) return;
      Say(sh, 11, 10, u8"Sólo 1er. Declar.:     +/-"_cp);
      Say(sh, 13, 10, "Declar.Inacabadas:     +/-");
      Say(sh, 15, 10, "Declar. Acabadas :     +/-");
      std::string first = sel.first_only ? "+" : "-", pend = sel.pending ? "+" : "-",
                  fin = sel.finished ? "+" : "-";
      auto flag = [&sh](std::string* v) {
        return [&sh, v](console::Form&) { return shell::F_MENU(sh, *v, "+-"); };
      };
      if (!ReadField(sh, 11, 30, &first, "!", flag(&first), 1) ||
          !ReadField(sh, 13, 30, &pend, "!", flag(&pend), 1) ||
          !ReadField(sh, 15, 30, &fin, "!", flag(&fin), 1))
        return;
      sel.first_only = first == "+";
      sel.pending = pend == "+";
      sel.finished = fin == "+";
      if (option == '7') {
        Say(sh, 17, 10, "Cantid.por Decla.: ");
        if (!ReadField(sh, 17, 30, &copies, "99",
                       [&copies](console::Form&) { return copies >= 1 && copies <= 99; }))
          return;
      }
      if (!sel.pending && !sel.finished) {
        Beep(sh);
        Say(sh, 19, 10, u8"¡ ESTAS CONDICIONES NO IMPRIMIRAN NADA !"_cp);
      }
      const std::string c = Ask(
          sh, u8"¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir  ¡ PREPARE LA IMPRESORA !"_cp, 19,
          " +-");
      if (c == "-") return;
      if (c == "+") continue;
      break;
    }
    if (!PrintedReady(sh)) return;
    if (!sel.pending && !sel.finished) {
      despacho::Pause(sh, u8"¡ ESTAS CONDICIONES NO IMPRIMEN !, Pulse una tecla ..."_cp);
      return;
    }
    Message(sh, "PROCESANDO ...");
    Status st = SelectDeclarants(*s.areas, sel, &who);
    s.areas->Select(store::kAreaLista);
    if (!st.ok()) {
      despacho::ShowFailure(sh, st);
      return;
    }
    if (who.empty()) {
      despacho::Pause(sh, u8"¡ NO HAY DECLARANTES CON ESTAS CONDICIONES !, Pulse una tecla ..."_cp);
      return;
    }
  }
  Message(sh, "IMPRIMIENDO ...");
  sh.con.Refresh();
  PrintRun(sh, option == '6' ? "CIRCULARES.TXT" : "ETIQUETAS.TXT", [&](view::Output& o) {
    LabelRow row;
    for (const auto& [fam, decl] : who) {
      const Recipient r = ReadRecipient(*s.areas, fam, decl);
      if (option == '6') IMPRCIRC(o, text, name, &r, fam, decl);
      else IMPRETIQ(o, row, r, fam, decl, copies);
    }
    if (option == '7') FlushLabels(o, row);
  }, option == '7');
  s.areas->Select(store::kAreaLista);
  Blank(sh, 23, 1, 23, 78);
}

}  // namespace declarix::office
