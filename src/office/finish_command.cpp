#include "office/finish_command.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/command_line.h"
#include "office/finish.h"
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

const char kFinishUsage[] =
    "uso: declarix [--data DIR] finish FAMILIA --filing I|S|C [--split +|-]\n"
    "                [--compensate +|-] [--wealth +|-]\n"
    "  FAMILIA       numero de familia (1 a 998)\n"
    "  --filing      I individual, S separadas, C conjunta\n"
    "  --split       respuesta a cada pregunta de pago (fraccionar / devolucion);\n"
    "                sin ella: no fracciona y pide las devoluciones\n"
    "  --compensate  compensacion entre conyuges (por omision -)\n"
    "  --wealth      + acaba el patrimonio (por omision - : queda sin acabar)\n";

namespace {


// Seconds a record lock is waited for.
constexpr int kLockSeconds = 10;

struct Options {
  int family = 0;
  char filing = ' ';
  std::optional<char> split, compensate, wealth;
};

bool ParseSign(const std::string& v, std::optional<char>* out) {
  if (v != "+" && v != "-") return false;
  *out = v[0];
  return true;
}

bool Parse(const std::vector<std::string>& args, Options* o) {
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--filing" || a == "--split" || a == "--compensate" || a == "--wealth") {
      if (i + 1 >= args.size()) return false;
      const std::string& v = args[++i];
      if (a == "--filing") {
        if (o->filing != ' ' || (v != "I" && v != "S" && v != "C")) return false;
        o->filing = v[0];
      } else {
        std::optional<char>* target =
            a == "--split" ? &o->split : a == "--compensate" ? &o->compensate : &o->wealth;
        if (target->has_value() || !ParseSign(v, target)) return false;
      }
      continue;
    }
    positional.push_back(a);
  }
  if (positional.size() != 1 || o->filing == ' ') return false;
  return ParseNumber(positional[0], 3, 1, 998, &o->family);
}

// The answers of the options; the questions asked are kept for the summary.
class CommandDialog final : public FinishDialog {
 public:
  explicit CommandDialog(const Options& o) : o_(o) {}

  char AskFiling(std::string_view keys, bool warn) override {
    asked.push_back("DECLARACION");
    return o_.filing;
  }
  char AskPayment(int n, bool refund) override {
    asked.push_back((refund ? "DEVOLUCION " : "FRACCIONAR ") + std::to_string(n));
    return o_.split.value_or(refund ? '+' : '-');
  }
  char AskCompensate() override {
    asked.push_back("COMPENSA");
    return o_.compensate.value_or('-');
  }
  bool AskFinishWealth() override {
    asked.push_back("ACABAR PATRIMONIO");
    return o_.wealth.value_or('-') == '+';
  }
  table::Pause& pause() override { return pause_; }
  int lock_seconds() const override { return kLockSeconds; }

  std::vector<std::string> asked;

 private:
  const Options& o_;
  table::SleepPause pause_;
};

// ---- JSON ---------------------------------------------------------------------------------

class Json {
 public:
  explicit Json(FILE* out) : out_(out) {}
  void Open(char c) {
    Sep();
    std::fputc(c, out_);
    first_ = true;
  }
  void Close(char c) {
    std::fputc(c, out_);
    first_ = false;
  }
  void Key(const char* k) {
    Sep();
    std::fprintf(out_, "\"%s\":", k);
    first_ = true;  // the value follows without a comma
  }
  void Text(const std::string& cp850) {
    Sep();
    std::fputc('"', out_);
    for (char c : cp850::ToUtf8(cp850)) {
      if (c == '"' || c == '\\') {
        std::fputc('\\', out_);
        std::fputc(c, out_);
      } else if (static_cast<unsigned char>(c) < 0x20) {
        std::fprintf(out_, "\\u%04x", static_cast<unsigned char>(c));
      } else {
        std::fputc(c, out_);
      }
    }
    std::fputc('"', out_);
  }
  void Number(const std::string& n) {
    Sep();
    std::fputs(n.c_str(), out_);
  }
  void Null() { Number("null"); }
  void Field(const char* k, const std::string& text) {
    Key(k);
    Text(text);
  }
  void Field(const char* k, Money m) {
    Key(k);
    Number(m.ToString());
  }
  void Field(const char* k, int n) {
    Key(k);
    Number(std::to_string(n));
  }

 private:
  void Sep() {
    if (!first_) std::fputc(',', out_);
    first_ = false;
  }
  FILE* out_;
  bool first_ = true;
};

// The states stored on one record, read back.
struct Stored {
  std::string renimpres, fraccionar, patimpres, patoblig;
};

Stored ReadStored(table::WorkAreas& areas, int family, int decl) {
  Stored st;
  if (store::GotoDeclarant(areas, family, decl)) {
    const table::Table& t = *areas.At(store::kAreaLista);
    st = {store::FieldText(t, store::field::kRenimpres), store::FieldText(t, "FRACCIONAR"),
          store::FieldText(t, store::field::kPatimpres), store::FieldText(t, "PATOBLIG")};
  }
  return st;
}

void PrintReturn(Json& j, table::WorkAreas& areas, int family, const ReturnFigures& r) {
  j.Open('{');
  j.Field("declarant", r.declarant);
  j.Field("name", r.name);
  j.Field("cuota", r.cuota);
  j.Field("class", std::string(1, r.clase));
  j.Field("obliged", std::string(1, r.obliged));
  const Stored st = ReadStored(areas, family, r.declarant);
  j.Field("FRACCIONAR", st.fraccionar);
  j.Field("RENIMPRES", st.renimpres);
  j.Close('}');
}

void PrintSummary(FILE* out, table::WorkAreas& areas, int family, const IncomeOutcome& in,
                  const std::optional<WealthOutcome>& wealth, const std::vector<std::string>& asked) {
  Json j(out);
  j.Open('{');
  j.Field("family", family);
  std::string eledeclar, suspende, patimpres;
  if (store::SeekFamily(areas, family)) {
    const table::Table& t = *areas.At(store::kAreaLista);
    eledeclar = store::FieldText(t, store::field::kEledeclar);
    suspende = store::FieldText(t, "SUSPENDE");
    patimpres = store::FieldText(t, store::field::kPatimpres);
  }
  j.Field("ELEDECLAR", eledeclar);
  j.Field("SUSPENDE", suspende);
  j.Field("PATIMPRES", patimpres);
  j.Key("declarants");
  j.Open('[');
  for (const auto& r : in.declarants) PrintReturn(j, areas, family, r);
  j.Close(']');
  j.Field("individual_total", in.total);
  j.Key("joint");
  if (in.joint) {
    PrintReturn(j, areas, family, *in.joint);
  } else {
    j.Null();
  }
  j.Key("wealth");
  if (wealth) {
    j.Open('{');
    j.Field("total", wealth->total);
    j.Key("declarants");
    j.Open('[');
    for (const auto& w : wealth->declarants) {
      const Stored st = ReadStored(areas, family, w.declarant);
      j.Open('{');
      j.Field("declarant", w.declarant);
      j.Field("name", w.name);
      j.Field("BASEPAT", w.taxable_base);
      j.Field("IMPOPAT", w.liquid_base);
      j.Field("CUOTAPAT", w.full_tax);
      j.Field("to_pay", w.to_pay);
      j.Field("PATOBLIG", st.patoblig);
      j.Field("PATIMPRES", st.patimpres);
      j.Close('}');
    }
    j.Close(']');
    j.Close('}');
  } else {
    j.Null();
  }
  j.Key("questions");
  j.Open('[');
  for (const auto& q : asked) j.Text(q);
  j.Close(']');
  j.Close('}');
  std::fputc('\n', out);
  std::fflush(out);
}

void Say(FILE* err, int family, std::u8string_view message) {
  std::fprintf(err, "declarix: familia %d:%s\n", family,
               std::string(reinterpret_cast<const char*>(message.data()), message.size()).c_str());
}

// Gives the family back: the mark cleared under the head record's lock.
Status Release(table::WorkAreas& areas, uint32_t head) {
  table::SleepPause pause;
  return store::GiveBackFamily(areas, head, pause, kLockSeconds);
}

}  // namespace

int FinishCommand(const std::string& data_dir, const std::vector<std::string>& args, FILE* out,
                  FILE* err) {
  Options o;
  if (!Parse(args, &o)) {
    std::fputs(kFinishUsage, err);
    return kExitUsage;
  }
  table::WorkAreas areas;
  Session s;
  s.data_dir = data_dir;
  s.areas = &areas;
  // MMEMDOS; the defaults stand without the file, not with a damaged one.
  if (const Status m = shell::LoadSettings(s); !m.ok() && !m.IsNotFound()) {
    std::fprintf(err, "declarix: %s\n", m.ToString().c_str());
    return kExitError;
  }
  areas.SetDeletedVisible(false);
  table::IndexReport report;
  Status st = store::OpenPermanentTables(data_dir, areas, &report);
  if (!st.ok()) {
    std::fprintf(err, "declarix: %s\n", st.ToString().c_str());
    return kExitError;
  }
  areas.Select(store::kAreaLista);
  table::Table* t = areas.Current();
  bool exists = false;
  st = store::FindFamily(areas, o.family, &exists);
  for (const std::string& note : store::RepairNotes(areas, &report))
    std::fprintf(err, "declarix: %s\n", cp850::ToUtf8(note).c_str());
  if (!st.ok()) {
    std::fprintf(err, "declarix: %s\n", cp850::ToUtf8(store::DamageText(st)).c_str());
    return kExitError;
  }
  if (!exists) {
    Say(err, o.family, u8" ¡ NO EXISTE !");
    return kExitRefused;
  }
  if (shell::ArchiveNumber(store::FieldText(*t, store::field::kRenimpres)) >= 1) {
    Say(err, o.family, u8" ¡ DECLARACION GUARDADA !");
    return kExitRefused;
  }
  // What the family allows, before anything is written.
  bool child_lines = false;
  std::string children[6];
  for (int n = 1; n <= 6; ++n) {
    children[n - 1] =
        store::FieldText(*t, store::lista::ChildLineField(n, store::lista::ChildLine::kCla));
    if (children[n - 1].find_first_not_of(' ') != std::string::npos) child_lines = true;
  }
  const std::string conyucla = store::FieldText(*t, "CONYUCLA");
  const std::string keys = FilingKeys(conyucla.empty() ? ' ' : conyucla[0], child_lines);
  if (keys.find(o.filing) == std::string::npos) {
    std::fprintf(err, "declarix: familia %d: no admite la declaracion %c (admite: %s)\n", o.family,
                 o.filing, keys.substr(0, keys.size() - 1).c_str());
    return kExitUsage;
  }
  if (store::StateCode(store::FieldText(*t, store::field::kEledeclar)) == store::kNotActivated) {
    Say(err, o.family, u8" ¡ RENTA SIN ACTIVAR !");
    return kExitError;
  }
  // The reservation, as a workstation takes it.
  const uint32_t head = t->RecNo();
  bool stale = false;
  st = store::TakeFamily(*t, &stale);
  if (st.IsLocked()) {
    Say(err, o.family, u8" ¡ DECLARACION RESERVADA !");
    return kExitRefused;
  }
  if (!st.ok()) {
    std::fprintf(err, "declarix: %s\n", st.ToString().c_str());
    return kExitError;
  }
  if (stale) Say(err, o.family, u8" ¡ RESERVA ANTERIOR LIBERADA !");
  s.MNUMERO = o.family;
  s.MREGISLIS = head;
  s.MNOMBRE = store::FieldText(*t, "DECLANOM");
  s.MMENUDECLA = shell::DeclarantKeys(conyucla == "+", children);

  CommandDialog ui(o);
  IncomeOutcome income;
  std::optional<WealthOutcome> wealth;
  st = FinishIncome(s, ui, &income);
  if (st.ok() && t->GoTo(head).ok() &&
      store::StateCode(store::FieldText(*t, store::field::kPatimpres)) != store::kNotActivated) {
    wealth.emplace();
    st = FinishWealth(s, ui, &*wealth);
  }
  // The summary is written out only once the family was given back and the
  // tables closed: a failure there is no finished return.
  char* summary = nullptr;
  size_t summary_size = 0;
  if (st.ok()) {
    FILE* buffer = open_memstream(&summary, &summary_size);
    if (!buffer) st = Status::IOError("finish: no memory for the summary");
    if (buffer) {
      PrintSummary(buffer, areas, o.family, income, wealth, ui.asked);
      std::fclose(buffer);
    }
  }
  Status released = Release(areas, head);
  if (st.ok()) st = released;
  Status closed = areas.CloseAll();
  if (st.ok()) st = closed;
  if (st.ok() && summary) std::fwrite(summary, 1, summary_size, out);
  std::free(summary);
  if (!st.ok()) {
    std::fprintf(err, "declarix: familia %d: %s\n", o.family, st.ToString().c_str());
    return kExitError;
  }
  return kExitOk;
}

}  // namespace declarix::office
