#include "income/entraren.h"

#include <algorithm>

#include "calc/items.h"
#include "calc/renta.h"
#include "income/datosa.h"
#include "income/datosd.h"
#include "income/datosb.h"
#include "income/datosc.h"
#include "income/datosd6.h"
#include "income/datose.h"
#include "income/datosh.h"
#include "income/datosj.h"
#include "income/datosm.h"
#include "income/datosod.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/select.h"
#include "shell/texts.h"
#include "store/items.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::income {

using namespace cp850_literals;
using console::CharKey;
using console::Field;
using console::Form;
using console::ReadEnd;
using shell::ElementState;
using shell::Shell;
using table::Table;

namespace {

constexpr SectionEntry kSections[] = {
    {"A ", "DATOSA", "A "},   {"B1", "DATOSC1", "C1"}, {"B2", "DATOSC2", "C2"},
    {"C ", "DATOSB", "B "},   {"E1", "DATOSD", "D1"},  {"E2", "DATOSD", "D2"},
    {"E4", "DATOSD", "D4"},   {"E5", "DATOSD", "D5"},  {"E6", "DATOSD6", "D6"},
    {"F1", "DATOSE", "E2"},   {"F2", "DATOSE", "E3"},  {"F3", "DATOSE", "E4"},
    {"F4", "DATOSE", "E5"},   {"G1", "DATOSH", "F2"},  {"G2", "DATOSH", "F3"},
    {"G3", "DATOSH", "F4"},   {"G4", "DATOSH", "F5"},  {"I1", "DATOSJ1", "J1"},
    {"I2", "DATOSJ2", "J2"},  {"I3", "DATOSJ2", "J3"}, {"I4", "DATOSJ4", "J4"},
    {"M4", "DATOSM4", "M4"},  {"M5", "DATOSM5", "M5"}, {"OD", "DATOSOD", "OD"},
    {"DC", "DATOSOD", "DC"},  {"DA", "DATOSOD", "DA"},
};

// The section screens built so far.
struct RoutineName {
  const char* name;
  SectionRoutine routine;
};
constexpr RoutineName kRoutines[] = {
    {"DATOSA", DATOSA},
    {"DATOSD", DATOSD},
    {"DATOSB", DATOSB},
    {"DATOSC1", DATOSC1},
    {"DATOSC2", DATOSC2},
    {"DATOSD6", DATOSD6},
    {"DATOSE", DATOSE},
    {"DATOSH", DATOSH},
    {"DATOSJ1", DATOSJ1},
    {"DATOSJ2", DATOSJ2},
    {"DATOSJ4", DATOSJ4},
    {"DATOSM4", DATOSM4},
    {"DATOSM5", DATOSM5},
    {"DATOSOD", DATOSOD},
};

// Flags of A_APARTADO that mark each row of the menu (rows 8 to 20): the
// left column at column 1, the right one at column 38. 0 ends a list.
constexpr int kLeftMarks[13][4] = {{1}, {3}, {13}, {2, 35}, {4}, {5}, {7},
                                   {8}, {9}, {14}, {15}, {16}, {17}};
constexpr int kRightMarks[13][4] = {{19}, {36, 25, 21}, {23, 24, 37, 38}, {26, 22}, {27},
                                    {28}, {29}, {20}, {30}, {31}, {32}, {33}, {34}};

// Regional texts in the block "ca": lines skipped and lines shown.
constexpr struct {
  int region, skip, lines;
} kRegionTexts[] = {
    {1, 0, 16},    {2, 16, 16},   {3, 32, 16},   {4, 48, 12},   {5, 60, 16},
    {6, 76, 10},   {7, 86, 14},   {8, 100, 16},  {9, 116, 12},  {10, 128, 13},
    {11, 141, 14}, {12, 155, 14}, {13, 169, 10}, {16, 179, 8},  {17, 187, 16},
};

std::string WithoutJoint(std::string keys) {
  keys.erase(std::remove(keys.begin(), keys.end(), '0'), keys.end());
  return keys;
}

bool ActivitySection(std::string_view apartado) {
  return apartado == "D1" || apartado == "D2" || apartado == "D4" || apartado == "D5";
}

// Puts work area 5 on the declarant's record (the head record for "0").
void PositionDeclarant(Shell& sh) {
  table::WorkAreas& areas = *sh.s.areas;
  areas.Select(store::kAreaLista);
  const int decl = ElementState::Declarant(sh.s);
  Table* t = areas.Current();
  if (decl == 0 || !store::GotoDeclarant(areas, sh.s.MNUMERO, decl)) {
    if (t) IgnoreInCleanup(t->GoTo(sh.s.MREGISLIS));
  }
}

// ELEDECLAR of the head record set to " " (the income return in
// preparation) under the record's lock; area 5 stays on the head record. A
// failure is shown on row 23: the screen does not claim a state it could
// not store.
void MarkIncomeInPreparation(Shell& sh, bool only_when_not_activated) {
  const Status st =
      store::SetState(*sh.s.areas, sh.s.MREGISLIS, store::field::kEledeclar,
                      store::kIncomeInPreparation, only_when_not_activated ? store::kNotActivated : 0);
  if (!st.ok()) shell::ShowFailure(sh, st);
}

// The section menu prompt; the key stays in MOPCION. False when the
// operator left ("-") or no more keys can come.
bool AskSection(Shell& sh) {
  return shell::AskTwoKeyOption(sh, "0 ", u8"¿ OPCION ?    [  ]  [. ] Marcar Datos /[- ] Salir"_cp, kIncomeMenuKeys,
                                [](Shell& sh) { F_MOSTRARE(sh); });
}

// Steps 6 to 10: the declarants of one section, each with its element loop.
void RunSection(Shell& sh, ElementState& st, SectionRoutine routine) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  for (;;) {
    shell::F_DECLARAN(sh, st.MAPARTADO);
    if (s.MDECLAR == "-" || sh.con.input_ended()) {
      s.MMENSAJE = "";
      areas.Select(store::kAreaLista);
      return;
    }
    if (st.MAPARTADO == "DA") F_PANTACOM(sh);
    shell::OpenElementGroup(sh, st);
    const bool import = s.mem.MMEMIMPOR == "+" && ActivitySection(st.MAPARTADO);
    shell::RunElementLoop(sh, st, routine, import);
    if (st.MGUARDA == "+") MarkIncomeInPreparation(sh, false);
    PositionDeclarant(sh);
  }
}

}  // namespace

std::span<const SectionEntry> IncomeSections() { return kSections; }

const SectionEntry* FindIncomeSection(std::string_view key) {
  for (const auto& e : kSections)
    if (key == e.key) return &e;
  return nullptr;
}

SectionRoutine FindSectionRoutine(std::string_view name) {
  for (const auto& r : kRoutines)
    if (name == r.name) return r.routine;
  return nullptr;
}

RegionTexts RegionalTexts(int region) {
  for (const auto& r : kRegionTexts)
    if (r.region == region) return {r.skip, r.lines};
  return {};
}

void ENTRAREN(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  areas.Select(store::kAreaLista);
  Table* head = areas.Current();
  if (!head || !head->GoTo(s.MREGISLIS).ok() || head->Eof()) return;
  // The share of the year covered: the days of the family's tax period.
  int64_t days = 0;
  if (!head->GetNumber("DIAS", &days).ok()) days = {};
  s.MDIAS = static_cast<int>(days);
  MarkIncomeInPreparation(sh, true);  // the income return is activated
  s.MMENSAJE = "";
  ElementState st;
  while (AskSection(sh)) {
    s.MMENSAJE = "";
    const SectionEntry* entry = FindIncomeSection(s.MOPCION);
    if (!entry) continue;
    SectionRoutine routine = FindSectionRoutine(entry->routine);
    if (!routine) {
      s.MMENSAJE = u8" ¡ AUN NO DISPONIBLE !"_cp;
      continue;
    }
    st.MPROCE = entry->routine;
    st.MAPARTADO = entry->apartado;
    // Declarants offered: never the couple's common key for work income.
    s.MMENUVAL = st.MAPARTADO == "A " ? WithoutJoint(s.MMENUDECLA) : s.MMENUDECLA;
    s.MDECLAR = " ";
    s.MPERCE = "";
    s.MMENSAJE = "/ [" + shell::F_DECLA(s.MMENUVAL) + "] Declarantes";
    // The section's own screen becomes the entry screen.
    sh.con.Restore(sh.MPANTAMENU);
    shell::ShowFamilyLine(sh);
    shell::F_PANTA(sh, st.MAPARTADO);
    sh.MPANTAENTR = sh.con.Save(console::Rect{2, 0, 24, 79});
    RunSection(sh, st, routine);
    if (sh.con.input_ended()) break;
  }
  sh.MPANTAENTR = {};
  s.MMENSAJE = "";
  sh.MPASA = " ";
  IgnoreInCleanup(areas.UnlockAll());
  areas.Select(store::kAreaLista);
}

void F_MOSTRARE(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  // Reading the family moves areas 3 and 5: both are put back as they were.
  const int selected = areas.CurrentArea();
  Table* items = areas.At(store::kAreaRenta);
  Table* lista = areas.At(store::kAreaLista);
  const uint32_t items_at = items ? items->RecNo() : 0;
  const uint32_t lista_at = lista ? lista->RecNo() : 0;
  calc::FamilyData family;
  Status read = calc::ReadFamily(areas, s.MNUMERO, &family);
  if (items) IgnoreInCleanup(items->GoTo(items_at));
  if (lista) IgnoreInCleanup(lista->GoTo(lista_at));
  areas.Select(selected);
  if (!read.ok()) {
    shell::Beep(sh);
    return;
  }
  // The computation runs on a copy, so that the shared results stay those
  // of the last return computed.
  Session scratch = s;
  scratch.MOBLDEC = "-";
  scratch.MCLADEC = "O";
  calc::F_REDCALRE(scratch, family, WithoutJoint(s.MMENUDECLA));
  auto marked = [&scratch](const int (&flags)[4]) {
    for (int f : flags)
      if (f > 0 && scratch.A_APARTADO[static_cast<size_t>(f)] > Money()) return true;
    return false;
  };
  for (int i = 0; i < 13; ++i) {
    shell::Say(sh, 8 + i, 1, marked(kLeftMarks[i]) ? "->" : "  ");
    shell::Say(sh, 8 + i, 38, marked(kRightMarks[i]) ? "->" : "  ");
  }
  s.A_APARTADO.fill(Money());
}

void F_PANTACOM(Shell& sh) {
  Session& s = sh.s;
  const int region = s.MDECLAR == "2" ? s.MCONYUCOM : s.MCOMUNIDAD;
  const RegionTexts where = RegionalTexts(region);
  std::vector<std::string> lines;
  if (where.lines > 0) shell::ReadTextBlock(*s.areas, "ca", where.skip, where.lines, &lines);
  const int shown = static_cast<int>(lines.size());
  for (int i = 0; i < shown; ++i) {
    const std::string& l = lines[static_cast<size_t>(i)];
    shell::Say(sh, 6 + i, 1, i == 0 ? l.substr(0, 45) : l.substr(0, 78));
  }
  const int from = 6 + shown;
  if (shown < 11) {
    shell::Blank(sh, from, 1, 17, 78);
  } else if (shown < 16) {
    shell::Blank(sh, from, 1, 21, 78);
  }
  sh.MPANTAENTR = sh.con.Save(console::Rect{2, 0, 24, 79});
}

}  // namespace declarix::income
