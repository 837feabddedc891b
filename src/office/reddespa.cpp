#include "office/reddespa.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "office/circulars.h"
#include "office/despacho_kit.h"
#include "platform/console/picture.h"
#include "platform/os/cp850.h"
#include "platform/table/locks.h"
#include "shell/kit.h"
#include "shell/red.h"
#include "shell/select.h"
#include "store/schema.h"
#include "store/store.h"
#include "view/print_route.h"

namespace declarix::office {

using namespace cp850_literals;
using console::Transform;
using despacho::Ask;
using despacho::Frame;
using despacho::Message;
using despacho::Num3;
using despacho::Num4;
using despacho::Pad;
using despacho::ReadField;
using despacho::RTrim;
using shell::Beep;
using shell::Blank;
using shell::Say;
using shell::Shell;

namespace {

constexpr char kAmountMask[] = "99,999,999.99";
constexpr char kBigMask[] = "999999,999.99";
constexpr char kNumberMask[] = "9,999";

std::string Rate2(int64_t r) {
  char b[8];
  std::snprintf(b, sizeof b, "%2d", static_cast<int>(r));
  return b;
}

std::string Line(const std::optional<std::string>& v) { return Pad(v.value_or(""), 30); }

// The office lock: record 16 of RENTEXTO, through a handle of its own so
// that the record locks the options take on that table leave it alone.
class OfficeLock {
 public:
  explicit OfficeLock(Session& s) {
    if (!file_.Open(s.data_dir + "/" + store::kRentexto, os::File::Mode::kReadWrite).ok()) return;
    held_ = file_.TryLock(table::locks::kRecordBase + kOfficeLockRecord, 1,
                          os::File::LockKind::kExclusive)
                .ok();
  }
  ~OfficeLock() {
    if (held_) IgnoreInCleanup(file_.Unlock(table::locks::kRecordBase + kOfficeLockRecord, 1));
  }
  bool held() const { return held_; }

 private:
  os::File file_;
  bool held_ = false;
};

}  // namespace

// ---- Printed output ---------------------------------------------------------------

void PrintAt(view::Output& o, int line, int col, const std::string& text) {
  o.dev.Put(line, col, o.text_file() ? view::F_ALFAMIN(text) : text);
}

std::string Ctl(view::Output& o, const std::string& codes) { return o.port() ? codes : ""; }

void Eject(view::Output& o) {
  view::PrintBreak(o);
  if (o.text_file()) o.dev.MoveTo(o.dev.line() + 1);
  o.dev.SetOriginHere();
}

Recipient ReadRecipient(table::WorkAreas& areas, int family, int decl) {
  Recipient r;
  const int was = areas.CurrentArea();
  auto get = [&](const char* f) {
    std::string v;
    if (!areas.At(store::kAreaLista)->GetString(f, &v).ok()) v.clear();
    return RTrim(v);
  };
  auto join = [](std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& p : parts) {
      if (p.empty()) continue;
      if (!out.empty()) out += ' ';
      out += p;
    }
    return out.substr(0, 35);
  };
  if (store::SeekFamily(areas, family)) {
    r.street = join({get("CODIGVIA"), get("NOMBRVIA"), get("NUMERVIA"), get("PUERTVIA")});
    r.town = join({get("CODIGPOS"), get("MUNIC"), get("PROVI")});
    if (store::GotoDeclarant(areas, family, decl)) {
      r.name = get("DECLANOM");
      r.nif = get("DECLANIF");
    }
  }
  areas.Select(was);
  return r;
}

namespace {

void CABEFACT(view::Output& o, InvoiceList& list) {
  if (list.page > 0) Eject(o);
  ++list.page;
  const int base = o.dev.line();
  PrintAt(o, base + 1, 5, "Fecha : " + o.sh.s.MFECHA.ToDmy());
  char pg[8];
  std::snprintf(pg, sizeof pg, "%2d", list.page);
  PrintAt(o, base + 1, 60, std::string(u8"Página : "_cp) + pg);
  PrintAt(o, base + 3, 13, Ctl(o, "\x0F\x0E") + "LISTADO DE FACTURAS" + Ctl(o, "\x12\x14"));
  PrintAt(o, base + 5, 0, "\xB3 NUM.\xB3 FECHA  \xB3 CLIENTE");
  PrintAt(o, base + 5, 31, "\xB3   C O N C E P T O");
  PrintAt(o, base + 5, 62, "\xB3" "BASE \xB3 IMPORTE  \xB3");
  PrintAt(o, base + 6, 0, std::string(79, '-'));
  list.count = 7;
}

}  // namespace

void LISTFACT(view::Output& o, InvoiceList& list, const Invoice& inv, const Recipient& r) {
  const Session& s = o.sh.s;
  const int64_t iva = s.mem.MMEMIVA.value_or(0), ret = s.mem.MMEMRET.value_or(0);
  const InvoiceTotals t = SumInvoice(inv.lines, iva, ret);
  auto next = [&](bool continued) {
    if (list.page == 0 || list.count >= list.mlin) {
      CABEFACT(o, list);
      if (continued) {
        PrintAt(o, o.dev.line() + 1, 1, "Continuaci\xA2n");
        PrintAt(o, o.dev.line(), 16, Num3(inv.family) + "/" + std::to_string(inv.decl));
        PrintAt(o, o.dev.line() + 1, 1, Pad(r.name, 30));
        list.count += 2;
        return o.dev.line();
      }
    }
    ++list.count;
    return o.dev.line() + 1;
  };
  bool first = true;
  int row = 0;
  int name_row = -1;  // the name's row takes the second line
  for (const FeeLine& l : inv.lines) {
    if (l.blank()) continue;
    if (first) {
      row = next(false);
      PrintAt(o, row, 1, Transform(static_cast<int64_t>(inv.number), kNumberMask));
      PrintAt(o, row, 7, inv.date.ToDmy());
      PrintAt(o, row, 16, Num3(inv.family) + "/" + std::to_string(inv.decl));
    } else if (name_row >= 0) {
      row = name_row;
      name_row = -1;
    } else {
      row = next(true);
    }
    PrintAt(o, row, 32, l.text);
    if (l.iva == "+") PrintAt(o, row, 63, "I.");
    if (l.ret == "+") PrintAt(o, row, 66, "R.");
    PrintAt(o, row, 69, Transform(l.amount, "999,999.99"));
    if (first) {
      name_row = next(true);
      PrintAt(o, name_row, 1, Pad(r.name, 30));
      first = false;
    }
  }
  if (first) return;  // no line
  if (!t.iva_base.is_zero()) {
    row = next(true);
    PrintAt(o, row, 32, u8"I.V.A.   "_cp + Rate2(iva) + "% S/B.I. ");
    PrintAt(o, row, 52, Transform(t.iva_base, "999,999.99"));
    PrintAt(o, row, 69, Transform(t.iva, "999,999.99"));
  }
  if (!t.ret_base.is_zero()) {
    row = next(true);
    PrintAt(o, row, 32, "RET.IRPF " + Rate2(ret) + "% S/B.R. ");
    PrintAt(o, row, 52, Transform(t.ret_base, "999,999.99"));
    PrintAt(o, row, 69, Transform(-t.ret, "999,999.99"));
  }
  row = next(true);
  PrintAt(o, row, 32, "T O T A L   F A C T U R A");
  PrintAt(o, row, 69, Transform(t.total, "999,999.99"));
  if (RTrim(inv.payment).size() > 0) {
    row = next(true);
    PrintAt(o, row, 1, "PAGADERA :");
    PrintAt(o, row, 12, RTrim(inv.payment));
  }
  row = next(true);
  PrintAt(o, row, 0, std::string(79, '-'));
}

void IMPRFACT(view::Output& o, const Invoice& inv, const Recipient& r, bool invoice) {
  const Settings& m = o.sh.s.mem;
  const int64_t iva = m.MMEMIVA.value_or(0), ret = m.MMEMRET.value_or(0);
  const InvoiceTotals t = SumInvoice(inv.lines, iva, ret);
  const int b = o.dev.line();
  PrintAt(o, b + 0, 10, Num3(inv.family) + "/" + std::to_string(inv.decl));
  if (invoice) PrintAt(o, b + 2, 10, "Fra.");
  PrintAt(o, b + 2, 15, Transform(static_cast<int64_t>(inv.number), kNumberMask));
  PrintAt(o, b + 2, 25, RTrim(m.MMEMLUGAR.value_or("")));
  std::string total = Transform(t.total, "99,999,999");
  for (char& c : total) {
    if (c != ' ') break;
    c = '*';
  }
  PrintAt(o, b + 2, 56, total);
  PrintAt(o, b + 4, 23, inv.date.ToDmy());
  PrintAt(o, b + 4, 48, "A la vista");
  int row = b + 6;
  for (const FeeLine& l : inv.lines) {
    if (l.blank()) continue;
    PrintAt(o, row, 15, l.text);
    PrintAt(o, row, 56, Transform(l.amount, "999,999.99"));
    ++row;
  }
  if (!t.iva_base.is_zero()) {
    PrintAt(o, row, 15, u8"I.V.A.   "_cp + Rate2(iva) + "% S/B.I. ");
    PrintAt(o, row, 35, Transform(t.iva_base, "999,999.99"));
    PrintAt(o, row, 56, Transform(t.iva, "999,999.99"));
    ++row;
  }
  if (!t.ret_base.is_zero()) {
    PrintAt(o, row, 15, "RET.IRPF " + Rate2(ret) + "% S/B.R. ");
    PrintAt(o, row, 35, Transform(t.ret_base, "999,999.99"));
    PrintAt(o, row, 56, Transform(-t.ret, "999,999.99"));
  }
  // The lower part, put in row order (the printer only moves forward).
  std::map<int, std::vector<std::pair<int, std::string>>> lower;
  if (invoice) {
    lower[12].push_back({3, "PAGADERA :"});
    lower[12].push_back({15, RTrim(inv.payment)});
  } else {
    lower[13].push_back({15, RTrim(inv.payment)});
  }
  const bool head = m.MMEMCABFAC.value_or("-") == "+";
  const std::string lines[6] = {Line(m.MMEMLINEA1), Line(m.MMEMLINEA2), Line(m.MMEMLINEA3),
                                Line(m.MMEMLINEA4), Line(m.MMEMLINEA5), Line(m.MMEMLINEA6)};
  if (head) {
    const int first = invoice ? 13 : 14;
    for (int i = 0; i < (invoice ? 6 : 5); ++i) {
      const std::string text = i == 0 ? Ctl(o, "\x1B" "E") + lines[0] + Ctl(o, "\x1B" "F")
                                       : Ctl(o, "\x0F") + lines[i] + Ctl(o, "\x12");
      lower[first + i].push_back({50, text});
    }
  }
  if (invoice) lower[15].push_back({3, r.nif});
  lower[15].push_back({15, r.name});
  lower[16].push_back({15, r.street});
  lower[17].push_back({15, r.town});
  for (auto& [row, pieces] : lower) {
    std::sort(pieces.begin(), pieces.end());
    for (const auto& [col, text] : pieces) PrintAt(o, b + row, col, text);
  }
  o.dev.MoveTo(b + 23);
  Eject(o);
}

// ---- Letterhead and rates ------------------------------------------------------------

void MODICABE(Shell& sh) {
  Settings& m = sh.s.mem;
  std::string lines[6] = {Line(m.MMEMLINEA1), Line(m.MMEMLINEA2), Line(m.MMEMLINEA3),
                          Line(m.MMEMLINEA4), Line(m.MMEMLINEA5), Line(m.MMEMLINEA6)};
  std::string lugar = Line(m.MMEMLUGAR);
  std::string cabfac = m.MMEMCABFAC.value_or("-"), cabe = m.MMEMCABE.value_or("-");
  int iva = static_cast<int>(m.MMEMIVA.value_or(21)), ret = static_cast<int>(m.MMEMRET.value_or(15));
  Frame(sh, " 6.1.- MODIFICAR CABECERA DE IMPRESOS ");
  for (int i = 0; i < 6; ++i)
    Say(sh, 7 + i, 2, "Texto en Linea " + std::to_string(i + 1) + " : ");
  Say(sh, 14, 2, u8"Lugar de Emisión : "_cp);
  Say(sh, 16, 2, "Poner en Factura : ");
  Say(sh, 17, 2, "Poner en Circular: ");
  Say(sh, 18, 2, "Tipo de I.V.A.   : ");
  Say(sh, 19, 2, "Tipo Retenc. IRPF: ");
  Say(sh, 6, 54, "EN FACTURA   EN CIRCULAR");
  Say(sh, 7, 54, "Compr/Expa   Expandida");
  Say(sh, 8, 54, "Comprimida   Compr/Expa");
  for (int r = 9; r <= 12; ++r) Say(sh, r, 54, "Comprimida   Comprimida");
  Say(sh, 16, 24, "+/-");
  Say(sh, 17, 24, "+/-");
  Say(sh, 18, 24, "%");
  Say(sh, 19, 24, "%");
  auto form = [&](bool read) {
    console::Form f(sh.con, sh.env);
    auto add = [&](int row, console::Binding var, const char* pic, int width,
                   console::Check valid = {}) {
      console::Field fd;
      fd.row = row;
      fd.col = 21;
      fd.var = var;
      fd.picture = pic;
      fd.width = width;
      fd.valid = std::move(valid);
      f.Add(std::move(fd));
    };
    for (int i = 0; i < 6; ++i) add(7 + i, &lines[i], "", 30);
    add(14, &lugar, "", 30);
    auto flag = [&sh](std::string* v) {
      return [&sh, v](console::Form&) { return shell::F_MENU(sh, *v, "+-"); };
    };
    add(16, &cabfac, "!", 1, flag(&cabfac));
    add(17, &cabe, "!", 1, flag(&cabe));
    add(18, &iva, "99", 0, [&iva](console::Form&) { return iva >= 1 && iva <= 99; });
    add(19, &ret, "99", 0, [&ret](console::Form&) { return ret >= 1 && ret <= 99; });
    if (read) f.Read();
  };
  form(false);
  for (;;) {
    const std::string a = Ask(sh, u8"¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir"_cp, 19, " +-");
    if (a == "-") return;
    if (a == "+") {
      Blank(sh, 23, 1, 23, 78);
      form(true);
      if (sh.con.input_ended()) return;
      continue;
    }
    break;
  }
  m.MMEMLINEA1 = lines[0];
  m.MMEMLINEA2 = lines[1];
  m.MMEMLINEA3 = lines[2];
  m.MMEMLINEA4 = lines[3];
  m.MMEMLINEA5 = lines[4];
  m.MMEMLINEA6 = lines[5];
  m.MMEMLUGAR = lugar;
  m.MMEMCABFAC = cabfac;
  m.MMEMCABE = cabe;
  m.MMEMIVA = iva;
  m.MMEMRET = ret;
  // The counter is kept as the other workstations left it.
  CounterLock lock(sh.s);
  Status st = lock.status();
  if (st.ok()) st = lock.Save();
  if (!st.ok()) despacho::ShowFailure(sh, st);
}

// ---- Concept table ------------------------------------------------------------------

namespace {

std::string ConceptRow(const Concept& c, int n, const char*) {
  return std::to_string(n) + ":" + c.text + " " + c.iva + " " + c.ret;
}

void ShowConcepts(Shell& sh) {
  std::array<Concept, 9> cs;
  if (!ReadConcepts(*sh.s.areas, &cs).ok()) return;
  shell::F_ABRECUAD(sh, 7, 33, 22, 79, " TABLA DE CONCEPTOS ");
  Beep(sh);
  for (int n = 1; n <= 9; ++n) {
    Say(sh, n + 9, 34, ConceptRow(cs[n - 1], n, ""));
    Say(sh, n + 9, 70, Transform(cs[n - 1].amount, "99,999.99"));
  }
}

}  // namespace

void F_MODICONC(Shell& sh) {
  std::array<Concept, 9> cs;
  Status st = ReadConcepts(*sh.s.areas, &cs);
  if (!st.ok()) {
    despacho::ShowFailure(sh, st);
    return;
  }
  shell::F_ABRECUAD(sh, 9, 33, 24, 79, " MODIFICACION DE CONCEPTOS ");
  auto draw = [&](int n) {
    Say(sh, n + 11, 34, ConceptRow(cs[n - 1], n, ""));
    Say(sh, n + 11, 71, Transform(cs[n - 1].amount, "99999.99"));
  };
  for (int n = 1; n <= 9; ++n) draw(n);
  bool saved = false;
  for (;;) {
    bool abandoned = false;
    for (int n = 1; n <= 9 && !abandoned; ++n) {
      Concept& c = cs[n - 1];
      shell::Blank(sh, 23, 36, 23, 78);
      Say(sh, 23, 36, "[Flechas Arr./Aba.] / [-] Salir");
      std::string text = c.text;
      if (!ReadField(sh, n + 11, 36, &text, "@!", {}, kConceptWidth)) {
        abandoned = true;
        break;
      }
      if (RTrim(text) == "-") break;
      c.text = Pad(text, kConceptWidth);
      auto flag = [&sh](std::string* v) {
        return [&sh, v](console::Form&) { return shell::F_MENU(sh, *v, "+-"); };
      };
      if (c.iva != "+" && c.iva != "-") c.iva = "+";
      if (c.ret != "+" && c.ret != "-") c.ret = "+";
      if (!ReadField(sh, n + 11, 67, &c.iva, "!", flag(&c.iva), 1) ||
          !ReadField(sh, n + 11, 69, &c.ret, "!", flag(&c.ret), 1) ||
          !ReadField(sh, n + 11, 71, &c.amount, "99999.99")) {
        abandoned = true;
        break;
      }
      draw(n);
    }
    if (abandoned) break;
    Beep(sh);
    shell::Blank(sh, 23, 1, 23, 78);
    Say(sh, 23, 35, u8"¿CORRECTO?  [ ]  [+] Revisar / [-] Desechar"_cp);
    std::string a = " ";
    sh.env.confirm = false;
    const bool got = shell::ReadKeyField(sh, 23, 48, &a, " +-", "MOPCION", "!");
    shell::ConfirmFromSettings(sh);
    if (!got || a == "-") break;
    if (a == "+") continue;
    st = WriteConcepts(*sh.s.areas, cs);
    if (!st.ok()) despacho::ShowFailure(sh, st);
    saved = st.ok();
    break;
  }
  (void)saved;
  shell::F_CIERCUAD(sh);
}

// ---- Invoice preparation ---------------------------------------------------------------

namespace {

struct InvoiceScreen {
  Shell& sh;
  Invoice inv;
  int last_number = 0;  // N
  Date last_date;       // D
  bool is_new = true;

  void DrawLine(int n) {
    const FeeLine& l = inv.lines[n - 1];
    const int row = 12 + n;
    Blank(sh, row, 1, row, 78);
    if (l.blank()) return;
    Say(sh, row, 2, l.text);
    Say(sh, row, 53, l.iva);
    Say(sh, row, 60, l.ret);
    Say(sh, row, 65, Transform(l.amount, kAmountMask));
  }
  void DrawTotals() {
    const Settings& m = sh.s.mem;
    const InvoiceTotals t = SumInvoice(inv.lines, m.MMEMIVA.value_or(0), m.MMEMRET.value_or(0));
    auto amount = [&](int row, int col, Money v) {
      const bool big = v > Money::FromCents(999999999) || v < Money::FromCents(-999999999);
      Say(sh, row, col, Transform(v, big ? kBigMask : kAmountMask));
    };
    amount(17, 50, t.iva_base);
    amount(17, 65, t.iva);
    amount(18, 50, t.ret_base);
    amount(18, 65, -t.ret);
    amount(19, 65, t.total);
  }
  void Paint() {
    Frame(sh, " 1.4.- ACABAR DECLARACIONES : FACTURACION ");
    shell::ShowFamilyLine(sh);
    Say(sh, 6, 2, u8"Factura Núm. :"_cp);
    Say(sh, 6, 27, "Fecha :");
    Say(sh, 8, 2, "Pagadera     :");
    Say(sh, 11, 2, "C O N C E P T O");
    Say(sh, 11, 52, "IVA");
    Say(sh, 11, 59, "RET");
    Say(sh, 11, 65, "I M P O R T E");
    Say(sh, 12, 1, std::string(78, '\xC4'));
    Say(sh, 16, 1, std::string(78, '\xC4'));
    Say(sh, 17, 20, "Tipo I.V.A.      : ");
    Say(sh, 17, 41, "% B.I.");
    Say(sh, 18, 20, "Tipo Ret. IRPF   : ");
    Say(sh, 18, 41, "% B.R.");
    Say(sh, 19, 48, "TOTAL FACTURA :");
    Say(sh, 17, 39, Transform(sh.s.mem.MMEMIVA.value_or(0), "99"));
    Say(sh, 18, 39, Transform(sh.s.mem.MMEMRET.value_or(0), "99"));
  }
  void ShowHead() {
    Say(sh, 6, 19, Transform(static_cast<int64_t>(inv.number), kNumberMask));
    Blank(sh, 6, 34, 6, 78);
    if (inv.number == 0) {
      Say(sh, 6, 34, "SOLO PREPARAR");
    } else {
      Say(sh, 6, 34, inv.date.ToDmy());
    }
    Say(sh, 6, 49, is_new ? "ALTA" : "MODIFICACION");
    Say(sh, 8, 19, inv.payment);
  }
  void Refused(const std::string& text, int col) {
    Beep(sh);
    Blank(sh, 23, 1, 23, 78);
    Say(sh, 23, col, text);
  }

  // The form; false on Escape (nothing kept).
  bool Form() {
    // Number.
    bool refused = false;
    for (;;) {
      if (!refused) {
        Blank(sh, 23, 1, 23, 78);
        Say(sh, 23, 4, "(0) S\xA2lo Preparar / (-) Salir ");
      }
      refused = false;
      if (inv.number == 0) Blank(sh, 6, 34, 6, 48);
      Say(sh, 6, 49, is_new ? "ALTA" : "MODIFICACION");
      int number = inv.number;
      if (!ReadField(sh, 6, 19, &number, kNumberMask)) return false;
      if (number < 0) {
        Beep(sh);
        continue;
      }
      if (is_new && number != 0 && number <= last_number) {
        Refused(u8"¡ ALTA ANTERIOR : "_cp + Num4(last_number) + " !", 35);
        refused = true;
        continue;
      }
      inv.number = number;
      break;
    }
    Blank(sh, 23, 1, 23, 78);
    if (inv.number == 0) {
      Say(sh, 6, 34, "SOLO PREPARAR");
    } else {
      if (inv.date.empty()) inv.date = sh.s.MFECHA;
      for (;;) {
        Date d = inv.date;
        if (!ReadField(sh, 6, 34, &d, "")) return false;
        if (is_new && !last_date.empty() && d < last_date) {
          Refused(u8"¡ ALTA ANTERIOR : "_cp + last_date.ToDmy() + " !", 4);
          continue;
        }
        inv.date = d;
        break;
      }
    }
    Blank(sh, 23, 1, 23, 78);
    if (!ReadField(sh, 8, 19, &inv.payment, "@!", {}, kPaymentWidth)) return false;
    if (RTrim(inv.payment).empty()) Blank(sh, 8, 19, 8, 78);
    // Lines.
    for (int n = 1; n <= 3;) {
      FeeLine& l = inv.lines[n - 1];
      Blank(sh, 21, 1, 21, 78);
      Say(sh, 21, 4, "Movimiento Pantalla : [Flechas Arr./Aba.]");
      Message(sh, "Blanco borra. Tabla: [1-9] Asignar /[.] Mostrar /[+] Modificar /[-] Salir");
      std::string text = l.text;
      if (!ReadField(sh, 12 + n, 2, &text, "@!", {}, kConceptWidth)) return false;
      const std::string t = RTrim(text);
      Blank(sh, 21, 1, 21, 78);
      Blank(sh, 23, 1, 23, 78);
      if (t == "-") break;
      if (t == ".") {
        ShowConcepts(sh);
        sh.con.GetKey();
        shell::F_CIERCUAD(sh);
        continue;
      }
      if (t == "+") {
        F_MODICONC(sh);
        continue;
      }
      if (t.size() == 1 && t[0] >= '1' && t[0] <= '9') {
        std::array<Concept, 9> cs;
        if (ReadConcepts(*sh.s.areas, &cs).ok()) {
          const Concept& c = cs[t[0] - '1'];
          l.text = Pad(cp850::ToUpper(c.text), kConceptWidth);
          l.iva = c.iva;
          l.ret = c.ret;
          l.amount = c.amount;
        }
        DrawLine(n);
        DrawTotals();
        continue;  // the same line again
      }
      if (t.empty()) {
        l.text = std::string(kConceptWidth, ' ');
        l.iva = l.ret = " ";
        l.amount = Money();
        DrawLine(n);
        DrawTotals();
        ++n;
        continue;
      }
      l.text = Pad(cp850::ToUpper(text), kConceptWidth);
      if (l.iva != "+" && l.iva != "-") l.iva = "+";
      if (l.ret != "+" && l.ret != "-") l.ret = "+";
      auto flag = [this](std::string* v) {
        return [this, v](console::Form&) { return shell::F_MENU(sh, *v, "+-"); };
      };
      Message(sh, "I.V.A.  : [+] Sujeto / [-] No sujeto");
      if (!ReadField(sh, 12 + n, 53, &l.iva, "!", flag(&l.iva), 1)) return false;
      Message(sh, "Ret.IRPF  : [+] Sujeto / [-] No sujeto");
      if (!ReadField(sh, 12 + n, 60, &l.ret, "!", flag(&l.ret), 1)) return false;
      Message(sh, "Importe a Facturar  / [+] Calculadora");
      if (!ReadField(sh, 12 + n, 65, &l.amount, kAmountMask)) return false;
      Blank(sh, 23, 1, 23, 78);
      DrawLine(n);
      DrawTotals();
      ++n;
    }
    return true;
  }
};

}  // namespace

void PREPAFAC(Shell& sh) {
  Session& s = sh.s;
  InvoiceScreen scr{sh};
  scr.last_number = static_cast<int>(s.mem.MMEMNUMERO.value_or(0));
  scr.last_date = s.mem.MMEMFECHA.value_or(Date());
  scr.Paint();
  sh.MPANTAENTR = sh.con.Save(console::Rect{2, 0, 24, 79});
  std::string keys = s.MMENUDECLA;
  keys.erase(std::remove(keys.begin(), keys.end(), ' '), keys.end());
  if (keys.size() > 1 && keys[0] == '0') keys.erase(0, 1);
  if (keys.empty()) keys = "1";
  s.MMENUVAL = keys;
  for (;;) {
    sh.con.Restore(sh.MPANTAENTR);
    s.MMENSAJE = "/ [" + shell::F_DECLA(s.MMENUVAL) + "] Declarantes";
    shell::F_DECLARAN(sh, "xx");
    s.MMENSAJE = "";
    if (s.MDECLAR == "-" || s.MDECLAR == " " || sh.con.input_ended()) {
      if (s.MDECLAR == " " && !sh.con.input_ended()) continue;
      break;
    }
    const int decl = s.MDECLAR[0] - '0';
    // The shared counter as it is now.
    {
      CounterLock lock(s);
      if (lock.status().ok()) {
        scr.last_number = static_cast<int>(s.mem.MMEMNUMERO.value_or(0));
        scr.last_date = s.mem.MMEMFECHA.value_or(Date());
      }
    }
    Status st = LoadInvoice(*s.areas, s.MNUMERO, decl, scr.last_number + 1,
                            scr.last_date.empty() ? s.MFECHA : scr.last_date, &scr.inv);
    if (!st.ok()) {
      despacho::ShowFailure(sh, st);
      continue;
    }
    // A numbered invoice is reopened and keeps its number.
    scr.is_new = !scr.inv.numbered;
    scr.ShowHead();
    for (int n = 1; n <= 3; ++n) scr.DrawLine(n);
    scr.DrawTotals();
    bool edit = !scr.inv.existing;
    bool done = false;
    while (!done) {
      if (edit && !scr.Form()) break;  // Escape: nothing kept
      if (sh.con.input_ended()) break;
      const std::string a =
          Ask(sh, u8"¿ CORRECTO ?  [ ]  [+] Revisar / [-] Desechar Cambios"_cp, 19, " +-");
      if (a == "+") {
        edit = true;
        continue;
      }
      if (a == "-" || !edit) break;
      Message(sh, "GUARDANDO . . . ");
      auto save = [&] { return SaveInvoice(*s.areas, scr.inv); };
      if (scr.is_new && scr.inv.number > 0) {
        int counter = 0;
        st = IssueInvoiceNumber(s, scr.inv.number, scr.inv.date, &counter, save);
        if (st.IsInvalidArgument()) {
          // Another workstation issued that number meanwhile.
          scr.last_number = counter;
          scr.last_date = s.mem.MMEMFECHA.value_or(Date());
          scr.Refused(u8"¡ ALTA ANTERIOR : "_cp + Num4(counter) + " !", 35);
          sh.con.GetKey();
          continue;
        }
      } else {
        st = save();
      }
      if (!st.ok()) despacho::ShowFailure(sh, st);
      Blank(sh, 23, 1, 23, 78);
      done = true;
    }
    if (sh.con.input_ended()) break;
  }
  sh.MPANTAENTR = {};
  IgnoreInCleanup(s.areas->UnlockAll());
  s.areas->Select(store::kAreaLista);
}

// ---- Automatic numbering -------------------------------------------------------------------

void FACTURAR(Shell& sh) {
  Session& s = sh.s;
  for (;;) {
    {
      CounterLock lock(s);  // the counter as the other workstations left it
    }
    const int last = static_cast<int>(s.mem.MMEMNUMERO.value_or(0));
    const Date last_date = s.mem.MMEMFECHA.value_or(Date());
    Frame(sh, " 6.2.- FACTURACION AUTOMATICA ");
    Say(sh, 8, 10, u8"Número Inicial   : "_cp);
    int start = last + 1;
    for (;;) {
      if (!ReadField(sh, 8, 29, &start, kNumberMask)) return;
      if (start <= last) {
        Beep(sh);
        Beep(sh);
        Say(sh, 8, 40, u8"¡ NUMERO NO VALIDO !, anterior "_cp + Num4(last));
        continue;
      }
      Blank(sh, 8, 40, 8, 78);
      break;
    }
    Say(sh, 10, 10, "Fecha a Facturar : ");
    Date date = s.MFECHA;
    for (;;) {
      if (!ReadField(sh, 10, 29, &date, "")) return;
      if (!last_date.empty() && date < last_date) {
        Beep(sh);
        Beep(sh);
        Say(sh, 10, 40, u8"¡ FECHA NO VALIDA !, anterior "_cp + last_date.ToDmy());
        continue;
      }
      Blank(sh, 10, 40, 10, 78);
      break;
    }
    int lo = 0, hi = 999;
    if (!despacho::AskFamilyRange(sh, 12, 14, false, &lo, &hi)) return;
    const std::string a = Ask(sh, u8"¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir"_cp, 19, " +-");
    if (a == "-") return;
    if (a == "+") continue;
    Beep(sh);
    Message(sh, "PROCESANDO, NO INTERRUMPIR . . .");
    sh.con.Refresh();
    std::vector<Numbered> done;
    Status st = NumberInvoices(s, start, date, lo, hi, &done);
    if (st.IsInvalidArgument()) {
      despacho::Pause(sh, u8"¡ NUMERO NO VALIDO !, anterior "_cp +
                              Num4(static_cast<int>(s.mem.MMEMNUMERO.value_or(0))) +
                              "  Pulse una tecla ...");
      continue;
    }
    if (!done.empty()) {
      Say(sh, 18, 10, u8"Creada Fac.Núm. :        Cliente : "_cp);
      Say(sh, 18, 28, Transform(static_cast<int64_t>(done.front().number), kNumberMask));
      Say(sh, 18, 45, Num3(done.front().family));
      Say(sh, 18, 49, ReadRecipient(*s.areas, done.front().family, done.front().decl).name.substr(0, 30));
      Say(sh, 19, 10, "Hasta   \"   \"   :           \"    : ");
      Say(sh, 19, 28, Transform(static_cast<int64_t>(done.back().number), kNumberMask));
      Say(sh, 19, 45, Num3(done.back().family));
      Say(sh, 19, 49, ReadRecipient(*s.areas, done.back().family, done.back().decl).name.substr(0, 30));
    }
    if (!st.ok()) {
      despacho::ShowFailure(sh, st);
      return;
    }
    if (done.empty()) {
      despacho::Pause(sh, u8"¡ NO HAY FACTURACION AUTOMATICA !, Pulse un tecla ..."_cp);
      return;
    }
    despacho::Pause(sh, "PROCESO TERMINADO, Pulse una tecla ...");
    return;
  }
}

// ---- Lists and forms --------------------------------------------------------------------------

bool SelectInvoices(Shell& sh, char option, const std::string& title, std::vector<Invoice>* out,
                    int* labels, bool* invoice_form) {
  Session& s = sh.s;
  for (;;) {
    Frame(sh, title);
    InvoiceQuery q;
    q.num_lo = 0;
    q.num_hi = 0;
    Say(sh, 8, 10, u8"Desde la Número  : "_cp);
    Say(sh, 9, 10, u8"Hasta \"    \"     : "_cp);
    for (;;) {
      if (!ReadField(sh, 8, 29, &q.num_lo, kNumberMask)) return false;
      if (!ReadField(sh, 9, 29, &q.num_hi, kNumberMask)) return false;
      if (q.num_lo > q.num_hi) {
        Beep(sh);
        Beep(sh);
        Say(sh, 8, 40, u8"¡ LIMITES NO VALIDOS !"_cp);
        continue;
      }
      Blank(sh, 8, 40, 8, 78);
      break;
    }
    Say(sh, 11, 10, "Desde la Fecha   : ");
    Say(sh, 12, 10, "Hasta la Fecha   : ");
    q.date_lo = q.date_hi = s.MFECHA;
    for (;;) {
      if (!ReadField(sh, 11, 29, &q.date_lo, "")) return false;
      if (!ReadField(sh, 12, 29, &q.date_hi, "")) return false;
      if (q.date_hi < q.date_lo) {
        Beep(sh);
        Beep(sh);
        Say(sh, 10, 40, u8"¡ LIMITES NO VALIDOS !"_cp);
        continue;
      }
      Blank(sh, 10, 40, 10, 78);
      break;
    }
    if (!despacho::AskFamilyRange(sh, 14, 16, true, &q.fam_lo, &q.fam_hi)) return false;
    if (option == '7') {
      Say(sh, 17, 10, "Cantid.por Decla.: ");
      *labels = 1;
      if (!ReadField(sh, 17, 31, labels, "99",
                     [labels](console::Form&) { return *labels >= 1 && *labels <= 99; }))
        return false;
    }
    if (option == '5') {
      Say(sh, 17, 10, "Tipo Factura     :      [+] Si / [-] Tipo Recibo");
      std::string kind = "+";
      if (!ReadField(sh, 17, 31, &kind, "!",
                     [&sh, &kind](console::Form&) { return shell::F_MENU(sh, kind, "+-"); }, 1))
        return false;
      *invoice_form = kind == "+";
    }
    const std::string a = Ask(
        sh, u8"¿ CORRECTO ?  [ ]  [+] Revisar / [-] Salir  ¡ PREPARE LA IMPRESORA !"_cp, 19, " +-");
    if (a == "-") return false;
    if (a == "+") continue;
    const std::string mode = s.MOPCION;
    s.MOPCION = "3";
    const bool ready = view::PrinterReady(sh);
    s.MOPCION = mode;
    if (!ready) return false;
    Message(sh, "PROCESANDO ...");
    Status st = FindInvoices(*s.areas, q, out);
    if (!st.ok()) {
      despacho::ShowFailure(sh, st);
      return false;
    }
    if (out->empty()) {
      despacho::Pause(sh, option <= '5'
                              ? u8"¡ NO HAY FACTURAS PARA LISTAR !, Pulse un tecla ..."_cp
                              : u8"¡ NO HAY DECLARANTES PARA IMPRIMIR !, Pulse un tecla ..."_cp);
      return false;
    }
    return true;
  }
}

void LIMIFACT(Shell& sh, char option) {
  Session& s = sh.s;
  const std::string title =
      option == '4' ? " 6.4.- LISTADO DE FACTURAS " : " 6.5.- IMPRIMIR FACTURAS ";
  std::vector<Invoice> invoices;
  int labels = 1;
  bool invoice_form = true;
  if (!SelectInvoices(sh, option, title, &invoices, &labels, &invoice_form)) return;
  Message(sh, "IMPRIMIENDO ...");
  sh.con.Refresh();
  const std::string mode = s.MOPCION;
  s.MOPCION = "3";
  view::Output o(sh);
  view::OpenPrint(o);
  if (option == '5' && o.port()) {
    o.dev.Raw(std::string("\x1B" "C") + static_cast<char>(24));
  }
  InvoiceList list;
  list.mlin = s.MLONG - 15;
  for (const Invoice& inv : invoices) {
    const Recipient r = ReadRecipient(*s.areas, inv.family, inv.decl);
    if (option == '4') {
      LISTFACT(o, list, inv, r);
    } else {
      IMPRFACT(o, inv, r, invoice_form);
    }
  }
  if (option == '4' && list.page > 0 && o.port()) Eject(o);
  IgnoreInCleanup(view::ClosePrint(o, option == '4' ? "LISTAFACTURAS.TXT" : "IMPRFACTURAS.TXT"));
  s.MOPCION = mode;
  s.areas->Select(store::kAreaLista);
  Blank(sh, 23, 1, 23, 78);
}

// ---- Entry -----------------------------------------------------------------------------------

void ENTRADES(Shell& sh) {
  Session& s = sh.s;
  const char option = s.MOPCION.empty() ? ' ' : s.MOPCION[0];
  OfficeLock lock(s);
  if (!lock.held()) {
    despacho::Pause(sh, u8"¡ HAY OTRO USUARIO EN UTILIDADES DE DESPACHO ! "_cp);
    return;
  }
  switch (option) {
    case '1': MODICABE(sh); break;
    case '2': FACTURAR(sh); break;
    case '3': EDITCIRC(sh); break;
    case '4':
    case '5': LIMIFACT(sh, option); break;
    case '6':
    case '7': LIMICIRC(sh, option); break;
    default: break;
  }
  IgnoreInCleanup(s.areas->UnlockAll());
  s.areas->Select(store::kAreaLista);
}

}  // namespace declarix::office
