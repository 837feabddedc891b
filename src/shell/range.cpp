#include "shell/range.h"

#include "platform/console/form.h"
#include "platform/console/keys.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::shell {

using namespace cp850_literals;

std::string FamilyNameAt(Shell& sh, int n, bool forward) {
  table::WorkAreas& areas = *sh.s.areas;
  areas.Select(store::kAreaLista);
  table::Table* t = areas.Current();
  if (!t) return "";
  int found = -1;
  std::string name;
  for (Status st = t->GoTop(); st.ok() && !t->Eof(); st = t->Skip(1)) {
    int64_t num = 0, decl = 0;
    if (!t->GetNumber("RENTANUM", &num).ok() || !t->GetNumber("DECLANUM", &decl).ok()) break;
    if (decl != 0 || num < 1 || num > 998) continue;
    if (forward ? num >= n : num <= n) {
      if (forward && found >= 0) break;
      found = static_cast<int>(num);
      if (!t->GetString("DECLANOM", &name).ok()) name.clear();
      if (forward) break;
    } else if (!forward) {
      break;
    }
  }
  return found < 0 ? "" : name;
}

std::string FamilyNameOf(Shell& sh, int n) {
  table::WorkAreas& areas = *sh.s.areas;
  const int was = areas.CurrentArea();
  std::string name;
  if (store::SeekFamily(areas, n)) {
    if (!areas.At(store::kAreaLista)->GetString("DECLANOM", &name).ok()) name.clear();
    const size_t end = name.find_last_not_of(' ');
    name = end == std::string::npos ? std::string() : name.substr(0, end + 1);
  }
  areas.Select(was);
  return name;
}

namespace {

// Reads one number of three digits at (row, col); `escaped` tells whether
// Escape ended it (only when `escaped` is given: otherwise Escape is a key
// like any other of the form).
bool ReadNumber(Shell& sh, int row, int col, int* value, std::function<bool()> valid,
                bool* escaped) {
  console::Check check;
  if (valid) check = [valid](console::Form&) { return valid(); };
  if (escaped) {
    *escaped = false;
    SetKey(sh, console::key::kEscape, [escaped](Shell&, console::Form& fm) {
      *escaped = true;
      fm.End();
    });
  }
  const console::ReadResult r = ReadOneField(sh, row, col, value, "999", "MRENTA", check);
  if (escaped) SetKey(sh, console::key::kEscape, {});
  return r.end != console::ReadEnd::kInputEnded && !(escaped && *escaped);
}

// One end: its number read after its label, then the name of its family (or
// `all` for the open end, `none` when no family is there) at `name_col`.
// False when left; `*missing` tells whether the number names no family.
bool AskEnd(Shell& sh, const RangeEnd& end, int* value, bool first, const RangeRules& rules,
            bool* missing) {
  const int open_value = first ? 0 : 999;
  bool escaped = false;
  *missing = false;
  Say(sh, end.row, end.col, end.label);
  return ReadNumber(
      sh, end.row, end.col + static_cast<int>(end.label.size()), value,
      [&]() {
        Blank(sh, end.row, end.name_col, end.row, 78);
        if (*value == open_value) {
          Say(sh, end.row, end.name_col, end.all);
          return true;
        }
        const std::string name =
            rules.office ? FamilyNameOf(sh, *value) : FamilyNameAt(sh, *value, first);
        *missing = name.empty();
        if (*missing && rules.office && first) Beep(sh);
        Say(sh, end.row, end.name_col, *missing ? end.none : name);
        return true;
      },
      rules.office ? &escaped : nullptr);
}

}  // namespace

bool AskFamilyNumber(Shell& sh, int row, int col, int* value, std::function<bool()> valid) {
  return ReadNumber(sh, row, col, value, std::move(valid), nullptr);
}

bool AskFamilyRange(Shell& sh, const RangeEnd& first, const RangeEnd& last, int error_row,
                    int* from, int* to, const RangeRules& rules) {
  for (;;) {
    if (rules.office) {
      Say(sh, first.row, first.col, first.label);
      Say(sh, last.row, last.col, last.label);
      Blank(sh, first.row, first.name_col, first.row, 78);
      Blank(sh, last.row, last.name_col, last.row, 78);
    }
    bool missing = false;
    do {
      if (!AskEnd(sh, first, from, true, rules, &missing)) return false;
    } while (missing && rules.office && rules.first_must_exist);
    if (!AskEnd(sh, last, to, false, rules, &missing)) return false;
    Blank(sh, error_row, first.col, error_row, 78);
    if (*from <= *to) return true;
    Beep(sh);
    Say(sh, error_row, first.col, u8"¡ LIMITES NO VALIDOS !"_cp);
  }
}

}  // namespace declarix::shell
