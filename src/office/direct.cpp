#include "office/direct.h"

#include <algorithm>
#include <cstdio>

#include "forms/fichepat.h"
#include "platform/os/cp850.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {

using namespace cp850_literals;
using console::Field;
using console::Form;
using console::ReadEnd;
using shell::Message;
using shell::Shell;

namespace {

char First(const std::string& s) { return s.empty() ? ' ' : s[0]; }

// A return that could not be marked: said on row 23 until a key.
void ShowNotMarked(Shell& sh, const Status& st) {
  shell::Beep(sh);
  Message(sh, (u8"¡ NO MARCADA : "_cp + cp850::FromUtf8(st.ToString())).substr(0, 70));
  sh.con.GetKey();
}

const char* ClassText(char c) {
  if (c == store::kSimplified) return "SIMPLIFICADA";
  if (c == store::kModel104) return "MODELO 104  ";
  return "ORDINARIA   ";
}

// "+" / "-" at row 23, column `col`; false when no more keys can come.
bool AskSign(Shell& sh, int col, std::string* answer) {
  *answer = " ";
  do {
    if (!shell::ReadKeyField(sh, 23, col, answer, "+-")) return false;
  } while (*answer != "+" && *answer != "-");
  return true;
}

}  // namespace

Status DirectReturns(table::WorkAreas& areas, int family, std::string_view keys, char* eledeclar,
                     std::vector<forms::BatchReturn>* out) {
  out->clear();
  areas.Select(store::kAreaLista);
  if (!store::SeekFamily(areas, family)) return Status::NotFound("family " + std::to_string(family));
  const table::Table& t = *areas.At(store::kAreaLista);
  auto take = [&](int decl) {
    forms::BatchReturn r;
    r.family = family;
    r.declarant = decl;
    r.recno = t.RecNo();
    r.clase = First(store::FieldText(t, store::field::kTipdeclar));
    r.name = store::FieldText(t, "DECLANOM");
    r.dni = store::FieldText(t, "DECLADNI");
    out->push_back(r);
  };
  *eledeclar = First(store::FieldText(t, store::field::kEledeclar));
  if (*eledeclar == store::kJoint) {
    take(0);
    return Status::OK();
  }
  for (char k : keys) {
    if (k < '1' || k > '8') continue;
    if (store::GotoDeclarant(areas, family, k - '0')) take(k - '0');
  }
  areas.Select(store::kAreaLista);
  return Status::OK();
}

Status MarkDirect(Session& s, const std::vector<forms::BatchReturn>& returns, char answer,
                  const std::vector<forms::BatchReturn>& skip, const forms::RecordLock& lock) {
  return store::MarkPrinted(
      *s.areas, store::field::kRenimpres,
      forms::PrintedMarks(returns, skip, answer, s.mem.MMEMHACI, store::kFree), lock);
}

void IMPRDIRE(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  for (;;) {
    sh.con.Restore(sh.MPANTAMENU);
    shell::F_CENTRA(sh, 3, 1, 78, " 1.8.- IMPRESION/PREPARACION DIRECTA");
    shell::ShowFamilyLine(sh);
    shell::Blank(sh, 23, 1, 23, 78);
    shell::Beep(sh);
    shell::SetKey(sh, console::CharKey('-'), shell::F_SETMENU);
    shell::Say(sh, 23, 4, "DECLARACION   [ ]  [-] Salir / [1] Renta / [2] Patrimonio");
    std::string answer = "  ";
    sh.env.confirm = false;
    Form form(sh.con, sh.env);
    Field f;
    f.row = 23;
    f.col = 19;
    f.var = &answer;
    f.picture = "!!";
    f.name = "MOPCION";
    f.valid = [&sh, &answer](Form&) { return shell::F_MENU(sh, answer, "1 2 "); };
    form.Add(std::move(f));
    const bool ended = form.Read().end == ReadEnd::kInputEnded;
    shell::SetKey(sh, console::CharKey('-'), nullptr);
    shell::ConfirmFromSettings(sh);
    if (ended || First(answer) == '-') break;
    areas.Select(store::kAreaLista);
    table::Table* head = areas.Current();
    if (!head || !head->GoTo(s.MREGISLIS).ok() || head->Eof()) break;
    if (First(answer) == '1') {
      if (!store::IncomeFinished(First(store::FieldText(*head, store::field::kEledeclar)))) {
        shell::Beep(sh);
        Message(sh, u8"¡ RENTA SIN ACABAR !. Pulse una tecla ..."_cp);
        sh.con.GetKey();
        break;
      }
      IMPDIRRE(sh);
    } else {
      const std::string pat = store::FieldText(*head, store::field::kPatimpres);
      if (!store::WealthFinished(pat)) {
        shell::Beep(sh);
        Message(sh, First(pat) == '0' ? u8"¡ PATRIMONIO SIN ACTIVAR !. Pulse una tecla ..."_cp
                                      : u8"¡ PATRIMONIO SIN ACABAR !. Pulse una tecla ..."_cp);
        sh.con.GetKey();
        break;
      }
      IMPDIRPA(sh);
    }
    if (sh.con.input_ended()) break;
  }
  s.MMENSAJE = "";
  IgnoreInCleanup(areas.UnlockAll());
  areas.Select(store::kAreaLista);
}

void IMPDIRRE(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  std::string keys = s.MMENUDECLA;
  keys.erase(std::remove(keys.begin(), keys.end(), '0'), keys.end());
  sh.con.Restore(sh.MPANTAMENU);
  shell::F_CENTRA(sh, 3, 1, 78, " 1.8.1.- IMPRESION/PREPARACION DIRECTA DE RENTA ");
  shell::ShowFamilyLine(sh);
  shell::Say(sh, 5, 47, "CLASE          IMPRESION");
  Message(sh, "CALCULANDO . . .");
  char eledeclar = ' ';
  std::vector<forms::BatchReturn> returns;
  Status st = DirectReturns(areas, s.MNUMERO, keys, &eledeclar, &returns);
  auto state = [](const forms::BatchReturn& r, table::WorkAreas& a) {
    a.Select(store::kAreaLista);
    table::Table* t = a.Current();
    return t && t->GoTo(r.recno).ok() &&
                   First(store::FieldText(*t, store::field::kRenimpres)) == store::kPrinted
               ? "IMPRESA  "
               : "PENDIENTE";
  };
  if (eledeclar == store::kJoint) {
    char num[8];
    std::snprintf(num, sizeof num, "%3d", s.MNUMERO % 1000);
    shell::Blank(sh, 1, 1, 1, 78);
    shell::Say(sh, 1, 4, std::string("Declarante : ") + num + "/0.- CONJUNTA : " + s.MNOMBRE);
    if (!returns.empty()) {
      shell::Say(sh, 7, 47, ClassText(returns[0].clase));
      shell::Say(sh, 7, 62, state(returns[0], areas));
    }
  } else {
    shell::Say(sh, 5, 6, "DECLARANTE");
    for (size_t i = 0; i < returns.size(); ++i) {
      const int row = 6 + static_cast<int>(i) + 1;
      shell::Say(sh, row, 2, std::string(1, static_cast<char>('0' + returns[i].declarant)) + ".- " +
                                 returns[i].name);
      shell::Say(sh, row, 47, ClassText(returns[i].clase));
      shell::Say(sh, row, 62, state(returns[i], areas));
    }
  }
  if (!st.ok()) {
    shell::Beep(sh);
    Message(sh, (u8"¡ ERROR : "_cp + st.ToString()).substr(0, 70));
    sh.con.GetKey();
    return;
  }
  Message(sh, "");
  shell::Beep(sh);
  shell::SetKey(sh, console::CharKey('-'), shell::F_SETMENU);
  Message(sh, u8"¿ PREPARAR ?  [ ]  [+] Sí Fichero Internet / [-] Salir "_cp);
  std::string answer;
  const bool answered = AskSign(sh, 19, &answer);
  shell::SetKey(sh, console::CharKey('-'), nullptr);
  if (!answered) return;
  Message(sh, "CALCULANDO . . .");
  forms::BatchOutcome outcome;
  if (answer == "+") {
    st = forms::PrepareReturns(s, returns, false,
                               [&sh](const std::string& m) {
                                 Message(sh, m);
                                 sh.con.Refresh();
                               },
                               &outcome);
    for (const auto& [r, why] : outcome.failed) {
      shell::Beep(sh);
      Message(sh, forms::RefusalMessage(r, why));
      sh.con.GetKey();
    }
  }
  shell::Beep(sh);
  Message(sh, u8"¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?"_cp);
  shell::Say(sh, 23, 53, u8"[ ] [+] Sí / [-] No"_cp);
  std::string mark;
  if (!AskSign(sh, 54, &mark)) return;
  std::vector<forms::BatchReturn> failed;
  for (const auto& f : outcome.failed) failed.push_back(f.first);
  const Status marked =
      MarkDirect(s, returns, mark[0], failed, [&sh]() { return shell::RECLOCK(sh, 0); });
  if (!marked.ok()) ShowNotMarked(sh, marked);
  areas.Select(store::kAreaLista);
  if (table::Table* t = areas.Current()) IgnoreInCleanup(t->GoTo(s.MREGISLIS));
}

Status MarkWealth(Session& s, int family, std::string_view keys, char answer,
                  const forms::WealthOutcome& outcome, const forms::RecordLock& lock) {
  table::WorkAreas& areas = *s.areas;
  const std::string mark =
      answer == store::kPrinted
          ? std::string(1, store::kPrinted) + (s.mem.MMEMHACI.empty() ? ' ' : s.mem.MMEMHACI[0])
          : store::kNotPrintedMark;
  std::vector<store::PrintedMark> marks;
  for (char k : keys) {
    if (k < '1' || k > '8') continue;
    const int decl = k - '0';
    // A return whose file could not be written is not marked.
    if (outcome.Failed(decl)) continue;
    if (!store::GotoDeclarant(areas, family, decl)) continue;
    marks.push_back({areas.At(store::kAreaLista)->RecNo(), mark});
  }
  return store::MarkPrinted(areas, store::field::kPatimpres, marks, lock);
}

void IMPDIRPA(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  std::string keys = s.MMENUDECLA;
  keys.erase(std::remove(keys.begin(), keys.end(), '0'), keys.end());
  sh.con.Restore(sh.MPANTAMENU);
  shell::F_CENTRA(sh, 3, 1, 78, " 1.8.1.- PREPARACION FICHEROS INTERNET DE PATRIMONIO ");
  shell::ShowFamilyLine(sh);
  shell::Say(sh, 5, 6, "DECLARANTE");
  shell::Say(sh, 5, 47, "OBLIGACION     IMPRESION");
  Message(sh, "CALCULANDO . . .");
  int row = 7;
  for (char k : keys) {
    if (store::GotoDeclarant(areas, s.MNUMERO, k - '0')) {
      const table::Table& t = *areas.Current();
      shell::Say(sh, row, 2, std::string(1, k) + ".- " + store::FieldText(t, "DECLANOM"));
      shell::Say(sh, row, 51, First(store::FieldText(t, "PATOBLIG")) == '+' ? "SI" : "NO");
      shell::Say(sh, row, 62,
                 First(store::FieldText(t, store::field::kPatimpres)) == store::kPrinted
                     ? "IMPRESA  "
                     : "PENDIENTE");
    }
    ++row;
  }
  areas.Select(store::kAreaLista);
  shell::Beep(sh);
  shell::SetKey(sh, console::CharKey('-'), shell::F_SETMENU);
  Message(sh, u8"¿ PREPARAR ?  [ ]  [+] Sí Fichero Internet / [-] Salir"_cp);
  std::string answer;
  const bool answered = AskSign(sh, 19, &answer);
  shell::SetKey(sh, console::CharKey('-'), nullptr);
  if (!answered) return;
  forms::WealthOutcome outcome;
  if (answer == "+") {
    Message(sh, "CALCULANDO . . .");
    const Status st = forms::PrepareWealthFiles(s, s.MNUMERO, keys,
                                                [&sh](const std::string& m) {
                                                  Message(sh, m);
                                                  sh.con.Refresh();
                                                },
                                                &outcome);
    Message(sh, "PREPARANDO PATRIMONIO INTERNET EN \\AEAT\\714\\ ...");
    sh.con.Refresh();
    if (!st.ok()) {
      // Nothing was prepared (the register is held by another workstation,
      // or the family could not be read): nothing is marked either.
      shell::Beep(sh);
      Message(sh, (u8"¡ NO PREPARADO : "_cp + cp850::FromUtf8(st.ToString())).substr(0, 62) +
                      u8" ! Pulse una tecla"_cp);
      sh.con.GetKey();
      areas.Select(store::kAreaLista);
      return;
    }
    for (const auto& [decl, why] : outcome.failed) {
      shell::Beep(sh);
      char label[16];
      std::snprintf(label, sizeof label, "%03d/%d", s.MNUMERO % 1000, decl);
      Message(sh, (u8"¡ NO PREPARADO "_cp + label + " : " + cp850::FromUtf8(why.ToString()))
                          .substr(0, 60) +
                      u8" ! Pulse una tecla"_cp);
      sh.con.GetKey();
    }
  }
  shell::Beep(sh);
  Message(sh, u8"¿ MARCAR COMO IMPRESA LA DECLARACION PROCESADA ?"_cp);
  shell::Say(sh, 23, 53, u8"[ ] [+] Sí / [-] No"_cp);
  std::string mark;
  if (!AskSign(sh, 54, &mark)) return;
  const Status st = MarkWealth(s, s.MNUMERO, keys, mark[0], outcome,
                               [&sh]() { return shell::RECLOCK(sh, 0); });
  if (!st.ok()) ShowNotMarked(sh, st);
  areas.Select(store::kAreaLista);
  if (table::Table* t = areas.Current()) IgnoreInCleanup(t->GoTo(s.MREGISLIS));
}

}  // namespace declarix::office
