#include "store/schema.h"

#include <string>

namespace declarix::store {

using table::FieldDef;
using table::Structure;

namespace {

FieldDef C(const std::string& n, int w) { return {n, 'C', w, 0}; }
FieldDef N(const std::string& n, int w, int d = 0) { return {n, 'N', w, d}; }
FieldDef D(const std::string& n) { return {n, 'D', 8, 0}; }

// The person block of one person: sex, birth date, a field carried
// unchanged, change of address, three flags carried unchanged, non-resident
// family deduction.
void PersonBlock(Structure* s, const std::string& p, const std::string& bor) {
  s->push_back(C(p + "SEX", 1));
  s->push_back(D(p + "NAC"));
  s->push_back(C(p + "RES", 1));
  s->push_back(C(p + "CAM", 1));
  s->push_back(C(p + "FL1", 1));
  s->push_back(C(p + "FL2", 1));
  s->push_back(C(p + "FL3", 1));
  s->push_back(C(bor, 1));
}

}  // namespace

Structure Lista18Structure() {
  Structure s;
  // 1-32: family and first declarant.
  s.push_back(N("RENTANUM", 3));
  s.push_back(N("DECLANUM", 1));
  s.push_back(C("CARACTER", 2));
  s.push_back(C("ELEDECLAR", 1));
  s.push_back(C("RENIMPRES", 2));
  s.push_back(C("PATIMPRES", 2));
  s.push_back(C("TIPDECLAR", 1));
  s.push_back(C("OBLDEC", 1));
  s.push_back(C("PATOBLIG", 1));
  s.push_back(C("SUSPENDE", 1));
  s.push_back(C("FRACCIONAR", 1));
  s.push_back(C("REVISADO", 1));
  s.push_back(C("DELEG", 20));
  s.push_back(C("ADMIN", 20));
  s.push_back(C("CODIGADM", 5));
  s.push_back(N("COMUNIDAD", 2));
  s.push_back(D("PERIODO"));
  s.push_back(N("DIAS", 3));
  s.push_back(C("REGIMMAT", 1));
  s.push_back(C("CODIGVIA", 5));
  s.push_back(C("NOMBRVIA", 30));
  s.push_back(C("NUMERVIA", 7));
  s.push_back(C("ESCALVIA", 2));
  s.push_back(C("PISOVIA", 2));
  s.push_back(C("PUERTVIA", 2));
  s.push_back(C("TELEFONO", 10));
  s.push_back(C("CODIGPOS", 5));
  s.push_back(C("MUNIC", 18));
  s.push_back(C("PROVI", 18));
  s.push_back(C("DECLACLA", 1));
  s.push_back(C("DECLADNI", 10));
  s.push_back(C("DECLANOM", 35));
  // 33-80: six child blocks.
  for (int n = 1; n <= 6; ++n) {
    std::string h = "HIJO" + std::to_string(n);
    s.push_back(C(h + "CLA", 1));
    s.push_back(C(h + "DNI", 10));
    s.push_back(C(h + "NOM", 35));
    s.push_back(C(h + "PAR", 5));
    s.push_back(C(h + "REL", 1));
    s.push_back(C(h + "DIS", 1));
    s.push_back(C(h + "CON", 1));
    s.push_back(C(h + "CEU", 1));
  }
  // 81-108: four dependant blocks.
  for (int n = 1; n <= 4; ++n) {
    std::string a = "ASCE" + std::to_string(n);
    s.push_back(C(a + "DNI", 10));
    s.push_back(C(a + "NOM", 35));
    s.push_back(C(a + "PAR", 5));
    s.push_back(C(a + "REL", 1));
    s.push_back(C(a + "DIS", 1));
    s.push_back(C(a + "CON", 1));
    s.push_back(N(a + "NUM", 1));
  }
  // 109-124: own person and partner.
  PersonBlock(&s, "DECLA", "DECLABOR");
  PersonBlock(&s, "CONYU", "CONYUBOR");
  // 125-184: six child person blocks.
  for (int n = 1; n <= 6; ++n) {
    std::string h = "HIJO" + std::to_string(n);
    s.push_back(C(h + "SEX", 1));
    s.push_back(D(h + "NAC"));
    s.push_back(C(h + "RES", 1));
    s.push_back(C(h + "CAM", 1));
    s.push_back(C(h + "FL1", 1));
    s.push_back(C(h + "FL2", 1));
    s.push_back(C(h + "FL3", 1));
    s.push_back(C(h + "BOR", 1));
    s.push_back(D(h + "ADO"));
    s.push_back(D(h + "FAL"));
  }
  // 185-200: four dependant person blocks.
  for (int n = 1; n <= 4; ++n) {
    std::string a = "ASCE" + std::to_string(n);
    s.push_back(D(a + "NAC"));
    s.push_back(D(a + "ADO"));
    s.push_back(D(a + "FAL"));
    s.push_back(C(a + "NIV", 1));
  }
  // 201-240: the rest of the persons' data and the first results.
  s.push_back(N("DECLAANO", 4));
  s.push_back(C("DECLADIS", 1));
  s.push_back(C("DECLACEU", 1));
  s.push_back(C("DECLAEXT", 1));
  s.push_back(C("DECLAASI", 1));
  s.push_back(C("CONYUCLA", 1));
  s.push_back(C("CONYUDNI", 10));
  s.push_back(C("CONYUNOM", 35));
  s.push_back(N("CONYUANO", 4));
  s.push_back(C("CONYUDIS", 1));
  s.push_back(C("CONYUCEU", 1));
  s.push_back(C("REPRESDNI", 10));
  s.push_back(C("REPRESNOM", 35));
  s.push_back(C("CUSTODNIF", 10));
  s.push_back(C("CUSTODNOM", 35));
  s.push_back(N("DECLAPAI", 3));
  s.push_back(N("PAIS", 3));
  // Results stored when a return is finished (amounts, and rates with 2 decimals).
  static const char* kResults[] = {
      "CUOTA",    "BASEREN",  "BASEGEN",   "GANAGEN",  "REDULIM",  "REDULIQ",  "GANAESP",
      "BASEESP",  "ANUHIJOS", "RETENCION", "PENSIEXE", "TIPOMED",  "CUOTAREN", "CUOTAEFE",
      "CUOTALIQ", "CUOTAEXT", "BASEEXT",   "BASEPAT",  "BASENO",   "BASECEU",  "CUOTAPAT",
      "NUMERICO", "PATGENER", "PATDIVIR",  "PATCUOTR", "BIENCAT",  "BIENVAL",  "IMPOPAT",
      "BIENEXTR", "BASAHORRO", "CUOAHORRO"};
  size_t r = 0;
  while (s.size() < 240) s.push_back(N(kResults[r++], 14, 2));
  // 241-248: countries of residence.
  s.push_back(C("DECLAPAIC", 3));
  s.push_back(C("CONYUPAIC", 3));
  for (int n = 1; n <= 6; ++n) s.push_back(C("HIJO" + std::to_string(n) + "PAIC", 3));
  // 249-258: remaining results and the copies used by the lists.
  while (r < sizeof kResults / sizeof kResults[0]) s.push_back(N(kResults[r++], 14, 2));
  s.push_back(C("ELEDECLAR0", 1));
  s.push_back(C("PATIMPRES0", 2));
  return s;
}

Structure Renta18Structure() {
  Structure s;
  s.push_back(N("RENTANUM", 3));
  s.push_back(N("DECLANUM", 1));
  s.push_back(C("APARTADO", 2));
  s.push_back(N("ELEMENTO", 3));
  s.push_back(C("CLAVE", 2));
  s.push_back(C("TEXTO", 70));
  s.push_back(N("VALOR", kValorWidth, kValorDecimals));
  s.push_back(N("VALORANT", kValorWidth, kValorDecimals));
  s.push_back(C("RESERVA1", 10));  // positions 9 and 10: not read by the program
  s.push_back(C("RESERVA2", 10));
  for (int n = 1; n <= kRentaValorCount; ++n)
    s.push_back(N("VALOR" + std::to_string(n), kValorWidth, kValorDecimals));
  return s;
}

Structure RentextoStructure() { return {C("CLAVE", 2), C("TEXTO", 80)}; }

// Fields by position, as the activities screen reads them: 1 CLAVE, 2 IAE,
// 3 EXCESO, 4-10 the names of up to seven modules, 11-17 the yield per unit
// of each module (agricultural rows: 11 the yield index, 12 the index for
// transformed products), then five further numbers and a description.
Structure RentablaStructure() {
  Structure s = {C("CLAVE", 2), C("IAE", 10), N("EXCESO", 12, 2)};
  for (int n = 1; n <= 7; ++n) s.push_back(C("MODULO" + std::to_string(n), 20));
  for (int n = 1; n <= 12; ++n) s.push_back(N("VALOR" + std::to_string(n), 14, 4));
  s.push_back(C("TEXTO", 40));
  return s;
}

Structure RenalfabStructure() {
  return {N("RENTANUM", 3), N("DECLANUM", 1), C("DECLANOM", 35), C("ELEDECLAR", 1),
          C("PATIMPRES", 2), C("RENIMPRES", 2), C("TIPDECLAR", 1), C("PATOBLIG", 1),
          C("ELEDECLAR0", 1), C("PATIMPRES0", 2)};
}

Structure RencircuStructure() { return {C("TEXTO", 80)}; }

Structure RegisterStructure() { return {C("TEXTO", 80)}; }

// The activity exports: layout and meaning of every position in items.h.
Structure ExportStructure() {
  return {C("NUMERO", 4), C("TEXTO", 64), C("VALOR1", 130), C("VALOR2", 130),
          C("VALOR3", 169)};
}

std::vector<IndexDef> RentaIndexes() {
  return {{"RENTA18.NDX", kKeyRenta18}, {"IMPRE18.NDX", kKeyImpre18}, {"PATRI18.NDX", kKeyPatri18}};
}

std::vector<IndexDef> RentaIndexes17() {
  return {{"RENTA17.NDX", kKeyRenta18}, {"IMPRE17.NDX", kKeyImpre18}, {"PATRI17.NDX", kKeyPatri18}};
}

IndexDef ListaIndex() { return {"LISTA18.NDX", kKeyLista18}; }
IndexDef TextoIndex() { return {"RENTEXTO.NDX", kKeyRentexto}; }

}  // namespace declarix::store
