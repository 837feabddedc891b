// Table: exclusive use of a shared table, live marks, and the decision
// to read records through a shared mapping.
#include <algorithm>
#include <cstdlib>

#include "platform/table/dbf.h"
#include "platform/table/locks.h"

namespace declarix::table {

bool MappingAllowed(int fd) {
  const char* off = std::getenv("DECLARIX_NO_MAP");
  if (off && *off && *off != '0') return false;
  return os::FileSystemOf(fd) == os::FileSystemKind::kLocal;
}

namespace {

uint64_t MarkByte(uint32_t recno, int slot) {
  return locks::kMarkBase + 2 * static_cast<uint64_t>(recno) + static_cast<uint64_t>(slot & 1);
}

}  // namespace

Status Table::TryExclusiveUse() {
  if (mode_ == OpenMode::kExclusive || exclusive_use_) return Status::OK();
  Status s = file_.TryLock(locks::kOpenModeByte, 1, os::File::LockKind::kExclusive);
  if (s.IsLocked()) return Status::Locked(path() + ": open by another workstation");
  if (!s.ok()) return s;
  exclusive_use_ = true;
  return Status::OK();
}

Status Table::EndExclusiveUse() {
  if (!exclusive_use_) return Status::OK();
  exclusive_use_ = false;
  return file_.TryLock(locks::kOpenModeByte, 1, os::File::LockKind::kShared);
}

Status Table::HoldMark(uint32_t recno, int slot) {
  if (!RecordOk(recno)) {
    const Status s = RefreshCount();
    if (!s.ok()) return s;
  }
  if (!RecordOk(recno)) return Status::InvalidArgument(path() + ": no record " + std::to_string(recno));
  const uint64_t b = MarkByte(recno, slot);
  if (HoldsMark(recno, slot)) return Status::OK();
  if (mode_ == OpenMode::kShared) {
    Status s = file_.TryLock(b, 1, os::File::LockKind::kExclusive);
    if (!s.ok()) return s;
  }
  held_marks_.push_back(b);
  return Status::OK();
}

Status Table::DropMark(uint32_t recno, int slot) {
  const uint64_t b = MarkByte(recno, slot);
  auto it = std::find(held_marks_.begin(), held_marks_.end(), b);
  if (it == held_marks_.end()) return Status::OK();
  held_marks_.erase(it);
  if (mode_ != OpenMode::kShared) return Status::OK();
  return file_.Unlock(b, 1);
}

bool Table::HoldsMark(uint32_t recno, int slot) const {
  const uint64_t b = MarkByte(recno, slot);
  return std::find(held_marks_.begin(), held_marks_.end(), b) != held_marks_.end();
}

Status Table::MarkHeldElsewhere(uint32_t recno, int slot, bool* held) const {
  *held = false;
  if (mode_ != OpenMode::kShared) return Status::OK();
  return file_.HeldElsewhere(MarkByte(recno, slot), 1, os::File::LockKind::kExclusive, held);
}

}  // namespace declarix::table
