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

// Brings the program's own texts and tables of an installed data directory
// up to those of a new release: RENTEXTO.DBF is replaced by the delivered one
// keeping the office's records 1 to 16 (family counter, fee lines, locks), its
// index is dropped to be rebuilt at the next start, and RENTABLA.DBF is
// replaced. Run it while no workstation is in the program.
Status RefreshProgramTables(const std::string& delivered_dir, const std::string& data_dir);

// The folder of the delivered files: DECLARIX_DELIVERED when set; otherwise
// beside the program in "delivered/" (the build tree) or, for an installed
// program, "../share/declarix/" from the folder of its binary. NotFound
// when none of them holds RENTEXTO.DBF.
Status FindDeliveredDir(std::string* dir);

// Copies the delivered files that `data_dir` lacks from `from` (the
// directory is created when absent). A template already turned into its
// table (LISTA18.RES -> LISTA18.DBF, RENMEMOR.RES -> RENMEMOR.MEM, a .NEG
// marker already answered as .POS) is not delivered again. In a directory
// already installed the texts and tax tables are renewed first
// (RefreshProgramTables).
Status CopyDelivered(const std::string& from, const std::string& data_dir);

// Parses the settings source (NAME TYPE VALUE lines).
Status ParseSettingsSource(const std::string& text, std::vector<os::MemVar>* vars);

}  // namespace declarix::store
