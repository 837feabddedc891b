// The file work of the start-up, before the tables are opened: the settings
// template, the year-file rotation and upgrade of LISTA18 and RENTA18, the
// one-time residence correction of the cover sheets, and the presence of
// activity exports to import.
#pragma once

#include <functional>
#include <string>

#include "platform/status.h"
#include "platform/table/workareas.h"

namespace declarix::shell {

// RENMEMOR.RES becomes RENMEMOR.MEM when the latter does not exist.
Status InstallSettingsTemplate(const std::string& dir);

// What the rotation did (for messages and tests).
enum class Rotation {
  kNothing,        // tables of the current structure, nothing delivered
  kCarriedOver,    // LISTA18.PAI: register carried into the new structure
  kFirstInstall,   // the templates became the tables
  kOlderSetAside,  // older structure set aside as .PDF, empty tables
  kTemplatesDropped,  // templates deleted: the tables are current
};

// Year-file rotation and upgrade:
//  1. LISTA18.PAI + LISTA18.RES + LISTA18.DBF: generations DB2 -> DB3,
//     DB1 -> DB2, DBF -> DB1; RES -> DBF; every record of DB1 appended
//     (fields matched by name); LISTA18.NDX and LISTA18.PAI deleted.
//  2. No LISTA18.DBF: LISTA18.RES and RENTA18.RES become the tables.
//  3. LISTA18.RES beside a LISTA18.DBF: a register of fewer than 256 fields
//     is set aside with RENTA18 under .PDF and the templates take their
//     place; otherwise the templates are deleted.
// Tables are opened exclusively: Locked when another workstation uses them.
Status RotateYearFiles(const std::string& dir, Rotation* done = nullptr);

// The file work of every start, shared by the interactive start and by
// `declarix install` so that an installed directory is ready for every
// command: the settings template installed, the year files rotated, then
// `between` (the interactive start asks the residence question there; an
// error from it is returned as it is), then the permanent tables opened in
// `areas` with every missing index built (what was built or mended in
// `report`, when given).
Status PrepareDataFiles(const std::string& dir, table::WorkAreas& areas,
                        const std::function<Status()>& between = {},
                        table::IndexReport* report = nullptr);

// The residence correction is offered while RENRESID.POS does not exist.
bool ResidenceQuestionPending(const std::string& dir);
// "+": blanks DECLABOR, CONYUBOR and HIJO1BOR..HIJO6BOR in every record of
// LISTA18 (opened exclusively) and deletes LISTA18.NDX.
Status ClearNonResidentFlags(const std::string& dir);
// "+" or "-": RENRESID.NEG is renamed RENRESID.POS, so the question is not
// asked again.
Status MarkResidenceAnswered(const std::string& dir);

// True when an activity export text file (EMPDN18.TXT, EMPDS18.TXT,
// EMPEM18.TXT, AGREM18.TXT) is present.
bool ImportFilesPresent(const std::string& dir);

}  // namespace declarix::shell
