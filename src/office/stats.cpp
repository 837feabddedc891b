#include "office/stats.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/text.h"
#include "calc/items.h"
#include "calc/renta.h"
#include "calc/slots.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/table/workareas.h"
#include "shell/kit.h"
#include "shell/red.h"
#include "shell/select.h"
#include "store/schema.h"
#include "store/store.h"
#include "view/print_route.h"

namespace declarix::office {

using namespace cp850_literals;
using shell::Shell;
using view::Output;
using view::Value;

namespace {

using namespace calc::liq;

constexpr char kStatsBlock[] = "ES";
constexpr char kStatsFile[] = "ESTADIS.TXT";
constexpr char kPreviousItems[] = "RENTA17.DBF";
constexpr int kWealthKeys = 22;

constexpr int kIncomeLines[] = {kWorkNet,         kCapitalC2Net,    8,
                                9,                kBusinessD12Net,  kAttributedD6V11,
                                kAttributedD6V15, kBusinessD4Net,   kBusinessD5Net,
                                kImputedE2,       120,              111,
                                114,              kGeneralIncome,   kGeneralGains,
                                kGeneralTaxableBase};
constexpr int kBaseLines[] = {kPlanReduction, kCompensatoryPensions, kGeneralLiquidBase,
                              kSavingsGainsBalance};

// Step 1 of the page: the figures as the statistics compare them.
Slots<Money, 248> Adjusted(Slots<Money, 248> v) {
  v[kWorkNet] -= v[kWorkReduction];
  v[kGeneralGains] = v[91] + v[92] - v[94];
  v[kGeneralTaxableBase] = v[kGeneralIncome] + v[kGeneralGains];
  v[kPlanReduction] += v[148] + v[kDisabledPlanReduction] + v[149];
  v[kGeneralLiquidBase] = v[kGeneralTaxableBase] - v[kPlanReduction] - v[kCompensatoryPensions];
  v[kSavingsGainsBalance] = v[93] - v[95];
  return v;
}

Money TotalBase(const Slots<Money, 248>& v) { return v[kGeneralLiquidBase] + v[kSavingsGainsBalance]; }

Money Assets(const Slots<Money, 24>& p) {
  Money t;
  for (int k = 1; k <= kWealthKeys; ++k) t += p[static_cast<size_t>(k)];
  return t;
}

// Writes the two years' values of one line at its columns.
void Values(Output& o, Money last, Money last_base, Money current, Money current_base) {
  F_VISU(o, 0, 0, 39, Value(last));
  F_VISU(o, 0, 0, 51, Value(Percent4(last, last_base)));
  F_VISU(o, 0, 0, 58, Value(current));
  F_VISU(o, 0, 0, 70, Value(Percent4(current, current_base)));
  F_VISU(o, 0, 0, 75, Value(Percent4(current - last, last)));
}

// A line of totals: its label and both values at 100 % of themselves.
void Totals(Output& o, Money last, Money current) {
  F_VISU(o, 1, 1, 1);
  F_VISU(o, 0, 0, 39, Value(last));
  if (!last.is_zero()) F_VISU(o, 0, 0, 51, Value(" 100"));
  F_VISU(o, 0, 0, 58, Value(current));
  if (!current.is_zero()) F_VISU(o, 0, 0, 70, Value(" 100"));
  F_VISU(o, 0, 0, 75, Value(Percent4(current - last, last)));
}

// A screen pause: true when End stopped the page. After it the work area
// from `first_row` is cleared and the line counter set.
bool Pause(Output& o, int first_row, int counter) {
  if (!o.screen()) return false;
  if (view::F_CORTAR(o) == "SI") return true;
  shell::Blank(o.sh, first_row, 1, 21, 78);
  o.MLIN = counter;
  return false;
}

bool PlainName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The previous year's items in area 3 of their own work areas (as the
// computation reads items), with their three indexes built when missing.
Status OpenPrevious(const std::string& file, table::WorkAreas& prev) {
  Status st = prev.Use(store::kAreaRenta, file, "RENTA17");
  if (!st.ok()) return st;
  const std::string dir = file.substr(0, file.rfind('/'));
  std::vector<table::IndexFile> index_files;
  for (const store::IndexDef& d : store::RentaIndexes17()) index_files.push_back({dir + "/" + d.file, d.expression});
  st = prev.At(store::kAreaRenta)->OpenIndexes(index_files);
  if (st.ok()) st = prev.At(store::kAreaRenta)->SetOrder(1);
  return st;
}

}  // namespace

std::string Percent4(Money part, Money whole) {
  if (whole.is_zero()) return "";
  const int64_t p = DivRoundHalfAway(static_cast<__int128>(part.cents()) * 100, whole.cents());
  if (p == 0) return "";
  char buf[24];
  std::snprintf(buf, sizeof buf, "%4lld", static_cast<long long>(p));
  std::string s = buf;
  return s.size() > 4 ? std::string(4, '*') : s;
}

std::string PreviousYearFile(const Session& s) {
  const std::string dir = Trim(s.mem.MMEMDIRANT);
  if (!PlainName(dir)) return "";
  std::string root = s.root_dir.empty() ? "." : s.root_dir;
  if (root.back() != '/') root += '/';
  return root + dir + "/" + kPreviousItems;
}

Status ComputeStatistics(Session& s, int family, int decl, StatsFigures* out) {
  *out = StatsFigures();
  table::WorkAreas& areas = *s.areas;
  calc::FamilyData records;
  Status st = calc::ReadFamilyRecords(areas, family, &records);
  areas.Select(store::kAreaLista);
  if (!st.ok()) return st;
  if (!records.Declarant(decl)) return Status::NotFound("declarant " + std::to_string(decl));
  // Last year: this year's records with last year's items.
  const std::string prev_file = PreviousYearFile(s);
  if (!prev_file.empty() && os::FileExists(prev_file)) {
    table::WorkAreas prev;
    st = OpenPrevious(prev_file, prev);
    calc::FamilyData last = records;
    last.items.clear();
    if (st.ok()) st = calc::ReadFamilyItems(prev, family, &last);
    std::vector<calc::WealthItem> wealth;
    if (st.ok()) st = calc::ReadWealthReturnItems(prev, last, decl, &wealth);
    if (!st.ok()) return st;
    Session scratch = s;
    calc::ComputeIncomeReturn(scratch, last, decl, calc::CalcMode::kVector);
    const Slots<Money, 248> last_income = scratch.A_LIQUI;
    calc::ComputeWealthReturn(scratch, last, decl, wealth);
    out->last = {last_income, scratch.A_LIQUIPAT};
    out->have_last = true;
  }
  // This year.
  calc::FamilyData current = records;
  st = calc::ReadFamilyItems(areas, family, &current);
  std::vector<calc::WealthItem> wealth;
  if (st.ok()) st = calc::ReadWealthReturnItems(areas, current, decl, &wealth);
  areas.Select(store::kAreaLista);
  if (!st.ok()) return st;
  calc::ComputeIncomeReturn(s, current, decl, calc::CalcMode::kVector);
  const Slots<Money, 248> income = s.A_LIQUI;
  calc::ComputeWealthReturn(s, current, decl, wealth);
  // The wealth step keeps the income figures it was given.
  out->current = {income, s.A_LIQUIPAT};
  return Status::OK();
}

void F_LINESTAD(Output& o, const StatsFigures& f, int slot, Money last_base, Money current_base,
                char kind) {
  F_VISU(o, 1, 1, 1);
  Money last, current;
  if (kind == 'R') {
    last = Adjusted(f.last.liqui)[static_cast<size_t>(slot)];
    current = Adjusted(f.current.liqui)[static_cast<size_t>(slot)];
  } else {
    last = f.last.pat[static_cast<size_t>(slot)];
    current = f.current.pat[static_cast<size_t>(slot)];
  }
  Values(o, last, last_base, current, current_base);
}

void F_VISESTAD(Output& o, const StatsFigures& f) {
  const Money last_base = TotalBase(Adjusted(f.last.liqui));
  const Money current_base = TotalBase(Adjusted(f.current.liqui));
  view::PositionTemplate(o, *o.sh.s.areas, kStatsBlock);
  o.MLIN = o.screen() ? 2 : o.MLIN + 2;
  F_VISU(o, 1, 1, 1);  // the heading
  // Income.
  for (int slot : kIncomeLines) F_LINESTAD(o, f, slot, last_base, current_base, 'R');
  if (o.screen()) {
    if (Pause(o, 4, 3)) return;
    o.tpl_pos -= 1;  // the line of slot 28 again at the top
    F_LINESTAD(o, f, kGeneralTaxableBase, last_base, current_base, 'R');
  }
  for (int slot : kBaseLines) F_LINESTAD(o, f, slot, last_base, current_base, 'R');
  Totals(o, last_base, current_base);
  o.MLIN += 1;
  if (Pause(o, 3, 2)) return;
  if (!o.screen()) o.MLIN += 1;
  // Wealth.
  const Money last_assets = Assets(f.last.pat), current_assets = Assets(f.current.pat);
  const Money last_wbase = last_assets - f.last.pat[23];
  const Money current_wbase = current_assets - f.current.pat[23];
  F_VISU(o, 2, 1, 1);  // the wealth heading
  for (int k = 1; k <= 18; ++k) F_LINESTAD(o, f, k, last_wbase, current_wbase, 'P');
  if (Pause(o, 4, 3)) return;
  for (int k = 19; k <= kWealthKeys; ++k) F_LINESTAD(o, f, k, last_wbase, current_wbase, 'P');
  F_VISU(o, 1, 1, 1);
  Values(o, last_assets, last_wbase, current_assets, current_wbase);
  o.MLIN += 1;
  F_LINESTAD(o, f, 23, last_wbase, current_wbase, 'P');
  Totals(o, last_wbase, current_wbase);
  o.MLIN += 1;
  if (o.screen()) view::F_CORTAR(o);
}

void F_OPCESTAD(Shell& sh) {
  Session& s = sh.s;
  shell::F_CIERCUAD(sh);
  shell::SetWindowColor(sh);
  shell::Say(sh, 3, 2, std::string(77, '\xB0'));
  if (s.MOPCION == "3") {
    s.MOPCION = "2";
    shell::F_CENTRA(sh, 3, 1, 78, " 1.7.- VISUALIZAR ESTADISTICA POR PANTALLA ");
    s.MMENSAJE = "/ [+ ] Por Impresora";
  } else {
    s.MOPCION = "3";
    shell::F_CENTRA(sh, 3, 1, 78, " 1.7.- VISUALIZAR ESTADISTICA POR IMPRESORA ");
    s.MMENSAJE = "/ [+ ] Por Pantalla ";
  }
  shell::SetNormalColor(sh);
  // The declarant prompt restores its entry screen: it keeps the new title.
  sh.MPANTAENTR = sh.con.Save(console::Rect{2, 0, 24, 79});
  shell::Say(sh, 23, 45, s.MMENSAJE);
  shell::Beep(sh);
}

void ENTESTAD(Shell& sh) {
  Session& s = sh.s;
  table::WorkAreas& areas = *s.areas;
  std::string keys = s.MMENUDECLA;
  keys.erase(std::remove(keys.begin(), keys.end(), '0'), keys.end());
  s.MMENUVAL = keys;
  sh.con.Restore(sh.MPANTAMENU);
  shell::F_CENTRA(sh, 3, 1, 78, " 1.7.- VISUALIZAR ESTADISTICA POR PANTALLA ");
  shell::ShowFamilyLine(sh);
  sh.MPANTAENTR = sh.con.Save(console::Rect{2, 0, 24, 79});
  s.MOPCION = "2";
  s.MMENSAJE = "/[+] Por Impresora";
  for (;;) {
    shell::SetKey(sh, console::CharKey('+'), [](Shell& sh, console::Form&) { F_OPCESTAD(sh); });
    const std::string mensaje = s.MMENSAJE;
    shell::F_DECLARAN(sh, "xx");
    shell::SetKey(sh, console::CharKey('+'), nullptr);
    s.MMENSAJE = mensaje;
    if (s.MDECLAR == "-" || s.MDECLAR.empty() || sh.con.input_ended()) break;
    const int decl = s.MDECLAR[0] - '0';
    if (decl < 1 || decl > 8) continue;
    Output o(sh);
    if (o.printed() && !view::PrinterReady(sh)) {
      s.MOPCION = "2";
      s.MMENSAJE = "/ [+ ] Por Impresora";
      continue;
    }
    std::string name;
    if (store::GotoDeclarant(areas, s.MNUMERO, decl) &&
        !areas.At(store::kAreaLista)->GetString("DECLANOM", &name).ok())
      name.clear();
    char num[8];
    std::snprintf(num, sizeof num, "%3d", s.MNUMERO % 1000);
    const std::string heading = std::string("ESTADISTICA DE : ") + num + "/ " + s.MDECLAR + ".- " +
                                s.MPERCE + " " + Trim(name);
    shell::Blank(sh, 23, 1, 23, 78);
    shell::Say(sh, 23, 4, "CALCULANDO . . .");
    sh.con.Refresh();
    StatsFigures figures;
    Status st = ComputeStatistics(s, s.MNUMERO, decl, &figures);
    areas.Select(store::kAreaLista);
    if (!st.ok()) {
      shell::Beep(sh);
      shell::Blank(sh, 23, 1, 23, 78);
      shell::Say(sh, 23, 4, (u8"¡ ERROR : "_cp + st.ToString()).substr(0, 70));
      sh.con.GetKey();
      continue;
    }
    const console::Region screen = sh.con.Save(console::Rect{2, 0, 24, 79});
    if (o.screen()) {
      shell::Blank(sh, 3, 1, 3, 78);
      shell::Blank(sh, 23, 1, 23, 78);
      shell::Say(sh, 23, 4, "VISUALIZANDO ESTADISTICA  / [Fin] Finaliza");
      o.MLIN = 2;
    } else {
      shell::Blank(sh, 23, 1, 23, 78);
      shell::Say(sh, 23, 4, "IMPRIMIENDO ESTADISTICA");
      sh.con.Refresh();
      view::OpenPrint(o);
      F_VISU(o, 0, 2, 6, Value(heading));
    }
    F_VISESTAD(o, figures);
    if (o.printed()) {
      view::PrintBreak(o);
      IgnoreInCleanup(view::ClosePrint(o, kStatsFile));
      s.MMENSAJE = "/ [+ ] Por Pantalla ";
    } else {
      s.MMENSAJE = "/ [+ ] Por Impresora";
    }
    sh.con.Restore(screen);
    if (sh.con.input_ended()) break;
  }
  sh.MPANTAENTR = {};
  s.MMENSAJE = "";
  s.MOPCION = "2";
  IgnoreInCleanup(areas.UnlockAll());
  areas.Select(store::kAreaLista);
}

}  // namespace declarix::office
