#include "office/pdf_command.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/command_line.h"
#include "office/routines.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/os/cp850.h"
#include "platform/os/file.h"
#include "platform/table/workareas.h"
#include "shell/context.h"
#include "shell/kit.h"
#include "shell/locks.h"
#include "shell/red.h"
#include "shell/select.h"
#include "shell/texts.h"
#include "store/family.h"
#include "store/schema.h"
#include "store/session.h"
#include "store/store.h"
#include "view/entravis.h"
#include "view/print_route.h"

namespace declarix::office {

std::string DriveRoot(const std::string& data_dir);

namespace {


const char kUsage[] =
    "uso: declarix [--data DIR] pdf FAMILIA DECL [--wealth] [-o FICHERO]\n"
    "  FAMILIA    numero de familia (1 a 998)\n"
    "  DECL       declarante (1 a 8), o 0 para la declaracion conjunta\n"
    "  --wealth   el visor del patrimonio en lugar del de la renta\n"
    "  -o         el fichero PDF (por omision, en la carpeta de PDF de la configuracion)\n";

int Refuse(FILE* err, int family, const char8_t* message) {
  std::string text(reinterpret_cast<const char*>(message));
  std::fprintf(err, "declarix: familia %d: %s\n", family, text.c_str());
  return kExitRefused;
}

}  // namespace

int PdfCommand(const std::string& data_dir, const std::vector<std::string>& args, FILE* out,
               FILE* err) {
  int family = 0, decl = -1;
  bool wealth = false;
  std::string target;
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--wealth") {
      wealth = true;
    } else if (args[i] == "-o" && i + 1 < args.size() && target.empty()) {
      target = args[++i];
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2 || !ParseNumber(positional[0], 3, 1, 998, &family) ||
      !ParseNumber(positional[1], 3, 0, 8, &decl) ||
      (!target.empty() && target.find('\n') != std::string::npos)) {
    std::fputs(kUsage, err);
    return kExitUsage;
  }
  const shell::EntryRoutines routines = Routines();
  const shell::EntryRoutines::Entry viewer = wealth ? routines.ENTVISPA : routines.ENTRAVIS;
  if (!viewer) {
    std::fputs("declarix: el visor del patrimonio no esta disponible en esta version\n", err);
    return kExitError;
  }

  Session s;
  table::WorkAreas areas;
  s.data_dir = data_dir;
  s.root_dir = DriveRoot(data_dir);
  s.areas = &areas;
  // The defaults stand without the settings file, not with a damaged one.
  if (const Status m = shell::LoadSettings(s); !m.ok() && !m.IsNotFound()) {
    std::fprintf(err, "declarix: %s\n", m.ToString().c_str());
    return kExitError;
  }
  if (s.mem.MMEMPAGINA) s.MLONG = static_cast<int>(*s.mem.MMEMPAGINA);
  if (s.MLONG <= 0) s.MLONG = 66;
  areas.SetDeletedVisible(false);
  Status st = store::OpenPermanentTables(data_dir, areas);
  if (!st.ok()) {
    std::fprintf(err, "declarix: %s\n", st.ToString().c_str());
    return kExitError;
  }
  // What the family menu refuses, refused here with its messages.
  areas.Select(store::kAreaLista);
  table::Table* t = areas.Current();
  if (!store::SeekFamily(areas, family)) return Refuse(err, family, u8"¡ NO EXISTE !");
  if (store::FieldText(*t, store::field::kCaracter) != store::kFree)
    return Refuse(err, family, u8"¡ DECLARACION RESERVADA !");
  const std::string ele = store::FieldText(*t, store::field::kEledeclar),
                    pat = store::FieldText(*t, store::field::kPatimpres);
  if (!wealth && ele.substr(0, 1) == " ") return Refuse(err, family, u8"¡ RENTA INACABADA !");
  if (!wealth && ele.substr(0, 1) == "0") return Refuse(err, family, u8"¡ RENTA SIN ACTIVAR !");
  if (wealth && pat.substr(0, 2) == "  ") return Refuse(err, family, u8"¡ PATRIMONIO INACABADO !");
  if (wealth && pat.substr(0, 1) == "0") return Refuse(err, family, u8"¡ PATRIMONIO SIN ACTIVAR !");
  const bool joint = !wealth && ele == "C";
  if (joint != (decl == 0)) {
    std::fprintf(err, "declarix: familia %d: %s\n", family,
                 joint ? "declaracion conjunta: DECL es 0" : "DECL 0 solo para la conjunta");
    return kExitUsage;
  }
  if (decl > 0 && !store::GotoDeclarant(areas, family, decl))
    return Refuse(err, family, u8"¡ NO EXISTE EL DECLARANTE !");

  // The printing route of this run: a PDF into a folder of its own when
  // the file is named, never the external program.
  std::error_code ec;
  std::string temp;
  if (!target.empty()) {
    temp = os::JoinPath(std::filesystem::temp_directory_path(ec).string(),
                        "declarix-pdf-" + std::to_string(::getpid()));
    s.mem.MMEMPDFDIR = temp;
  }
  s.mem.MMEMIMPWIN = "P";
  s.mem.MMEMPDFVER = "-";
  s.mem.MMEMIMPRE = "-";
  const std::string folder = view::PdfFolder(s);
  const std::string name = view::PdfFileName(wealth ? "VISPATRI.TXT" : view::kVisrentaFile, family);
  const std::string made = os::JoinPath(folder, name);
  IgnoreInCleanup(os::RemoveFile(made));

  // The keyboard of the run: the family, the declarant (not for a joint
  // return), the printer, every page with data. The script ends there and
  // the viewer goes back.
  console::MemoryConsole con;
  shell::Shell sh(s, con);
  shell::RentextoTemplates templates(areas);
  sh.templates = &templates;
  shell::DrawMenuBackground(sh);
  s.MMENSAJE = "";
  con.Type(std::to_string(family));
  con.Press(console::key::kEnter);
  shell::F_RENTA(sh);
  if (s.MNUMERO != family) {
    shell::ReleaseFamily(sh);
    return Refuse(err, family, u8"¡ NO SE PUEDE RESERVAR !");
  }
  if (!joint) con.Type(std::to_string(decl));
  con.Type("+00");
  s.MOPCION = "2";
  viewer(sh);
  const std::string last = con.RowUtf8(23);
  shell::ReleaseFamily(sh);
  IgnoreInCleanup(areas.CloseAll());

  if (!os::FileExists(made)) {
    std::string why = last;
    const size_t first = why.find_first_not_of(' ');
    why = first == std::string::npos ? "" : why.substr(first, why.find_last_not_of(' ') - first + 1);
    std::fprintf(err, "declarix: familia %d: no se ha escrito %s%s%s\n", family, made.c_str(),
                 why.empty() ? "" : ": ", why.c_str());
    if (!temp.empty()) std::filesystem::remove_all(temp, ec);
    return kExitError;
  }
  std::string result = made;
  if (!target.empty()) {
    st = os::RenameFile(made, target);
    if (!st.ok()) {
      // Another file system: copied, then the temporary folder goes.
      st = os::CopyFile(made, target);
    }
    std::filesystem::remove_all(temp, ec);
    if (!st.ok()) {
      std::fprintf(err, "declarix: %s\n", st.ToString().c_str());
      return kExitError;
    }
    result = target;
  }
  std::fprintf(out, "%s\n", result.c_str());
  return kExitOk;
}

}  // namespace declarix::office
