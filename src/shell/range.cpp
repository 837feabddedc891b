#include "shell/range.h"

#include "platform/console/form.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "store/schema.h"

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

namespace {

bool AskEnd(Shell& sh, const RangeEnd& end, int* value, bool forward, int open_value) {
  Say(sh, end.row, end.col, end.label);
  return AskFamilyNumber(sh, end.row, end.col + static_cast<int>(end.label.size()), value, [&]() {
    Blank(sh, end.row, end.name_col, end.row, 78);
    std::string name = *value == open_value ? end.all : FamilyNameAt(sh, *value, forward);
    Say(sh, end.row, end.name_col, name.empty() ? end.none : name);
    return true;
  });
}

}  // namespace

bool AskFamilyNumber(Shell& sh, int row, int col, int* value, std::function<bool()> valid) {
  console::Form form(sh.con, sh.env);
  console::Field f;
  f.row = row;
  f.col = col;
  f.var = value;
  f.picture = "999";
  f.name = "MRENTA";
  if (valid) f.valid = [valid](console::Form&) { return valid(); };
  form.Add(std::move(f));
  return form.Read().end != console::ReadEnd::kInputEnded;
}

bool AskFamilyRange(Shell& sh, const RangeEnd& first, const RangeEnd& last, int error_row,
                    int* from, int* to) {
  for (;;) {
    if (!AskEnd(sh, first, from, true, 0)) return false;
    if (!AskEnd(sh, last, to, false, 999)) return false;
    Blank(sh, error_row, first.col, error_row, 78);
    if (*from <= *to) return true;
    Beep(sh);
    Say(sh, error_row, first.col, u8"¡ LIMITES NO VALIDOS !"_cp);
  }
}

}  // namespace declarix::shell
