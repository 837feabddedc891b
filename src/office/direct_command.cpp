#include "office/direct_command.h"

#include <optional>
#include <string_view>

#include "forms/batch.h"
#include "office/direct.h"
#include "platform/os/cp850.h"
#include "platform/table/reclock.h"
#include "platform/table/workareas.h"
#include "shell/context.h"
#include "shell/select.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {

const char kPrepareUsage[] =
    "uso: declarix [--data DIR] prepare FAMILIA [--mark +|-]\n"
    "     declarix [--data DIR] prepare-batch --from N --to M [--quantity Q] [--clear]\n"
    "                [--mark +|-]\n"
    "  FAMILIA     numero de familia (1 a 998)\n"
    "  --from/--to limites de familias (0 a 999)\n"
    "  --quantity  cuantas declaraciones preparar (por omision todas)\n"
    "  --clear     borra antes los ficheros de la preparacion anterior\n"
    "  --mark      + marca como impresas, - como pendientes (sin ella no se marcan)\n";

// The folder that plays the root of the drive (interactive.cpp).
std::string DriveRoot(const std::string& data_dir);

namespace {

constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 3;
constexpr int kLockSeconds = 10;

bool Number(const std::string& text, int low, int high, int* out) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *out = std::stoi(text);
  return *out >= low && *out <= high;
}

bool Sign(const std::string& text, std::optional<char>* out) {
  if (out->has_value() || (text != "+" && text != "-")) return false;
  *out = text[0];
  return true;
}

std::string Get(const table::Table& t, const char* field) {
  std::string v;
  t.GetString(field, &v);
  return v;
}

void Say(FILE* err, std::u8string_view message) {
  std::fprintf(err, "declarix:%s\n",
               std::string(reinterpret_cast<const char*>(message.data()), message.size()).c_str());
}

// What opening or a seek mended, one line each on standard error.
void SayRepairs(FILE* err, table::WorkAreas& areas, const table::IndexReport* report) {
  for (const std::string& note : store::RepairNotes(areas, report))
    std::fprintf(err, "declarix: %s\n", cp850::ToUtf8(note).c_str());
}

// Settings, root and the permanent tables, as a workstation starts.
Status Open(const std::string& data_dir, Session& s, table::WorkAreas& areas) {
  s.data_dir = data_dir;
  s.root_dir = DriveRoot(data_dir);
  s.areas = &areas;
  shell::LoadSettings(s);  // MMEMHACI; the defaults stand without the file
  areas.SetDeletedVisible(false);
  table::IndexReport report;
  Status st = store::OpenPermanentTables(data_dir, areas, &report);
  if (st.ok()) SayRepairs(stderr, areas, &report);
  areas.Select(store::kAreaLista);
  return st;
}

forms::RecordLock Lock(table::WorkAreas& areas) {
  return [&areas]() {
    table::SleepPause pause;
    return table::RECLOCK(areas, pause, kLockSeconds);
  };
}

int Report(FILE* out, FILE* err, const forms::BatchOutcome& outcome, const Status& st) {
  for (const std::string& p : outcome.written) std::fprintf(out, "%s\n", p.c_str());
  std::fflush(out);
  for (const auto& [r, why] : outcome.failed)
    std::fprintf(err, "declarix: %s: %s\n", cp850::ToUtf8(forms::ReturnLabel(r)).c_str(),
                 why.ToString().c_str());
  if (!st.ok()) std::fprintf(err, "declarix: %s\n", st.ToString().c_str());
  return outcome.failed.empty() && st.ok() ? kExitOk : kExitError;
}

}  // namespace

int PrepareCommand(const std::string& data_dir, const std::vector<std::string>& args, FILE* out,
                   FILE* err) {
  int family = 0;
  std::optional<char> mark;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--mark") {
      if (i + 1 >= args.size() || !Sign(args[++i], &mark)) return std::fputs(kPrepareUsage, err), kExitUsage;
      continue;
    }
    positional.push_back(args[i]);
  }
  if (positional.size() != 1 || !Number(positional[0], 1, 998, &family)) {
    std::fputs(kPrepareUsage, err);
    return kExitUsage;
  }
  table::WorkAreas areas;
  Session s;
  Status st = Open(data_dir, s, areas);
  if (!st.ok()) {
    std::fprintf(err, "declarix: %s\n", st.ToString().c_str());
    return kExitError;
  }
  table::Table* t = areas.Current();
  bool exists = false;
  st = store::FindFamily(areas, family, &exists);
  SayRepairs(err, areas, nullptr);
  if (!st.ok()) {
    std::fprintf(err, "declarix: %s\n", cp850::ToUtf8(store::DamageText(st)).c_str());
    return kExitError;
  }
  if (!exists) {
    std::fprintf(err, "declarix: familia %d:", family);
    Say(err, u8" ¡ NO EXISTE !");
    return kExitRefused;
  }
  if (shell::ArchiveNumber(Get(*t, "RENIMPRES")) >= 1) {
    std::fprintf(err, "declarix: familia %d:", family);
    Say(err, u8" ¡ DECLARACION GUARDADA !");
    return kExitRefused;
  }
  if (!IncomeFinished(Get(*t, "ELEDECLAR").c_str()[0])) {
    std::fprintf(err, "declarix: familia %d:", family);
    Say(err, u8" ¡ RENTA SIN ACABAR !");
    return kExitError;
  }
  // The reservation, as a workstation takes it.
  const uint32_t head = t->RecNo();
  if (!t->LockRecord().ok() || Get(*t, "CARACTER") != "  ") {
    t->Unlock();
    std::fprintf(err, "declarix: familia %d:", family);
    Say(err, u8" ¡ DECLARACION RESERVADA !");
    return kExitRefused;
  }
  st = t->PutString("CARACTER", "R ");
  if (st.ok()) st = t->Commit();
  // The head record stays locked while the family is open; marks are
  // written under each record's own lock.
  std::string children[6];
  for (int n = 1; n <= 6; ++n) children[n - 1] = Get(*t, ("HIJO" + std::to_string(n) + "CLA").c_str());
  std::string keys = shell::DeclarantKeys(Get(*t, "CONYUCLA") == "+", children);
  keys.erase(0, keys.find_first_not_of('0'));
  char eledeclar = ' ';
  std::vector<forms::BatchReturn> returns;
  forms::BatchOutcome outcome;
  if (st.ok()) st = DirectReturns(areas, family, keys, &eledeclar, &returns);
  if (st.ok()) st = forms::PrepareReturns(s, returns, false, nullptr, &outcome);
  if (st.ok() && mark) {
    std::vector<forms::BatchReturn> failed;
    for (const auto& f : outcome.failed) failed.push_back(f.first);
    st = MarkDirect(s, returns, *mark, failed, Lock(areas));
  }
  // The family is given back.
  areas.Select(store::kAreaLista);
  Status rel = t->GoTo(head);
  if (rel.ok() && !Lock(areas)()) rel = Status::Locked("LISTA18: the family's head record");
  if (rel.ok()) rel = t->PutString("CARACTER", "  ");
  if (rel.ok()) rel = t->Commit();
  areas.UnlockAll();
  const int rc = Report(out, err, outcome, st.ok() ? rel : st);
  areas.CloseAll();
  return rc;
}

int PrepareBatchCommand(const std::string& data_dir, const std::vector<std::string>& args,
                        FILE* out, FILE* err) {
  std::optional<int> from, to, quantity;
  std::optional<char> mark;
  bool clear = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool ok = true;
    if (a == "--clear") {
      ok = !clear;
      clear = true;
    } else if (a == "--mark") {
      ok = i + 1 < args.size() && Sign(args[++i], &mark);
    } else if (a == "--from" || a == "--to" || a == "--quantity") {
      std::optional<int>* target = a == "--from" ? &from : a == "--to" ? &to : &quantity;
      int v = 0;
      ok = !target->has_value() && i + 1 < args.size() && Number(args[++i], 0, 999, &v);
      *target = v;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fputs(kPrepareUsage, err);
      return kExitUsage;
    }
  }
  if (!from || !to) {
    std::fputs(kPrepareUsage, err);
    return kExitUsage;
  }
  if (*from > *to) {
    Say(err, u8" ¡ LIMITES NO VALIDOS !");
    return kExitUsage;
  }
  table::WorkAreas areas;
  Session s;
  Status st = Open(data_dir, s, areas);
  if (!st.ok()) {
    std::fprintf(err, "declarix: %s\n", st.ToString().c_str());
    return kExitError;
  }
  if (!forms::TakeBatchLock(areas)) {
    Say(err, u8" ¡ HAY OTRO USUARIO IMPRIMIENDO RENTAS CONTINUAS ! ");
    return kExitRefused;
  }
  const forms::RecordLock lock = Lock(areas);
  int count = 0;
  st = forms::CountAndSelect(s, *from, *to, lock, &count);
  forms::BatchOutcome outcome;
  if (st.ok() && count == 0) {
    Say(err, u8" ¡ NO HAY RENTAS ENTRE LOS LIMITES ! ");
  } else if (st.ok()) {
    std::vector<forms::BatchReturn> returns;
    st = forms::SelectedReturns(s, *to, quantity.value_or(count), &returns);
    if (st.ok()) st = forms::PrepareReturns(s, returns, clear, nullptr, &outcome);
    if (st.ok() && mark) {
      std::vector<forms::BatchReturn> failed;
      for (const auto& f : outcome.failed) failed.push_back(f.first);
      st = forms::MarkReturns(s, returns, *mark, failed, *to, lock);
    }
  }
  Status cleared = forms::ClearSelection(s, *to, lock);
  if (st.ok()) st = cleared;
  areas.UnlockAll();
  const int rc = Report(out, err, outcome, st);
  areas.CloseAll();
  return rc;
}

}  // namespace declarix::office
