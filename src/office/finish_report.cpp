// The comparative report of a family's income returns, as the finishing
// printout begins.
#include <cstdio>

#include "base/text.h"
#include "office/finish.h"
#include "platform/table/dbf_format.h"
#include "platform/table/workareas.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {

namespace {

using table::Table;

struct ReportLine {
  Money cuota;
  std::string clase, obliged, printed;
};

Status ReadLine(const Table& t, ReportLine* l) {
  int64_t cents = 0;
  Status st = t.GetNumberScaled("CUOTA", 2, &cents);
  if (!st.ok()) return st;
  l->cuota = Money::FromCents(cents);
  const std::string tip = store::FieldText(t, store::field::kTipdeclar);
  l->clase = tip == "O" ? "ORDIN." : tip == "S" ? "SIMPL." : "PENTE.";
  l->obliged = store::FieldText(t, "OBLDEC") == "+" ? "SI" : "NO";
  l->printed = store::StateCode(store::FieldText(t, store::field::kRenimpres)) == store::kPrinted
                   ? "SI"
                   : "NO";
  return Status::OK();
}

}  // namespace

Status WriteComparative(view::Output& o) {
  Session& s = o.sh.s;
  table::WorkAreas& areas = *s.areas;
  Table* t = areas.At(store::kAreaLista);
  if (!t) return Status::InvalidArgument("LISTA18 is not open");
  auto write = [&](int advance, int col, const view::Value& v) {
    view::F_VISU(o, 0, advance, col, v);
  };
  auto put = [&](int advance, const std::string& label, const ReportLine& l) {
    write(advance, 1, label);
    write(0, 42, l.cuota);
    write(0, 56, l.clase);
    write(0, 65, l.obliged);
    write(0, 72, l.printed);
  };

  Date today = s.MFECHA;
  if (today.empty()) {
    int y = 0, m = 0, d = 0;
    table::dbf::Today(&y, &m, &d);
    today = Date::FromYmd(y, m, d);
  }
  char number[8];
  std::snprintf(number, sizeof number, "%3d", s.MNUMERO % 1000);
  write(1, 1, "INFORME COMPARATIVO EJERCICIO 2018");
  write(0, 65, today.ToDmy());
  write(2, 1, std::string("Familia : ") + number + " " + RTrim(s.MNOMBRE));
  write(2, 1, "Declarante de Renta                           Cuota   Tipo   Oblig.  Impr.");

  if (!t->GoTo(s.MREGISLIS).ok() || t->Eof()) return Status::NotFound("the family's head record");
  const std::string eledeclar = store::FieldText(*t, store::field::kEledeclar);
  ReportLine joint;
  Status st = ReadLine(*t, &joint);
  if (!st.ok()) return st;

  std::string decls = s.MMENUDECLA;
  if (!decls.empty() && decls[0] == '0') decls.erase(0, 1);
  if (store::StateCode(eledeclar) == store::kIndividual) {
    // The individual return: the record after the head record.
    ReportLine l;
    if (t->Skip(1).ok() && !t->Eof()) {
      st = ReadLine(*t, &l);
      if (!st.ok()) return st;
    }
    put(2, "DECLARACION INDIVIDUAL  . . . . . . . .", l);
  } else {
    Money total;
    int advance = 2;
    for (char k : decls) {
      if (k < '1' || k > '8') continue;
      if (!store::GotoDeclarant(areas, s.MNUMERO, k - '0')) continue;
      ReportLine l;
      st = ReadLine(*t, &l);
      if (!st.ok()) return st;
      total += l.cuota;
      put(advance, std::string(1, k) + ".- " + RTrim(store::FieldText(*t, "DECLANOM")), l);
      advance = 1;
    }
    write(2, 1, "Suman las cuotas individuales . . . . .");
    write(0, 42, total);
    put(1, "DECLARACION CONJUNTA  . . . . . . . . .", joint);
  }
  IgnoreInCleanup(t->GoTo(s.MREGISLIS));
  return Status::OK();
}

}  // namespace declarix::office
