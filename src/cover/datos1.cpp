// Page 1 of the cover sheet (period, first declarant, address, spouse), the
// number of a new family, and the entry routine ENTRACAR.
#include "cover/checks.h"
#include "cover/cover.h"
#include "cover/cover_screen.h"
#include "platform/os/cp850.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/select.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::cover {

using namespace cp850_literals;
using console::Form;
using console::ReadEnd;
using shell::Shell;
using table::Table;

namespace {

// Page 1 screen positions.
constexpr int kPeriodRow = 5;
constexpr int kDeclarantRow = 11;
constexpr int kAddressRow = 14;
constexpr int kTownRow = 16;
constexpr int kSpouseRow = 20;

// The shared variables of the family from the cover just saved.
void RefreshFamilyVariables(Shell& sh, const CoverSheet& cs) {
  Session& s = sh.s;
  s.MNOMBRE = cs.declanom;
  s.MCOMUNIDAD = cs.region;
  s.MCONYUCOM = cs.conyucla == "+" ? SpouseRegionOr(cs) : cs.region;
  s.MPERITRA = cs.period_end;
}

bool IsBlank(const std::string& v) { return v.find_first_not_of(' ') == std::string::npos; }

// ---- The four blocks ----------------------------------------------------------

// Region field of a line: the table opens on entry and closes when the
// code is accepted.
void RegionField(Shell& sh, CoverSheet& cs, int row, const char* name, int* var) {
  shell::F_GET(
      sh, row, 68, name, var, "99",
      [&sh, &cs](Form&) {
        shell::F_WHEN(sh, 1, u8"Código Comunidad Autónoma : 1 a 13 y 16 a 20"_cp);
        F_COMUNI(sh, 0);
        ++cs.field_windows;
        return true;
      },
      [&sh, &cs, var](Form&) {
        if (!RegionFieldValid(sh, *var)) return false;
        --cs.field_windows;
        // The table's own help line was written outside the window.
        shell::Blank(sh, 23, 1, 23, 78);
        return true;
      });
}

auto When(Shell& sh, int kind, std::string text) {
  return [&sh, kind, text](Form&) { return shell::F_WHEN(sh, kind, text); };
}
auto Keys(Shell& sh, std::string* v, std::string allowed) {
  return [&sh, v, allowed](Form&) { return OneOfKeys(sh, *v, allowed); };
}
auto Required(Shell& sh, std::string* v) {
  return [&sh, v](Form&) { return NotBlank(sh, *v); };
}

void PeriodBlock(Shell& sh, CoverSheet& cs) {
  shell::F_GET(sh, kPeriodRow, 20, "MPERITRA", &cs.period_end, "", When(sh, 0, ""),
               [&sh, &cs](Form&) {
                 int y = 0, m = 0, d = 0;
                 if (!cs.period_end.empty()) cs.period_end.ToYmd(&y, &m, &d);
                 if (y == 2018 && cs.period_end > sh.s.MRENPERINI) return true;
                 shell::Beep(sh);
                 return false;
               });
  RunBlock(sh, cs);
}

void DeclarantLine(Shell& sh, CoverSheet& cs) {
  const int r = kDeclarantRow;
  SwallowPaging(sh, cs.decladni.find_first_not_of(' ') == std::string::npos);
  shell::F_GET(
      sh, r, 4, "DECLACLA", &cs.declacla, "#", When(sh, 3, " /[.] Salto /[+] Perceptor Rentas"),
      [&sh, &cs](Form&) { return OneOfKeys(sh, cs.declacla, "+") && shell::F_NADA(sh, "[.]"); });
  shell::F_GET(sh, r, 7, "DECLADNI", &cs.decladni, std::string(10, '!'), When(sh, 3, NifHelp()),
               [&sh, &cs](Form& form) {
                 if (!NotBlank(sh, cs.decladni) || !F_NIF(sh, form)) return false;
                 SwallowPaging(sh, false);
                 return true;
               });
  shell::F_GET(sh, r, 18, "DECLANOM", &cs.declanom, std::string(35, '!'), When(sh, 3, ""),
               Required(sh, &cs.declanom));
  shell::F_GET(sh, r, 57, "DECLADIS", &cs.decladis, "#", When(sh, 1, DisabilityHelp()),
               Keys(sh, &cs.decladis, " 1234"));
  shell::F_GET(sh, r, 62, "DECLACEU", &cs.declaceu, "#", When(sh, 1, CeutaHelp()),
               Keys(sh, &cs.declaceu, " 12"));
  RegionField(sh, cs, r, "COMUNIDAD", &cs.region);
  shell::F_GET(
      sh, r, 74, "REGIMMAT", &cs.regimmat, "!",
      When(sh, 1, "[ ]Soltero /[G]C.Gananc. /[S]C.Sep.Bienes /[3]Viudo /[4]Separado-Divorc."),
      Keys(sh, &cs.regimmat, " GS34"));
  RunBlock(sh, cs);
  cs.declacla = "+";
  shell::Say(sh, r, 4, cs.declacla);
}

void AddressBlock(Shell& sh, CoverSheet& cs) {
  const int r = kAddressRow;
  shell::F_GET(sh, r, 2, "CODIGVIA", &cs.codigvia, "!!!!!",
               When(sh, 1, u8"Tipo nuevo de vía / [.] Salto"_cp),
               [&sh](Form&) { return shell::F_NADA(sh, "[.]"); });
  shell::F_GET(sh, r, 9, "NOMBRVIA", &cs.street, std::string(29, '!'), When(sh, 0, ""));
  shell::F_GET(sh, r, 40, "NUMERVIA", &cs.numervia, "!!!!!!!", When(sh, 0, ""));
  shell::F_GET(sh, r, 49, "ESCALVIA", &cs.escalvia, "!!", When(sh, 0, ""));
  shell::F_GET(sh, r, 55, "PISOVIA", &cs.pisovia, "!!", When(sh, 0, ""));
  shell::F_GET(sh, r, 61, "PUERTVIA", &cs.puertvia, "!!", When(sh, 0, ""));
  shell::F_GET(sh, r, 66, "TELEFONO", &cs.telefono, std::string(10, '!'), When(sh, 0, ""));
  shell::F_GET(sh, kTownRow, 4, "CODIGPOS", &cs.codigpos, "99999", When(sh, 0, ""));
  shell::F_GET(sh, kTownRow, 12, "MUNIC", &cs.munic, std::string(18, '!'), When(sh, 0, ""));
  shell::F_GET(sh, kTownRow, 32, "PROVI", &cs.provi, std::string(18, '!'), When(sh, 0, ""));
  shell::F_GET(
      sh, kTownRow, 55, "DECLAEXT", &cs.declaext, "#",
      When(sh, 1, "Obliga.Patrimo.: [1] No Resid.Real /[2] No Resid.Personal /[3] Resid.Real"),
      Keys(sh, &cs.declaext, " 123"));
  shell::F_GET(
      sh, kTownRow, 68, "DECLAASI", &cs.declaasi, "#",
      When(sh, 1,
           u8"Asignación Tribut.: [1] I.Católica /[2] Fin social /[3] Ambas /[4] Ninguna"_cp),
      Keys(sh, &cs.declaasi, " 1234"));
  RunBlock(sh, cs);
}

void SpouseLine(Shell& sh, CoverSheet& cs) {
  const int r = kSpouseRow;
  SwallowPaging(sh, cs.conyucla == " ");
  shell::F_GET(sh, r, 4, "CONYUCLA", &cs.conyucla, "#",
               When(sh, 2, u8" /[+] Cónyuge /[-] No residente sin IRPF"_cp),
               [&sh, &cs](Form& form) {
                 if (!OneOfKeys(sh, cs.conyucla, " +-")) return false;
                 if (cs.conyucla != " ") SwallowPaging(sh, false);
                 return shell::F_NULO(sh, form, cs.conyucla, kSpouseRow, 7, kSpouseRow, 78);
               });
  shell::F_GET(sh, r, 7, "CONYUDNI", &cs.conyudni, std::string(10, '!'), When(sh, 3, NifHelp()),
               [&sh, &cs](Form& form) {
                 if (cs.conyucla != "-" && !NotBlank(sh, cs.conyudni)) return false;
                 return F_NIF(sh, form);
               });
  shell::F_GET(sh, r, 18, "CONYUNOM", &cs.conyunom, std::string(35, '!'), When(sh, 3, ""),
               Required(sh, &cs.conyunom));
  shell::F_GET(sh, r, 57, "CONYUDIS", &cs.conyudis, "#", When(sh, 1, DisabilityHelp()),
               Keys(sh, &cs.conyudis, " 1234"));
  shell::F_GET(sh, r, 62, "CONYUCEU", &cs.conyuceu, "#", When(sh, 1, CeutaHelp()),
               Keys(sh, &cs.conyuceu, " 12"));
  RegionField(sh, cs, r, "MCONYUCOM", &cs.spouse_region);
  RunBlock(sh, cs);
}

// Step 3 of page 1: the four blocks, shown or read.
void Page1Blocks(Shell& sh, CoverSheet& cs) {
  PeriodBlock(sh, cs);
  if (cs.spouse_region == 0) cs.spouse_region = cs.region;
  if (cs.escaped) return;
  // The first declarant's NIF and name identify the family: the skip key
  // cannot leave them blank.
  DeclarantLine(sh, cs);
  while (cs.edit && !cs.escaped && (IsBlank(cs.decladni) || IsBlank(cs.declanom))) {
    shell::Beep(sh);
    DeclarantLine(sh, cs);
  }
  if (cs.escaped) return;
  if (cs.edit) F_ADICIO(sh, cs, 1, cs.declanom, " ");
  if (cs.escaped) return;
  AddressBlock(sh, cs);
  if (cs.escaped) return;
  // The spouse's region starts as the family's one just typed.
  if (cs.spouse_region == 0) cs.spouse_region = cs.region;
  SpouseLine(sh, cs);
  if (cs.escaped) return;
  if (cs.conyucla != " " && cs.conyucla != "+" && cs.conyucla != "-") {
    // Older data: a spouse is present when a name is.
    cs.conyucla = cs.conyunom.find_first_not_of(' ') == std::string::npos ? " " : "+";
    shell::Say(sh, kSpouseRow, 4, cs.conyucla);
    cs.edit = true;
  }
  if (cs.edit && (cs.conyucla == "+" || cs.conyucla == "-")) F_ADICIO(sh, cs, 2, cs.conyunom, " ");
}

// ---- Number of a new family -----------------------------------------------------

// A number is free only when neither the index nor the table holds it;
// a damaged register that cannot be mended holds every number.
Status FamilyExists(table::WorkAreas& areas, int number, bool* exists) {
  Status st = store::FindFamily(areas, number, exists);
  if (!st.ok()) *exists = true;
  return st;
}

int HighestFamily(table::WorkAreas& areas) {
  Table* t = areas.At(store::kAreaLista);
  int64_t n = 0;
  if (t && t->GoBottom().ok() && !t->Eof() && !t->GetNumber("RENTANUM", &n).ok()) n = {};
  return static_cast<int>(n);
}

// Asks for the new family's number and appends its head record, reserved
// for this workstation. False when the operator left.
bool NewFamilyNumber(Shell& sh, CoverSheet& cs) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  std::string message;
  for (;;) {
    // 1. The prompt: "+" the next free number, "-" leave.
    int number = 0;
    sh.env.confirm = false;
    for (char c : {'+', '-'}) shell::SetKey(sh, console::CharKey(c), shell::F_SETMENU);
    shell::Beep(sh);
    shell::Blank(sh, 23, 1, 23, 78);
    shell::Say(sh, 23, 4, u8"Alta Número      (-) Salir / (+) Correlativo"_cp + message);
    Form form(sh.con, sh.env);
    console::Field f;
    f.row = 23;
    f.col = 17;
    f.var = &number;
    f.picture = "999";
    f.name = "MNUMERO";
    f.valid = [&number](Form&) { return number >= 1 && number <= 998; };
    form.Add(std::move(f));
    const ReadEnd end = form.Read().end;
    for (char c : {'+', '-'}) shell::SetKey(sh, console::CharKey(c), nullptr);
    shell::ConfirmFromSettings(sh);
    if (end == ReadEnd::kInputEnded || number == -1) {
      shell::Blank(sh, 1, 1, 1, 78);
      return false;
    }
    shell::Blank(sh, 1, 21, 1, 78);

    // 2. The family counter, under the lock of record 1 of RENTEXTO.
    areas.Select(store::kAreaTexto);
    Table* texto = areas.Current();
    Status locked = Status::IOError("RENTEXTO: record 1");
    if (texto && texto->GoTo(1).ok()) {
      locked = shell::RECLOCK(sh, 0);
      if (locked.IsLocked()) locked = Status::IOError("RENTEXTO: record 1");
    }
    if (!locked.ok()) {
      areas.Select(store::kAreaLista);
      ShowCoverFailure(sh, locked);
      return false;
    }
    auto release_counter = [&] {
      // The counter is written (or left as it was) by then.
      IgnoreInCleanup(texto->Unlock());
      areas.Select(store::kAreaLista);
    };
    areas.Select(store::kAreaLista);
    // 3. A number typed by hand must be free (deleted families count).
    bool exists = false;
    Status st = FamilyExists(areas, number, &exists);
    if (!st.ok()) {
      release_counter();
      ShowCoverFailure(sh, st);
      return false;
    }
    if (exists) {
      shell::Beep(sh);
      message = u8"  ¡ YA EXISTE ESTE NUMERO !"_cp;
      release_counter();
      continue;
    }
    int counter = 0;
    st = store::ReadFamilyCounter(*texto, &counter);
    if (!st.ok()) {
      release_counter();
      ShowCoverFailure(sh, st);
      return false;
    }
    // 4. "+": the counter plus one, or past the highest number in use.
    if (number == 999) {
      number = counter + 1;
      if (!(st = FamilyExists(areas, number, &exists)).ok()) {
        release_counter();
        ShowCoverFailure(sh, st);
        return false;
      }
      if (exists) number = HighestFamily(areas) + 1;
      if (number >= 999) {
        shell::Beep(sh);
        message = u8"  ¡ NUMERO DEMASIADO ALTO !"_cp;
        release_counter();
        continue;
      }
    }
    // 5. The head record is appended, reserved at once; then the counter
    // follows the highest number handed out (still under its lock, so a
    // failed append, on a full disk, leaves the counter as it was).
    areas.Select(store::kAreaLista);
    Table* t = areas.Current();
    st = shell::ADDREC(sh, 0);
    if (st.IsLocked())
      st = Status::IOError("LISTA18: no se pudo a\xA4" "adir la familia (\xA8" "disco lleno?)");
    if (!st.ok() || !(st = t->PutNumber("RENTANUM", number)).ok() ||
        !(st = t->PutNumber("DECLANUM", 0)).ok() ||
        !(st = t->PutString(store::field::kCaracter, store::kReservedMark)).ok() ||
        !(st = t->Commit()).ok() || !(st = t->HoldMark(t->RecNo(), 0)).ok()) {
      // Said until a key; the cover sheet typed stays on the screen and
      // the number is asked again, to retry or leave.
      release_counter();
      ShowCoverFailure(sh, st);
      message.clear();
      continue;
    }
    if (number > counter && !(st = store::WriteFamilyCounter(*texto, number)).ok()) {
      release_counter();
      ShowCoverFailure(sh, st);
      return false;
    }
    s.MNUMERO = number;
    s.MREGISLIS = t->RecNo();
    release_counter();
    cs.new_family = true;
    return true;
  }
}

Status SavePage1(Shell& sh, CoverSheet& cs) {
  Session& s = sh.s;
  Table* t = s.areas->At(store::kAreaLista);
  s.areas->Select(store::kAreaLista);
  // 7. The head record.
  Status st = t->GoTo(s.MREGISLIS);
  if (!st.ok()) return st;
  if (!(st = LockRecord(sh)).ok()) return st;
  const char family_state = store::StateCode(store::FieldText(t, store::field::kEledeclar));
  if (family_state == store::kJoint &&
      store::StateCode(store::FieldText(t, store::field::kRenimpres)) == store::kNotPrinted)
    cs.ele_to_store = " ";
  if (!(st = PutHeadPage1(*t, &cs)).ok() || !(st = t->Commit()).ok()) return st;
  RefreshFamilyVariables(sh, cs);

  // 8. The first declarant's record.
  s.MMENUDECLA = "1";
  if (!(st = ReachDeclarant(sh, cs, 1)).ok()) return st;
  if ((family_state == store::kIndividual || family_state == store::kSeparate) &&
      store::StateCode(store::FieldText(t, store::field::kRenimpres)) == store::kNotPrinted)
    cs.ele_to_store = " ";
  if (store::StateCode(store::FieldText(t, store::field::kPatimpres)) == store::kNotPrinted)
    cs.pat_to_store = " ";
  if (!(st = PutDeclarant1(*t, cs)).ok() || !(st = t->Commit()).ok()) return st;

  // 9. The spouse's record.
  if (cs.conyucla == "+") {
    s.MMENUDECLA = "012";
    if (!(st = ReachDeclarant(sh, cs, 2)).ok()) return st;
    if (family_state == store::kSeparate &&
        store::StateCode(store::FieldText(t, store::field::kRenimpres)) == store::kNotPrinted)
      cs.ele_to_store = " ";
    if (store::StateCode(store::FieldText(t, store::field::kPatimpres)) == store::kNotPrinted)
      cs.pat_to_store = " ";
    if (!(st = PutSpouse(*t, cs)).ok() || !(st = t->Commit()).ok()) return st;
  } else if (!(st = RemoveDeclarant(sh, 2)).ok()) {
    return st;
  }
  return Status::OK();
}

}  // namespace

// ---- Saving, shared with page 2 ----------------------------------------------

Status LockRecord(Shell& sh) {
  const Status st = shell::RECLOCK(sh, 0);
  if (!st.IsLocked()) return st;
  const Table* t = sh.s.areas->Current();
  return Status::Locked("LISTA18: registro " + std::to_string(t ? t->RecNo() : 0));
}

Status ReachDeclarant(Shell& sh, CoverSheet& cs, int decl) {
  Session& s = sh.s;
  Table* t = s.areas->At(store::kAreaLista);
  s.areas->Select(store::kAreaLista);
  const uint32_t rec = FindDeclarant(*t, s.MREGISLIS, s.MNUMERO, decl);
  Status st;
  if (rec == 0) {
    if (st = shell::ADDREC(sh, 0); !st.ok())
      return st.IsLocked() ? Status::IOError("LISTA18: append failed") : st;
    if (!(st = t->PutNumber("RENTANUM", s.MNUMERO)).ok() ||
        !(st = t->PutNumber("DECLANUM", decl)).ok())
      return st;
    cs.ele_to_store = " ";
    cs.pat_to_store = " ";
    return t->Commit();
  }
  if (!(st = t->GoTo(rec)).ok()) return st;
  if (!(st = LockRecord(sh)).ok()) return st;
  if (t->Deleted() && !(st = t->Recall()).ok()) return st;
  return Status::OK();
}

Status RemoveDeclarant(Shell& sh, int decl) {
  Session& s = sh.s;
  Table* t = s.areas->At(store::kAreaLista);
  s.areas->Select(store::kAreaLista);
  const uint32_t rec = FindDeclarant(*t, s.MREGISLIS, s.MNUMERO, decl);
  if (rec == 0) return Status::OK();
  Status st = t->GoTo(rec);
  if (!st.ok() || t->Deleted()) return st;
  if (!(st = LockRecord(sh)).ok()) return st;
  if (!(st = t->Delete()).ok()) return st;
  return t->Commit();
}

// 10. (and page 2, step 6) The states on the head record, then the flush.
Status StoreStates(Shell& sh, CoverSheet& cs) {
  Session& s = sh.s;
  Table* t = s.areas->At(store::kAreaLista);
  s.areas->Select(store::kAreaLista);
  Status st = t->GoTo(s.MREGISLIS);
  if (!st.ok()) return st;
  if (!(st = LockRecord(sh)).ok()) return st;
  if (shell::ArchiveNumber(store::FieldText(t, store::field::kRenimpres)) < 1 &&
      !(st = t->PutString(store::field::kEledeclar, cs.ele_to_store)).ok())
    return st;
  if (store::StateCode(store::FieldText(t, store::field::kPatimpres)) == store::kNotPrinted &&
      !(st = t->PutString(store::field::kPatimpres, cs.pat_to_store + " ")).ok())
    return st;
  if (!(st = t->Commit()).ok()) return st;
  if (s.mem.MMEMDOS == "-") return s.areas->FlushAll(true);
  return Status::OK();
}

void DATOS1(Shell& sh, CoverSheet& cs) {
  Session& s = sh.s;
  Table* t = s.areas->At(store::kAreaLista);
  // 1. Values of a new family, or the head record of an existing one.
  if (s.MNUMERO == 999) {
    NewCover(&cs, s.MRENPERFIN);
  } else {
    cs = CoverSheet();
    Status st = LoadPage1(*t, s.MREGISLIS, s.MNUMERO, &cs);
    if (!st.ok()) {
      ShowCoverFailure(sh, st);
      return;
    }
    if (cs.period_end.empty()) cs.period_end = s.MRENPERFIN;
    cs.edit = false;
  }
  // 2. The template.
  PaintCoverPage(sh, 0);
  // 3.-5. The blocks until the operator accepts, revises or leaves.
  for (;;) {
    cs.escaped = false;
    BindEscape(sh, cs);
    Page1Blocks(sh, cs);
    UnbindEscape(sh);
    if (cs.escaped) return;
    if (!shell::F_CORRECTO(sh, " +-")) return;
    if (s.MOPCION == "+") {
      cs.edit = true;
      continue;
    }
    if (!cs.edit) {
      DATOS11(sh, cs);
      return;
    }
    break;
  }
  // 6. A new family gets its number and head record now.
  if (s.MNUMERO == 999 && !NewFamilyNumber(sh, cs)) return;
  // 7.-10.
  Status st = SavePage1(sh, cs);
  if (st.ok()) st = StoreStates(sh, cs);
  if (!st.ok()) {
    ShowCoverFailure(sh, st);
    return;
  }
  DATOS11(sh, cs);
}

void ENTRACAR(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  // 1. Deleted records visible: a declarant removed earlier is found again.
  areas.SetDeletedVisible(true);
  areas.Select(store::kAreaLista);
  CoverSheet cs;
  s.MMENSAJE = "";
  if (s.MNUMERO != 999) {
    // 2. An existing family.
    DATOS1(sh, cs);
  } else {
    // 3. A new family.
    if (!sh.MPANTAMENU.empty()) sh.con.Restore(sh.MPANTAMENU);
    shell::Say(sh, 1, 1, "Nueva Alta");
    DATOS1(sh, cs);
    if (s.MNUMERO == 999) {
      s.MNUMERO = 0;
    } else {
      Table* t = areas.At(store::kAreaLista);
      areas.Select(store::kAreaLista);
      Status st = t->GoTo(s.MREGISLIS);
      if (st.ok()) {
        st = LockRecord(sh);
        if (st.ok())
          st = t->PutString(store::field::kEledeclar, std::string(1, store::kNotActivated));
        if (st.ok()) st = t->PutString(store::field::kRenimpres, store::kNotPrintedMark);
        if (st.ok())
          st = t->PutString(store::field::kPatimpres, std::string(1, store::kNotActivated) + " ");
        if (st.ok()) st = t->Commit();
        if (st.ok() && s.mem.MMEMDOS == "-") st = areas.FlushAll(true);
        if (!st.ok()) ShowCoverFailure(sh, st);
      }
    }
  }
  IgnoreInCleanup(areas.UnlockAll());
  areas.SetDeletedVisible(false);
  areas.Select(store::kAreaLista);
  if (s.MREGISLIS > 0 && s.MNUMERO > 0) IgnoreInCleanup(areas.Current()->GoTo(s.MREGISLIS));
}

}  // namespace declarix::cover
