// A workstation for screen tests: a data directory filled with the delivered
// files, a session, the open tables and an in-memory console driven by a key
// script.
#pragma once

#include <memory>
#include <string>

#include "platform/console/console.h"
#include "platform/os/cp850.h"
#include "platform/table/workareas.h"
#include "platform/console/keys.h"
#include "shell/context.h"
#include "shell/red.h"
#include "shell/texts.h"
#include "store/delivered.h"
#include "store/session.h"
#include "support/tempdir.h"

namespace declarix::testing {

class Workstation {
 public:
  // `dir` holds the data directory (shared by several workstations).
  explicit Workstation(const std::string& dir) : templates_(areas_) {
    session_.data_dir = dir;
    session_.root_dir = dir + "/..";
    session_.areas = &areas_;
    shell_ = std::make_unique<shell::Shell>(session_, con_);
    shell_->templates = &templates_;
  }
  shell::Shell& sh() { return *shell_; }
  Session& s() { return session_; }
  console::MemoryConsole& con() { return con_; }
  table::WorkAreas& areas() { return areas_; }
  // Screen text at row/col as UTF-8, for readable expectations.
  std::string At(int row, int col, int len) const { return con_.TextUtf8(row, col, len); }
  std::string Row(int row) const { return con_.RowUtf8(row); }
  bool Shows(const std::string& utf8) const { return con_.Dump().find(utf8) != std::string::npos; }
  void Type(const std::string& utf8) { con_.Type(cp850::FromUtf8(utf8)); }
  // The program's start as at a first start: "-" to the residence
  // question, a key at the title screen. False when the start-up fails.
  bool StartUp() {
    Type("-");
    con_.Press(console::key::kEnter);
    return shell::RedStartUp(*shell_);
  }

 private:
  Session session_;
  table::WorkAreas areas_;
  console::MemoryConsole con_;
  shell::RentextoTemplates templates_;
  std::unique_ptr<shell::Shell> shell_;
};

// A data directory with the delivered files, as `declarix install` leaves it.
inline void InstallDelivered(const std::string& dir) {
  Status s = store::BuildDelivered(std::string(DX_SOURCE_DIR) + "/data", dir);
  if (!s.ok()) throw std::runtime_error(s.ToString());
}

}  // namespace declarix::testing
