#include "platform/os/folder_writer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/os/fault.h"
#include "platform/os/file.h"

namespace declarix::os {

namespace {

// Whether `path` is a plain file that no other name shares: only such a
// file is swapped out or taken out to be written over later (a link would
// lead the writing into the file it names).
bool OwnPlainFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// Opens a kept file to write over it, checked again on the open file;
// *size receives its length. -1 when it is not (or no longer) such a file.
int OpenKept(const std::string& path, uint64_t* size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    ::close(fd);
    return -1;
  }
  *size = static_cast<uint64_t>(st.st_size);
  return fd;
}

Status WriteAll(int fd, const std::string& path, const std::string& data) {
  if (const int err = fault::Check(fault::Op::kWrite)) return ErrnoStatus("write", path, err);
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoStatus("write", path, errno);
    }
    done += static_cast<size_t>(n);
  }
  return Status::OK();
}

}  // namespace

FolderWriter::FolderWriter(std::string dir) : dir_(std::move(dir)) {}

FolderWriter::~FolderWriter() { IgnoreInCleanup(Finish()); }  // nothing to report to from here

std::string FolderWriter::TemporaryFor(const std::string& name) {
  static std::atomic<unsigned> serial{0};
  return JoinPath(dir_, name + "." + std::to_string(::getpid()) + "-f" +
                            std::to_string(serial.fetch_add(1)) + ".tmp~");
}

Status FolderWriter::PutInPlace(const std::string& tmp, const std::string& path) {
  if (const int err = fault::Check(fault::Op::kRename)) return ErrnoStatus("rename", tmp, err);
  // A name this writer took out of the folder is most likely still free.
  if (exchange_ && retired_.erase(path) == 0 && OwnPlainFile(path)) {
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
      spares_.push_back(tmp);  // the replaced file, now under the temporary name
      return Status::OK();
    }
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
      exchange_ = false;
    else if (errno != ENOENT)  // ENOENT: nothing to replace yet
      return ErrnoStatus("rename", tmp, errno);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) return ErrnoStatus("rename", tmp, errno);
  return Status::OK();
}

Status FolderWriter::Replace(const std::string& name, const std::string& data) {
  const std::string path = JoinPath(dir_, name);
  std::string tmp;
  int fd = -1;
  uint64_t had = 0;
  while (fd < 0 && !spares_.empty()) {
    tmp = spares_.back();
    spares_.pop_back();
    fd = OpenKept(tmp, &had);
    if (fd < 0) IgnoreInCleanup(RemoveFile(tmp));  // gone, or not a file of its own: only the name goes
  }
  if (fd < 0) {
    tmp = TemporaryFor(name);
    had = 0;
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return ErrnoStatus("create", tmp, errno);
  }
  Status st = WriteAll(fd, tmp, data);
  if (st.ok() && had > data.size() && ::ftruncate(fd, static_cast<off_t>(data.size())) != 0)
    st = ErrnoStatus("truncate", tmp, errno);
  ::close(fd);
  if (st.ok()) st = PutInPlace(tmp, path);
  if (!st.ok()) IgnoreInCleanup(RemoveFile(tmp));  // the failure above is the one reported
  return st;
}

Status FolderWriter::Retire(const std::string& name) {
  const std::string path = JoinPath(dir_, name);
  if (!OwnPlainFile(path)) return RemoveFile(path);  // a link: only the name goes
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
