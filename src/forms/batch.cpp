#include "forms/batch.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "calc/items.h"
#include "forms/submission_format.h"
#include "platform/os/cp850.h"
#include "platform/os/thread.h"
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
  b.head = f.head.recno;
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

// One return of the run once built: why it gets no file, or its file's
// line. `computed` once the family was read and the return could be
// computed (only then does the run's register open for it, as for a return
// prepared alone).
struct Built {
  Status state;
  std::string line;
  bool computed = false;
};

// The consecutive returns of one family in the run: read, computed and
// built by a builder, then written by the run's thread in the run's order.
struct Job {
  int family = 0;
  std::vector<const BatchReturn*> returns;
  std::vector<Built> built;  // one for each of `returns`
  bool done = false;
};

// What a builder works with: tables of its own (opened for reading on the
// data directory: their locks are their own, the run's marks stay the
// run's) and its own copy of the session (the computation writes the
// liquidation vector and the page flags).
struct Builder {
  explicit Builder(const Session& base) : work(base) {
    opened = calc::OpenTablesForReading(base.data_dir, areas);
  }
  ~Builder() { IgnoreInCleanup(areas.CloseAll()); }  // read only: nothing to lose
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // Reads the job's family, computes its returns and builds their lines.
  void Build(const TaxTable& tabla, Job* job) {
    job->built.assign(job->returns.size(), Built());
    try {
      FamilyBundle family;
      const Status read = opened.ok() ? ReadFamilyBundle(areas, job->family, &family) : opened;
      for (size_t i = 0; i < job->returns.size(); ++i) {
        const BatchReturn& r = *job->returns[i];
        Built& b = job->built[i];
        b.state = read.ok() ? Fileable(r.clase) : read;
        if (!b.state.ok()) continue;
        b.computed = true;
        FormReturn form = ComputeForFile(work, family, r.declarant);
        form.tabla = &tabla;
        b.state = BuildSubmissionLine(form, &b.line);
      }
    } catch (const std::exception& e) {
      for (Built& b : job->built)
        if (b.state.ok()) b.state = Status::IOError(std::string("no se pudo preparar: ") + e.what());
    }
  }

  table::WorkAreas areas;
  Status opened;
  Session work;
};

// Threads that each run a Builder over the families handed to them;
// RENTABLA comes as the run read it.
class LineBuilders {
 public:
  LineBuilders(const Session& s, const TaxTable& tabla, int threads) : base_(s), tabla_(tabla) {
    base_.areas = nullptr;
    try {
      for (int i = 0; i < threads; ++i) threads_.push_back(os::StartWorker([this] { Run(); }));
    } catch (const std::system_error&) {
      // The system gives no more threads: the ones started do the work, or
      // the run's own thread when none started (see Add).
    }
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
    if (threads_.empty()) {  // no builder could start: built here, now
      if (!own_) own_ = std::make_unique<Builder>(base_);
      own_->Build(tabla_, job);
      job->done = true;
      return;
    }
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
    Builder builder(base_);
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock<std::mutex> l(mu_);
        work_.wait(l, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        job = queue_.front();
        queue_.pop_front();
      }
      builder.Build(tabla_, job);
      {
        std::lock_guard<std::mutex> l(mu_);
        job->done = true;
      }
      done_.notify_all();
    }
  }

  Session base_;
  const TaxTable& tabla_;
  std::unique_ptr<Builder> own_;  // the run's own thread's, when no thread started
  std::mutex mu_;
  std::condition_variable work_, done_;
  std::deque<Job*> queue_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// Builders beside the run's own thread, which only writes the files: as
// many as the machine's cores, and no more than the families.
int BuilderThreads(size_t families) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<int>(std::clamp<size_t>(families, 1, std::min(cores, 8u)));
}

// Families handed to the builders ahead of the one being written (their
// lines wait in memory, about 64 KB a family): enough to keep them busy
// while the run takes the previous files out before writing its first.
constexpr size_t kAhead = 128;

}  // namespace

Status PrepareReturns(Session& s, const std::vector<BatchReturn>& returns, bool clear,
                      const std::function<void(const std::string&)>& progress,
                      BatchOutcome* outcome, const RegisterSnapshot* previous,
                      int builders) {
  *outcome = BatchOutcome();
  SubmissionRun run;
  run.M_COPIA = clear;
  run.previous = previous;
  // The families of the run in order, each with its consecutive returns.
  std::deque<Job> jobs;
  for (const BatchReturn& r : returns) {
    if (jobs.empty() || jobs.back().family != r.family) jobs.emplace_back().family = r.family;
    jobs.back().returns.push_back(&r);
  }
  const TaxTable tabla = ReadTaxTable(s.areas);
  {
    LineBuilders line_builders(s, tabla, builders < 0    ? 0
                                         : builders > 0 ? builders
                                                        : BuilderThreads(jobs.size()));
    size_t handed = 0;
    for (size_t filed = 0; filed < jobs.size(); ++filed) {
      for (; handed < jobs.size() && handed < filed + kAhead; ++handed)
        line_builders.Add(&jobs[handed]);
      Job& job = jobs[filed];
      line_builders.Wait(&job);
      for (size_t i = 0; i < job.returns.size(); ++i) {
        const BatchReturn& r = *job.returns[i];
        Built& b = job.built[i];
        if (progress) progress("CALCULANDO : " + ReturnLabel(r));
        Status st = b.state;
        std::string path;
        if (b.computed) {  // the run's register opens at its first computed return
          Status open = OpenSubmissionRun(s, run);
          if (open.ok() && progress)
            progress("PREPARANDO -> " + RegisterText(r.family, r.declarant));
          if (!open.ok()) st = open;
          if (st.ok()) st = FileSubmissionLine(s, r.family, r.declarant, b.line, run, &path);
        }
        if (st.ok()) {
          outcome->written.push_back(path);
          ++run.MCANTIDEC;
        } else {
          outcome->failed.push_back({r, st});
        }
        std::string().swap(b.line);  // written: its memory goes
      }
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
  // Family by family: its returns marked, then its selection mark cleared.
  // Every lock taken on LISTA18 makes the system look through the marks the
  // run still holds, so they go as soon as they are not needed.
  Status result;
  for (size_t i = 0; i < returns.size();) {
    size_t end = i + 1;
    while (end < returns.size() && returns[end].family == returns[i].family) ++end;
    const std::vector<BatchReturn> family(returns.begin() + static_cast<std::ptrdiff_t>(i),
                                          returns.begin() + static_cast<std::ptrdiff_t>(end));
    const Status marked = store::MarkPrinted(
        *s.areas, store::field::kRenimpres,
        PrintedMarks(family, skip, answer, s.mem.MMEMHACI, store::kNotPrintedMark), lock);
    if (result.ok() && !marked.ok()) result = marked;
    const uint32_t head = returns[i].head;
    if (head != 0 && OwnSelection(s, head) &&
        !SetMark(s, head, ' ', lock, [](char c) { return c == 'I'; }) && result.ok())
      result = Status::Locked("LISTA18 record " + std::to_string(head));
    i = end;
  }
  Status c = ClearSelection(s, to, lock);
  s.areas->Select(store::kAreaLista);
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
