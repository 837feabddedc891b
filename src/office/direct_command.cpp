#include "office/direct_command.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string_view>

#include "base/command_line.h"
#include "forms/batch.h"
#include "office/direct.h"
#include "platform/os/cp850.h"
#include "platform/table/reclock.h"
#include "platform/table/workareas.h"
#include "shell/context.h"
#include "shell/locks.h"
#include "shell/select.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/store.h"

namespace declarix::office {

const char kPrepareUsage[] =
    "uso: declarix [--data DIR] prepare FAMILIA [--mark +|-]\n"
    "     declarix [--data DIR] prepare-wealth FAMILIA [--mark +|-]\n"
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

constexpr int kLockSeconds = 10;

bool Sign(const std::string& text, std::optional<char>* out) {
  if (out->has_value() || (text != "+" && text != "-")) return false;
  *out = text[0];
  return true;
}

// One line on standard error: "declarix: " and the message without its
// surrounding blanks; with a family, "declarix: familia N: " first.
void Say(FILE* err, std::u8string_view message, int family = 0) {
  std::string text(reinterpret_cast<const char*>(message.data()), message.size());
  const size_t first = text.find_first_not_of(' ');
  text = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (family > 0)
    std::fprintf(err, "declarix: familia %d: %s\n", family, text.c_str());
  else
    std::fprintf(err, "declarix: %s\n", text.c_str());
}

void SayFamily(FILE* err, int family, std::u8string_view message) { Say(err, message, family); }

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
  // MMEMHACI; the defaults stand without the file, not with a damaged one.
  if (const Status m = shell::LoadSettings(s); !m.ok() && !m.IsNotFound()) return m;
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

namespace {

// FAMILY [--mark +|-]; false on a malformed call.
bool ParseFamilyCall(const std::vector<std::string>& args, int* family, std::optional<char>* mark) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--mark") {
      if (i + 1 >= args.size() || !Sign(args[++i], mark)) return false;
      continue;
    }
    positional.push_back(args[i]);
  }
  return positional.size() == 1 && ParseNumber(positional[0], 3, 1, 998, family);
}

// What one family's preparation did: files written, returns refused.
struct FamilyOutcome {
  std::vector<std::string> written;
  std::vector<std::string> failed;  // "label: reason" (UTF-8)
};

// Why a family's returns cannot be prepared (its head record current), or
// nullptr; *rc the exit status of the refusal.
using Refusal = std::function<const char8_t*(const table::Table& head, int* rc)>;
// The preparation itself, with the family reserved and its declarant keys
// (without "0").
using Preparation =
    std::function<Status(Session& s, table::WorkAreas& areas, const std::string& keys,
                         FamilyOutcome* outcome)>;

// Opens the tables, checks the family, reserves it as a workstation does,
// prepares, gives the family back, and reports.
int PrepareFamily(const std::string& data_dir, int family, FILE* out, FILE* err,
                  const Refusal& refuse, const Preparation& prepare) {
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
    SayFamily(err, family, u8" ¡ NO EXISTE !");
    return kExitRefused;
  }
  if (shell::ArchiveNumber(store::FieldText(*t, store::field::kRenimpres)) >= 1) {
    SayFamily(err, family, u8" ¡ DECLARACION GUARDADA !");
    return kExitRefused;
  }
  int refused = kExitError;
  if (const char8_t* why = refuse(*t, &refused)) {
    SayFamily(err, family, why);
    return refused;
  }
  // The reservation, as a workstation takes it.
  const uint32_t head = t->RecNo();
  bool stale = false;
  st = store::TakeFamily(*t, &stale);
  if (st.IsLocked()) {
    SayFamily(err, family, u8" ¡ DECLARACION RESERVADA !");
    return kExitRefused;
  }
  if (!st.ok()) {
    std::fprintf(err, "declarix: %s\n", st.ToString().c_str());
    return kExitError;
  }
  if (stale) {
    SayFamily(err, family, u8" ¡ RESERVA ANTERIOR LIBERADA !");
  }
  // The head record stays locked while the family is open; marks are
  // written under each record's own lock.
  std::string children[6];
  for (int n = 1; n <= store::lista::kChildren; ++n)
    children[n - 1] =
        store::FieldText(*t, store::lista::ChildLineField(n, store::lista::ChildLine::kCla));
  std::string keys = shell::DeclarantKeys(store::FieldText(*t, "CONYUCLA") == "+", children);
  keys.erase(0, keys.find_first_not_of('0'));
  FamilyOutcome outcome;
  if (st.ok()) st = prepare(s, areas, keys, &outcome);
  // The family is given back.
  table::SleepPause pause;
  Status rel = store::GiveBackFamily(areas, head, pause, kLockSeconds);
  const Status closed = areas.CloseAll();
  if (st.ok()) st = rel;
  if (st.ok()) st = closed;
  for (const std::string& p : outcome.written) std::fprintf(out, "%s\n", p.c_str());
  std::fflush(out);
  for (const std::string& f : outcome.failed) std::fprintf(err, "declarix: %s\n", f.c_str());
  if (!st.ok()) std::fprintf(err, "declarix: %s\n", st.ToString().c_str());
  return outcome.failed.empty() && st.ok() ? kExitOk : kExitError;
}

}  // namespace

int PrepareCommand(const std::string& data_dir, const std::vector<std::string>& args, FILE* out,
                   FILE* err) {
  int family = 0;
  std::optional<char> mark;
  if (!ParseFamilyCall(args, &family, &mark)) {
    std::fputs(kPrepareUsage, err);
    return kExitUsage;
  }
  return PrepareFamily(
      data_dir, family, out, err,
      [](const table::Table& head, int* rc) -> const char8_t* {
        *rc = kExitError;
        return store::IncomeFinished(
                   store::StateCode(store::FieldText(head, store::field::kEledeclar)))
                   ? nullptr
                   : u8" ¡ RENTA SIN ACABAR !";
      },
      [&](Session& s, table::WorkAreas& areas, const std::string& keys, FamilyOutcome* result) {
        char eledeclar = ' ';
        std::vector<forms::BatchReturn> returns;
        forms::BatchOutcome outcome;
        Status st = DirectReturns(areas, family, keys, &eledeclar, &returns);
        if (st.ok()) st = forms::PrepareReturns(s, returns, false, nullptr, &outcome);
        if (st.ok() && mark) {
          std::vector<forms::BatchReturn> failed;
          for (const auto& f : outcome.failed) failed.push_back(f.first);
          st = MarkDirect(s, returns, *mark, failed, Lock(areas));
        }
        result->written = outcome.written;
        for (const auto& [r, why] : outcome.failed)
          result->failed.push_back(cp850::ToUtf8(forms::ReturnLabel(r)) + ": " + why.ToString());
        return st;
      });
}

int PrepareWealthCommand(const std::string& data_dir, const std::vector<std::string>& args,
                         FILE* out, FILE* err) {
  int family = 0;
  std::optional<char> mark;
  if (!ParseFamilyCall(args, &family, &mark)) {
    std::fputs(kPrepareUsage, err);
    return kExitUsage;
  }
  return PrepareFamily(
      data_dir, family, out, err,
      [](const table::Table& head, int* rc) -> const char8_t* {
        *rc = kExitError;
        const std::string pat = store::FieldText(head, store::field::kPatimpres);
        if (store::WealthFinished(pat)) return nullptr;
        return pat.substr(0, 1) == "0" ? u8" ¡ PATRIMONIO SIN ACTIVAR !" : u8" ¡ PATRIMONIO SIN ACABAR !";
      },
      [&](Session& s, table::WorkAreas& areas, const std::string& keys, FamilyOutcome* result) {
        // The working date of the file's signature: today, as a workstation
        // starts.
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        s.MFECHA = Date::FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
        forms::WealthOutcome outcome;
        Status st = forms::PrepareWealthFiles(s, family, keys, nullptr, &outcome);
        if (st.ok() && mark) st = MarkWealth(s, family, keys, *mark, outcome, Lock(areas));
        result->written = outcome.written;
        char label[16];
        for (const auto& [decl, why] : outcome.failed) {
          std::snprintf(label, sizeof label, "%03d/%d", family % 1000, decl);
          result->failed.push_back(std::string(label) + ": " + why.ToString());
        }
        return st;
      });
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
      ok = !target->has_value() && i + 1 < args.size() && ParseNumber(args[++i], 3, 0, 999, &v);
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
  st = forms::TakeBatchLock(areas);
  if (st.IsLocked()) {
    Say(err, u8" ¡ HAY OTRO USUARIO IMPRIMIENDO RENTAS CONTINUAS ! ");
    return kExitRefused;
  }
  if (!st.ok()) {
    std::fprintf(err, "declarix: %s\n", st.ToString().c_str());
    return kExitError;
  }
  // The previous files --clear may delete: those registered before now.
  forms::RegisterSnapshot previous;
  if (clear) st = forms::SnapshotRegister(s, &previous);
  if (!st.ok()) {
    std::fprintf(err, "declarix: %s\n", st.ToString().c_str());
    return kExitError;
  }
  const forms::RecordLock lock = Lock(areas);
  int count = 0, stale = 0;
  st = forms::CountAndSelect(s, *from, *to, lock, &count, &stale);
  if (stale > 0)
    std::fprintf(err, "declarix: %d %s\n", stale,
                 reinterpret_cast<const char*>(u8"¡ RESERVAS ANTERIORES LIBERADAS !"));
  forms::BatchOutcome outcome;
  if (st.ok() && count == 0) {
    Say(err, u8" ¡ NO HAY RENTAS ENTRE LOS LIMITES ! ");
  } else if (st.ok()) {
    std::vector<forms::BatchReturn> returns;
    st = forms::SelectedReturns(s, *to, quantity.value_or(count), &returns);
    if (st.ok()) st = forms::PrepareReturns(s, returns, clear, nullptr, &outcome, &previous);
    if (st.ok() && mark) {
      std::vector<forms::BatchReturn> failed;
      for (const auto& f : outcome.failed) failed.push_back(f.first);
      st = forms::MarkReturns(s, returns, *mark, failed, *to, lock);
    }
  }
  Status cleared = forms::ClearSelection(s, *to, lock);
  if (st.ok()) st = cleared;
  const Status released = areas.UnlockAll();
  if (st.ok()) st = released;
  const Status closed = areas.CloseAll();
  if (st.ok()) st = closed;
  return Report(out, err, outcome, st);
}

}  // namespace declarix::office
