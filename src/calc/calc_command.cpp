#include "calc/calc_command.h"

#include <string_view>
#include <utility>

#include "base/command_line.h"
#include "calc/items.h"
#include "calc/renta.h"
#include "calc/slots.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "store/session.h"
#include "store/store.h"

namespace declarix::calc {

namespace {

constexpr int kExitMissing = kExitRefused;  // no such family or declarant

const char kCalcUsage[] =
    "uso: declarix [--data DIR] calc FAMILIA DECL [--mode SI|NO]\n"
    "  FAMILIA  numero de familia (1 a 998)\n"
    "  DECL     declarante (1 a 8), o 0 para la declaracion conjunta\n"
    "  --mode   SI (por omision): reducciones del calculo; NO: cifras guardadas al acabar\n";
const char kWealthUsage[] =
    "uso: declarix [--data DIR] calc-wealth FAMILIA DECL\n"
    "  FAMILIA  numero de familia (1 a 998)\n"
    "  DECL     declarante (1 a 8)\n";

int Usage(FILE* err, const char* text) {
  std::fputs(text, err);
  return kExitUsage;
}

struct Call {
  int family = 0;
  int declarant = 0;
  CalcMode mode = CalcMode::kVector;
};

bool ParseCall(const std::vector<std::string>& args, bool mode_allowed, int first_declarant,
               Call* call) {
  std::vector<std::string_view> positional;
  bool mode_seen = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--mode") {
      if (!mode_allowed || mode_seen || i + 1 >= args.size()) return false;
      const std::string& m = args[++i];
      if (m == "SI") {
        call->mode = CalcMode::kVector;
      } else if (m == "NO") {
        call->mode = CalcMode::kStored;
      } else {
        return false;
      }
      mode_seen = true;
    } else {
      positional.push_back(args[i]);
    }
  }
  return positional.size() == 2 && ParseNumber(positional[0], 3, 1, 998, &call->family) &&
         ParseNumber(positional[1], 1, first_declarant, 8, &call->declarant);
}

int Fail(FILE* err, const Status& s) {
  std::fprintf(err, "declarix: %s\n", s.ToString().c_str());
  return kExitError;
}

// Opens the tables and reads the family's records; on failure returns the
// exit status after writing the reason on `err`.
int Load(const std::string& data_dir, const Call& call, table::WorkAreas& areas, FamilyData* family,
         FILE* err) {
  Status st = OpenTablesForReading(data_dir, areas);
  if (!st.ok()) return Fail(err, st);
  for (const std::string& note : store::RepairNotes(areas))
    std::fprintf(err, "declarix: %s\n", cp850::ToUtf8(note).c_str());
  st = ReadFamilyRecords(areas, call.family, family);
  if (st.IsNotFound()) {
    std::fprintf(err, "declarix: no existe la familia %d\n", call.family);
    return kExitMissing;
  }
  if (!st.ok()) return Fail(err, st);
  if (call.declarant != 0 && family->Declarant(call.declarant) == nullptr) {
    std::fprintf(err, "declarix: no existe el declarante %d de la familia %d\n", call.declarant,
                 call.family);
    return kExitMissing;
  }
  return kExitOk;
}

template <size_t N>
void PrintArray(FILE* out, const char* name, const Slots<Money, N>& a, bool integers) {
  std::fprintf(out, "\"%s\":[", name);
  for (size_t i = 1; i <= N; ++i) {
    if (i > 1) std::fputc(',', out);
    if (integers) {
      // Flags and page marks hold whole numbers.
      std::fprintf(out, "%lld", static_cast<long long>(a[i].cents() / 100));
    } else {
      std::fputs(a[i].ToString().c_str(), out);
    }
  }
  std::fputc(']', out);
}

void PrintAmount(FILE* out, const char* name, Money m) {
  std::fprintf(out, "\"%s\":%s", name, m.ToString().c_str());
}

void PrintText(FILE* out, const char* name, const std::string& text) {
  std::fprintf(out, "\"%s\":\"", name);
  for (char c : text) {
    if (c == '"' || c == '\\') {
      std::fputc('\\', out);
      std::fputc(c, out);
    } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      std::fprintf(out, "\\u%04x", static_cast<unsigned char>(c));
    } else {
      std::fputc(c, out);
    }
  }
  std::fputc('"', out);
}

}  // namespace

int CalcCommand(const std::string& data_dir, const std::vector<std::string>& args, FILE* out,
                FILE* err) {
  Call call;
  if (!ParseCall(args, true, 0, &call)) return Usage(err, kCalcUsage);
  table::WorkAreas areas;
  FamilyData family;
  if (int rc = Load(data_dir, call, areas, &family, err); rc != kExitOk) return rc;
  Status st = ReadFamilyItems(areas, call.family, &family);
  if (!st.ok()) return Fail(err, st);

  Session s;
  s.data_dir = data_dir;
  s.areas = &areas;
  ComputeIncomeReturn(s, family, call.declarant, call.mode);

  std::fputc('{', out);
  PrintText(out, "MCLADEC", s.MCLADEC);
  std::fputc(',', out);
  PrintText(out, "MOBLDEC", s.MOBLDEC);
  std::fputc(',', out);
  PrintAmount(out, "MTIPMEDA", s.MTIPMEDA);
  std::fputc(',', out);
  PrintAmount(out, "MTIPMEDB", s.MTIPMEDB);
  std::fputc(',', out);
  PrintAmount(out, "MTIPMEDC", s.MTIPMEDC);
  std::fputc(',', out);
  PrintArray(out, "A_LIQUI", s.A_LIQUI, false);
  std::fputc(',', out);
  PrintArray(out, "A_PAGINA", s.A_PAGINA, true);
  std::fputc(',', out);
  PrintArray(out, "A_APARTADO", s.A_APARTADO, true);
  // The figures the viewer and the submission file show, as the
  // computation derived them.
  const IncomeFigures& f = s.figures;
  std::fputs(",\"figures\":{", out);
  bool first = true;
  for (const auto& [name, value] :
       {std::pair<const char*, Money>{"work_income", f.work_income},
        {"work_net", f.work_net},
        {"work_net_after_allowances", f.work_net_after_allowances},
        {"state_gross_general", f.state_gross_general},
        {"regional_gross_general", f.regional_gross_general},
        {"state_gross_savings", f.state_gross_savings},
        {"regional_gross_savings", f.regional_gross_savings},
        {"state_gross", f.state_gross},
        {"regional_gross", f.regional_gross},
        {"state_savings_rate", f.state_savings_rate},
        {"regional_savings_rate", f.regional_savings_rate},
        {"state_net_total", f.state_net_total},
        {"regional_net_total", f.regional_net_total},
        {"net_total", f.net_total},
        {"regional_share_deductions", f.regional_share_deductions},
        {"regional_share", f.regional_share}}) {
    if (!first) std::fputc(',', out);
    first = false;
    PrintAmount(out, name, value);
  }
  std::fputc(',', out);
  PrintArray(out, "view_pages", f.view_pages, true);
  std::fputs("}}\n", out);
  std::fflush(out);
  return kExitOk;
}

int CalcWealthCommand(const std::string& data_dir, const std::vector<std::string>& args, FILE* out,
                      FILE* err) {
  Call call;
  if (!ParseCall(args, false, 1, &call)) return Usage(err, kWealthUsage);
  table::WorkAreas areas;
  FamilyData family;
  if (int rc = Load(data_dir, call, areas, &family, err); rc != kExitOk) return rc;
  std::vector<WealthItem> items;
  Status st = ReadWealthReturnItems(areas, family, call.declarant, &items);
  if (!st.ok()) return Fail(err, st);

  Session s;
  s.data_dir = data_dir;
  s.areas = &areas;
  ComputeWealthReturn(s, family, call.declarant, items);

  std::fputc('{', out);
  PrintArray(out, "A_LIQUIPAT", s.A_LIQUIPAT, false);
  for (const auto& [name, value] : {std::pair<const char*, Money>{"MTOTBIE", s.MTOTBIE},
                                    {"MBASIMP", s.MBASIMP},
                                    {"MDEDGEN", s.MDEDGEN},
                                    {"MBASLIQ", s.MBASLIQ},
                                    {"MCUOINT", s.MCUOINT},
                                    {"MCUOING", s.MCUOING}}) {
    std::fputc(',', out);
    PrintAmount(out, name, value);
  }
  std::fputc(',', out);
  PrintText(out, "MOBLDEC", s.MOBLDEC);
  std::fputs("}\n", out);
  std::fflush(out);
  return kExitOk;
}

}  // namespace declarix::calc
