#include "office/lists.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "calc/items.h"
#include "calc/renta.h"
#include "calc/slots.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/table/reclock.h"
#include "shell/kit.h"
#include "shell/range.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"
#include "view/output.h"
#include "view/print_route.h"

namespace declarix::office {

using namespace cp850_literals;
using shell::Shell;
using view::F_VISU;
using view::Output;
using view::Value;

namespace {

// One line of a list: the fields of a LISTA18 record that the lists print,
// with the family's income and wealth states (those of its head record).
// The same fields make a record of the work table RENALFAB.
struct Row {
  int family = 0;
  int decl = 0;
  std::string name;          // DECLANOM
  std::string eledeclar;     // ELEDECLAR (1)
  std::string patimpres;     // PATIMPRES (2)
  std::string renimpres;     // RENIMPRES (2)
  std::string tipdeclar;     // TIPDECLAR (1)
  std::string patoblig;      // PATOBLIG (1)
  std::string eledeclar0;    // the family's income state
  std::string patimpres0;    // the family's wealth state
};

struct ListInfo {
  char option;
  const char* title;
  const char* file;
};
constexpr ListInfo kLists[] = {
    {'1', " 4.1.- LISTADO DE DECLARACIONES INACABADAS ", "LISPENDI.TXT"},
    {'2', " 4.2.- LISTADO DE RENTAS PENDIENTES DE IMPRIMIR ", "LISPENDI.TXT"},
    {'4', " 4.4.- LISTADO DE RENTAS IMPRESAS ", "LISIMPRE.TXT"},
    {'6', " 4.6.- LISTADO TOTAL DE DECLARANTES ", "LISTOTAL.TXT"},
    {'8', " 4.8.- LISTADO PARA SOLICITUD DE DATOS 2019 ", "DATOS19.TXT"},
};

const ListInfo* InfoOf(char option) {
  for (const auto& l : kLists)
    if (l.option == option) return &l;
  return nullptr;
}

std::string Num(int n, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%*d", width, n);
  return buf;
}

Row ReadRow(const table::Table& t, Status* st) {
  store::FieldReader f(t);
  Row r;
  r.family = static_cast<int>(f.Number("RENTANUM"));
  r.decl = static_cast<int>(f.Number("DECLANUM"));
  r.name = f.Text("DECLANOM");
  r.eledeclar = f.Text(store::field::kEledeclar);
  r.patimpres = f.Text(store::field::kPatimpres);
  r.renimpres = f.Text(store::field::kRenimpres);
  r.tipdeclar = f.Text(store::field::kTipdeclar);
  r.patoblig = f.Text("PATOBLIG");
  if (!f.ok() && st->ok()) *st = f.status();
  return r;
}

bool Finished(const std::string& state) { return store::IncomeFinished(store::StateCode(state)); }

// Class of a return by TIPDECLAR and its print state by RENIMPRES.
std::string ClassText(const Row& r) {
  if (store::StateCode(r.tipdeclar) == store::kOrdinary) return "ORDIN.";
  if (store::StateCode(r.tipdeclar) == store::kSimplified) return "SIMPL.";
  if (store::StateCode(r.tipdeclar) == store::kModel104) return "104105";
  return "";
}
std::string PrintText(const Row& r) {
  if (store::StateCode(r.renimpres) == store::kPrinted) return "IMPRESA";
  if (r.renimpres == store::kNotPrintedMark) return "PENDIENTE";
  return "RENTA_" + r.renimpres;
}

// A list being printed: the output, the page and line counters, what was
// counted.
struct Printer {
  Shell& sh;
  const ListRequest& req;
  const ListInfo& info;
  Output o;
  int MLINPAG;
  int counter = 100;  // the first line prints a header
  int page = 0;
  int count = 0;
  bool printed_any = false;

  Printer(Shell& shell, const ListRequest& r, const ListInfo& i)
      : sh(shell), req(r), info(i), o(shell), MLINPAG(std::max(1, shell.s.MLONG - 14)) {}

  void Write(int advance, int col, const std::string& text) {
    F_VISU(o, 0, advance, col, Value(text));
    counter += advance;
    printed_any = true;
  }

  std::string Subtitle() const {
    if (info.option == '2' || info.option == '4') return "DECLARACIONES ORDINARIAS";
    if (info.option == '8') return "SOLICITUD DE DATOS 2019";
    return "";
  }

  void ColumnHeads() {
    switch (info.option) {
      case '1':
        Write(2, 13, "NUMERO  NOMBRE");
        Write(0, 56, "\xB3   R E N T A    \xB3");
        Write(1, 13, std::string(61, '-'));
        break;
      case '2':
      case '4':
        Write(2, 13, "NUMERO  DECLAR.   NOMBRE ");
        Write(1, 13, std::string(53, '-'));
        break;
      case '6':
        Write(2, 56, "\xB3   R E N T A    \xB3");
        Write(1, 13, "DECLAR. NOMBRE");
        Write(0, 56, "\xB3" "CLASE \xB3" "IMPRESION\xB3");
        Write(1, 13, std::string(61, '-'));
        break;
      case '8':
        Write(2, 3, "NUMERO  DECLAR. NIF       NOMBRE ");
        Write(0, 67, "CASILA [505]");
        Write(1, 3, std::string(76, '-'));
        break;
    }
  }

  // The page header when the line counter reached the page's lines.
  void Header() {
    if (counter < MLINPAG) return;
    if (o.port() && page > 0) view::PrintBreak(o);
    ++page;
    counter = 0;
    if (page == 1 || o.port()) {
      Write(1, 5, "Fecha : " + sh.s.MFECHA.ToDmy());
      if (o.port()) {
        Write(0, 60, "P\xA0gina : " + Num(page, 2));
        Write(2, 13, std::string("\x0F\x0E") + info.title + "\x12\x14");
      } else {
        Write(2, 13, info.title);
      }
      const std::string sub = Subtitle();
      if (!sub.empty()) Write(1, 13, sub);
    }
    ColumnHeads();
  }

  void Line(int advance, int col, const std::string& text) {
    Header();
    Write(advance, col, text);
  }
};

// The returns of a family that the pending and printed lists consider: the
// first declarant's (individual), the head record's (joint), or every
// declarant's (separate).
bool HoldsReturn(const Row& r) {
  if (store::StateCode(r.eledeclar0) == store::kJoint) return r.decl == 0;
  if (store::StateCode(r.eledeclar0) == store::kIndividual) return r.decl == 1;
  if (store::StateCode(r.eledeclar0) == store::kSeparate) return r.decl >= 1;
  return false;
}

// Is the record one line of the list? (The family's states are in the row.)
bool Listed(char option, const Row& r) {
  switch (option) {
    case '1':
      return r.decl == 0 && r.eledeclar0 == store::kIncomeInPreparation;
    case '2':
    case '4': {
      if (!Finished(r.eledeclar0) || !HoldsReturn(r)) return false;
      const bool printed = store::StateCode(r.renimpres) == store::kPrinted;
      return printed == (option == '4') && store::StateCode(r.tipdeclar) == store::kOrdinary;
    }
    case '6':
      // The head record of individual or separate returns carries none.
      return !(r.decl == 0 && (store::StateCode(r.eledeclar0) == store::kIndividual ||
                               store::StateCode(r.eledeclar0) == store::kSeparate));
    case '8':
      if (!Finished(r.eledeclar0)) return false;
      return store::StateCode(r.eledeclar0) == store::kJoint || r.decl >= 1;
  }
  return false;
}

// The data-request amount of one return: general liquid base after the
// pending losses of earlier years.
Status RequestAmount(Shell& sh, int family, int decl, Money* amount) {
  Session& s = sh.s;
  calc::FamilyData f;
  Status st = calc::ReadFamily(*s.areas, family, &f);
  s.areas->Select(store::kAreaLista);
  if (!st.ok()) return st;
  calc::ComputeIncomeReturn(s, f, decl, calc::CalcMode::kVector);
  *amount = s.A_LIQUI[calc::liq::kGeneralLiquidBase] - s.A_LIQUI[calc::liq::kPendingGeneralLosses];
  return Status::OK();
}

std::string DniOf(Shell& sh, int family, int decl, Status* st) {
  table::WorkAreas& areas = *sh.s.areas;
  std::string dni;
  if (store::GotoDeclarant(areas, family, decl)) {
    Status r = areas.At(store::kAreaLista)->GetString("DECLADNI", &dni);
    if (!r.ok() && st->ok()) *st = r;
  }
  return dni;
}

// Writes the line of one listed record.
Status WriteRow(Printer& p, const Row& r) {
  switch (p.info.option) {
    case '1': {
      std::string state = "SIN ACABAR";
      if (!r.renimpres.empty() && std::isdigit(static_cast<unsigned char>(r.renimpres[0])))
        state = "DISCO RENTA_" + r.renimpres;
      else
        ++p.count;
      p.Line(1, 14, Num(r.family, 3));
      p.Write(0, 21, r.name);
      p.Write(0, 57, state);
      return Status::OK();
    }
    case '2':
    case '4':
      ++p.count;
      p.Line(1, 14, Num(r.family, 3));
      p.Write(0, 23, Num(r.decl, 1));
      p.Write(0, 31, r.name);
      return Status::OK();
    case '6': {
      std::string cls, state;
      const bool every = p.req.alphabetical;
      if (store::StateCode(r.eledeclar0) == store::kNotActivated) {
        if (r.decl == 0 || every) cls = "SIN ACTIVAR";
      } else if (r.eledeclar0 == store::kIncomeInPreparation) {
        if (r.decl == 0 || every) cls = "SIN ACABAR";
      } else if (store::StateCode(r.eledeclar0) == store::kJoint) {
        if (r.decl == 0) cls = ClassText(r), state = PrintText(r);
      } else if (r.decl >= 1) {
        cls = ClassText(r), state = PrintText(r);
      }
      p.Line(1, 14, Num(r.family, 3) + "/" + Num(r.decl, 1));
      p.Write(0, 21, r.name);
      if (!cls.empty()) p.Write(0, 57, cls);
      if (!state.empty()) p.Write(0, 64, state);
      return Status::OK();
    }
    case '8': {
      // Joint return: the amount on the head record, the others without.
      const bool computed =
          store::StateCode(r.eledeclar0) == store::kJoint ? r.decl == 0 : r.decl >= 1;
      Money amount;
      if (computed) {
        Status st = RequestAmount(p.sh, r.family, r.decl, &amount);
        if (!st.ok()) return st;
        ++p.count;
      }
      Status st;
      const std::string dni = DniOf(p.sh, r.family, r.decl, &st);
      if (!st.ok()) return st;
      p.Line(1, 4, Num(r.family, 3));
      if (r.decl == 0)
        p.Write(0, 10, "CONJUNTA");
      else
        p.Write(0, 13, Num(r.decl, 1));
      p.Write(0, 18, dni);
      p.Write(0, 29, r.name);
      if (computed) p.Write(0, 68, view::FormatAmount(amount));
      return Status::OK();
    }
  }
  return Status::OK();
}

// The separator after each family of the data-request list.
void FamilySeparator(Printer& p) {
  if (p.o.port())
    p.Write(0, 3, std::string(76, '_'));
  else
    p.Write(1, 3, std::string(76, '-'));
}

void Totals(Printer& p) {
  switch (p.info.option) {
    case '1':
      if (p.count == 0) return;
      p.Line(2, 14, Num(p.count, 3));
      p.Write(0, 21, "TOTAL INACABADAS");
      return;
    case '2':
    case '4':
      p.Line(2, 23, Num(p.count, 3));
      p.Write(0, 31, p.info.option == '2' ? "DECLARACIONES PENDIENTES" : "DECLARACIONES IMPRESAS");
      return;
    case '8':
      p.Line(2, 23, Num(p.count, 3));
      p.Write(0, 29, "DECLARACIONES LISTADAS");
      return;
  }
}

std::string EmptyRangeMessage(char option) {
  switch (option) {
    case '1': return u8"¡ NO HAY INACABADAS !"_cp;
    case '2': return u8"¡ NO HAY RENTAS PENDIENTES ! "_cp;
    case '4': return u8"¡ NO HAY RENTAS IMPRESAS ! "_cp;
    case '6': return u8"¡ NO HAY DECLARANTES ! "_cp;
    case '8': return u8"¡ NO HAY RENTAS ACABADAS ! "_cp;
  }
  return "";
}

// The work table of the alphabetical order, held exclusively for the run
// and emptied before and after it.
class WorkTable {
 public:
  explicit WorkTable(table::WorkAreas& areas) : areas_(areas) {}
  ~WorkTable() {
    if (!open_) return;
    if (table::Table* t = areas_.At(store::kAreaAlfab)) IgnoreInCleanup(t->Zap());
    IgnoreInCleanup(areas_.Close(store::kAreaAlfab));
    areas_.Select(store::kAreaLista);
  }
  Status Open(const std::string& data_dir) {
    Status st = areas_.Use(store::kAreaAlfab, os::JoinPath(data_dir, store::kRenalfab), "ALFAB",
                           table::OpenMode::kExclusive);
    areas_.Select(store::kAreaLista);
    if (!st.ok()) return st;
    open_ = true;
    return areas_.At(store::kAreaAlfab)->Zap();
  }
  Status Add(const Row& r) {
    table::Table* t = areas_.At(store::kAreaAlfab);
    Status st = t->Append();
    if (st.ok()) st = t->PutNumber("RENTANUM", r.family);
    if (st.ok()) st = t->PutNumber("DECLANUM", r.decl);
    if (st.ok()) st = t->PutString("DECLANOM", r.name);
    if (st.ok()) st = t->PutString(store::field::kEledeclar, r.eledeclar);
    if (st.ok()) st = t->PutString(store::field::kPatimpres, r.patimpres);
    if (st.ok()) st = t->PutString(store::field::kRenimpres, r.renimpres);
    if (st.ok()) st = t->PutString(store::field::kTipdeclar, r.tipdeclar);
    if (st.ok()) st = t->PutString("PATOBLIG", r.patoblig);
    if (st.ok()) st = t->PutString("ELEDECLAR0", r.eledeclar0);
    if (st.ok()) st = t->PutString("PATIMPRES0", r.patimpres0);
    if (st.ok()) st = t->Commit();
    return st;
  }
  // The rows in the order of names, then declarants.
  Status Sorted(std::vector<Row>* out) {
    table::Table* t = areas_.At(store::kAreaAlfab);
    Status st;
    for (Status mv = t->GoTop(); mv.ok() && !t->Eof(); mv = t->Skip(1)) {
      Row r = ReadRow(*t, &st);
      store::FieldReader f(*t);
      r.eledeclar0 = f.Text("ELEDECLAR0");
      r.patimpres0 = f.Text("PATIMPRES0");
      if (st.ok()) st = f.status();
      if (!st.ok()) return st;
      out->push_back(std::move(r));
    }
    std::stable_sort(out->begin(), out->end(), [](const Row& a, const Row& b) {
      const std::string ka = SpanishSortKey(a.name), kb = SpanishSortKey(b.name);
      if (ka != kb) return ka < kb;
      return a.decl < b.decl;
    });
    return Status::OK();
  }

 private:
  table::WorkAreas& areas_;
  bool open_ = false;
};

}  // namespace

std::string ListFile(char option) {
  const ListInfo* info = InfoOf(option);
  return info ? info->file : "";
}

std::string SpanishSortKey(std::string_view name) {
  // Two levels: first the letters as a Spanish reader sees them (accents
  // and case dropped, Ñ between N and O), then, for names equal at that
  // level, the plain letter before its accented forms.
  std::string primary, secondary;
  size_t len = name.size();
  while (len > 0 && name[len - 1] == ' ') --len;  // trailing blanks do not count
  for (size_t i = 0; i < len; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    unsigned char base = c;
    unsigned char accent = 0;
    switch (c) {
      case 0xB5: case 0xB7: case 0xB6: case 0x8E: case 0xA0: case 0x85: case 0x83: case 0x84:
        base = 'A', accent = 1; break;  // Á À Â Ä á à â ä
      case 0x90: case 0xD4: case 0xD2: case 0xD3: case 0x82: case 0x8A: case 0x88: case 0x89:
        base = 'E', accent = 1; break;
      case 0xD6: case 0xDE: case 0xD7: case 0xD8: case 0xA1: case 0x8D: case 0x8C: case 0x8B:
        base = 'I', accent = 1; break;
      case 0xE0: case 0xE3: case 0xE2: case 0x99: case 0xA2: case 0x95: case 0x93: case 0x94:
        base = 'O', accent = 1; break;
      case 0xE9: case 0xEB: case 0xEA: case 0x9A: case 0xA3: case 0x97: case 0x96: case 0x81:
        base = 'U', accent = 1; break;
      case 0x80: case 0x87: base = 'C', accent = 1; break;  // Ç ç
      default:
        if (c >= 'a' && c <= 'z') base = static_cast<unsigned char>(c - 'a' + 'A');
    }
    // Every character takes two steps of the primary order so that Ñ fits
    // right after N.
    unsigned char rank = base < 0x80 ? static_cast<unsigned char>(base * 2) : 0xFF;
    if (c == 0xA5 || c == 0xA4) rank = static_cast<unsigned char>('N' * 2 + 1);  // Ñ ñ
    primary += static_cast<char>(rank);
    secondary += static_cast<char>(accent);
  }
  return primary + '\0' + secondary;
}

Status PrintList(Shell& sh, const ListRequest& req, std::string* empty, bool* output_told) {
  if (output_told) *output_told = false;
  Session& s = sh.s;
  empty->clear();
  const ListInfo* info = InfoOf(req.option);
  if (!info) return Status::InvalidArgument("list option");
  table::WorkAreas& areas = *s.areas;
  WorkTable work(areas);
  if (req.alphabetical) {
    Status st = work.Open(s.data_dir);
    if (!st.ok()) return st;
  }
  table::Table* lista = areas.At(store::kAreaLista);
  if (!lista) return Status::NotFound("LISTA18");

  s.MOPCION = "3";
  Printer p(sh, req, *info);
  view::OpenPrint(p.o);

  // The records of the range, a family at a time: its head record gives the
  // states of every record of the family.
  std::vector<Row> family_rows;
  std::string state0 = "0", pat0 = "  ";
  bool any_selected = false;
  Status failure;
  auto flush_family = [&]() -> Status {
    bool wrote = false;
    for (const Row& r : family_rows) {
      if (!Listed(req.option, r)) continue;
      any_selected = true;
      if (req.alphabetical) {
        Status st = work.Add(r);
        if (!st.ok()) return st;
      } else {
        Status st = WriteRow(p, r);
        areas.Select(store::kAreaLista);
        if (!st.ok()) return st;
        wrote = true;
      }
    }
    if (wrote && req.option == '8') FamilySeparator(p);
    family_rows.clear();
    return Status::OK();
  };

  Status st = lista->SeekNumber(std::max(req.from, 0));
  for (; st.ok() && !lista->Eof(); st = lista->Skip(1)) {
    Status read;
    Row r = ReadRow(*lista, &read);
    if (!read.ok()) {
      failure = read;
      break;
    }
    if (r.family > req.to) break;
    if (r.family < 1 || r.family > 998) continue;
    if (!family_rows.empty() && family_rows.front().family != r.family) {
      // Writing a family's lines may move the table (the data-request
      // computation, the NIF look-ups): the scan goes on from here.
      const uint32_t at = lista->RecNo();
      failure = flush_family();
      if (failure.ok()) failure = lista->GoTo(at);
      if (!failure.ok()) break;
    }
    if (r.decl == 0) {
      state0 = r.eledeclar.empty() ? " " : r.eledeclar.substr(0, 1);
      pat0 = r.patimpres;
    } else if (family_rows.empty()) {
      // A declarant without its head record before it: no states known.
      state0 = "0", pat0 = "  ";
    }
    r.eledeclar0 = state0;
    r.patimpres0 = pat0;
    family_rows.push_back(std::move(r));
  }
  if (failure.ok() && !st.ok()) failure = st;
  if (failure.ok()) failure = flush_family();
  if (!failure.ok()) return failure;

  if (!any_selected) {
    *empty = EmptyRangeMessage(req.option);
    return Status::OK();
  }
  if (req.alphabetical) {
    std::vector<Row> rows;
    st = work.Sorted(&rows);
    if (!st.ok()) return st;
    for (const Row& r : rows) {
      st = WriteRow(p, r);
      areas.Select(store::kAreaLista);
      if (!st.ok()) return st;
    }
  }
  if (req.option == '8' && p.count == 0) {
    *empty = u8"¡ NO HAY RENTAS PARA SOLICITAR DATOS ! "_cp;
    return Status::OK();
  }
  Totals(p);
  if (p.o.port() && p.printed_any) p.o.dev.FormFeed();
  // The printing route tells its own failures on row 23.
  if (output_told) *output_told = true;
  return view::ClosePrint(p.o, info->file);
}

namespace {

void Tell(Shell& sh, const std::string& text) {
  shell::Beep(sh);
  shell::Blank(sh, 23, 1, 23, 78);
  shell::Say(sh, 23, 4, text.substr(0, 75));
  sh.con.GetKey();
}

}  // namespace

void ENTRALIS(Shell& sh) {
  Session& s = sh.s;
  const char option = s.MOPCION.empty() ? ' ' : s.MOPCION[0];
  const ListInfo* info = InfoOf(option);
  if (!info) return;
  ListRequest req;
  req.option = option;
  sh.con.Restore(sh.MPANTAMENU);
  shell::F_CENTRA(sh, 3, 1, 78, info->title);
  s.areas->Select(store::kAreaLista);
  for (;;) {
    if (!shell::AskFamilyRange(sh, {8, 10, "Desde el Cliente : ", "DESDE EL CLIENTE INICIAL",
                                    "LIMITE INFERIOR", 35},
                               {9, 10, "Hasta \"     \"    : ", "HASTA EL CLIENTE FINAL",
                                "LIMITE SUPERIOR", 35},
                               10, &req.from, &req.to))
      return;
    std::string order = req.alphabetical ? "+" : "-";
    shell::Say(sh, 12, 10, u8"Orden Alfabético :   (+) Si / (-) Numérico"_cp);
    if (!shell::ReadKeyField(sh, 12, 29, &order, "+-", "MALFA")) return;
    req.alphabetical = order == "+";
    sh.env.confirm = false;
    shell::Beep(sh);
    s.MOPCION = " ";
    shell::Blank(sh, 23, 1, 23, 78);
    shell::Say(sh, 23, 4,
               u8"¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir  ¡ PREPARE LA IMPRESORA !"_cp);
    const bool answered = shell::ReadKeyField(sh, 23, 19, &s.MOPCION, " +-");
    shell::ConfirmFromSettings(sh);
    if (!answered || s.MOPCION == "-") return;
    if (s.MOPCION == " ") break;
  }
  Output probe(sh);
  s.MOPCION = "3";
  if (probe.port() && !view::PrinterReady(sh)) return;
  shell::Blank(sh, 23, 1, 23, 78);
  shell::Say(sh, 23, 4, "IMPRIMIENDO . . .");
  sh.con.Refresh();
  std::string empty;
  bool told = false;
  Status st = PrintList(sh, req, &empty, &told);
  s.MMENSAJE = "";
  s.MOPCION = std::string(1, option);
  s.areas->Select(store::kAreaLista);
  if (st.IsLocked() && !told) {
    Tell(sh, table::kMsgOtroUsuarioListados);
  } else if (!st.ok()) {
    if (!told) Tell(sh, u8"¡ ERROR : "_cp + st.ToString());
  } else if (!empty.empty()) {
    Tell(sh, empty);
  }
}

}  // namespace declarix::office
