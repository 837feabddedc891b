// `declarix pdf FAMILIA DECL [--wealth] [-o FICHERO]`: the pages of one
// return's viewer as they print (every page with data), written into a PDF
// file without the screen. The viewer itself runs on an in-memory console
// with the printing route set to PDF, so the file holds exactly what the
// keyboard's "print all pages" gives on the PDF route. The family is
// reserved while the viewer runs, as a workstation reserves it.
//
// Output: the path of the PDF file on standard output. Without -o the file
// goes to the PDF folder of the settings. Exit statuses: 0 written, 1 the
// tables or the file cannot be read or written, 2 usage, 3 the family does
// not exist, is reserved, or its return is unfinished or not activated.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace declarix::office {

int PdfCommand(const std::string& data_dir, const std::vector<std::string>& args, FILE* out,
               FILE* err);

}  // namespace declarix::office
