#include "platform/os/folder_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/os/fault.h"
#include "platform/os/file.h"

namespace declarix::os {

namespace {

Status Failure(const std::string& what, const std::string& path, int err) {
  std::string msg = path + ": " + what + ": " + std::strerror(err);
  if (err == ENOENT) return Status::NotFound(msg);
  return Status::IOError(msg);
}

}  // namespace

FolderWriter::FolderWriter(std::string dir) : dir_(std::move(dir)) {}

FolderWriter::~FolderWriter() { (void)Finish(); }  // nothing to report to from here

std::string FolderWriter::TemporaryFor(const std::string& name) {
  static std::atomic<unsigned> serial{0};
  return JoinPath(dir_, name + "." + std::to_string(::getpid()) + "-f" +
                            std::to_string(serial.fetch_add(1)) + ".tmp~");
}

Status FolderWriter::PutInPlace(const std::string& tmp, const std::string& path) {
  if (const int err = fault::Check(fault::Op::kRename)) return Failure("rename", tmp, err);
  // A name this writer took out of the folder is most likely still free.
  if (exchange_ && retired_.erase(path) == 0) {
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
      spares_.push_back(tmp);  // the replaced file, now under the temporary name
      return Status::OK();
    }
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
      exchange_ = false;
    else if (errno != ENOENT)  // ENOENT: nothing to replace yet
      return Failure("rename", tmp, errno);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) return Failure("rename", tmp, errno);
  return Status::OK();
}

Status FolderWriter::Replace(const std::string& name, const std::string& data) {
  const std::string path = JoinPath(dir_, name);
  File f;
  std::string tmp;
  Status st = Status::NotFound("no kept file");
  while (!st.ok() && !spares_.empty()) {  // one that vanished meanwhile is passed over
    tmp = spares_.back();
    spares_.pop_back();
    st = f.Open(tmp, File::Mode::kReadWrite);
  }
  const bool reused = st.ok();
  if (!reused) {
    tmp = TemporaryFor(name);
    st = f.Create(tmp);
    if (!st.ok()) return st;
  }
  uint64_t had = 0;
  if (reused) st = f.Size(&had);
  if (st.ok()) st = f.WriteAt(0, data.data(), data.size());
  if (st.ok() && had > data.size()) st = f.Truncate(data.size());
  f.Close();
  if (st.ok()) st = PutInPlace(tmp, path);
  if (!st.ok()) (void)RemoveFile(tmp);  // the failure above is the one reported
  return st;
}

Status FolderWriter::Retire(const std::string& name) {
  const std::string path = JoinPath(dir_, name);
  const std::string spare = TemporaryFor(name);
  if (::rename(path.c_str(), spare.c_str()) == 0) {
    spares_.push_back(spare);
    retired_.insert(path);
    return Status::OK();
  }
  if (errno == ENOENT) return Status::OK();
  return RemoveFile(path);  // cannot be kept: deleted as usual
}

Status FolderWriter::Finish() {
  Status first;
  for (const std::string& spare : spares_) {
    Status st = RemoveFile(spare);
    if (first.ok() && !st.ok()) first = st;
  }
  spares_.clear();
  retired_.clear();
  return first;
}

}  // namespace declarix::os
