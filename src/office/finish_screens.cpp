// The screens of family menu option 4 ("1.4"): finishing both returns, their
// print status, the bank accounts and the comparative report.
#include <cstdio>
#include <memory>

#include "base/text.h"
#include "office/despacho_kit.h"
#include "office/eleme.h"
#include "office/finish.h"
#include "office/reddespa.h"
#include "platform/console/picture.h"
#include "platform/os/cp850.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/select.h"
#include "shell/texts.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"
#include "view/print_route.h"

namespace declarix::office {

namespace {

using namespace cp850_literals;
using console::Rect;
using shell::Beep;
using shell::Blank;
using shell::Message;
using shell::Say;
using shell::Shell;
using table::Table;

constexpr char kResultMask[] = "9999,999.99";
constexpr char kWealthMask[] = "99,999,999.99";

std::string Digit(int d) { return std::string(1, static_cast<char>('0' + d)); }

// The declarants of the family's returns: MMENUDECLA without the couple's key.
std::string Declarants(const Session& s) {
  std::string keys = s.MMENUDECLA;
  if (!keys.empty() && keys[0] == '0') keys.erase(0, 1);
  while (!keys.empty() && keys.back() == ' ') keys.pop_back();
  return keys;
}

using despacho::Frame;

// A new title on the framed screen, over the shaded box.
void Retitle(Shell& sh, std::string_view title) {
  shell::SetWindowColor(sh);
  sh.con.Fill(Rect{3, 1, 3, 78}, '\xB0', sh.con.color().standard);
  shell::SetNormalColor(sh);
  shell::F_CENTRA(sh, 3, 1, 78, title);
}

// A one-key question on row 23: beep, the text at column 4, the answer at
// column 19 among `allowed` (upper-cased). "-" when no more keys can come.
std::string Ask(Shell& sh, std::string_view text, std::string_view allowed) {
  Beep(sh);
  sh.s.MOPCION = " ";
  Message(sh, text);
  sh.env.confirm = false;
  const bool read = shell::ReadKeyField(sh, 23, 19, &sh.s.MOPCION, allowed, "MOPCION", "!");
  shell::ConfirmFromSettings(sh);
  if (!read) sh.s.MOPCION = "-";
  return sh.s.MOPCION;
}

// A failure of finishing, on the message line until a key is pressed.
void ShowFinishFailure(Shell& sh, const Status& st) {
  Beep(sh);
  Message(sh, st.IsLocked() ? u8"¡ REGISTRO BLOQUEADO POR OTRO USUARIO ! Pulse una tecla"_cp
                            : u8"¡ NO SE PUDO ACABAR ! Pulse una tecla  ("_cp +
                                  cp850::FromUtf8(st.message()).substr(0, 30) + ")");
  sh.con.GetKey();
}

// ---- The finishing dialogue on the screen -------------------------------------------------

class ScreenDialog final : public FinishDialog {
 public:
  explicit ScreenDialog(Shell& sh) : sh_(sh), pause_(sh.con) {}

  void IncomeStart() override {
    Frame(sh_, " 1.4.- ACABAR RENTA : ELECCION DECLARACION ");
    Message(sh_, "CALCULANDO . . .");
    Say(sh_, 5, 6, "DECLARANTE");
    Say(sh_, 5, 47, "CUOTA DIF.    CLASE     OBLIG.");
    row_ = 5;
  }
  void IncomeDeclarant(int position, const ReturnFigures& r) override {
    row_ = 6 + position;
    Say(sh_, row_, 2, Digit(r.declarant) + ".- " + r.name);
    Say(sh_, row_, 60, r.clase == 'S' ? "SIMPLIFIC" : "ORDINARIA");
    Say(sh_, row_, 73, r.obliged == '+' ? "SI" : "NO");
    sh_.con.Refresh();
  }
  void IncomeResult(int position, Money cuota) override {
    Say(sh_, 6 + position, 45, console::Transform(cuota, kResultMask));
    sh_.con.Refresh();
  }
  void IncomeSum(Money total) override {
    row_ += 2;
    Say(sh_, row_, 4, "SUMAN LAS CUOTAS INDIVIDUALES . . . . . .");
    Say(sh_, row_, 45, console::Transform(total, kResultMask));
  }
  void IncomeJoint(const ReturnFigures& r) override {
    row_ += 2;
    Say(sh_, row_, 4, "DECLARACION CONJUNTA  . . . . . . . . . .");
    Say(sh_, row_, 60, r.clase == 'S' ? "SIMPLIFIC" : "ORDINARIA");
    Say(sh_, row_, 73, r.obliged == '+' ? "SI" : "NO");
    sh_.con.Refresh();
  }
  void IncomeJointResult(Money cuota) override {
    Say(sh_, row_, 45, console::Transform(cuota, kResultMask));
  }

  char AskFiling(std::string_view keys, bool warn) override {
    if (keys == "I-") {
      return Ask(sh_, "DECLARACION   [ ]  [I] Individual / [-] No Acabar", "I-")[0];
    }
    bool window = false;
    if (warn) {
      // The cohabitation warning, on the window stack.
      const Rect r{17, 3, 22, 75};
      sh_.A_VENTANA.push_back(sh_.con.Save(r));
      sh_.A_MARCO.push_back(r);
      window = true;
      shell::SetWindowColor(sh_);
      sh_.con.Box(r, sh_.s.MMARCO + " ", sh_.con.color().standard);
      shell::SetNormalColor(sh_);
      shell::F_CENTRA(sh_, 18, 4, 74, u8" ¡ ATENCION ! "_cp);
      Say(sh_, 19, 5, u8"Si hay Otros Miembros de la Unidad Familiar declarantes sin obligación"_cp);
      Say(sh_, 20, 5, u8"de declarar, que presenten declaración o pidan la devolución, tienen"_cp);
      Say(sh_, 21, 5, u8"que marcar con \"-\" el campo de Convivencia para un cálculo correcto."_cp);
    }
    const std::string a =
        Ask(sh_, "DECLARACION   [ ]  [S] Separada / [C] Conjunta / [-] No Acabar", "SC-");
    if (window) shell::F_CIERCUAD(sh_);
    return a[0];
  }

  char AskPayment(int n, bool refund) override {
    const std::string text = refund
                                 ? u8"¿DEVOLUCION "_cp + Digit(n) + u8"?[ ]  [+] Sí / [-] Renuncia"_cp
                                 : u8"¿FRACCIONAR "_cp + Digit(n) + u8"?[ ]  [+] Sí / [-] No"_cp;
    return Ask(sh_, text, "+-")[0];
  }

  char AskCompensate() override {
    Retitle(sh_, " 1.4.- ACABAR DECLARACIONES : COMPENSACION ENTRE CONYUGES ");
    Blank(sh_, 5, 1, 21, 78);
    Say(sh_, 10, 10, u8"Los cónyuges tienen declaraciones con cuotas diferenciales"_cp);
    Say(sh_, 11, 10, "de signo contrario.");
    Say(sh_, 13, 10, u8"Si desea compensar entre sí, ambas declaraciones mediante la"_cp);
    Say(sh_, 14, 10, u8"suspensión parcial o total de la declaración a ingresar con"_cp);
    Say(sh_, 15, 10, u8"la renuncia total o parcial de la declaración a devolver,"_cp);
    Say(sh_, 16, 10, "marque con el signo [+], en caso contrario marque [-]");
    Say(sh_, 18, 10, u8"¡ IMPORTANTE ! No es aplicable a declaraciones Complementarias"_cp);
    return Ask(sh_, u8"¿ COMPENSA ?  [ ]  [+] Sí /[-] No"_cp, "+-")[0];
  }

  void WealthStart() override {
    Frame(sh_, " 1.4.- ACABAR PATRIMONIO : ELECCION ");
    Message(sh_, "CALCULANDO . . .");
    Say(sh_, 5, 6, "DECLARANTE");
    Say(sh_, 5, 47, "A INGRESAR    OBLIGACION");
    row_ = 5;
  }
  void WealthDeclarant(int position, const WealthFigures& w) override {
    row_ = 6 + position;
    Say(sh_, row_, 2, Digit(w.declarant) + ".- " + w.name);
    sh_.con.Refresh();
  }
  void WealthResult(int position, const WealthFigures& w) override {
    Say(sh_, 6 + position, 45, console::Transform(w.to_pay, kWealthMask));
    Say(sh_, 6 + position, 65, w.obliged == '+' ? "SI" : "NO");
    sh_.con.Refresh();
  }
  void WealthSum(Money total) override {
    row_ += 2;
    Say(sh_, row_, 4, "SUMAN LAS CUOTAS INDIVIDUALES . . . . . .");
    Say(sh_, row_, 45, console::Transform(total, kWealthMask));
  }
  bool AskFinishWealth() override {
    return Ask(sh_, "\xA8 ACABAR ?    [ ]  [+] Si / [-] No", "+-") == "+";
  }

  table::Pause& pause() override { return pause_; }
  int lock_seconds() const override { return 0; }

 private:
  Shell& sh_;
  shell::ConsolePause pause_;
  int row_ = 5;
};

// ---- Print status screens ---------------------------------------------------------------

struct StatusLine {
  int row = 0;
  uint32_t recno = 0;
  std::string state;  // RENIMPRES / PATIMPRES as read
  std::string mark;   // the first character, edited
  std::string kind;   // the text at column 60
};

// The print status of the income (wealth false) or wealth returns: shown,
// and edited after "+".
void StatusScreen(Shell& sh, bool wealth) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  areas.Select(store::kAreaLista);
  Table* t = areas.Current();
  if (!t || !t->GoTo(s.MREGISLIS).ok() || t->Eof()) return;
  const char* field = wealth ? store::field::kPatimpres : store::field::kRenimpres;
  const bool joint =
      !wealth && store::StateCode(store::FieldText(*t, store::field::kEledeclar)) == store::kJoint;
  Frame(sh, wealth ? " 1.4.- ACABAR PATRIMONIO : ESTADO DE IMPRESION "
                   : " 1.4.- ACABAR RENTA : ESTADO DE IMPRESION ");
  shell::ShowFamilyLine(sh);
  auto kind_of = [&](const Table& r) -> std::string {
    if (wealth) return store::FieldText(r, "PATOBLIG") == "+" ? "OBLIGADO   " : "NO OBLIGADO";
    return store::StateCode(store::FieldText(r, store::field::kTipdeclar)) == store::kSimplified
               ? "SIMPLIFICADA"
               : "ORDINARIA   ";
  };
  std::vector<StatusLine> lines;
  if (joint) {
    Say(sh, 5, 4, "DECLARACION CONJUNTA  . . . . . . . . . .");
    lines.push_back({5, t->RecNo(), store::FieldText(*t, field), "", kind_of(*t)});
  } else {
    Say(sh, 5, 6, "DECLARANTE");
    const std::string decls = Declarants(s);
    for (size_t p = 0; p < decls.size(); ++p) {
      const int d = decls[p] - '0';
      if (!store::GotoDeclarant(areas, s.MNUMERO, d)) continue;
      const int row = 6 + static_cast<int>(p);
      Say(sh, row, 2, Digit(d) + ".- " + RTrim(store::FieldText(*t, "DECLANOM")));
      lines.push_back({row, t->RecNo(), store::FieldText(*t, field), "", kind_of(*t)});
    }
    IgnoreInCleanup(t->GoTo(s.MREGISLIS));
  }
  const char* printed = wealth ? "IMPRESO  " : "IMPRESA  ";
  auto show = [&](const StatusLine& l) {
    Say(sh, l.row, 45, l.mark);
    Say(sh, l.row, 48, l.mark == "+" ? printed : "PENDIENTE");
    Say(sh, l.row, 60, l.kind);
  };
  for (auto& l : lines) {
    l.mark = l.state.substr(0, 1);
    if (l.mark.empty()) l.mark = " ";
    show(l);
  }
  const std::string help = wealth ? "(+) Impreso / (-) Pendiente" : "[+] Impresa / [-] Pendiente";
  for (;;) {
    if (Ask(sh, "\xA8 CORRECTO ?  [ ]  [+] Revisar", " +") != "+") break;
    console::Form form(sh.con, sh.env);
    for (auto& l : lines) {
      console::Field f;
      f.row = l.row;
      f.col = 45;
      f.var = &l.mark;
      f.picture = "!";
      f.name = field;
      f.when = [&sh, help](console::Form&) { return shell::F_WHEN(sh, 1, help); };
      StatusLine* line = &l;
      f.valid = [&sh, line, &show](console::Form&) {
        if (!shell::F_MENU(sh, line->mark, "+-")) return false;
        show(*line);
        return true;
      };
      form.Add(std::move(f));
    }
    const bool ended = form.Read().end == console::ReadEnd::kInputEnded;
    // The marks changed are stored.
    for (auto& l : lines) {
      if (l.mark == l.state.substr(0, 1) || (l.mark != "+" && l.mark != "-")) continue;
      areas.Select(store::kAreaLista);
      Status w = t->GoTo(l.recno);
      if (w.ok()) w = shell::RECLOCK(sh, 0);
      if (w.ok()) w = t->PutString(field, l.mark + " ");
      if (w.ok()) w = t->Commit();
      if (!w.ok()) t->Revert();
      const Status released = t->Unlock();
      if (w.ok()) w = released;
      if (w.ok()) {
        l.state = l.mark + " ";
        continue;
      }
      // Not stored: said, and the line shows the state as stored.
      shell::ShowFailure(sh, w);
      std::string stored;
      if (t->GoTo(l.recno).ok() && !t->Eof() && t->GetString(field, &stored).ok()) l.state = stored;
      l.mark = l.state.substr(0, 1);
      if (l.mark.empty()) l.mark = " ";
      show(l);
    }
    if (s.mem.MMEMDOS == "-") {
      if (const Status flushed = areas.FlushAll(true); !flushed.ok()) shell::ShowFailure(sh, flushed);
    }
    if (ended) break;
  }
  Blank(sh, 23, 1, 23, 78);
  IgnoreInCleanup(t->GoTo(s.MREGISLIS));
}

// ---- Bank accounts ----------------------------------------------------------------------

struct AccountPiece {
  int col;
  const char* mask;
  const char8_t* help;
};
constexpr AccountPiece kAccountPieces[] = {
    {34, "##", u8"ES+2 nuevos dígitos"},
    {37, "####", u8"Entidad Bancaria"},
    {42, "####", u8"Sucursal"},
    {47, "####", u8"Numero de Cuenta"},
    {52, "####", u8"Numero de Cuenta"},
    {57, "####", u8"Numero de Cuenta"},
};

// The account record of a declarant (area 3 by class), or 0.
uint32_t FindAccount(table::WorkAreas& areas, int family, int decl) {
  Table* items = areas.At(store::kAreaRenta);
  if (!items) return 0;
  uint32_t found = 0;
  if (items->SetOrder(store::kOrderFamilyDeclClass).ok() &&
      items->Seek(store::DeclarantKey(family, decl) + "BA").ok() && items->Found())
    found = items->RecNo();
  IgnoreInCleanup(items->SetOrder(store::kOrderFamilyDeclSection));
  return found;
}

// Saves (or with an all-blank account deletes) the account of a declarant.
Status SaveAccount(Shell& sh, int decl, uint32_t recno, const std::vector<std::string>& pieces) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  areas.Select(store::kAreaRenta);
  Table* t = areas.Current();
  const std::string text = JoinAccount(pieces);
  const bool blank = text.find_first_not_of(' ') == std::string::npos;
  Status st;
  if (recno > 0) {
    st = t->GoTo(recno);
    if (st.ok()) st = shell::RECLOCK(sh, 0);
    if (st.IsLocked()) st = Status::Locked("RENTA18 record");
    if (st.ok()) st = blank ? t->Delete() : t->PutString("TEXTO", text);
    if (st.ok()) st = t->Commit();
  } else if (!blank) {
    if (st = shell::ADDREC(sh, 0); !st.ok()) {
      if (st.IsLocked()) st = Status::Locked("RENTA18");
    } else {
      st = t->PutNumber("RENTANUM", s.MNUMERO);
      if (st.ok()) st = t->PutNumber("DECLANUM", decl);
      if (st.ok()) st = t->PutString("APARTADO", "  ");
      if (st.ok()) st = t->PutString("CLAVE", "BA");
      if (st.ok()) st = t->PutString("TEXTO", text);
      if (st.ok()) st = t->Commit();
      if (!st.ok()) {  // the record appended is no account: taken away
        t->Revert();
        IgnoreInCleanup(t->Delete());
        IgnoreInCleanup(t->Commit());
      }
    }
  }
  if (!st.ok()) t->Revert();
  IgnoreInCleanup(t->Unlock());
  if (st.ok() && s.mem.MMEMDOS == "-") st = areas.FlushAll(true);
  areas.Select(store::kAreaLista);
  return st;
}

}  // namespace

// ---- Bank account texts ------------------------------------------------------------------

std::vector<std::string> SplitAccount(std::string_view texto) {
  std::string t(texto);
  if (t.size() > 2 && t[0] == ' ' && t[1] == ' ' &&
      t.find_first_of("0123456789") != std::string::npos) {
    t.erase(0, t.find_first_not_of(' '));
  }
  t.resize(22, ' ');
  return {t.substr(0, 2), t.substr(2, 4), t.substr(6, 4), t.substr(10, 4), t.substr(14, 4),
          t.substr(18, 4)};
}

std::string JoinAccount(const std::vector<std::string>& pieces) {
  static const size_t kWidth[] = {2, 4, 4, 4, 4, 4};
  std::string out;
  for (size_t i = 0; i < 6; ++i) {
    std::string p = i < pieces.size() ? pieces[i] : "";
    p.resize(kWidth[i], ' ');
    out += p;
  }
  return out;
}

// ---- The screens ---------------------------------------------------------------------------

void ACABARE(Shell& sh) {
  ScreenDialog ui(sh);
  IncomeOutcome out;
  Status st = FinishIncome(sh.s, ui, &out);
  if (!st.ok()) ShowFinishFailure(sh, st);
  IgnoreInCleanup(sh.s.areas->UnlockAll());
  sh.s.areas->Select(store::kAreaLista);
}

void ESTADRE(Shell& sh) { StatusScreen(sh, false); }

void ACABAPA(Shell& sh) {
  ScreenDialog ui(sh);
  WealthOutcome out;
  Status st = FinishWealth(sh.s, ui, &out);
  if (!st.ok()) ShowFinishFailure(sh, st);
  IgnoreInCleanup(sh.s.areas->UnlockAll());
  sh.s.areas->Select(store::kAreaLista);
}

void ESTADPA(Shell& sh) { StatusScreen(sh, true); }

void PREPABAN(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  Frame(sh, " 1.4.- ACABAR DECLARACIONES : DOMICILIACION BANCARIA ");
  shell::ShowFamilyLine(sh);
  Say(sh, 10, 10, "IBAN Cuenta Bancaria: ES");
  Say(sh, 13, 10, "1.- Es obligatoria la Cuenta Bancaria para Rentas a devolver.");
  Say(sh, 15, 10, "2.- En PDF, en caso de Rentas o Patrimonios a Ingresar, si no");
  Say(sh, 16, 10, "    figura Cuenta Bancaria es obligatorio el pago en Efectivo.");
  Say(sh, 18, 10, "3.- El programa de la AEAT en PDF controla la validez del IBAN.");
  sh.MPANTAENTR = sh.con.Save(Rect{2, 0, 24, 79});
  s.MMENUVAL = "0" + Declarants(s);
  for (;;) {
    s.MMENSAJE = "/ [" + shell::F_DECLA(s.MMENUVAL) + "] Declarantes";
    shell::F_DECLARAN(sh, "xx");
    s.MMENSAJE = "";
    if (s.MDECLAR == "-" || sh.con.input_ended()) break;
    const int decl = s.MDECLAR[0] - '0';
    const uint32_t recno = FindAccount(areas, s.MNUMERO, decl);
    std::vector<std::string> pieces(6);
    if (recno > 0) {
      Table* items = areas.At(store::kAreaRenta);
      IgnoreInCleanup(items->GoTo(recno));
      pieces = SplitAccount(store::FieldText(*items, "TEXTO"));
    } else {
      pieces = SplitAccount("");
    }
    bool edit = recno == 0;
    bool escaped = false;
    for (;;) {
      for (size_t i = 0; i < 6; ++i) Say(sh, 10, kAccountPieces[i].col, pieces[i]);
      if (edit) {
        console::Form form(sh.con, sh.env);
        for (size_t i = 0; i < 6; ++i) {
          console::Field f;
          f.row = 10;
          f.col = kAccountPieces[i].col;
          f.var = &pieces[i];
          f.picture = kAccountPieces[i].mask;
          f.name = "A_CUENTA[" + std::to_string(i + 1) + "]";
          const std::string help = Cp850(kAccountPieces[i].help);
          f.when = [&sh, help](console::Form&) { return shell::F_WHEN(sh, 1, help); };
          form.Add(std::move(f));
        }
        shell::SetKey(sh, console::key::kEscape, [&escaped](Shell&, console::Form& fm) {
          escaped = true;
          fm.End();
        });
        const bool ended = form.Read().end == console::ReadEnd::kInputEnded;
        shell::SetKey(sh, console::key::kEscape, nullptr);
        if (ended || escaped) break;
      }
      shell::F_CORRECTO(sh, " +-");
      if (sh.con.input_ended()) break;
      if (s.MOPCION == "+") {
        edit = true;
        continue;
      }
      if (s.MOPCION == " " && edit) {
        Message(sh, "GUARDANDO . . . ");
        Status st = SaveAccount(sh, decl, recno, pieces);
        if (!st.ok()) ShowFinishFailure(sh, st);
      }
      break;
    }
    Blank(sh, 10, 34, 10, 60);
    if (sh.con.input_ended()) break;
  }
  sh.MPANTAENTR = {};
  s.MMENSAJE = "";
  IgnoreInCleanup(areas.UnlockAll());
  areas.Select(store::kAreaLista);
}

void IMPRCOMP(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  Frame(sh, " 1.4.- IMPRESION DE INFORME COMPARATIVO Y ELEMENTOS ");
  shell::ShowFamilyLine(sh);
  // The warning of the texts table (block "ac", nine lines).
  std::vector<std::string> warning;
  shell::ReadTextBlock(areas, "ac", 0, 9, &warning);
  for (size_t i = 0; i < warning.size(); ++i)
    Say(sh, 8 + static_cast<int>(i), 17, RTrim(warning[i]));
  if (Ask(sh, u8"¿ IMPRIMIR ?  [ ]  [-] No   ¡ PREPARE LA IMPRESORA !"_cp, " -") != " ") {
    areas.Select(store::kAreaLista);
    return;
  }
  // Printed (output mode "3"): into COMPARA.TXT for the external program,
  // or straight to the printer once it is ready.
  const std::string mode = s.MOPCION;
  s.MOPCION = "3";
  if (view::PrinterReady(sh)) {
    Message(sh, "IMPRIMIENDO . . .");
    sh.con.Refresh();
    view::Output o(sh);
    view::OpenPrint(o);
    Status st = WriteComparative(o);
    if (st.ok()) st = ENTELEME(o);
    if (!st.ok()) ShowFinishFailure(sh, st);
    if (o.port()) view::PrintBreak(o);  // the page is ejected
    if (st.ok()) IgnoreInCleanup(view::ClosePrint(o, "COMPARA.TXT"));
  }
  s.MOPCION = mode;
  areas.Select(store::kAreaLista);
  Blank(sh, 23, 1, 23, 78);
}

void ENTRAACA(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  auto head_field = [&](const char* field) {
    areas.Select(store::kAreaLista);
    Table* t = areas.Current();
    if (!t || !t->GoTo(s.MREGISLIS).ok() || t->Eof()) return std::string("0 ");
    return store::FieldText(*t, field);
  };
  if (store::StateCode(head_field(store::field::kEledeclar)) != store::kNotActivated) {
    ACABARE(sh);
    if (sh.con.input_ended()) return;
    if (head_field(store::field::kEledeclar) != store::kIncomeInPreparation) ESTADRE(sh);
  }
  if (sh.con.input_ended()) return;
  if (store::StateCode(head_field(store::field::kPatimpres)) != store::kNotActivated) {
    ACABAPA(sh);
    if (sh.con.input_ended()) return;
    if (head_field(store::field::kPatimpres) != store::kWealthPending) ESTADPA(sh);
  }
  if (sh.con.input_ended()) return;
  PREPABAN(sh);
  if (sh.con.input_ended()) return;
  if (s.mem.MMEMFACTUR == "+") {
    PREPAFAC(sh);
    if (sh.con.input_ended()) return;
  }
  IMPRCOMP(sh);
  IgnoreInCleanup(areas.UnlockAll());
  areas.Select(store::kAreaLista);
}

}  // namespace declarix::office
