#include "office/eleme.h"

#include <cstdio>
#include <map>

#include "base/date.h"
#include "base/text.h"
#include "platform/table/dbf_format.h"
#include "platform/table/workareas.h"
#include "store/family.h"
#include "store/items.h"
#include "store/schema.h"
#include "store/store.h"
#include "view/print_route.h"

namespace declarix::office {

namespace {

std::string Padded(int64_t n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(n));
  return buf;
}

// One declarant's heading: label and name.
struct Heading {
  std::string label;
  std::string name;
};

}  // namespace

std::string ShownSection(std::string_view apartado) {
  static const struct {
    const char* stored;
    const char* shown;
  } kMap[] = {{"B ", "D "}, {"C ", "B "}, {"D1", "E1"}, {"D2", "E2"}, {"D4", "E4"},
              {"D5", "E5"}, {"D6", "E6"}, {"E1", "C "}, {"E2", "F1"}, {"E3", "F2"},
              {"E4", "F3"}, {"E5", "F4"}, {"F1", "G1"}, {"F2", "G2"}, {"F4", "G4"},
              {"F5", "G5"}, {"J1", "I1"}, {"J2", "I2"}, {"J3", "I3"}};
  for (const auto& m : kMap) {
    if (apartado == m.stored) return m.shown;
  }
  return std::string(apartado);
}

// ---- The element list -------------------------------------------------------------

Status ENTELEME(view::Output& o) {
  Session& s = o.sh.s;
  table::WorkAreas& areas = *s.areas;
  const int remembered = areas.CurrentArea();
  table::Table* lista = areas.At(store::kAreaLista);
  table::Table* items = areas.At(store::kAreaRenta);
  if (!lista || !items) return Status::InvalidArgument("the family tables are not open");
  const uint32_t lista_at = lista->RecNo();

  // Labels and names of the family's declarants, read before the items.
  std::map<int, Heading> headings;
  const std::string family_name = RTrim(s.MNOMBRE);
  headings[0] = {"MATRIM.", family_name};
  if (store::SeekFamily(areas, s.MNUMERO)) {
    std::string kin[6];
    for (int n = 1; n <= store::lista::kChildren; ++n)
      kin[n - 1] =
          store::FieldText(*lista, store::lista::ChildLineField(n, store::lista::ChildLine::kPar));
    while (!lista->Eof()) {
      int64_t num = 0, d = 0;
      if (!lista->GetNumber("RENTANUM", &num).ok() || num != s.MNUMERO) break;
      if (!lista->GetNumber("DECLANUM", &d).ok()) d = {};
      if (d >= 1 && d <= 8 && headings.count(static_cast<int>(d)) == 0) {
        Heading h;
        h.name = RTrim(store::FieldText(*lista, "DECLANOM"));
        if (d == 1) h.label = "DECLAR.";
        else if (d == 2) h.label = "CONYUG.";
        else h.label = kin[d - 3] + " " + std::to_string(d - 2);
        headings[static_cast<int>(d)] = h;
      }
      if (!lista->Skip(1).ok()) break;
    }
  }
  if (lista_at > 0) IgnoreInCleanup(lista->GoTo(lista_at));

  Date today = s.MFECHA;
  if (today.empty()) {
    int y = 0, m = 0, d = 0;
    table::dbf::Today(&y, &m, &d);
    today = Date::FromYmd(y, m, d);
  }
  const int page_length = s.MLONG - 10;
  int page = 1;
  const std::string rule(79, '-');
  const std::string number3 = Padded(s.MNUMERO, 3);
  std::string heading;  // of the declarant being listed
  const std::string columns = "*NUM*RENTA*PATRI*DESCRIPCION" + std::string(49, ' ') + "*";

  auto write = [&](int advance, int col, const std::string& text) {
    view::F_VISU(o, 0, advance, col, text);
  };
  auto declarant_heading = [&] {
    write(2, 1, rule);
    write(2, 1, heading);
    write(2, 1, columns);
  };
  // A new page when `lines` more do not fit on this one (printing directly).
  auto page_break = [&](int lines) {
    if (!o.port() || o.MLIN + lines <= page_length) return false;
    view::PrintBreak(o);
    ++page;
    write(1, 5, "Fecha : " + today.ToDmy());
    write(0, 65, "P\xA0gina : " + std::to_string(page));
    write(2, 1, "Familia : " + Padded(s.MNUMERO, 10) + " " + family_name);
    declarant_heading();
    return true;
  };

  Status st = items->SetOrder(store::kOrderFamilyDeclSection);
  if (!st.ok()) return st;
  int current = -1;
  Status read_status;
  st = store::ForEachWithPrefix(*items, store::FamilyKey(s.MNUMERO), [&](table::Table& t) {
    int64_t decl = 0, element = 0;
    Status r = t.GetNumber("DECLANUM", &decl);
    if (r.ok()) r = t.GetNumber("ELEMENTO", &element);
    if (!r.ok()) {
      read_status = r;
      return false;
    }
    const std::string clave = store::FieldText(t, "CLAVE");
    if (clave == "FA" || clave == "FB") return true;
    if (decl != current) {
      current = static_cast<int>(decl);
      const Heading& h = headings[current];
      heading = "ELEMENTOS DE : " + number3 + "/ " + std::to_string(current) + ".- " + h.label +
                " " + h.name;
      // The heading and the first item stay together.
      if (!page_break(7)) declarant_heading();
    }
    page_break(1);
    write(1, 2,
          Padded(element, 10) + "  " + ShownSection(store::FieldText(t, "APARTADO")) + "    " +
              store::F_DEVUPA(clave) + "   " + RTrim(store::FieldText(t, "TEXTO")));
    return true;
  });
  areas.Select(remembered);
  if (!st.ok()) return st;
  return read_status;
}

}  // namespace declarix::office
