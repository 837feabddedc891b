#include "forms/batch.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "forms/submission_format.h"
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

namespace {

// A return of the run on its way: read on the run's thread, computed and
// built by a builder, written on the run's thread in the run's order.
struct Job {
  const BatchReturn* ret = nullptr;
  // The family as read; none when it could not be read or the return has
  // no file (then `state` says why and the job is done already).
  std::shared_ptr<const FamilyBundle> family;
  Status state;      // why the return gets no file
  std::string line;  // the file's line once built
  bool done = false;
};

// Threads that compute returns and build their lines. Each computes on its
// own copy of the session (the computation writes the liquidation vector
// and the page flags) and reads no table: the family comes read, RENTABLA
// as the run read it.
class LineBuilders {
 public:
  LineBuilders(const Session& s, const TaxTable& tabla, int threads) : base_(s), tabla_(tabla) {
    base_.areas = nullptr;
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
  }
  ~LineBuilders() {
    {
      std::lock_guard<std::mutex> l(mu_);
      stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  LineBuilders(const LineBuilders&) = delete;
  LineBuilders& operator=(const LineBuilders&) = delete;

  void Add(Job* job) {
    {
      std::lock_guard<std::mutex> l(mu_);
      queue_.push_back(job);
    }
    work_.notify_one();
  }
  void Wait(const Job* job) {
    std::unique_lock<std::mutex> l(mu_);
    done_.wait(l, [job] { return job->done; });
  }

 private:
  void Run() {
    Session work = base_;
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock<std::mutex> l(mu_);
        work_.wait(l, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        job = queue_.front();
        queue_.pop_front();
      }
      std::string line;
      Status st;
      try {
        FormReturn r = ComputeForFile(work, *job->family, job->ret->declarant);
        r.tabla = &tabla_;
        st = BuildSubmissionLine(r, &line);
      } catch (const std::exception& e) {
        st = Status::IOError(std::string("no se pudo preparar: ") + e.what());
      }
      {
        std::lock_guard<std::mutex> l(mu_);
        job->state = st;
        job->line = std::move(line);
        job->done = true;
      }
      done_.notify_all();
    }
  }

  Session base_;
  const TaxTable& tabla_;
  std::mutex mu_;
  std::condition_variable work_, done_;
  std::deque<Job*> queue_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// Builders beside the run's own thread, which reads the families and
// writes the files: one less than the machine's cores, at least one.
int BuilderThreads(size_t returns) {
  const unsigned cores = std::thread::hardware_concurrency();
  const size_t wanted = cores > 2 ? cores - 1 : 1;
  return static_cast<int>(std::max<size_t>(1, std::min(wanted, returns)));
}

// Returns read ahead of the one being written.
constexpr size_t kReadAhead = 32;

}  // namespace

Status PrepareReturns(Session& s, const std::vector<BatchReturn>& returns, bool clear,
                      const std::function<void(const std::string&)>& progress,
                      BatchOutcome* outcome, const RegisterSnapshot* previous) {
  *outcome = BatchOutcome();
  SubmissionRun run;
  run.M_COPIA = clear;
  run.previous = previous;
  const TaxTable tabla = ReadTaxTable(s.areas);
  std::deque<Job> jobs;
  {
    LineBuilders builders(s, tabla, BuilderThreads(returns.size()));
    size_t next = 0;  // the next return to read
    int loaded = -1;
    std::shared_ptr<const FamilyBundle> family;
    Status read;
    auto read_next = [&]() {
      const BatchReturn& r = returns[next++];
      if (r.family != loaded) {
        auto b = std::make_shared<FamilyBundle>();
        read = ReadFamilyBundle(*s.areas, r.family, b.get());
        family = read.ok() ? std::move(b) : nullptr;
        loaded = r.family;
      }
      Job& job = jobs.emplace_back();
      job.ret = &r;
      job.state = read.ok() ? Fileable(r.clase) : read;
      if (!job.state.ok()) {
        job.done = true;
        return;
      }
      job.family = family;
      builders.Add(&job);
    };
    for (size_t filed = 0; filed < returns.size(); ++filed) {
      while (next < returns.size() && next - filed < kReadAhead) read_next();
      Job& job = jobs.front();
      const BatchReturn& r = *job.ret;
      builders.Wait(&job);
      if (progress) progress("CALCULANDO : " + ReturnLabel(r));
      Status st = job.state;
      std::string path;
      if (job.family) {  // computed: the run's register opens at its first file
        st = OpenSubmissionRun(s, run);
        if (st.ok() && progress) progress("PREPARANDO -> " + RegisterText(r.family, r.declarant));
        if (st.ok()) st = job.state;
        if (st.ok()) st = FileSubmissionLine(s, r.family, r.declarant, job.line, run, &path);
      }
      if (st.ok()) {
        outcome->written.push_back(path);
        ++run.MCANTIDEC;
      } else {
        outcome->failed.push_back({r, st});
      }
      jobs.pop_front();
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
