// Settings saved to and loaded from RENMEMOR.MEM.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/file.h"
#include "platform/os/memfile.h"
#include "shell/context.h"

namespace declarix::shell {
namespace {

using os::MemVar;

class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("dx_settings_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    s_.data_dir = dir_.string();
    path_ = os::JoinPath(s_.data_dir, kSettingsFile);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Every setting with a value different from its default.
  static Settings AllSet() {
    Settings m;
    m.MMEMCOLOR = "+";
    m.MMEMDOS = "-";
    m.MMEMIMPRE = "-";
    m.MMEMFACTUR = "+";
    m.MMEMREFER = "-";
    m.MMEMSOLO1 = "+";
    m.MMEMCOPIA = "+";
    m.MMEMLENGU = "C";
    m.MMEMIMPWIN = "-";
    m.MMEMDIRWIN = "C:\\PROGRAMAS\\EDITOR";
    m.MMEMHACI = "+";
    m.MMEMDIRANT = "RENTA16";
    m.MMEMABANDO = "-";
    m.MMEMCONFIR = "+";
    m.MMEMAVISO = "\a";
    m.MMEMPAGINA = 72;
    m.MMEMCURSOR = 3;
    m.MMEMDISTRI = "ASESORIA \xA5" "A\xA5" "EZ";  // code page 850 bytes
    m.MMEMCABE = "+";
    m.MMEMCABFAC = "-";
    m.MMEMFECHA = Date::FromYmd(2019, 5, 31);
    m.MMEMIVA = 21;
    m.MMEMNUMERO = 1234;
    m.MMEMRET = 15;
    m.MMEMLINEA1 = "L1";
    m.MMEMLINEA2 = "L2";
    m.MMEMLINEA3 = "L3";
    m.MMEMLINEA4 = "L4";
    m.MMEMLINEA5 = "L5";
    m.MMEMLINEA6 = "L6";
    m.MMEMLUGAR = "MADRID";
    m.MMEMSIM = "x";
    m.MMEMSIMPEG = "y";
    m.MMEM1BLO1 = "z";
    m.MMEM2BLO1 = "w";
    m.MMEM1PAT1 = "v";
    m.MMEMIMPOR = "+";
    m.MMEMPUERTO = "/dev/usb/lp0";
    m.MMEMPDFDIR = "/srv/pdf";
    m.MMEMPDFVER = "+";
    return m;
  }
  // Settings compared through their file form (every member is in it).
  static std::vector<std::string> Describe(const Settings& m) {
    std::vector<std::string> out;
    for (const MemVar& v : SettingsToMem(m))
      out.push_back(v.name + "=" + static_cast<char>(v.type) + ":" + v.text + "|" +
                    std::to_string(v.number) + "|" + std::to_string(v.date.julian()));
    return out;
  }

  std::filesystem::path dir_;
  Session s_;
  std::string path_;
};

TEST_F(SettingsFileTest, EverySettingRoundTrips) {
  s_.mem = AllSet();
  ASSERT_TRUE(SaveSettings(s_).ok());
  std::vector<MemVar> vars;
  ASSERT_TRUE(os::LoadMem(path_, &vars).ok());
  EXPECT_EQ(vars.size(), 40u);  // every MMEM setting, each once
  Session fresh;
  fresh.data_dir = s_.data_dir;
  Status st = LoadSettings(fresh);
  ASSERT_TRUE(st.ok()) << st.ToString();
  EXPECT_EQ(Describe(fresh.mem), Describe(AllSet()));
  EXPECT_EQ(fresh.mem.MMEMFECHA, Date::FromYmd(2019, 5, 31));
  EXPECT_EQ(fresh.mem.MMEMPAGINA, 72);
}

TEST_F(SettingsFileTest, FileValuesGoOnTopOfTheDefaults) {
  ASSERT_TRUE(os::SaveMem(path_, {MemVar::Char("MMEMCOLOR", "+"), MemVar::Char("MMEMCONFIR", "-"),
                                  MemVar::Numeric("MMEMCURSOR", 2),
                                  MemVar::Char("MOTRA", "unknown names are ignored")})
                  .ok());
  ASSERT_TRUE(LoadSettings(s_).ok());
  EXPECT_EQ(s_.mem.MMEMCOLOR, "+");
  EXPECT_EQ(s_.mem.MMEMCONFIR, "-");
  EXPECT_EQ(s_.mem.MMEMCURSOR, 2);
  EXPECT_EQ(s_.mem.MMEMDOS, "+");  // default kept
  EXPECT_EQ(s_.mem.MMEMDIRWIN, Settings().MMEMDIRWIN);
  EXPECT_FALSE(s_.mem.MMEMAVISO.has_value());  // no default, not in the file
  // Settings without a value are not written.
  Settings defaults;
  for (const MemVar& v : SettingsToMem(defaults)) EXPECT_NE(v.name, "MMEMAVISO");
}

TEST_F(SettingsFileTest, BadFilesChangeNothing) {
  const std::vector<MemVar> good = {MemVar::Char("MMEMCOLOR", "+")};
  struct Case {
    const char* what;
    std::vector<MemVar> vars;  // written after a good entry
    std::string damage;        // or raw bytes appended to the file
  } cases[] = {
      {"text setting stored as a number", {MemVar::Numeric("MMEMDOS", 1)}, ""},
      {"number setting stored as text", {MemVar::Char("MMEMPAGINA", "72")}, ""},
      {"fraction in a whole-number setting", {MemVar::Numeric("MMEMIVA", 21.5)}, ""},
      {"date setting stored as logical", {MemVar::Logical("MMEMFECHA", true)}, ""},
      {"truncated entry", {}, std::string("MMEMDOS\0\0\0\0\xC3", 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MemVar> vars = good;
    vars.insert(vars.end(), c.vars.begin(), c.vars.end());
    std::string bytes;
    ASSERT_TRUE(os::EncodeMem(vars, &bytes).ok());
    if (!c.damage.empty()) bytes = bytes.substr(0, bytes.size() - 1) + c.damage;
    ASSERT_TRUE(os::WriteWholeFile(path_, bytes).ok());
    Session s;
    s.data_dir = s_.data_dir;
    Status st = LoadSettings(s);
    EXPECT_TRUE(st.IsCorruption()) << st.ToString();
    EXPECT_NE(st.message().find(kSettingsFile), std::string::npos) << st.message();
    EXPECT_EQ(Describe(s.mem), Describe(Settings()));  // not even MMEMCOLOR applied
  }
}

TEST_F(SettingsFileTest, MissingFileIsNotFoundAndKeepsTheDefaults) {
  Status st = LoadSettings(s_);
  EXPECT_TRUE(st.IsNotFound()) << st.ToString();
  EXPECT_EQ(Describe(s_.mem), Describe(Settings()));
}

}  // namespace
}  // namespace declarix::shell
