#include "shell/context.h"

#include <cmath>
#include <optional>
#include <variant>

#include "platform/os/file.h"

namespace declarix::shell {

using os::MemVar;

// ---- Shell ------------------------------------------------------------------

Shell::Shell(Session& session, console::Console& console)
    : s(session), con(console), gets(console, env) {
  // A date or number the form cannot accept beeps, as every refusal does.
  env.refuse = [this] { con.Beep(s.mem.MMEMAVISO.value_or("")); };
  SelectColorScheme(*this);
}

void SelectColorScheme(Shell& sh) {
  bool colour = sh.s.mem.MMEMCOLOR == "+" && sh.con.has_colors();
  console::ColorSet mono;
  console::ParseColorSet(kMonoColors, &mono);
  sh.colors.normal = sh.colors.window = sh.colors.banner = mono;
  if (colour) {
    console::ParseColorSet(kNormalColors, &sh.colors.normal);
    console::ParseColorSet(kWindowColors, &sh.colors.window);
    console::ParseColorSet(kBannerColors, &sh.colors.banner);
  }
  sh.con.SetMonochrome(!colour);
  sh.con.SetColor(sh.colors.normal);
}

// ---- Settings table ---------------------------------------------------------

namespace {

using Text = std::string Settings::*;
using OptText = std::optional<std::string> Settings::*;
using OptNumber = std::optional<int64_t> Settings::*;
using OptDate = std::optional<Date> Settings::*;
using Member = std::variant<Text, OptText, OptNumber, OptDate>;

struct SettingRow {
  const char* name;
  MemVar::Type type;
  Member member;
};

constexpr auto C = MemVar::Type::kChar;
constexpr auto N = MemVar::Type::kNumeric;
constexpr auto D = MemVar::Type::kDate;

// Every setting of RENMEMOR.MEM: name, type in the file, member.
constexpr SettingRow kSettings[] = {
    {"MMEMCOLOR", C, &Settings::MMEMCOLOR},
    {"MMEMDOS", C, &Settings::MMEMDOS},
    {"MMEMIMPRE", C, &Settings::MMEMIMPRE},
    {"MMEMFACTUR", C, &Settings::MMEMFACTUR},
    {"MMEMREFER", C, &Settings::MMEMREFER},
    {"MMEMSOLO1", C, &Settings::MMEMSOLO1},
    {"MMEMCOPIA", C, &Settings::MMEMCOPIA},
    {"MMEMLENGU", C, &Settings::MMEMLENGU},
    {"MMEMIMPWIN", C, &Settings::MMEMIMPWIN},
    {"MMEMDIRWIN", C, &Settings::MMEMDIRWIN},
    {"MMEMPUERTO", C, &Settings::MMEMPUERTO},
    {"MMEMPDFDIR", C, &Settings::MMEMPDFDIR},
    {"MMEMPDFVER", C, &Settings::MMEMPDFVER},
    {"MMEMHACI", C, &Settings::MMEMHACI},
    {"MMEMDIRANT", C, &Settings::MMEMDIRANT},
    {"MMEMABANDO", C, &Settings::MMEMABANDO},
    {"MMEMCONFIR", C, &Settings::MMEMCONFIR},
    {"MMEMAVISO", C, &Settings::MMEMAVISO},
    {"MMEMPAGINA", N, &Settings::MMEMPAGINA},
    {"MMEMCURSOR", N, &Settings::MMEMCURSOR},
    {"MMEMDISTRI", C, &Settings::MMEMDISTRI},
    {"MMEMCABE", C, &Settings::MMEMCABE},
    {"MMEMCABFAC", C, &Settings::MMEMCABFAC},
    {"MMEMFECHA", D, &Settings::MMEMFECHA},
    {"MMEMIVA", N, &Settings::MMEMIVA},
    {"MMEMNUMERO", N, &Settings::MMEMNUMERO},
    {"MMEMRET", N, &Settings::MMEMRET},
    {"MMEMLINEA1", C, &Settings::MMEMLINEA1},
    {"MMEMLINEA2", C, &Settings::MMEMLINEA2},
    {"MMEMLINEA3", C, &Settings::MMEMLINEA3},
    {"MMEMLINEA4", C, &Settings::MMEMLINEA4},
    {"MMEMLINEA5", C, &Settings::MMEMLINEA5},
    {"MMEMLINEA6", C, &Settings::MMEMLINEA6},
    {"MMEMLUGAR", C, &Settings::MMEMLUGAR},
    {"MMEMSIM", C, &Settings::MMEMSIM},
    {"MMEMSIMPEG", C, &Settings::MMEMSIMPEG},
    {"MMEM1BLO1", C, &Settings::MMEM1BLO1},
    {"MMEM2BLO1", C, &Settings::MMEM2BLO1},
    {"MMEM1PAT1", C, &Settings::MMEM1PAT1},
    {"MMEMIMPOR", C, &Settings::MMEMIMPOR},
};

// The member's type must be the type the row names: checked once here.
constexpr bool RowTypesAgree() {
  for (const SettingRow& r : kSettings) {
    bool text = std::holds_alternative<Text>(r.member) || std::holds_alternative<OptText>(r.member);
    if (text != (r.type == C)) return false;
    if (std::holds_alternative<OptNumber>(r.member) != (r.type == N)) return false;
    if (std::holds_alternative<OptDate>(r.member) != (r.type == D)) return false;
  }
  return true;
}
static_assert(RowTypesAgree(), "a settings row names a type its member does not have");

// Largest whole number a .MEM double holds exactly.
constexpr double kMaxWhole = 9007199254740992.0;  // 2^53

}  // namespace

std::vector<MemVar> SettingsToMem(const Settings& settings) {
  std::vector<MemVar> vars;
  for (const SettingRow& r : kSettings) {
    if (auto m = std::get_if<Text>(&r.member)) {
      vars.push_back(MemVar::Char(r.name, settings.*(*m)));
    } else if (auto m = std::get_if<OptText>(&r.member)) {
      if ((settings.*(*m)).has_value()) vars.push_back(MemVar::Char(r.name, *(settings.*(*m))));
    } else if (auto m = std::get_if<OptNumber>(&r.member)) {
      if ((settings.*(*m)).has_value())
        vars.push_back(MemVar::Numeric(r.name, static_cast<double>(*(settings.*(*m)))));
    } else if (auto m = std::get_if<OptDate>(&r.member)) {
      if ((settings.*(*m)).has_value()) vars.push_back(MemVar::DateVar(r.name, *(settings.*(*m))));
    }
  }
  return vars;
}

Status SettingsFromMem(const std::vector<MemVar>& vars, Settings* settings) {
  Settings next = *settings;
  for (const MemVar& v : vars) {
    const SettingRow* row = nullptr;
    for (const SettingRow& r : kSettings)
      if (v.name == r.name) row = &r;
    if (row == nullptr) continue;
    if (v.type != row->type)
      return Status::Corruption(v.name + ": type " + static_cast<char>(v.type) + " in the file, " +
                                static_cast<char>(row->type) + " expected");
    if (auto m = std::get_if<Text>(&row->member)) {
      next.*(*m) = v.text;
    } else if (auto m = std::get_if<OptText>(&row->member)) {
      next.*(*m) = v.text;
    } else if (auto m = std::get_if<OptNumber>(&row->member)) {
      if (v.number != std::floor(v.number) || std::fabs(v.number) > kMaxWhole)
        return Status::Corruption(v.name + ": " + std::to_string(v.number) +
                                  " is not a whole number");
      next.*(*m) = static_cast<int64_t>(v.number);
    } else if (auto m = std::get_if<OptDate>(&row->member)) {
      next.*(*m) = v.date;
    }
  }
  *settings = std::move(next);
  return Status::OK();
}

Status SaveSettings(const Settings& settings, const std::string& path) {
  return os::SaveMem(path, SettingsToMem(settings));
}

Status LoadSettings(const std::string& path, Settings* settings) {
  std::vector<MemVar> vars;
  Status st = os::LoadMem(path, &vars);
  if (!st.ok()) return st;
  st = SettingsFromMem(vars, settings);
  if (!st.ok()) return Status::Corruption(path + ": " + st.message());
  return st;
}

Status SaveSettings(const Session& s) {
  return SaveSettings(s.mem, os::JoinPath(s.data_dir, kSettingsFile));
}

Status LoadSettings(Session& s) {
  return LoadSettings(os::JoinPath(s.data_dir, kSettingsFile), &s.mem);
}

}  // namespace declarix::shell
