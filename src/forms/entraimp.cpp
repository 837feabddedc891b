// ENTRAIMP: main-menu option 2, "IMPRIMIR DECLARACIONES DE RENTA". The
// paper forms of options 1 to 5, 7 and 8 are "Desactivada" and accept no
// input; option 6 prepares the submission files of a range of families.
#include <cstdio>

#include "forms/batch.h"
#include "platform/os/cp850.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/range.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::forms {

using namespace cp850_literals;
using console::Field;
using console::Form;
using console::ReadEnd;
using shell::Message;
using shell::Shell;

namespace {

constexpr int kMenuColumn = 17;
constexpr int kAskColumn = 36;  // after the 26 characters of a limit prompt at column 10

struct MenuLine {
  int row;
  const char* text;
};
const MenuLine kMenu[] = {
    {5, "[1] Cuadernillos C.H.H. \"Castellana\"          Desactivada"},
    {7, "[2] Continua Ordinaria Mod. D-100             Desactivada"},
    {9, "[3]    \"         \"     Mod. \"Conti-snap\"      Desactivada"},
    {11, "[4]    \"     Simplificada Mod. D-101          Desactivada"},
    {13, "[5]    \"          \"       Mod. \"Conti-snap\"   Desactivada"},
    {15, "[6] Preparar Declaraciones para Internet"},
    {17, "[7] Preparar Impresi\xA2n Papel Blanco           Desactivada"},
    {19, "[8] Impresi\xA2n en Papel Blanco                 Desactivada"},
};

std::string Three(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%3d", n);
  return buf;
}


// Option 6. Returns when the run ends (the batch lock is released by the
// menu).
void Option6(Shell& sh) {
  Session& s = sh.s;
  const RecordLock lock = [&sh]() { return shell::RECLOCK(sh); };
  sh.con.Restore(sh.MPANTAMENU);
  shell::F_CENTRA(sh, 3, 1, 78, " 2.6.- PREPARAR DECLARACIONES PARA INTERNET ");
  if (const Status taken = TakeBatchLock(*s.areas); taken.IsLocked()) {
    shell::Beep(sh);
    Message(sh, u8"¡ HAY OTRO USUARIO IMPRIMIENDO RENTAS CONTINUAS ! "_cp);
    sh.con.GetKey();
    return;
  } else if (!taken.ok()) {
    shell::ShowFailure(sh, taken);
    return;
  }
  // The files "Borrar las anteriores" may delete: those registered before
  // this run began.
  RegisterSnapshot previous;
  if (Status snap = SnapshotRegister(s, &previous); !snap.ok()) {
    shell::Beep(sh);
    Message(sh, (u8"¡ ERROR : "_cp + snap.ToString()).substr(0, 70));
    sh.con.GetKey();
    return;
  }
  int from = 0, to = 999;
  // The run's selection marks are taken away; a failure is said (the marks
  // are freed as stale once this run ends).
  auto clear_selection = [&] {
    if (const Status c = ClearSelection(s, to, lock); !c.ok()) shell::ShowFailure(sh, c);
  };
  for (;;) {
    // Limits.
    Message(sh, u8"Límites de la impresión"_cp);
    if (!shell::AskFamilyRange(
            sh, {10, 10, u8"Desde la Renta Número   : "_cp, "DESDE EL NUMERO INICIAL", "LIMITE INFERIOR", 41},
            {11, 10, "Hasta \"    \"     \"      : ", "HASTA EL NUMERO FINAL", "LIMITE SUPERIOR", 41}, 12,
            &from, &to))
      return;
    // Count and select.
    Message(sh, u8"Contando Cantidad entre límites . . ."_cp);
    sh.con.Refresh();
    int count = 0, stale = 0;
    Status st = CountAndSelect(s, from, to, lock, &count, &stale);
    if (!st.ok() || count == 0) {
      clear_selection();
      shell::Beep(sh);
      Message(sh, st.ok() ? u8"¡ NO HAY RENTAS ENTRE LOS LIMITES ! "_cp
                          : u8"¡ ERROR : "_cp + st.ToString().substr(0, 60));
      sh.con.GetKey();
      return;
    }
    Message(sh, u8"Cantidad para imprimir entre límites : "_cp + Three(count) +
                    (stale > 0 ? shell::kMsgStaleCleared : ""));
    int quantity = count;
    shell::Say(sh, 14, 10, "Cantidad a Imprimir     : ");
    if (!shell::AskFamilyNumber(sh, 14, kAskColumn, &quantity, [&]() {
          if (quantity >= 0 && quantity <= count) return true;
          shell::Beep(sh);
          return false;
        })) {
      clear_selection();
      return;
    }
    std::string clear = " ";
    shell::Say(sh, 18, 10, "Borrar las anteriores   :      [+] Si");
    if (!shell::ReadKeyField(sh, 18, 37, &clear, " +", "M_COPIA")) {
      clear_selection();
      return;
    }
    // Confirmation.
    shell::Beep(sh);
    Message(sh, u8"¿ IMPRIMIR ?  [ ]  [+] Revisar / [-] Salir  PREPARE : FICHEROS INTERNET"_cp);
    std::string answer = " ";
    if (!shell::ReadKeyField(sh, 23, 19, &answer, " +-")) {
      clear_selection();
      return;
    }
    if (answer == "+") {
      // Revising the limits: this count's selection is undone first, so
      // that the next run takes only what the new limits select.
      clear_selection();
      shell::Blank(sh, 14, 10, 18, 78);
      continue;
    }
    if (quantity == 0) {
      clear_selection();
      return;
    }
    std::vector<BatchReturn> returns;
    st = SelectedReturns(s, to, quantity, &returns);
    BatchOutcome outcome;
    if (st.ok() && answer == " ") {
      st = PrepareReturns(s, returns, clear == "+",
                          [&sh](const std::string& m) {
                            Message(sh, m);
                            sh.con.Refresh();
                          },
                          &outcome, &previous);
    }
    for (const auto& [r, why] : outcome.failed) {
      shell::Beep(sh);
      Message(sh, RefusalMessage(r, why));
      sh.con.GetKey();
    }
    if (!st.ok()) {
      shell::Beep(sh);
      Message(sh, (u8"¡ ERROR : "_cp + st.ToString()).substr(0, 70));
      sh.con.GetKey();
    }
    // Marking.
    std::string mark = " ";
    do {
      shell::Beep(sh);
      Message(sh, u8"¿ MARCAR COMO IMPRESAS LAS DECLARACIONES PROCESADAS ?"_cp);
      shell::Say(sh, 23, 58, u8"[ ] [+] Sí / [-] No"_cp);
      if (!shell::ReadKeyField(sh, 23, 59, &mark, "+-")) {
        clear_selection();
        return;
      }
    } while (mark != "+" && mark != "-");
    std::vector<BatchReturn> failed;
    for (const auto& f : outcome.failed) failed.push_back(f.first);
    const Status marked = MarkReturns(s, returns, mark[0], failed, to, lock);
    if (!marked.ok()) shell::ShowFailure(sh, marked, u8"¡ NO MARCADA : "_cp);
    return;
  }
}

}  // namespace

void ENTRAIMP(Shell& sh) {
  Session& s = sh.s;
  for (;;) {
    sh.con.Restore(sh.MPANTAMENU);
    shell::F_CENTRA(sh, 3, 1, 78, " 2.- IMPRIMIR DECLARACIONES DE RENTA ");
    for (const auto& m : kMenu) shell::Say(sh, m.row, kMenuColumn, m.text);
    IgnoreInCleanup(s.areas->UnlockAll());
    s.MMENSAJE = "";
    if (!shell::F_OPCION(sh, "6-")) break;
    Option6(sh);
    IgnoreInCleanup(s.areas->UnlockAll());
    s.areas->Select(store::kAreaLista);
    if (sh.con.input_ended()) break;
  }
  IgnoreInCleanup(s.areas->UnlockAll());
  s.areas->Select(store::kAreaLista);
}

}  // namespace declarix::forms
