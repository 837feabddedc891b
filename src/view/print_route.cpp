#include "view/print_route.h"

#include <cstdio>
#include <filesystem>

#include "platform/console/keys.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/os/printer.h"
#include "shell/kit.h"

namespace declarix::view {

using namespace cp850_literals;

namespace {

// A message on row 23 that waits for a key.
void Tell(shell::Shell& sh, const std::string& text) {
  shell::Beep(sh);
  shell::Blank(sh, 23, 1, 23, 78);
  shell::Say(sh, 23, 4, text.substr(0, 75));
  sh.con.GetKey();
  shell::Blank(sh, 23, 1, 23, 78);
}

}  // namespace

bool PrinterReady(shell::Shell& sh) {
  Session& s = sh.s;
  if (s.mem.MMEMIMPWIN == "+" || s.mem.MMEMIMPWIN == "P" || s.mem.MMEMIMPRE != "+") return true;
  const os::PrinterPort port(s.mem.MMEMPUERTO);
  while (!port.Ready()) {
    shell::Beep(sh);
    shell::Blank(sh, 23, 1, 23, 78);
    shell::Say(sh, 23, 4, u8"¡ IMPRESORA NO PREPARADA !  (-) No Imprimir"_cp);
    const console::Key k = sh.con.GetKey();
    if (k == console::CharKey('-') || k == console::key::kScriptEnd) return false;
  }
  return true;
}

void OpenPrint(Output& o) {
  o.dev = PrintDevice();
  o.MLIN = 0;
  if (o.port()) {
    std::string length = "\x1B" "C";
    length += static_cast<char>(o.sh.s.MLONG);
    o.dev.Raw(length);
  }
}

void PrintBreak(Output& o) {
  if (o.port()) {
    o.dev.FormFeed();
    o.MLIN = 0;
  } else if (o.text_file()) {
    o.dev.Put(o.dev.line() + 1, 0, kSeparator79);
  }
}

std::vector<os::TextPage> PrintedPages(std::string_view bytes) {
  std::vector<os::TextPage> pages;
  os::TextPage page;
  std::string line;
  bool open = false;  // something since the last form feed
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1B') {
      // A printer command: ESC and its letter, and the page length's value.
      if (i + 1 < bytes.size() && bytes[i + 1] == 'C') ++i;
      ++i;
      continue;
    }
    if (c == '\f') {
      if (!line.empty()) page.push_back(line);
      pages.push_back(page);
      page.clear();
      line.clear();
      open = false;
    } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      page.push_back(line);
      line.clear();
      open = true;
      ++i;
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      line += c;
      open = true;
    }  // other control bytes (condensed, double width) take no room on paper
  }
  if (!line.empty()) page.push_back(line);
  if (open) pages.push_back(page);
  return pages;
}

std::string PdfFolder(const Session& s) {
  std::string dir = s.mem.MMEMPDFDIR;
  while (!dir.empty() && dir.back() == ' ') dir.pop_back();
  while (!dir.empty() && dir.front() == ' ') dir.erase(0, 1);
  if (dir.empty()) dir = "PDF";
  if (dir[0] != '/') dir = os::JoinPath(s.root_dir.empty() ? "." : s.root_dir, dir);
  return dir;
}

std::string PdfFileName(const std::string& file, int family) {
  std::string name = file.substr(0, file.rfind('.'));
  if (family > 0) {
    char num[8];
    std::snprintf(num, sizeof num, "-%03d", family % 1000);
    name += num;
  }
  return name + ".pdf";
}

namespace {

// The PDF route of ClosePrint.
Status ClosePdf(Output& o, const std::string& file, const std::string& bytes) {
  shell::Shell& sh = o.sh;
  Session& s = sh.s;
  const std::string dir = PdfFolder(s);
  const std::string name = PdfFileName(file, s.MNUMERO);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  Status st = ec ? Status::IOError(dir + ": " + ec.message()) : Status::OK();
  if (st.ok())
    st = os::WriteTextPdf(os::JoinPath(dir, name), PrintedPages(bytes), s.MLONG,
                          name.substr(0, name.size() - 4));
  if (!st.ok()) {
    Tell(sh, u8"¡ NO SE PUEDE ESCRIBIR "_cp + name + " !  Pulse una tecla ...");
    return st;
  }
  if (s.mem.MMEMPDFVER != "+") return st;
  std::string program;
  st = os::CheckProgramName(s.mem.MMEMDIRWIN, &program);
  if (st.ok()) st = os::RunProgram(program, name, dir);
  if (!st.ok()) {
    if (program.size() > 24) program = program.substr(0, 24);
    Tell(sh, u8"¡ NO SE PUEDE EJECUTAR "_cp + program + " !  Queda " + name);
  }
  return st;
}

}  // namespace

Status ClosePrint(Output& o, const std::string& file) {
  shell::Shell& sh = o.sh;
  Session& s = sh.s;
  const std::string bytes = o.dev.Take();
  if (o.pdf()) return ClosePdf(o, file, bytes);
  if (o.text_file()) {
    Status st = os::WriteWholeFile(os::JoinPath(s.data_dir, file), bytes);
    if (!st.ok()) {
      Tell(sh, u8"¡ NO SE PUEDE ESCRIBIR "_cp + file + " !  Pulse una tecla ...");
      return st;
    }
    std::string program;
    st = os::CheckProgramName(s.mem.MMEMDIRWIN, &program);
    if (st.ok()) st = os::RunProgram(program, file, s.data_dir);
    if (!st.ok()) {
      if (program.size() > 24) program = program.substr(0, 24);
      Tell(sh, u8"¡ NO SE PUEDE EJECUTAR "_cp + program + " !  Queda " + file);
    }
    return st;
  }
  if (o.port()) {
    const Status st = os::PrinterPort(s.mem.MMEMPUERTO).Send(bytes);
    if (!st.ok()) Tell(sh, u8"¡ ERROR DE IMPRESORA ! No se ha impreso.  Pulse una tecla ..."_cp);
    return st;
  }
  return Status::OK();
}

}  // namespace declarix::view
