// The finishing sequence shared by the screens and the `finish` command:
// computing every return, storing bases, results and states on LISTA18.
#include "base/text.h"
#include "office/finish.h"

#include <functional>
#include <map>

#include "calc/items.h"
#include "calc/patrimonio.h"
#include "calc/renta.h"
#include "calc/slots.h"
#include "platform/table/workareas.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {

namespace {

using calc::FamilyData;
using table::Table;

// The family variables the computation changes, put back when finishing ends.
class KeepFamilyVariables {
 public:
  explicit KeepFamilyVariables(Session& s)
      : s_(s),
        numero_(s.MNUMERO),
        menudecla_(s.MMENUDECLA),
        comunidad_(s.MCOMUNIDAD),
        conyucom_(s.MCONYUCOM),
        peritra_(s.MPERITRA) {}
  ~KeepFamilyVariables() {
    s_.MNUMERO = numero_;
    s_.MMENUDECLA = menudecla_;
    s_.MCOMUNIDAD = comunidad_;
    s_.MCONYUCOM = conyucom_;
    s_.MPERITRA = peritra_;
  }

 private:
  Session& s_;
  int numero_;
  std::string menudecla_;
  int comunidad_, conyucom_;
  Date peritra_;
};

// The family's records, and its items unless `items` is false (they are
// kept), read afresh: after figures were stored the liquidation reads them
// back. Work area 5 is put back on the head record.
Status ReadFamily(Session& s, bool items, FamilyData* f) {
  table::WorkAreas& areas = *s.areas;
  std::vector<calc::Item> kept;
  if (!items) kept.swap(f->items);
  *f = FamilyData();
  Status st = items ? calc::ReadFamily(areas, s.MNUMERO, f)
                    : calc::ReadFamilyRecords(areas, s.MNUMERO, f);
  if (!items) f->items.swap(kept);
  areas.Select(store::kAreaLista);
  if (Table* t = areas.Current(); t && s.MREGISLIS > 0) {
    const Status back = t->GoTo(s.MREGISLIS);
    if (st.ok()) st = back;
  }
  return st;
}

// Records of the returns: 0 the head record, 1 to 8 the declarants.
uint32_t RecordOf(const FamilyData& f, int declarant) {
  if (declarant == 0) return f.head.recno;
  const calc::PersonRecord* p = f.Declarant(declarant);
  return p ? p->recno : 0;
}

// The same failure with a note added to its message.
Status WithNote(const Status& st, const std::string& note) {
  const std::string m = st.message() + note;
  switch (st.kind()) {
    case Status::Kind::kOk: return st;
    case Status::Kind::kNotFound: return Status::NotFound(m);
    case Status::Kind::kCorruption: return Status::Corruption(m);
    case Status::Kind::kIOError: return Status::IOError(m);
    case Status::Kind::kLocked: return Status::Locked(m);
    case Status::Kind::kInvalidArgument: return Status::InvalidArgument(m);
  }
  return st;
}

// The LISTA18 writes of one finishing, all or nothing: each record is kept
// as it was before its first write, and when the finishing cannot end every
// record written is put back (the last written first). The family is
// reserved by this workstation, so nobody else changed them meanwhile.
class FinishWrites {
 public:
  FinishWrites(Session& s, FinishDialog& ui) : s_(s), ui_(ui) {}

  // Writes fields of one record under its lock, then releases it. A write
  // that fails leaves the record as it was.
  Status Write(uint32_t recno, const std::function<Status(Table&)>& fill) {
    Table* t = nullptr;
    Status st = Lock(recno, &t);
    if (!st.ok()) return st;
    if (!kept_.count(recno)) {
      kept_.emplace(recno, t->RecordBytes());
      order_.push_back(recno);
    }
    st = fill(*t);
    if (st.ok()) st = t->Commit();
    if (!st.ok()) t->Revert();
    const Status released = t->Unlock();
    return st.ok() ? released : st;
  }

  // Puts back every record written and returns `failure`, with a note when
  // some record could not be put back.
  Status Undo(const Status& failure) {
    Status first;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
      Table* t = nullptr;
      Status st = Lock(*it, &t);
      if (st.ok()) st = t->PutRecordBytes(kept_[*it]);
      if (st.ok()) st = t->Commit();
      if (t && !st.ok()) t->Revert();
      if (t) {
        const Status released = t->Unlock();
        if (st.ok()) st = released;
      }
      if (first.ok() && !st.ok()) first = st;
    }
    order_.clear();
    kept_.clear();
    if (first.ok()) return failure;
    return WithNote(failure, " (no se pudo deshacer: " + first.ToString() + ")");
  }

 private:
  Status Lock(uint32_t recno, Table** out) {
    table::WorkAreas& areas = *s_.areas;
    areas.Select(store::kAreaLista);
    Table* t = areas.Current();
    if (!t) return Status::InvalidArgument("LISTA18 is not open");
    Status st = t->GoTo(recno);
    if (!st.ok()) return st;
    if (t->Eof()) return Status::Corruption("LISTA18: record " + std::to_string(recno) + " is gone");
    st = table::RECLOCK(areas, ui_.pause(), ui_.lock_seconds());
    if (st.IsLocked()) {
      return Status::Locked("LISTA18: record " + std::to_string(recno) +
                            " is locked by another workstation");
    }
    if (!st.ok()) return st;
    *out = t;
    return Status::OK();
  }

  Session& s_;
  FinishDialog& ui_;
  std::map<uint32_t, std::string> kept_;
  std::vector<uint32_t> order_;
};

Status PutAmount(Table& t, const char* field, Money m) {
  return t.PutNumberScaled(field, 2, m.cents());
}

// Several amounts; the first failure is kept.
Status PutAmounts(Table& t, std::initializer_list<std::pair<const char*, Money>> fields) {
  for (const auto& [name, value] : fields) {
    Status st = PutAmount(t, name, value);
    if (!st.ok()) return st;
  }
  return Status::OK();
}

// The driver's figures kept for the liquidation (stored bases).
Status StoreBases(Table& t, const Session& s) {
  using namespace calc::liq;
  const auto& L = s.A_LIQUI;
  Status st = t.PutString(store::field::kTipdeclar, s.MCLADEC);
  if (st.ok()) st = t.PutString(store::field::kRenimpres, store::kNotPrintedMark);
  if (st.ok()) st = t.PutString("OBLDEC", s.MOBLDEC);
  if (!st.ok()) return st;
  return PutAmounts(
      t, {{"BASEREN", L[kGeneralIncome]},
          {"GANAGEN", L[kGeneralGainsF2] + L[kGeneralGainsF4] - L[kGeneralLosses]},
          {"BASEGEN", L[kGeneralTaxableBase]},
          {"ANUHIJOS", L[kAnnuitiesToChildren]},
          {"REDULIM", L[kProtectedPatrimony] + L[kPlanReduction] + L[kSpousePlanReduction] +
                          L[kDisabledPlanReduction]},
          {"REDULIQ", L[kPlanMReduction]},
          {"GANAESP", L[kSavingsGains] - L[kSavingsLosses]},
          {"BASEESP", L[kSavingsTaxableBase]},
          {"RETENCION", L[kWithheldTotal]},
          {"PENSIEXE", L[kExemptPensionMark]}});
}

Money Differential(const Session& s) {
  return s.A_LIQUI[calc::liq::kResult] - s.A_LIQUI[calc::liq::kPreviousSelfAssessment];
}

// The liquidation's results.
Status StoreResults(Table& t, const Session& s) {
  using namespace calc::liq;
  const auto& L = s.A_LIQUI;
  return PutAmounts(
      t, {{"TIPOMED", s.MTIPMEDA},
          {"CUOTAREN", L[kGrossTax]},
          {"CUOTALIQ", L[kNetTax]},
          {"CUOTA", Differential(s)},
          {"PATGENER", L[kGeneralTaxableBase] + L[kSavingsTaxableBase]},
          {"PATCUOTR", s.figures.state_gross + s.figures.regional_gross}});
}

// The driver alone, as the return's first pass runs it.
void RunDriver(Session& s, const FamilyData& f, int declarant) {
  s.MNUMERO = f.family;
  s.MMENUDECLA = f.MenuDecla();
  s.MCOMUNIDAD = calc::ReturnRegion(f, declarant);
  s.MCONYUCOM = calc::ReturnRegion(f, 2);
  s.MPERITRA = f.head.period.empty() ? s.MRENPERFIN : f.head.period;
  // Every return starts ordinary and not obliged: the obligation of one
  // declarant never carries over to the next.
  s.MOBLDEC = "-";
  s.MCLADEC = "O";
  calc::F_REDCALRE(s, f, calc::ReturnDeclarants(f, declarant));
}

bool ChildLines(const FamilyData& f) {
  for (const auto& c : f.head.children) {
    if (c.cla != ' ') return true;
  }
  return false;
}

// Names (DECLANOM) of the family's records.
std::map<int, std::string> ReadNames(Session& s) {
  std::map<int, std::string> names;
  table::WorkAreas& areas = *s.areas;
  Table* t = areas.At(store::kAreaLista);
  if (t && store::SeekFamily(areas, s.MNUMERO)) {
    while (!t->Eof()) {
      int64_t num = 0, d = 0;
      if (!t->GetNumber("RENTANUM", &num).ok() || num != s.MNUMERO) break;
      std::string name;
      if (!t->GetNumber("DECLANUM", &d).ok() || !t->GetString("DECLANOM", &name).ok()) break;
      names.emplace(static_cast<int>(d), RTrim(name));
      if (!t->Skip(1).ok()) break;
    }
  }
  if (t && s.MREGISLIS > 0) IgnoreInCleanup(t->GoTo(s.MREGISLIS));  // the next read goes there
  return names;
}

// Every declarant of the return has its record.
Status CheckDeclarants(const FamilyData& f, const std::string& decls) {
  for (char k : decls) {
    if (!f.Declarant(k - '0')) {
      return Status::NotFound("family " + std::to_string(f.family) + " has no record of declarant " +
                              std::string(1, k));
    }
  }
  return Status::OK();
}

Status Flush(Session& s) {
  return s.mem.MMEMDOS == "-" ? s.areas->FlushAll(true) : Status::OK();
}

}  // namespace

std::string FilingKeys(char conyucla, bool child_lines) {
  if (conyucla == '-' || (conyucla != '+' && !child_lines)) return "I-";
  return "SC-";
}

namespace {

Status IncomeSteps(Session& s, FinishDialog& ui, FinishWrites& writes, IncomeOutcome* out) {
  *out = IncomeOutcome();
  KeepFamilyVariables keep(s);
  FamilyData f;
  Status st = ReadFamily(s, true, &f);
  if (!st.ok()) return st;
  const std::string decls = calc::ReturnDeclarants(f, 0);
  st = CheckDeclarants(f, decls);
  if (!st.ok()) return st;
  std::map<int, std::string> names = ReadNames(s);
  const bool spouse = f.head.spouse == '+';
  const bool children = ChildLines(f);

  ui.IncomeStart();
  // First pass: the driver of each declarant and its bases.
  bool child_not_obliged = false;
  for (size_t p = 0; p < decls.size(); ++p) {
    const int d = decls[p] - '0';
    ReturnFigures r;
    r.declarant = d;
    r.name = names[d];
    RunDriver(s, f, d);
    r.clase = s.MCLADEC[0];
    r.obliged = s.MOBLDEC[0];
    ui.IncomeDeclarant(static_cast<int>(p), r);
    st = writes.Write(RecordOf(f, d), [&](Table& t) { return StoreBases(t, s); });
    if (!st.ok()) return st;
    if (d > 2 && r.obliged != '+') child_not_obliged = true;
    out->declarants.push_back(r);
  }
  st = ReadFamily(s, false, &f);  // the stored bases
  if (!st.ok()) return st;

  // Second pass: the liquidation of each declarant from its stored bases
  // (the children's included).
  for (size_t p = 0; p < decls.size(); ++p) {
    const int d = decls[p] - '0';
    calc::ComputeIncomeReturn(s, f, d, calc::CalcMode::kStored);
    ReturnFigures& r = out->declarants[p];
    r.cuota = Differential(s);
    out->total += r.cuota;
    ui.IncomeResult(static_cast<int>(p), r.cuota);
    st = writes.Write(RecordOf(f, d), [&](Table& t) { return StoreResults(t, s); });
    if (!st.ok()) return st;
  }
  if (spouse || children) ui.IncomeSum(out->total);

  // The joint return, on the head record.
  const std::string keys = FilingKeys(f.head.spouse, children);
  if (keys != "I-") {
    ReturnFigures j;
    j.declarant = 0;
    j.name = names[0];
    RunDriver(s, f, 0);
    j.clase = s.MCLADEC[0];
    j.obliged = s.MOBLDEC[0];
    ui.IncomeJoint(j);
    st = writes.Write(f.head.recno, [&](Table& t) { return StoreBases(t, s); });
    if (!st.ok()) return st;
    st = ReadFamily(s, false, &f);
    if (!st.ok()) return st;
    calc::ComputeIncomeReturn(s, f, 0, calc::CalcMode::kStored);
    j.cuota = Differential(s);
    st = writes.Write(f.head.recno, [&](Table& t) {
      Status w = StoreResults(t, s);
      return w.ok() ? PutAmount(t, "CUOTAEFE", Money()) : w;
    });
    if (!st.ok()) return st;
    ui.IncomeJointResult(j.cuota);
    out->joint = j;
  }
  st = Flush(s);
  if (!st.ok()) return st;

  // The way of filing.
  st = writes.Write(f.head.recno, [](Table& t) { return t.PutString("SUSPENDE", " "); });
  if (!st.ok()) return st;
  char choice = ui.AskFiling(keys, keys != "I-" && child_not_obliged);
  if (keys.find(choice) == std::string::npos) choice = '-';
  out->filing = choice == '-' ? ' ' : choice;
  st = writes.Write(f.head.recno, [&](Table& t) {
    return t.PutString(store::field::kEledeclar, std::string(1, out->filing));
  });
  if (!st.ok()) return st;

  if (choice != '-') {
    // Payment questions: the joint return alone, or every declarant.
    std::vector<ReturnFigures*> asked;
    if (choice == store::kJoint) {
      if (out->joint) asked.push_back(&*out->joint);
    } else {
      for (auto& r : out->declarants) asked.push_back(&r);
    }
    std::optional<Money> first, second;
    for (ReturnFigures* r : asked) {
      char answer = ' ';
      if (r->cuota > Money()) answer = ui.AskPayment(r->declarant, false);
      else if (r->cuota < Money()) answer = ui.AskPayment(r->declarant, true);
      if (answer != '+' && answer != '-') answer = r->cuota.is_zero() ? ' ' : '-';
      r->split = answer;
      st = writes.Write(RecordOf(f, r->declarant), [&](Table& t) {
        Status w = t.PutString("FRACCIONAR", " ");
        return w.ok() ? t.PutString("FRACCIONAR", std::string(1, answer)) : w;
      });
      if (!st.ok()) return st;
      if (r->declarant == 1) first = r->cuota;
      if (r->declarant == 2) second = r->cuota;
    }
    // The spouses may compensate results of opposite signs.
    const bool opposite = first && second &&
                          ((*first > Money() && *second < Money()) ||
                           (*first < Money() && *second > Money()));
    if (opposite) {
      char answer = ui.AskCompensate();
      if (answer != '+') answer = '-';
      out->compensate = answer;
      st = writes.Write(f.head.recno, [&](Table& t) {
        return t.PutString("SUSPENDE", std::string(1, answer));
      });
      if (!st.ok()) return st;
    }
  }
  st = Flush(s);
  if (!st.ok()) return st;
  s.areas->Select(store::kAreaLista);
  return Status::OK();
}

Status WealthSteps(Session& s, FinishDialog& ui, FinishWrites& writes, WealthOutcome* out) {
  *out = WealthOutcome();
  KeepFamilyVariables keep(s);
  table::WorkAreas& areas = *s.areas;
  FamilyData f;
  Status st = ReadFamily(s, false, &f);
  if (!st.ok()) return st;
  const std::string decls = calc::ReturnDeclarants(f, 0);
  st = CheckDeclarants(f, decls);
  if (!st.ok()) return st;
  std::map<int, std::string> names = ReadNames(s);

  ui.WealthStart();
  // First pass: the first step of each declarant, stored, and the family's
  // totals.
  Money taxable, liquid, full;
  for (size_t p = 0; p < decls.size(); ++p) {
    const int d = decls[p] - '0';
    WealthFigures w;
    w.declarant = d;
    w.name = names[d];
    ui.WealthDeclarant(static_cast<int>(p), w);
    std::vector<calc::WealthItem> items;
    st = calc::ReadWealthReturnItems(areas, f, d, &items);
    if (!st.ok()) return st;
    // The first step with the figures the whole computation gives it (the
    // cover keeps the first declarant's residence on the head record).
    const calc::PersonRecord& rec = *f.Declarant(d);
    const char nonresident = rec.nonresident == ' ' && d == 1 ? f.head.nonresident : rec.nonresident;
    s.MNUMERO = f.family;
    s.MMENUDECLA = f.MenuDecla();
    calc::F_REDCALPA(s,
                     calc::WealthDeclarant{calc::ReturnRegion(f, d), rec.disability, nonresident,
                                           rec.bienextr},
                     items);
    w.taxable_base = s.MBASIMP;
    w.liquid_base = s.MBASLIQ;
    w.full_tax = s.MCUOINT;
    w.obliged = s.MOBLDEC[0];
    st = writes.Write(rec.recno, [&](Table& t) {
      Status r = PutAmounts(t, {{"BASEPAT", w.taxable_base},
                                {"CUOTAPAT", w.full_tax},
                                {"IMPOPAT", w.liquid_base}});
      return r.ok() ? t.PutString("PATOBLIG", std::string(1, w.obliged)) : r;
    });
    if (!st.ok()) return st;
    taxable += w.taxable_base;
    liquid += w.liquid_base;
    full += w.full_tax;
    out->declarants.push_back(w);
  }
  st = writes.Write(f.head.recno, [&](Table& t) {
    return PutAmounts(t, {{"BASEPAT", taxable}, {"CUOTAPAT", full}, {"IMPOPAT", liquid}});
  });
  if (!st.ok()) return st;
  st = ReadFamily(s, false, &f);  // the stored figures and the income return's state
  if (!st.ok()) return st;

  // Second pass: the tax to pay with the stored figures.
  for (size_t p = 0; p < decls.size(); ++p) {
    const int d = decls[p] - '0';
    WealthFigures& w = out->declarants[p];
    std::vector<calc::WealthItem> items;
    st = calc::ReadWealthReturnItems(areas, f, d, &items);
    if (!st.ok()) return st;
    calc::ComputeWealthReturn(s, f, d, items);
    w.to_pay = s.MCUOING;
    if (s.MOBLDEC == "+") w.obliged = '+';
    out->total += w.to_pay;
    ui.WealthResult(static_cast<int>(p), w);
    st = writes.Write(RecordOf(f, d), [&](Table& t) {
      Status r = t.PutString(store::field::kPatimpres, store::kNotPrintedMark);
      return r.ok() && w.obliged == '+' ? t.PutString("PATOBLIG", "+") : r;
    });
    if (!st.ok()) return st;
  }
  ui.WealthSum(out->total);
  st = writes.Write(f.head.recno, [](Table& t) {
    return t.PutString(store::field::kPatimpres, store::kWealthPending);
  });
  if (!st.ok()) return st;
  st = Flush(s);
  if (!st.ok()) return st;
  if (ui.AskFinishWealth()) {
    st = writes.Write(f.head.recno, [](Table& t) {
      return t.PutString(store::field::kPatimpres, store::kNotPrintedMark);
    });
    if (!st.ok()) return st;
    out->state = "- ";
  }
  st = Flush(s);
  if (!st.ok()) return st;
  areas.Select(store::kAreaLista);
  return Status::OK();
}

}  // namespace

Status FinishIncome(Session& s, FinishDialog& ui, IncomeOutcome* out) {
  FinishWrites writes(s, ui);
  const Status st = IncomeSteps(s, ui, writes, out);
  if (st.ok()) return st;
  *out = IncomeOutcome();
  return writes.Undo(st);
}

Status FinishWealth(Session& s, FinishDialog& ui, WealthOutcome* out) {
  FinishWrites writes(s, ui);
  const Status st = WealthSteps(s, ui, writes, out);
  if (st.ok()) return st;
  *out = WealthOutcome();
  return writes.Undo(st);
}

}  // namespace declarix::office
