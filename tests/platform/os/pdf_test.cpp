// The PDF writer, read back by an independent reader (pdftotext and
// pdfinfo of poppler-utils): pages, lines in their places, and the letters
// of code page 850 that a Spanish office prints.
#include "platform/os/pdf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "support/tempdir.h"

namespace declarix::os {
namespace {

using declarix::testing::TempDir;

// The standard output of a reader run on `path`.
std::string ToolOutput(const std::string& tool, const std::string& path) {
  const std::string cmd = tool + " '" + path + "' 2>/dev/null";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

int Pages(const std::string& path) {
  const std::string info = ToolOutput("pdfinfo", path);
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    if (!l.empty() && l != "\f") out.push_back(l);
  }
  return out;
}

// Runs of blanks as one: the reader places words by their position, not
// by counting blanks.
std::string Collapsed(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(Pdf, LettersOfTheCodePageBecomeWinAnsi) {
  struct Case {
    const char8_t* text;
    const char* winansi;
  };
  const Case cases[] = {
      {u8"Ñ", "\xD1"}, {u8"ñ", "\xF1"}, {u8"Ç", "\xC7"}, {u8"ç", "\xE7"}, {u8"á", "\xE1"},
      {u8"É", "\xC9"}, {u8"ü", "\xFC"}, {u8"¿", "\xBF"}, {u8"¡", "\xA1"}, {u8"ª", "\xAA"},
      {u8"º", "\xBA"}, {u8"─", "-"},    {u8"│", "|"},    {u8"┌", "+"},    {u8"█", "#"},
      {u8"░", " "},    {u8"A", "A"},
  };
  for (const Case& c : cases) {
    const std::string cp = cp850::FromUtf8(reinterpret_cast<const char*>(c.text));
    ASSERT_EQ(cp.size(), 1u) << reinterpret_cast<const char*>(c.text);
    EXPECT_EQ(static_cast<char>(PdfByte(static_cast<uint8_t>(cp[0]))), c.winansi[0])
        << reinterpret_cast<const char*>(c.text);
  }
  EXPECT_EQ(PdfByte('\x07'), ' ');
}

TEST(Pdf, OnePageEachWithItsLinesAndLetters) {
  TempDir dir;
  const std::string path = dir.File("doc.pdf");
  const std::string name = cp850::FromUtf8("MUÑOZ IBÁÑEZ JOSÉ  CALLE DEL CAÑO  Ç ¿ ¡ ª º");
  std::vector<TextPage> pages = {
      {"PAGINA UNO", "", "   " + name, "1,234.56"},
      {},  // an empty printed page is still a page
      {"PAGINA TRES"},
  };
  ASSERT_TRUE(WriteTextPdf(path, pages, 66, "DOC").ok());
  EXPECT_FALSE(FileExists(path + ".tmp~"));
  ASSERT_EQ(Pages(path), 3);
  const std::vector<std::string> first = Lines(ToolOutput("pdftotext -layout -f 1 -l 1", path + "' '-"));
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0], "PAGINA UNO");
  EXPECT_EQ(Collapsed(first[1]),
            reinterpret_cast<const char*>(u8"MUÑOZ IBÁÑEZ JOSÉ CALLE DEL CAÑO Ç ¿ ¡ ª º"));
  EXPECT_EQ(first[2], "1,234.56");
  EXPECT_TRUE(Lines(ToolOutput("pdftotext -layout -f 2 -l 2", path + "' '-")).empty());
  EXPECT_EQ(Lines(ToolOutput("pdftotext -layout -f 3 -l 3", path + "' '-")),
            std::vector<std::string>{"PAGINA TRES"});
}

// The page length of the settings: 66 lines fill one page, the 67th goes
// on to the next; the last line of a full page is still on the paper.
TEST(Pdf, PageLengthDecidesWhereAPageEnds) {
  TempDir dir;
  for (int length : {66, 72}) {
    TextPage page;
    for (int i = 1; i <= length + 1; ++i) page.push_back("LINEA " + std::to_string(i));
    const std::string path = dir.File("len" + std::to_string(length) + ".pdf");
    ASSERT_TRUE(WriteTextPdf(path, {page}, length, "L").ok());
    EXPECT_EQ(Pages(path), 2) << length;
    const auto one = Lines(ToolOutput("pdftotext -layout -f 1 -l 1", path + "' '-"));
    ASSERT_EQ(static_cast<int>(one.size()), length);
    EXPECT_EQ(one.back(), "LINEA " + std::to_string(length));
    EXPECT_EQ(Lines(ToolOutput("pdftotext -layout -f 2 -l 2", path + "' '-")),
              std::vector<std::string>{"LINEA " + std::to_string(length + 1)});
  }
}

TEST(Pdf, UnwritableFolderIsAnErrorAndLeavesNothing) {
  TempDir dir;
  const std::string path = dir.File("no-such-folder/doc.pdf");
  const Status s = WriteTextPdf(path, {{"X"}}, 66, "X");
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(FileExists(path));
}

}  // namespace
}  // namespace declarix::os
