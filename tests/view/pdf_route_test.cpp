// The PDF route of printed output: the income viewer's pages printed into a
// PDF file and read back with pdftotext (poppler-utils), page by page
// against the text route of the same run; the printer stream cut into
// pages; the file's name and folder; the external program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "view/entravis.h"
#include "view/print_route.h"
#include "view/view_fixture.h"

namespace declarix::view {
namespace {

using namespace money_literals;
using console::CharKey;

std::string ToolOutput(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// A line as both routes can show it: the letters the text route keeps
// (plain characters and ñ Ñ Ç ç á é í ó ú), accented capitals as their
// plain letter (as the text route writes them), any other character a
// blank, line-drawing dashes dropped, blanks collapsed.
std::string Comparable(const std::string& utf8) {
  static const std::u32string kKept = U"ñÑÇçáéíóú";
  std::string out;
  bool blank = true;
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const size_t n = cp850::DecodeUtf8(std::string_view(utf8).substr(i), &cp);
    i += n ? n : 1;
    if (cp == '-') continue;
    static const std::u32string kCapitals = U"ÁÀÂÄÉÈÊËÍÌÎÏÓÒÔÖÚÙÛÜ";
    static const char kPlain[] = "AAAAEEEEIIIIOOOOUUUU";
    if (const size_t at = kCapitals.find(cp); at != std::u32string::npos) cp = kPlain[at];
    const bool keep = (cp > ' ' && cp < 0x7F) || kKept.find(cp) != std::u32string::npos;
    if (!keep) {
      if (!blank) out += ' ';
      blank = true;
      continue;
    }
    cp850::AppendUtf8(cp, &out);
    blank = false;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<std::string> NonBlank(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    const std::string c = Comparable(l);
    if (!c.empty()) out.push_back(c);
  }
  return out;
}

class PdfRoute : public testing::ViewerTest {
 protected:
  // A joint return of a couple whose names carry Ñ and accents.
  void Family() {
    Person(7, 0,
           {{"ELEDECLAR", "C"}, {"TIPDECLAR", "O"}, {"CONYUCLA", "+"},
            {"DECLANOM", cp850::FromUtf8("MUÑOZ IBÁÑEZ JOSÉ")}, {"DECLADNI", " 12345678Z"},
            {"CONYUNOM", cp850::FromUtf8("GARÇÓN PEÑA MARÍA")}, {"CONYUDNI", " 50000000R"},
            {"REGIMMAT", "G"}, {"PERIODO", "20181231"}, {"DECLANAC", "19700510"},
            {"CONYUNAC", "19720301"}},
           {{"COMUNIDAD", 1}, {"DIAS", 365}});
    Person(7, 1, {{"DECLANOM", cp850::FromUtf8("MUÑOZ IBÁÑEZ JOSÉ")}, {"TIPDECLAR", "O"},
                  {"DECLANAC", "19700510"}, {"ELEDECLAR", "C"}},
           {{"COMUNIDAD", 1}});
    Person(7, 2, {{"DECLANOM", cp850::FromUtf8("GARÇÓN PEÑA MARÍA")}, {"TIPDECLAR", "O"},
                  {"DECLANAC", "19720301"}, {"ELEDECLAR", "C"}},
           {{"COMUNIDAD", 1}});
    Item(7, 1, "A ", {{4, 30000.00_eur}, {2, 4500.00_eur}, {10, 1905.00_eur}}, "PANADERIA");
    Item(7, 2, "A ", {{4, 12000.00_eur}, {2, 600.00_eur}, {10, 762.00_eur}}, "HOSPITAL");
    Item(7, 0, "C1", {{8, 801.00_eur}, {1, 152.19_eur}}, "DEPOSITO");
  }
  std::string Script(const std::string& body) {
    const std::string path = dir() + "/../visor-pdf-" + std::to_string(::getpid());
    EXPECT_TRUE(os::WriteWholeFile(path, "#!/bin/sh\n" + body + "\n").ok());
    EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
    script_ = path;
    return path;
  }
  void TearDown() override {
    if (!script_.empty()) EXPECT_TRUE(os::RemoveFile(script_).ok());
    testing::ViewerTest::TearDown();
  }
  std::string script_;
};

// The pages of the text route: the lines between the separators, read as
// the external program reads them (Windows-1252).
std::vector<std::vector<std::string>> TextPages(const std::string& bytes) {
  std::vector<std::vector<std::string>> pages(1);
  size_t start = 0;
  for (size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2) {
    const std::string line = bytes.substr(start, pos - start);
    if (line == kSeparator79) {
      pages.emplace_back();
      continue;
    }
    std::string utf8;
    for (unsigned char c : line) cp850::AppendUtf8(c, &utf8);  // Latin-1 = 1252 for these
    pages.back().push_back(utf8);
  }
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

TEST_F(PdfRoute, ViewerPagesEqualTheTextRouteLinesPageByPage) {
  Family();
  ChooseFamily(7);
  s().mem.MMEMIMPWIN = "+";
  s().mem.MMEMDIRWIN = Script("exit 0");
  View({CharKey('+'), CharKey('0'), CharKey('0')});
  std::string text;
  ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(dir(), kVisrentaFile), &text).ok());
  const auto text_pages = TextPages(text);
  ASSERT_GE(text_pages.size(), 3u);

  s().mem.MMEMIMPWIN = "P";
  s().mem.MMEMPDFDIR = dir() + "/PDF";
  s().mem.MMEMPDFVER = "-";
  View({CharKey('+'), CharKey('0'), CharKey('0')});
  const std::string pdf = dir() + "/PDF/VISRENTA-007.pdf";
  ASSERT_TRUE(os::FileExists(pdf));
  const std::string info = ToolOutput("pdfinfo '" + pdf + "'");
  const size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(std::atoi(info.c_str() + at + 6), static_cast<int>(text_pages.size()));

  for (size_t p = 0; p < text_pages.size(); ++p) {
    const std::string n = std::to_string(p + 1);
    std::vector<std::string> lines;
    std::istringstream in(ToolOutput("pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' -"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(NonBlank(lines), NonBlank(text_pages[p])) << "page " << n;
  }
  // The letters the text route has to drop are in the PDF as they are.
  const std::string all = ToolOutput("pdftotext -layout '" + pdf + "' -");
  EXPECT_NE(all.find(reinterpret_cast<const char*>(u8"MUÑOZ IBÁÑEZ JOSÉ")), std::string::npos) << all;
  EXPECT_NE(all.find(reinterpret_cast<const char*>(u8"GARÇÓN PEÑA MARÍA")), std::string::npos);
  EXPECT_NE(all.find(reinterpret_cast<const char*>(u8"Mínimo")), std::string::npos);
  EXPECT_FALSE(os::FileExists(os::JoinPath(dir(), "VISRENTA.pdf")));
}

TEST_F(PdfRoute, ExternalProgramOpensThePdfWhenTheSettingsSaySo) {
  Family();
  ChooseFamily(7);
  const std::string seen = dir() + "/../visto-pdf-" + std::to_string(::getpid());
  s().mem.MMEMIMPWIN = "P";
  s().mem.MMEMPDFDIR = dir() + "/PDF";
  s().mem.MMEMPDFVER = "+";
  s().mem.MMEMDIRWIN = Script("echo \"$#:$1:$(pwd)\" > " + seen) + "   ";
  View({CharKey('+'), CharKey('1'), console::key::kEnter});
  std::string ran;
  ASSERT_TRUE(os::ReadWholeFile(seen, &ran).ok());
  EXPECT_TRUE(os::RemoveFile(seen).ok());
  char real[4096];
  ASSERT_NE(::realpath((dir() + "/PDF").c_str(), real), nullptr);
  EXPECT_EQ(ran, "1:VISRENTA-007.pdf:" + std::string(real) + "\n");
}

TEST(PrintedPages, TheStreamIsCutAtEachFormFeed) {
  const auto pages = PrintedPages("\x1B" "C\x42" "UNO\r\n\r\n  DOS\fTRES\r\n\f");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], (std::vector<std::string>{"UNO", "", "  DOS"}));
  EXPECT_EQ(pages[1], (std::vector<std::string>{"TRES"}));
  // Without the page-length command and without a last form feed.
  EXPECT_EQ(PrintedPages("A\r\nB"), (std::vector<os::TextPage>{{"A", "B"}}));
  EXPECT_TRUE(PrintedPages("").empty());
  // Printer commands take no room on paper.
  EXPECT_EQ(PrintedPages("  \x0F\x0ETITULO\x12\x14 X\r\n\x1B" "E" "B"),
            (std::vector<os::TextPage>{{"  TITULO X", "B"}}));
}

TEST(PdfNames, FolderAndFileOfTheSettings) {
  Session s;
  s.root_dir = "/srv/office";
  EXPECT_EQ(PdfFolder(s), "/srv/office/PDF");
  s.mem.MMEMPDFDIR = "  INFORMES  ";
  EXPECT_EQ(PdfFolder(s), "/srv/office/INFORMES");
  s.mem.MMEMPDFDIR = "/var/pdf";
  EXPECT_EQ(PdfFolder(s), "/var/pdf");
  EXPECT_EQ(PdfFileName("VISRENTA.TXT", 7), "VISRENTA-007.pdf");
  EXPECT_EQ(PdfFileName("LISPENDI.TXT", 0), "LISPENDI.pdf");
}

}  // namespace
}  // namespace declarix::view
