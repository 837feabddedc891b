// Page 2 of the cover sheet: children, other dependants, the children's
// other parent and the legal representative.
#include "cover/checks.h"
#include "cover/cover_screen.h"
#include "platform/os/cp850.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/select.h"
#include "store/family.h"
#include "store/schema.h"

namespace declarix::cover {

using namespace cp850_literals;
using console::Form;
using shell::Shell;
using table::Table;

namespace {

constexpr int kFirstChildRow = 7;       // child n on row n + 6
constexpr int kFirstDependantRow = 15;  // dependant n on row n + 14
constexpr int kParentRow = 20;
constexpr int kRepresentativeRow = 21;

auto When(Shell& sh, int kind, std::string text) {
  return [&sh, kind, text](Form&) { return shell::F_WHEN(sh, kind, text); };
}
auto Keys(Shell& sh, std::string* v, std::string allowed) {
  return [&sh, v, allowed](Form&) { return OneOfKeys(sh, *v, allowed); };
}
auto Required(Shell& sh, std::string* v) {
  return [&sh, v](Form&) { return NotBlank(sh, *v); };
}
bool Blank(const std::string& v) { return v.find_first_not_of(' ') == std::string::npos; }

// Relation field: the relation table opens on entry and closes when the
// code is accepted.
void RelationField(Shell& sh, CoverSheet& cs, int row, std::string* var, int kind) {
  const std::string help = kind == 1
                               ? u8". Relación Familiar. Vale (0)/(2)/(3)/(4)/(6)/(7)"_cp
                               : u8". Relación Familiar. Vale (0)/(1)/(2)/(3)/(4)/(5)/(6)/(7)"_cp;
  const std::string keys = kind == 1 ? "023467" : "01234567";
  shell::F_GET(
      sh, row, 52, "A_RELACION", var, "#",
      [&sh, &cs, help, kind](Form&) {
        shell::F_WHEN(sh, 3, help);
        return F_FAMILIAR(sh, cs, kind);
      },
      [&sh, &cs, var, keys](Form&) {
        if (!OneOfKeys(sh, *var, keys)) return false;
        shell::F_CIERCUAD(sh);
        --cs.field_windows;
        return true;
      });
}

struct Cohabitation {
  std::string keys;
  std::string help;
};

// Reads (or shows) the fields added for one line; `skipped` lines are only
// shown. True when the line was read to its end (no skip, no Escape).
bool RunLine(Shell& sh, CoverSheet& cs, bool* skipped) {
  if (*skipped) {
    shell::ClearGets(sh);
    return false;
  }
  RunBlock(sh, cs);
  if (sh.M_SALTO == "+") *skipped = true;
  return cs.edit && !cs.escaped;
}

void ChildLines(Shell& sh, CoverSheet& cs, const Cohabitation& co) {
  bool skipped = false;
  for (int n = 1; n <= kChildren && !cs.escaped; ++n) {
    ChildLine& c = cs.child[n - 1];
    const int row = kFirstChildRow + n - 1;
    SwallowPaging(sh, !skipped && Blank(c.cla));
    shell::F_GET(sh, row, 3, "A_HIJOCLA", &c.cla, "#",
                 When(sh, 2, " /[+] Perceptor /[-] No Declarante"), [&sh, &c, row](Form& form) {
                   if (!OneOfKeys(sh, c.cla, " +-")) return false;
                   if (!Blank(c.cla)) SwallowPaging(sh, false);
                   return shell::F_NULO(sh, form, c.cla, row, 5, row, 78);
                 });
    shell::F_GET(sh, row, 5, "A_HIJODNI", &c.nif, std::string(10, '!'),
                 When(sh, 1, u8"Cálculo Automático del N.I.F., si tiene"_cp),
                 [&sh](Form& form) { return F_NIF(sh, form); });
    shell::F_GET(sh, row, 16, "A_HIJONOM", &c.name, std::string(35, '!'), When(sh, 3, ""),
                 Required(sh, &c.name));
    RelationField(sh, cs, row, &c.rel, 1);
    shell::F_GET(sh, row, 59, "A_HIJODIS", &c.dis, "#", When(sh, 1, DisabilityHelp()),
                 Keys(sh, &c.dis, " 1234"));
    shell::F_GET(sh, row, 63, "A_HIJOCON", &c.con, "#", When(sh, 1, co.help),
                 Keys(sh, &c.con, co.keys));
    shell::F_GET(sh, row, 68, "A_HIJOCEU", &c.ceu, "#", When(sh, 1, CeutaHelp()),
                 Keys(sh, &c.ceu, " 12"));
    const bool read = RunLine(sh, cs, &skipped);
    if (!cs.edit || cs.escaped) continue;
    if (Blank(c.cla)) {
      ClearChild(&cs, n);
    } else if (read) {
      F_ADICIO(sh, cs, kFirstChild + n - 1, c.name, c.rel);
    }
  }
}

void DependantLines(Shell& sh, CoverSheet& cs, const Cohabitation& co) {
  bool skipped = false;
  for (int n = 1; n <= kDependants && !cs.escaped; ++n) {
    DependantLine& d = cs.dep[n - 1];
    const int row = kFirstDependantRow + n - 1;
    SwallowPaging(sh, !skipped && Blank(d.nif));
    shell::F_GET(sh, row, 5, "A_ASCEDNI", &d.nif, std::string(10, '!'), When(sh, 2, NifHelp()),
                 [&sh, &d, row](Form& form) {
                   if (!F_NIF(sh, form)) return false;
                   if (!Blank(d.nif)) SwallowPaging(sh, false);
                   return shell::F_NULO(sh, form, d.nif, row, 16, row, 78);
                 });
    shell::F_GET(sh, row, 16, "A_ASCENOM", &d.name, std::string(35, '!'), When(sh, 3, ""),
                 Required(sh, &d.name));
    RelationField(sh, cs, row, &d.rel, 2);
    shell::F_GET(sh, row, 59, "A_ASCEDIS", &d.dis, "#", When(sh, 1, DisabilityHelp()),
                 Keys(sh, &d.dis, " 1234"));
    shell::F_GET(sh, row, 63, "A_ASCECON", &d.con, "#", When(sh, 1, co.help),
                 Keys(sh, &d.con, co.keys));
    shell::F_GET(sh, row, 68, "A_ASCENUM", &d.others, "9",
                 When(sh, 1, u8"Nº de otros contribuyentes con los que ha convivido"_cp));
    const bool read = RunLine(sh, cs, &skipped);
    if (!cs.edit || cs.escaped) continue;
    if (Blank(d.nif)) {
      ClearDependant(&cs, n);
    } else if (read) {
      F_ADICIO(sh, cs, kFirstDependant + n - 1, d.name, d.rel);
    }
  }
}

// The other parent's or the representative's line: a NIF (blank ends the
// line) and a name.
void PersonLine(Shell& sh, CoverSheet& cs, int row, std::string* nif, std::string* name,
                const std::string& nif_help, const std::string& name_help, bool* skipped) {
  SwallowPaging(sh, !*skipped && Blank(*nif));
  shell::F_GET(sh, row, 18, "A_NIF", nif, std::string(10, '!'), When(sh, 2, nif_help),
               [&sh, nif, row](Form& form) {
                 if (!F_NIF(sh, form)) return false;
                 if (!Blank(*nif)) SwallowPaging(sh, false);
                 return shell::F_NULO(sh, form, *nif, row, 29, row, 78);
               });
  shell::F_GET(sh, row, 29, "A_NOMBRE", name, std::string(35, '!'), When(sh, 3, name_help),
               Required(sh, name));
  RunLine(sh, cs, skipped);
  if (cs.edit && !cs.escaped && Blank(*nif)) *name = std::string(35, ' ');
}

void Page2Blocks(Shell& sh, CoverSheet& cs, const Cohabitation& co) {
  ChildLines(sh, cs, co);
  if (cs.escaped) return;
  DependantLines(sh, cs, co);
  if (cs.escaped) return;
  bool skipped = false;
  PersonLine(sh, cs, kParentRow, &cs.custodnif, &cs.custodnom,
             ". N.I.F./NO TIENE. Otro progenitor hijos", ". Otro progenitor hijos", &skipped);
  if (cs.escaped) return;
  PersonLine(sh, cs, kRepresentativeRow, &cs.represdni, &cs.represnom, NifHelp(), "", &skipped);
}

std::string KeysOf(const CoverSheet& cs, const std::string flags[kChildren]) {
  return shell::DeclarantKeys(cs.conyucla == "+", flags);
}

Status SavePage2(Shell& sh, CoverSheet& cs) {
  Session& s = sh.s;
  Table* t = s.areas->At(store::kAreaLista);
  s.areas->Select(store::kAreaLista);
  // 4. The head record.
  Status st = t->GoTo(s.MREGISLIS);
  if (!st.ok()) return st;
  if (!(st = LockRecord(sh)).ok()) return st;
  const char family_state = store::StateCode(store::FieldText(t, store::field::kEledeclar));
  if (!(st = PutHeadPage2(*t, cs)).ok() || !(st = t->Commit()).ok()) return st;
  // 5. The children's records.
  s.MMENUDECLA = cs.conyucla == "+" ? "012" : "1";
  for (int n = 1; n <= kChildren; ++n) {
    const int decl = n + 2;
    if (cs.child[n - 1].cla != "+") {
      if (!(st = RemoveDeclarant(sh, decl)).ok()) return st;
      continue;
    }
    s.MMENUDECLA += static_cast<char>('0' + decl);
    if (!(st = ReachDeclarant(sh, cs, decl)).ok()) return st;
    if (family_state == store::kSeparate &&
        store::StateCode(store::FieldText(t, store::field::kRenimpres)) == store::kNotPrinted)
      cs.ele_to_store = " ";
    if (store::StateCode(store::FieldText(t, store::field::kPatimpres)) == store::kNotPrinted)
      cs.pat_to_store = " ";
    if (!(st = PutChild(*t, cs, n)).ok() || !(st = t->Commit()).ok()) return st;
  }
  // 6. The states on the head record.
  return StoreStates(sh, cs);
}

}  // namespace

void DATOS11(Shell& sh, CoverSheet& cs) {
  Session& s = sh.s;
  Table* t = s.areas->At(store::kAreaLista);
  s.areas->Select(store::kAreaLista);
  // 1. Cohabitation keys, family line, template; the head record locked and
  // the lines loaded.
  Cohabitation co;
  if (cs.conyucla == "+") {
    co.keys = "012-";
    co.help = u8"Convivencia : [0] Matrimonio /[1] Declar. /[2] Cónyuge /[-] No deduce"_cp;
  } else {
    co.keys = "1-";
    co.help = "Convivencia : [1] Declarante /[-] No deduce";
  }
  shell::ShowFamilyLine(sh);
  PaintCoverPage(sh, 1);
  Status st = t->GoTo(s.MREGISLIS);
  if (st.ok()) st = LockRecord(sh);
  if (st.ok()) st = LoadPage2(*t, &cs);
  if (!st.ok()) {
    ShowCoverFailure(sh, st);
    return;
  }
  std::string stored[kChildren];
  for (int n = 1; n <= kChildren; ++n) stored[n - 1] = cs.child[n - 1].cla;
  // A family being created starts in edit mode, as on page 1.
  cs.edit = cs.new_family;
  // 2.-3. The lines until the operator accepts, revises or leaves. Leaving
  // keeps the declarant keys of the family as stored.
  for (;;) {
    cs.escaped = false;
    BindEscape(sh, cs);
    Page2Blocks(sh, cs, co);
    UnbindEscape(sh);
    if (cs.escaped || !shell::F_CORRECTO(sh, " +-")) {
      s.MMENUDECLA = KeysOf(cs, stored);
      return;
    }
    if (s.MOPCION == "+") {
      cs.edit = true;
      continue;
    }
    if (!cs.edit) {
      s.MMENUDECLA = KeysOf(cs, stored);
      return;
    }
    break;
  }
  // 4.-6.
  st = SavePage2(sh, cs);
  if (!st.ok()) ShowCoverFailure(sh, st);
}

}  // namespace declarix::cover
