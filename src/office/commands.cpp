// The texts of this file go to the terminal as UTF-8 (usage and command
// messages), not to the program's screens.
#include "office/commands.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <sys/stat.h>

#include <filesystem>

#include "calc/calc_command.h"
#include "office/direct_command.h"
#include "office/finish_command.h"
#include "platform/os/file.h"
#include "store/delivered.h"

namespace declarix::office {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "uso: declarix [--data DIR] [ORDEN ...]\n"
    "\n"
    "Sin orden: el programa interactivo sobre el directorio de datos (por omisión el actual).\n"
    "\n"
    "Órdenes:\n"
    "  install DIR              crea DIR si falta y copia en él los ficheros de entrega\n"
    "                           que no estén (RENTEXTO.DBF, RENTABLA.DBF, LISTA18.RES, ...);\n"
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
    "  --help                   esta ayuda\n"
    "\n"
    "Variable DECLARIX_ROOT: carpeta que hace de raíz de la unidad (\\AEAT, \\RENTA17);\n"
    "por omisión, la carpeta que contiene el directorio de datos.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

int Fail(const Status& s) {
  std::fprintf(stderr, "declarix: %s\n", s.ToString().c_str());
  return kExitError;
}

// Copies the delivered files that are missing from `data_dir` (the directory
// is created when absent). The delivered files sit beside the binary in
// "delivered/", or where DECLARIX_DELIVERED says.
int Install(const std::string& data_dir) {
  const char* env = std::getenv("DECLARIX_DELIVERED");
  std::string from = env ? env : "";
  if (from.empty()) {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return Fail(Status::IOError("cannot find the program's folder"));
    buf[n] = '\0';
    std::string exe(buf);
    from = exe.substr(0, exe.rfind('/')) + "/delivered";
  }
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return Fail(Status::IOError(data_dir + ": " + ec.message()));
  // An installed directory gets the texts and tax tables of this release.
  if (os::FileExists(os::JoinPath(data_dir, "RENTEXTO.DBF"))) {
    Status s = store::RefreshProgramTables(from, data_dir);
    if (s.IsLocked())
      std::fprintf(stderr, "declarix:%s\n",
                   reinterpret_cast<const char*>(u8" ¡ HAY OTRO USUARIO EN RED. NO PUEDE CONTINUAR "));
    if (!s.ok()) return Fail(s);
  }
  for (const auto& name : store::DeliveredFiles()) {
    std::string dst = os::JoinPath(data_dir, name);
    // A template already turned into its table is not delivered again.
    if (os::FileExists(dst)) continue;
    if (name == "LISTA18.RES" && os::FileExists(os::JoinPath(data_dir, "LISTA18.DBF"))) continue;
    if (name == "RENTA18.RES" && os::FileExists(os::JoinPath(data_dir, "RENTA18.DBF"))) continue;
    if (name == "RENMEMOR.RES" && os::FileExists(os::JoinPath(data_dir, "RENMEMOR.MEM"))) continue;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".NEG") == 0 &&
        os::FileExists(os::JoinPath(data_dir, name.substr(0, name.size() - 4) + ".POS")))
      continue;
    Status s = os::CopyFile(os::JoinPath(from, name), dst);
    if (!s.ok()) return Fail(s);
  }
  return kExitOk;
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
  if (cmd == "prepare-batch") return PrepareBatchCommand(data, words, stdout, stderr);
  if (cmd == "install") {
    if (rest.size() != 2) return Usage();
    return Install(rest[1]);
  }
  return Usage();
}

}  // namespace declarix::office
