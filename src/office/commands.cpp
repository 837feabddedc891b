// The texts of this file go to the terminal as UTF-8 (usage and command
// messages), not to the program's screens.
#include "base/command_line.h"
#include "office/commands.h"

#include <cstdio>
#include <cstdlib>

#include "calc/calc_command.h"
#include "office/direct_command.h"
#include "office/families_command.h"
#include "office/pdf_command.h"
#include "office/finish_command.h"
#include "platform/os/file.h"
#include "platform/table/workareas.h"
#include "shell/startup_files.h"
#include "store/delivered.h"

namespace declarix::office {

namespace {


const char kUsage[] =
    "uso: declarix [--data DIR] [ORDEN ...]\n"
    "\n"
    "Sin orden: el programa interactivo sobre el directorio de datos (por omisión el actual).\n"
    "\n"
    "Órdenes:\n"
    "  install DIR              crea DIR si falta, copia en él los ficheros de entrega\n"
    "                           que no estén (RENTEXTO.DBF, RENTABLA.DBF, LISTA18.RES, ...)\n"
    "                           y lo deja listo: tablas creadas, configuración e índices;\n"
    "                           en un directorio ya instalado renueva los textos y tablas\n"
    "                           del programa conservando el contador de familias y las\n"
    "                           líneas de honorarios (sin usuarios dentro del programa)\n"
    "  make-delivered SRC OUT   genera los ficheros de entrega desde las fuentes de SRC\n"
    "  calc FAMILIA DECL [--mode SI|NO]\n"
    "                           calcula la renta del declarante (0: conjunta) y la\n"
    "                           escribe en JSON (sólo lectura, sin reservar la familia)\n"
    "  calc-wealth FAMILIA DECL calcula el patrimonio del declarante (JSON)\n"
    "  finish FAMILIA --filing I|S|C [--split +|-] [--compensate +|-] [--wealth +|-]\n"
    "                           acaba las declaraciones de la familia (reservandola)\n"
    "                           y escribe el resumen en JSON\n"
    "  prepare FAMILIA [--mark +|-]\n"
    "                           prepara los ficheros de Internet de la renta de la\n"
    "                           familia (\\AEAT\\100) y escribe sus nombres\n"
    "  prepare-wealth FAMILIA [--mark +|-]\n"
    "                           prepara los ficheros de Internet del patrimonio de la\n"
    "                           familia (\\AEAT\\714) y escribe sus nombres\n"
    "  prepare-batch --from N --to M [--quantity Q] [--clear] [--mark +|-]\n"
    "                           prepara las rentas acabadas de las familias N a M\n"
    "  families [--state unfinished|finished|pending|printed] --json\n"
    "                           las familias con sus declarantes, el estado de la renta\n"
    "                           y del patrimonio y las marcas de impresión (JSON)\n"
    "  pdf FAMILIA DECL [--wealth] [-o FICHERO]\n"
    "                           escribe en PDF las páginas del visor de la renta\n"
    "                           (o del patrimonio) del declarante (0: conjunta)\n"
    "  --version                la versión del programa\n"
    "  --help                   esta ayuda\n"
    "\n"
    "Variable DECLARIX_ROOT: carpeta que hace de raíz de la unidad (\\AEAT, \\RENTA17);\n"
    "por omisión, la carpeta que contiene el directorio de datos.\n"
    "Variable DECLARIX_DELIVERED: carpeta de los ficheros de entrega; por omisión,\n"
    "delivered/ junto al programa o ../share/declarix/ desde su carpeta.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

int Fail(const Status& s) {
  std::fprintf(stderr, "declarix: %s\n", s.ToString().c_str());
  return kExitError;
}

// Leaves `data_dir` ready for every command: the delivered files it lacks
// copied (the directory is created when absent), then the same file work
// as the first interactive start (settings template, templates turned into
// tables, indexes built).
int Install(const std::string& data_dir) {
  std::string from;
  Status s = store::FindDeliveredDir(&from);
  if (s.ok()) s = store::CopyDelivered(from, data_dir);
  if (s.ok()) {
    table::WorkAreas areas;
    s = shell::PrepareDataFiles(data_dir, areas);
    const Status closed = areas.CloseAll();
    if (s.ok()) s = closed;
  }
  if (s.IsLocked())
    std::fprintf(stderr, "declarix:%s\n",
                 reinterpret_cast<const char*>(u8" ¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR "));
  return s.ok() ? kExitOk : Fail(s);
}

}  // namespace

int RunInteractive(const std::string& data_dir);

int RunCommandLine(const std::vector<std::string>& args) {
  std::string data = ".";
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    if (args[i] == "--version") {
      std::printf("declarix %s\n", DECLARIX_VERSION);
      return kExitOk;
    }
    if (args[i] == "--data") {
      if (i + 1 >= args.size()) return Usage();
      data = args[++i];
      continue;
    }
    rest.push_back(args[i]);
  }
  if (rest.empty()) return RunInteractive(data);
  const std::string& cmd = rest[0];
  if (cmd == "make-delivered") {
    if (rest.size() != 3) return Usage();
    Status s = store::BuildDelivered(rest[1], rest[2]);
    return s.ok() ? kExitOk : Fail(s);
  }
  std::vector<std::string> words(rest.begin() + 1, rest.end());
  if (cmd == "calc") return calc::CalcCommand(data, words, stdout, stderr);
  if (cmd == "calc-wealth") return calc::CalcWealthCommand(data, words, stdout, stderr);
  if (cmd == "finish") return FinishCommand(data, words, stdout, stderr);
  if (cmd == "prepare") return PrepareCommand(data, words, stdout, stderr);
  if (cmd == "prepare-wealth") return PrepareWealthCommand(data, words, stdout, stderr);
  if (cmd == "pdf") return PdfCommand(data, words, stdout, stderr);
  if (cmd == "families") return FamiliesCommand(data, words, stdout, stderr);
  if (cmd == "prepare-batch") return PrepareBatchCommand(data, words, stdout, stderr);
  if (cmd == "install") {
    if (rest.size() != 2) return Usage();
    return Install(rest[1]);
  }
  return Usage();
}

}  // namespace declarix::office
