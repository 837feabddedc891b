#include "platform/os/memfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/os/file.h"

namespace declarix::os {
namespace {

// One entry built byte by byte, as the format table describes it.
std::string Entry(const std::string& name, uint8_t type, uint8_t b16, uint8_t b17,
                  const std::string& value) {
  std::string h(32, '\0');
  std::memcpy(h.data(), name.data(), name.size());
  h[11] = static_cast<char>(type);
  h[16] = static_cast<char>(b16);
  h[17] = static_cast<char>(b17);
  return h + value;
}

std::string Double(double v) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &v, 8);  // the test machine is little-endian
  return s;
}

class MemFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("dx_mem_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(MemFileTest, EncodesTheFileLayoutByteForByte) {
  std::vector<MemVar> vars = {
      MemVar::Char("MMEMCOLOR", "+"),
      MemVar::Numeric("MMEMPAGINA", 72),
      MemVar::DateVar("MMEMFECHA", Date::FromYmd(2018, 1, 1)),
      MemVar::Logical("MFLAG", true),
  };
  std::string got;
  ASSERT_TRUE(EncodeMem(vars, &got).ok());
  std::string want = Entry("MMEMCOLOR", 0xC3, 2, 0, std::string("+\0", 2)) +
                     Entry("MMEMPAGINA", 0xCE, 10, 0, Double(72)) +
                     Entry("MMEMFECHA", 0xC4, 1, 0, Double(2458120)) +
                     Entry("MFLAG", 0xCC, 1, 0, std::string(1, '\x01')) + "\x1A";
  EXPECT_EQ(got, want);
}

TEST_F(MemFileTest, EveryTypeRoundTripsThroughAFile) {
  std::string long_text(300, 'x');  // length above 255 uses byte 17
  long_text += "\xA4\xB0";          // code page 850 bytes pass unchanged
  std::vector<MemVar> vars = {
      MemVar::Char("MMEMAVISO", "\a"),
      MemVar::Char("MMEMDISTRI", ""),
      MemVar::Char("MMEMCABE", long_text),
      MemVar::Numeric("MMEMIVA", 21),
      MemVar::Numeric("MMEMRET", -15.25, 2),
      MemVar::DateVar("MMEMFECHA", Date::FromYmd(2018, 12, 31)),
      MemVar::DateVar("MVACIA", Date()),
      MemVar::Logical("MSI", true),
      MemVar::Logical("MNO", false),
  };
  const std::string path = Path("RENMEMOR.MEM");
  ASSERT_TRUE(SaveMem(path, vars).ok());
  std::vector<MemVar> back;
  Status s = LoadMem(path, &back);
  ASSERT_TRUE(s.ok()) << s.ToString();
  ASSERT_EQ(back.size(), vars.size());
  for (size_t i = 0; i < vars.size(); ++i) {
    SCOPED_TRACE(vars[i].name);
    EXPECT_EQ(back[i].name, vars[i].name);
    EXPECT_EQ(back[i].type, vars[i].type);
    EXPECT_EQ(back[i].text, vars[i].text);
    EXPECT_EQ(back[i].number, vars[i].number);
    EXPECT_EQ(back[i].date, vars[i].date);
    EXPECT_EQ(back[i].logical, vars[i].logical);
  }
  EXPECT_FALSE(FileExists(path + ".tmp~"));
}

TEST_F(MemFileTest, ReadsPlainTypeLettersAndFilesWithoutTheEndByte) {
  std::string bytes = Entry("mmemcolor", 'C', 2, 0, std::string("-\0", 2)) +
                      Entry("MMEMCURSOR", 'N', 10, 0, Double(3));
  std::vector<MemVar> vars;
  ASSERT_TRUE(DecodeMem(bytes, &vars).ok());
  ASSERT_EQ(vars.size(), 2u);
  EXPECT_EQ(vars[0].name, "MMEMCOLOR");
  EXPECT_EQ(vars[0].text, "-");
  EXPECT_EQ(vars[1].number, 3);
  // Bytes after the end mark are not read.
  ASSERT_TRUE(DecodeMem(bytes + "\x1A" + "garbage", &vars).ok());
  EXPECT_EQ(vars.size(), 2u);
}

TEST_F(MemFileTest, DamagedFilesAreCorruptionAndGiveNothing) {
  const std::string good = Entry("MMEMCOLOR", 0xC3, 2, 0, std::string("+\0", 2));
  std::string no_nul_name = Entry("MMEMCOLOR", 0xC3, 2, 0, std::string("+\0", 2));
  std::memset(no_nul_name.data(), 'A', 11);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated header", good + std::string(20, 'A')},
      {"truncated text", good.substr(0, good.size() - 1)},
      {"truncated number", Entry("MMEMIVA", 0xCE, 10, 0, Double(21).substr(0, 5))},
      {"bad type byte", Entry("MMEMIVA", 0xD8, 10, 0, Double(21))},
      {"text length past the end", Entry("MMEMCABE", 0xC3, 0x10, 0x01, "abc") + "\x1A"},
      {"text without final NUL", Entry("MMEMCOLOR", 0xC3, 2, 0, "+-") + "\x1A"},
      {"zero text length", Entry("MMEMCOLOR", 0xC3, 0, 0, "") + "\x1A"},
      {"name not NUL-terminated", no_nul_name + "\x1A"},
      {"empty name", Entry("", 0xC3, 2, 0, std::string("+\0", 2))},
      {"date not a day number", Entry("MMEMFECHA", 0xC4, 1, 0, Double(2458120.5))},
      {"number not finite", Entry("MMEMIVA", 0xCE, 10, 0, Double(1.0 / 0.0))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A good entry first: nothing of it may come back.
    const std::string path = Path("DAMAGED.MEM");
    ASSERT_TRUE(WriteWholeFile(path, good + c.bytes).ok());
    std::vector<MemVar> vars = {MemVar::Char("LEFTOVER", "x")};
    Status s = LoadMem(path, &vars);
    EXPECT_TRUE(s.IsCorruption()) << s.ToString();
    EXPECT_NE(s.message().find("DAMAGED.MEM"), std::string::npos) << s.message();
    EXPECT_TRUE(vars.empty());
  }
}

TEST_F(MemFileTest, MissingFileIsNotFound) {
  std::vector<MemVar> vars;
  EXPECT_TRUE(LoadMem(Path("NOFILE.MEM"), &vars).IsNotFound());
}

TEST_F(MemFileTest, BadVariablesAreRefusedAndTheOldFileStays) {
  const std::string path = Path("RENMEMOR.MEM");
  ASSERT_TRUE(SaveMem(path, {MemVar::Char("MMEMCOLOR", "+")}).ok());
  std::string before;
  ASSERT_TRUE(ReadWholeFile(path, &before).ok());
  const std::vector<std::vector<MemVar>> bad = {
      {MemVar::Char("MMEMDEMASIADO", "x")},  // 13 characters
      {MemVar::Char("", "x")},
      {MemVar::Char("M-X", "x")},
      {MemVar::Char("MTEXTO", std::string("a\0b", 3))},
      {MemVar::Char("MTEXTO", std::string(65535, 'a'))},
      {MemVar::Numeric("MNUM", 0.0 / 0.0)},
  };
  for (const auto& vars : bad) {
    EXPECT_TRUE(SaveMem(path, vars).IsInvalidArgument()) << vars[0].name;
  }
  std::string after;
  ASSERT_TRUE(ReadWholeFile(path, &after).ok());
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace declarix::os
