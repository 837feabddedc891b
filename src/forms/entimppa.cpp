#include "forms/entimppa.h"

#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "store/schema.h"

namespace declarix::forms {

using namespace cp850_literals;

namespace {

constexpr int kMenuColumn = 17;

}  // namespace

void ENTIMPPA(shell::Shell& sh) {
  Session& s = sh.s;
  IgnoreInCleanup(s.areas->UnlockAll());
  sh.con.Restore(sh.MPANTAMENU);
  sh.env.confirm = false;
  shell::F_CENTRA(sh, 3, 1, 78, " 3.- IMPRIMIR DECLARACIONES DE PATRIMONIO ");
  const struct {
    int row;
    std::string text;
  } menu[] = {
      {8, "[1] Cuadernillos C.H.H. Mod. 714          Desactivada"},
      {10, "[2] Continua Mod. D-714                   Desactivada"},
      {12, "[3]    \"     \"  \"Conti-snap\"              Desactivada"},
      {14, "[4] Preparar Declaraciones para Internet  Desactivada"},
      {16, u8"[5] Preparar Impresión Papel Blanco       Desactivada"_cp},
      {18, u8"[6] Impresión en Papel Blanco             Desactivada"_cp},
  };
  for (const auto& m : menu) shell::Say(sh, m.row, kMenuColumn, m.text);
  s.MMENSAJE = "";
  // Only "-" is accepted: every mode is deactivated.
  shell::F_OPCION(sh, "-");
  shell::ConfirmFromSettings(sh);
  IgnoreInCleanup(s.areas->UnlockAll());
  s.areas->Select(store::kAreaLista);
}

}  // namespace declarix::forms
