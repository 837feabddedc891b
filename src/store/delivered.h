// The data files delivered with the program, generated from the readable
// sources in data/: the texts table RENTEXTO.DBF (rentexto.txt), the tax
// tables RENTABLA.DBF (rentabla.txt), the empty templates LISTA18.RES and
// RENTA18.RES, the settings template RENMEMOR.RES (renmemor.txt), and the
// empty work tables (RENALFAB, RENCIRCU, the submission registers and the
// activity export tables).
#pragma once

#include <string>
#include <vector>

#include "platform/os/memfile.h"
#include "platform/status.h"

namespace declarix::store {

// Writes every delivered file into `out_dir` from the sources in `src_dir`.
Status BuildDelivered(const std::string& src_dir, const std::string& out_dir);

// Names of the delivered files, as installed into a new data directory.
std::vector<std::string> DeliveredFiles();

// Parses the settings source (NAME TYPE VALUE lines).
Status ParseSettingsSource(const std::string& text, std::vector<os::MemVar>* vars);

}  // namespace declarix::store
