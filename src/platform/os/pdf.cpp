#include "platform/os/pdf.h"

#include <hpdf.h>

#include <algorithm>
#include <cstdio>

#include "platform/os/cp850.h"
#include "platform/os/file.h"

namespace declarix::os {

namespace {

// A4 in points, and the margins of the printable area.
constexpr float kPageWidth = 595.276f;
constexpr float kPageHeight = 841.89f;
constexpr float kMarginX = 36.0f;
constexpr float kMarginY = 30.0f;
// Courier advances 0.6 of the font size per character.
constexpr float kCourierAdvance = 0.6f;

struct Failure {
  HPDF_STATUS error = HPDF_OK;
  HPDF_STATUS detail = 0;
};

void OnError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
  auto* f = static_cast<Failure*>(user);
  if (f->error == HPDF_OK) {
    f->error = error;
    f->detail = detail;
  }
}

// The document owns every page and font; freed on every path.
class Document {
 public:
  explicit Document(Failure* f) : pdf_(HPDF_New(OnError, f)) {}
  ~Document() {
    if (pdf_) HPDF_Free(pdf_);
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  HPDF_Doc get() const { return pdf_; }

 private:
  HPDF_Doc pdf_;
};

std::string Hex(HPDF_STATUS v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(v));
  return buf;
}

}  // namespace

uint8_t PdfByte(uint8_t byte) {
  const char32_t cp = cp850::ToCodePoint(byte);
  if (cp < 0x20) return ' ';
  if (cp < 0x7F) return static_cast<uint8_t>(cp);
  if (cp >= 0xA0 && cp <= 0xFF) return static_cast<uint8_t>(cp);  // Latin-1 = WinAnsi there
  switch (cp) {
    case 0x0192: return 0x83;  // ƒ
    case 0x2500: case 0x2550: return '-';
    case 0x2502: case 0x2551: return '|';
    case 0x2588: case 0x2584: case 0x2580: return '#';
    case 0x2591: case 0x2592: case 0x2593: return ' ';
    default: break;
  }
  if (cp >= 0x2500 && cp <= 0x257F) return '+';  // corners and crossings
  return '?';
}

Status WriteTextPdf(const std::string& path, const std::vector<TextPage>& pages, int page_lines,
                    const std::string& title) {
  page_lines = std::max(page_lines, 20);
  Failure failure;
  Document doc(&failure);
  HPDF_Doc pdf = doc.get();
  if (!pdf) return Status::IOError(path + ": cannot start the PDF document");
  HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  std::string info;
  for (char c : title) info += static_cast<char>(PdfByte(static_cast<uint8_t>(c)));
  HPDF_SetInfoAttr(pdf, HPDF_INFO_TITLE, info.c_str());
  HPDF_SetInfoAttr(pdf, HPDF_INFO_CREATOR, "declarix");
  HPDF_Font font = HPDF_GetFont(pdf, "Courier", "WinAnsiEncoding");

  // The widest line decides the font size, never above 10 points nor
  // above the line height.
  size_t widest = 80;
  for (const auto& p : pages)
    for (const auto& l : p) widest = std::max(widest, l.size());
  const float line_height = (kPageHeight - 2 * kMarginY) / static_cast<float>(page_lines);
  const float size = std::min({10.0f, line_height,
                               (kPageWidth - 2 * kMarginX) / (kCourierAdvance * widest)});

  auto new_page = [&]() {
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetWidth(page, kPageWidth);
    HPDF_Page_SetHeight(page, kPageHeight);
    HPDF_Page_SetFontAndSize(page, font, size);
    return page;
  };
  for (const TextPage& lines : pages) {
    size_t first = 0;
    do {
      HPDF_Page page = new_page();
      const size_t last = std::min(lines.size(), first + static_cast<size_t>(page_lines));
      for (size_t i = first; i < last; ++i) {
        std::string text;
        for (char c : lines[i]) text += static_cast<char>(PdfByte(static_cast<uint8_t>(c)));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text.empty()) continue;
        const float y = kPageHeight - kMarginY - line_height * static_cast<float>(i - first + 1) +
                        (line_height - size) / 2;
        HPDF_Page_BeginText(page);
        HPDF_Page_TextOut(page, kMarginX, y, text.c_str());
        HPDF_Page_EndText(page);
      }
      first = last;
    } while (first < lines.size());
  }
  if (pages.empty()) new_page();
  if (failure.error != HPDF_OK)
    return Status::IOError(path + ": PDF error " + Hex(failure.error) + "/" + Hex(failure.detail));
  const std::string temp = path + ".tmp~";
  if (HPDF_SaveToFile(pdf, temp.c_str()) != HPDF_OK || failure.error != HPDF_OK) {
    IgnoreInCleanup(RemoveFile(temp));
    return Status::IOError(path + ": cannot write the PDF file");
  }
  Status s = RenameFile(temp, path);
  if (!s.ok()) IgnoreInCleanup(RemoveFile(temp));
  return s;
}

}  // namespace declarix::os
