#include "office/maintenance.h"

#include <cstdio>

#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/table/reclock.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/select.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {

using namespace cp850_literals;
using shell::Beep;
using shell::Blank;
using shell::Say;
using shell::Shell;
using table::Table;

namespace {

void Message(Shell& sh, std::string_view text) {
  Blank(sh, 23, 1, 23, 78);
  Say(sh, 23, 4, text);
}

void ReleaseAll(Shell& sh) {
  sh.s.areas->UnlockAll();
  sh.s.areas->Select(store::kAreaLista);
}

void FlushIfAsked(Shell& sh) {
  if (sh.s.mem.MMEMDOS == "-") sh.s.areas->FlushAll(true);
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

// The exclusive-use check of the operations that rewrite tables.
bool TakeTables(Shell& sh) {
  if (table::LockMaintenanceTables(*sh.s.areas)) return true;
  Beep(sh);
  Message(sh, table::kMsgOtroUsuarioRed);
  ReleaseAll(sh);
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

}  // namespace

void RestoreIndexes(Shell& sh) {
  table::WorkAreas& areas = *sh.s.areas;
  if (!TakeTables(sh)) return;
  shell::F_CENTRA(sh, 3, 1, 78, " 5.1.- RESTAURAR INDICES ");
  Lines(sh, 17,
        {{8, u8"¡ ATENCION ! con esta opción se restauran"},
         {9, u8"             todos los ficheros Indice que"},
         {10, u8"             el programa necesita para un"},
         {11, u8"             correcto funcionamiento."},
         {13, u8"IMPORTANTE : esta opción es conveniente"},
         {14, u8"             realizarla siempre que se haya"},
         {15, u8"             salido del programa sin seguir"},
         {16, u8"             el orden de los menús."}});
  if (!AskContinue(sh, u8"¿ CONTINUAR ? [ ]  [+] Sí / [-] Salir"_cp)) {
    ReleaseAll(sh);
    return;
  }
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
      if (s.ok()) s = lista->PutString("CARACTER", "  ");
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
    lista->GetString("DECLANOM", &name);
    lista->GetString("RENIMPRES", &renimpres);
    lista->GetString("PATIMPRES", &patimpres);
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
    items->GetNumber("RENTANUM", &n);
    if (n != family) break;
    st = items->Delete();
    if (st.ok()) st = items->Commit();
    if (st.ok()) st = items->Skip(1);
  }
  if (st.ok()) st = lista->SeekNumber(family);
  while (st.ok() && !lista->Eof()) {
    int64_t n = 0;
    lista->GetNumber("RENTANUM", &n);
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

void Configuration(Shell& sh) {
  // The settings screen comes with its own issue; until then the option
  // says so and changes nothing.
  Beep(sh);
  Message(sh, u8"¡ CONFIGURACION: AUN NO DISPONIBLE !  Pulse una tecla"_cp);
  sh.con.GetKey();
}

void ENTRAMAN(Shell& sh) {
  const std::string opt = sh.s.MOPCION;
  if (opt == "1") {
    RestoreIndexes(sh);
  } else if (opt == "3") {
    DeleteFamily(sh);
  } else if (opt == "4") {
    Configuration(sh);
  } else {
    Beep(sh);
    Message(sh, u8"¡ OPCION AUN NO DISPONIBLE !  Pulse una tecla"_cp);
    sh.con.GetKey();
  }
  sh.s.areas->Select(store::kAreaLista);
}

}  // namespace declarix::office
