// The interactive program on a real terminal.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "office/routines.h"
#include "platform/console/ncurses_console.h"
#include "platform/table/workareas.h"
#include "shell/context.h"
#include "shell/red.h"
#include "shell/texts.h"
#include "store/session.h"

namespace declarix::office {

// The folder that plays the root of the drive: DECLARIX_ROOT, or the parent
// of the data directory.
std::string DriveRoot(const std::string& data_dir) {
  const char* env = std::getenv("DECLARIX_ROOT");
  if (env && *env) return env;
  std::string d = data_dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  if (d == "." || d.empty()) return "..";
  size_t slash = d.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return d.substr(0, slash);
}

int RunInteractive(const std::string& data_dir) {
  Status st;
  std::unique_ptr<console::NcursesConsole> con = console::NcursesConsole::Open(&st);
  if (!con) {
    std::fprintf(stderr, "declarix: %s\n", st.ToString().c_str());
    return 1;
  }
  Session session;
  session.data_dir = data_dir;
  session.root_dir = DriveRoot(data_dir);
  table::WorkAreas areas;
  session.areas = &areas;
  shell::Shell sh(session, *con);
  shell::RentextoTemplates templates(areas);
  sh.templates = &templates;
  int rc = shell::RED(sh, Routines());
  con.reset();
  if (const int sig = console::StopSignal(); sig != 0) {
    std::fprintf(stderr, "declarix: interrumpido (senal %d); familia y bloqueos liberados\n", sig);
    return 128 + sig;
  }
  if (rc == 0) std::puts("Salida de DECLARIX-18. Gracias por su utilizaci\xC3\xB3n");
  return rc;
}

}  // namespace declarix::office
