#include "forms/batch.h"

#include <algorithm>
#include <cstdio>

#include "platform/os/cp850.h"
#include "shell/locks.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::forms {

namespace {

// The fields of a LISTA18 record the run reads.
struct ScanRecord {
  uint32_t recno = 0;
  int decl = 0;
  std::string caracter, eledeclar, renimpres, tipdeclar, name, dni;
};

struct ScanFamily {
  int number = 0;
  ScanRecord head;
  std::vector<ScanRecord> decls;  // in table order, one per declarant
};

char First(const std::string& s) { return s.empty() ? ' ' : s[0]; }

Status ReadScan(table::Table& t, ScanRecord* r) {
  int64_t decl = 0;
  Status st = t.GetNumber("DECLANUM", &decl);
  r->recno = t.RecNo();
  r->decl = static_cast<int>(decl);
  for (auto [name, out] :
       {std::pair<const char*, std::string*>{store::field::kCaracter, &r->caracter},
        {store::field::kEledeclar, &r->eledeclar},
        {store::field::kRenimpres, &r->renimpres},
        {store::field::kTipdeclar, &r->tipdeclar},
        {"DECLANOM", &r->name},
        {"DECLADNI", &r->dni}}) {
    if (st.ok()) st = t.GetString(name, out);
  }
  return st;
}

// The families from `from` to `to` in order of number, read once.
Status ScanFamilies(Session& s, int from, int to, std::vector<ScanFamily>* out) {
  out->clear();
  table::WorkAreas& areas = *s.areas;
  areas.Select(store::kAreaLista);
  table::Table* t = areas.Current();
  if (!t) return Status::InvalidArgument("LISTA18 is not open");
  Status st = t->SeekNumber(std::max(from, 0));
  for (; st.ok() && !t->Eof(); st = t->Skip(1)) {
    int64_t num = 0;
    st = t->GetNumber("RENTANUM", &num);
    if (!st.ok()) break;
    if (num > to) break;
    ScanRecord r;
    st = ReadScan(*t, &r);
    if (!st.ok()) break;
    if (out->empty() || out->back().number != num) {
      if (r.decl != 0) continue;  // a family is seen from its head record
      out->push_back(ScanFamily{static_cast<int>(num), r, {}});
      continue;
    }
    ScanFamily& f = out->back();
    if (r.decl < 1 || r.decl > 8) continue;
    bool seen = false;
    for (const auto& d : f.decls) seen = seen || d.decl == r.decl;
    if (!seen) f.decls.push_back(r);
  }
  return st;
}

bool Qualifies(const ScanRecord& r) {
  const char clase = store::StateCode(r.tipdeclar);
  return First(r.renimpres) != store::kPrinted &&
         (clase == store::kOrdinary || clase == store::kSimplified);
}

BatchReturn ReturnOf(const ScanFamily& f, const ScanRecord& r) {
  BatchReturn b;
  b.family = f.number;
  b.declarant = r.decl;
  b.recno = r.recno;
  b.clase = First(r.tipdeclar);
  b.name = r.name;
  b.dni = r.dni;
  return b;
}

std::vector<BatchReturn> Qualifying(const ScanFamily& f) {
  std::vector<BatchReturn> out;
  const char ele = First(f.head.eledeclar);
  if (ele == 'C') {
    if (Qualifies(f.head)) out.push_back(ReturnOf(f, f.head));
  } else if (ele == 'I' || ele == 'S') {
    std::vector<const ScanRecord*> decls;
    for (const auto& d : f.decls) decls.push_back(&d);
    std::sort(decls.begin(), decls.end(),
              [](const ScanRecord* a, const ScanRecord* b) { return a->decl < b->decl; });
    for (const ScanRecord* d : decls)
      if (Qualifies(*d)) out.push_back(ReturnOf(f, *d));
  }
  return out;
}

// Rewrites CARACTER's first character of the head record at `recno` under
// its lock, stale marks cleared first (*stale counts them); `allowed`
// refuses the change by the character found then. Setting a mark holds its
// byte for this run; clearing drops it. True when written.
bool SetMark(Session& s, uint32_t recno, char mark, const RecordLock& lock,
             const std::function<bool(char)>& allowed, int* stale = nullptr) {
  table::WorkAreas& areas = *s.areas;
  areas.Select(store::kAreaLista);
  table::Table* t = areas.Current();
  if (!t || !t->GoTo(recno).ok() || t->Eof()) return false;
  if (!lock().ok()) return false;
  bool cleared = false;
  bool ok = store::ClearStaleMark(*t, &cleared).ok();
  if (cleared && stale) ++*stale;
  std::string c;
  ok = ok && t->GetString(store::field::kCaracter, &c).ok() && allowed(First(c));
  if (ok) {
    c.resize(2, ' ');
    c[0] = mark;
    if (mark != ' ') ok = t->HoldMark(recno, 0).ok();
    ok = ok && t->PutString(store::field::kCaracter, c).ok() && t->Commit().ok();
    if (mark == ' ' || !ok) IgnoreInCleanup(t->DropMark(recno, 0));
  }
  IgnoreInCleanup(t->Unlock());
  return ok;
}

// Whether character `slot` of the family's mark (as scanned) is set and
// held by a live workstation or run: such a family is passed over without
// waiting for its head record, which its holder may keep locked.
bool LiveElsewhere(Session& s, const ScanFamily& f, int slot) {
  table::Table* t = s.areas->At(store::kAreaLista);
  const std::string& c = f.head.caracter;
  if (!t || static_cast<int>(c.size()) <= slot || c[static_cast<size_t>(slot)] == ' ') return false;
  bool held = false;
  return t->MarkHeldElsewhere(f.head.recno, slot, &held).ok() && held;
}

// Whether this run holds the selection mark of the family at `recno`.
bool OwnSelection(Session& s, uint32_t recno) {
  table::Table* t = s.areas->At(store::kAreaLista);
  return t && t->HoldsMark(recno, 0);
}

}  // namespace

Status TakeBatchLock(table::WorkAreas& areas) {
  table::Table* t = areas.At(store::kAreaTexto);
  if (!t) return Status::InvalidArgument("RENTEXTO is not open");
  Status st = t->GoTo(kBatchLockRecord);
  if (st.ok() && t->Eof())
    st = Status::NotFound("RENTEXTO: record " + std::to_string(kBatchLockRecord));
  if (st.ok()) st = t->LockRecord();
  return st;
}

Status CountAndSelect(Session& s, int from, int to, const RecordLock& lock, int* count,
                      int* stale_cleared) {
  *count = 0;
  int stale = 0;
  std::vector<ScanFamily> families;
  Status st = ScanFamilies(s, from, to, &families);
  if (!st.ok()) return st;
  for (const ScanFamily& f : families) {
    const std::vector<BatchReturn> q = Qualifying(f);
    const bool live0 = LiveElsewhere(s, f, 0), live1 = LiveElsewhere(s, f, 1);
    if (q.empty()) {
      // Not for this run; a mark left behind by a run or workstation that
      // ended is cleared all the same.
      const std::string& c = f.head.caracter;
      const bool stale0 = !c.empty() && c[0] != ' ' && !live0;
      const bool stale1 = c.size() > 1 && c[1] != ' ' && !live1;
      if (stale0 || stale1)
        SetMark(s, f.head.recno, First(c), lock, [](char) { return false; }, &stale);
      continue;
    }
    // A family open on a workstation (live "R") is passed over.
    if (live0) continue;
    if (!SetMark(s, f.head.recno, 'I', lock, [](char c) { return c == ' '; }, &stale)) continue;
    *count += static_cast<int>(q.size());
  }
  if (stale_cleared) *stale_cleared = stale;
  s.areas->Select(store::kAreaLista);
  return Status::OK();
}

Status SelectedReturns(Session& s, int to, int quantity, std::vector<BatchReturn>* out) {
  out->clear();
  std::vector<ScanFamily> families;
  Status st = ScanFamilies(s, 0, to, &families);
  if (!st.ok()) return st;
  for (const ScanFamily& f : families) {
    // Only this run's own selection: a mark of another run is not taken.
    if (First(f.head.caracter) != store::kBatchSelected || !OwnSelection(s, f.head.recno)) continue;
    for (const BatchReturn& r : Qualifying(f)) {
      if (static_cast<int>(out->size()) >= quantity) return Status::OK();
      out->push_back(r);
    }
  }
  return Status::OK();
}

Status PrepareReturns(Session& s, const std::vector<BatchReturn>& returns, bool clear,
                      const std::function<void(const std::string&)>& progress,
                      BatchOutcome* outcome, const RegisterSnapshot* previous) {
  *outcome = BatchOutcome();
  SubmissionRun run;
  run.M_COPIA = clear;
  run.previous = previous;
  run.progress = progress;
  FamilyBundle bundle;
  int loaded = -1;
  Status read;
  for (const BatchReturn& r : returns) {
    if (progress) progress("CALCULANDO : " + ReturnLabel(r));
    if (r.family != loaded) {
      read = ReadFamilyBundle(*s.areas, r.family, &bundle);
      loaded = r.family;
    }
    std::string path;
    Status st = read.ok() ? IMPRCONT(s, bundle, r.declarant, r.clase, run, &path) : read;
    if (st.ok()) {
      outcome->written.push_back(path);
      ++run.MCANTIDEC;
    } else {
      outcome->failed.push_back({r, st});
    }
  }
  Status c = CloseSubmissionRegister(s);
  Status f = FinishSubmissionRun(run);
  s.areas->Select(store::kAreaLista);
  return c.ok() ? f : c;
}

std::vector<store::PrintedMark> PrintedMarks(const std::vector<BatchReturn>& returns,
                                             const std::vector<BatchReturn>& skip, char answer,
                                             std::string_view mmemhaci,
                                             std::string_view not_printed) {
  std::vector<store::PrintedMark> marks;
  for (const BatchReturn& r : returns) {
    const bool skipped = std::any_of(skip.begin(), skip.end(), [&r](const BatchReturn& k) {
      return k.recno == r.recno;
    });
    if (skipped) continue;
    marks.push_back({r.recno, store::IncomePrintedMark(answer, mmemhaci, r.clase, not_printed)});
  }
  return marks;
}

Status MarkReturns(Session& s, const std::vector<BatchReturn>& returns, char answer,
                   const std::vector<BatchReturn>& skip, int to, const RecordLock& lock) {
  const Status result = store::MarkPrinted(
      *s.areas, store::field::kRenimpres,
      PrintedMarks(returns, skip, answer, s.mem.MMEMHACI, store::kNotPrintedMark), lock);
  Status c = ClearSelection(s, to, lock);
  return result.ok() ? c : result;
}

Status ClearSelection(Session& s, int to, const RecordLock& lock) {
  std::vector<ScanFamily> families;
  Status st = ScanFamilies(s, 0, to, &families);
  if (!st.ok()) return st;
  for (const ScanFamily& f : families) {
    if (!OwnSelection(s, f.head.recno)) continue;
    if (!SetMark(s, f.head.recno, ' ', lock, [](char c) { return c == 'I'; }))
      st = Status::Locked("LISTA18 record " + std::to_string(f.head.recno));
  }
  s.areas->Select(store::kAreaLista);
  return st;
}

std::string RefusalMessage(const BatchReturn& r, const Status& why) {
  static const std::string head = Cp850(u8"¡ NO PREPARADA ");
  static const std::string tail = " ! Pulse una tecla";
  std::string text;
  if (why.message().rfind(kMissingPages, 0) == 0) {
    char num[16];
    std::snprintf(num, sizeof num, "%03d/%d ", r.family % 1000, r.declarant % 10);
    text = head + num + why.message();
  } else {
    text = (head + ReturnLabel(r)).substr(0, 60);
  }
  return (text + tail).substr(0, 75);
}

std::string ReturnLabel(const BatchReturn& r) {
  char head[16];
  std::snprintf(head, sizeof head, "%03d/%d.- ", r.family % 1000, r.declarant % 10);
  return head + r.name;
}

}  // namespace declarix::forms
