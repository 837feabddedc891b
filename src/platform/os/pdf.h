// Printed pages as a PDF file: the one owner of the PDF format in the
// program. Every page of text becomes one PDF page of A4 paper, in the
// base-14 Courier font with the WinAnsi encoding (Windows-1252), so that
// the letters of the program's code page 850 (Ñ, Ç, accented vowels, ¡, ¿,
// º, ª) print as themselves. The page is divided into as many lines as the
// printed page has (the page length of the settings), so a page laid out
// for the printer keeps its lines where the printer would put them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

namespace declarix::os {

// One page: its lines, in code page 850, without line ends.
using TextPage = std::vector<std::string>;

// One byte of code page 850 as the byte of the Courier WinAnsi font. The
// letters and signs Windows-1252 has are kept; the line-drawing characters
// become "-", "|" or "+", the full and half blocks "#", the shades and
// control characters a blank, anything else "?".
uint8_t PdfByte(uint8_t cp850);

// Writes `pages` into the PDF file `path` (replaced as a whole: written
// beside it and renamed), `page_lines` lines a page (at least 20; a page
// with more lines than that continues on a further PDF page). `title` goes
// into the document information. IOError when the file cannot be written.
Status WriteTextPdf(const std::string& path, const std::vector<TextPage>& pages, int page_lines,
                    const std::string& title);

}  // namespace declarix::os
