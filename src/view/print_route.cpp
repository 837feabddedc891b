#include "view/print_route.h"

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
  if (s.mem.MMEMIMPWIN == "+" || s.mem.MMEMIMPRE != "+") return true;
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

Status ClosePrint(Output& o, const std::string& file) {
  shell::Shell& sh = o.sh;
  Session& s = sh.s;
  const std::string bytes = o.dev.Take();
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
