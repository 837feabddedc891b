// Every text the program shows is code page 850. The readable sources of
// the delivered texts are UTF-8 and must hold only characters code page 850
// has; a string literal of the program with a letter outside ASCII must be
// a u8 literal turned into code page 850 (u8"…"_cp or Cp850(u8"…")): a
// plain literal would put UTF-8 bytes on the screen ("C├│digo"). A file
// whose texts go to the terminal says so in its first lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/cp850.h"

namespace declarix {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Plain (not u8) string literals holding a byte outside ASCII, as
// "file:line: literal". Comments and character literals are passed over.
std::vector<std::string> PlainNonAsciiLiterals(const fs::path& file, const std::string& text) {
  std::vector<std::string> found;
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\n') ++i;
      ++line;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      for (i += 2; i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/'); ++i)
        if (text[i] == '\n') ++line;
      ++i;
    } else if (c == '\'') {
      for (++i; i < text.size() && text[i] != '\''; ++i)
        if (text[i] == '\\') ++i;
    } else if (c == '"') {
      const bool u8 = i >= 2 && text.compare(i - 2, 2, "u8") == 0;
      const bool raw = i >= 1 && text[i - 1] == 'R';
      size_t start = i;
      bool non_ascii = false;
      if (raw) {
        const size_t open = text.find('(', i);
        const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
        const size_t end = text.find(close, open);
        for (size_t k = open; k < end; ++k) {
          non_ascii |= static_cast<unsigned char>(text[k]) >= 0x80;
          if (text[k] == '\n') ++line;
        }
        i = end + close.size() - 1;
      } else {
        for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
          if (text[i] == '\\') ++i;
          else non_ascii |= static_cast<unsigned char>(text[i]) >= 0x80;
        }
      }
      if (non_ascii && !u8)
        found.push_back(file.string() + ":" + std::to_string(line) + ": " +
                        text.substr(start, std::min<size_t>(i - start + 1, 60)));
    }
  }
  return found;
}

TEST(TextsCp850, ProgramLiteralsWithLettersOutsideAsciiAreConverted) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(DX_SOURCE_DIR) / "src")) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string text = Slurp(e.path());
    if (text.substr(0, 400).find("go to the terminal as UTF-8") != std::string::npos) continue;
    for (auto& f : PlainNonAsciiLiterals(e.path(), text)) found.push_back(f);
  }
  EXPECT_TRUE(found.empty()) << [&] {
    std::string all;
    for (const auto& f : found) all += f + "\n";
    return all;
  }();
}

TEST(TextsCp850, TheScannerFindsAPlainLiteral) {
  const std::string sample =
      "// Código in a comment\n"
      "auto a = u8\"Código\"_cp;\n"
      "auto b = help(\"Blanco o Código\");\n"
      "char c = 'x';\n";
  auto found = PlainNonAsciiLiterals("sample.cpp", sample);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].substr(0, 13), "sample.cpp:3:");
}

TEST(TextsCp850, DeliveredTextSourcesHoldOnlyCodePage850) {
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(DX_SOURCE_DIR) / "data")) {
    if (!e.is_regular_file() || e.path().extension() != ".txt") continue;
    ++files;
    std::istringstream in(Slurp(e.path()));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      bool lossless = true;
      cp850::FromUtf8(line, '?', &lossless);
      EXPECT_TRUE(lossless) << e.path() << ":" << n << ": " << line;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace declarix
