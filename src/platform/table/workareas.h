// WorkAreas: the open tables of one workstation, in numbered work areas
// (1..kMaxAreas) with optional aliases, one of them selected (current), and
// the workstation-wide switch that makes deleted records visible.
// The session state owns one WorkAreas for the whole run.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/status.h"
#include "platform/table/dbf.h"

namespace declarix::table {

class WorkAreas {
 public:
  static constexpr int kMaxAreas = 250;

  WorkAreas() = default;
  ~WorkAreas();
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // Opens `path` in `area` (0: the lowest free area), closing what was open
  // there, and selects it. `alias` empty: the file name without directory
  // and extension, upper case. InvalidArgument for a bad area or an alias
  // already used by another area; the Open errors otherwise (the area is
  // then empty).
  Status Use(int area, const std::string& path, std::string alias = "",
             OpenMode mode = OpenMode::kShared);

  // Selects an area (empty ones too, as the program does). Area numbers are
  // the program's own constants; a number outside 1..kMaxAreas selects no
  // area (Current() is nullptr, so whatever the caller does next on the
  // current table finds none and fails as on an empty area).
  void Select(int area);
  // Selects an alias (case-insensitive; InvalidArgument when unknown, the
  // current area unchanged).
  Status Select(std::string_view alias);
  int CurrentArea() const { return current_; }
  Table* Current() { return At(current_); }  // nullptr when empty
  Table* At(int area);                         // nullptr when empty or bad
  Table* ByAlias(std::string_view alias);
  std::string Alias(int area) const;
  // The area holding `alias`, 0 when none.
  int AreaOf(std::string_view alias) const;

  Status Close(int area);  // empty areas are fine
  Status CloseAll();
  // Releases every lock of every table (committing first).
  Status UnlockAll();
  // Commits every table; with `sync` also forces them to disk.
  Status FlushAll(bool sync = false);

  // Off by default: deleted records are passed over by every move.
  void SetDeletedVisible(bool visible);
  bool DeletedVisible() const { return deleted_visible_; }

 private:
  struct Area {
    std::unique_ptr<Table> table;
    std::string alias;
  };
  std::array<Area, kMaxAreas + 1> areas_;  // index 0 unused
  int current_ = 1;
  bool deleted_visible_ = false;
};

}  // namespace declarix::table
