/*
 * Wraps POSIX descriptors in a movable File that reports failures as Status values: ENOENT becomes
 * NotFound and other errors become IOError. Reads and writes use pread and pwrite at explicit
 * offsets and loop over short transfers and EINTR. Writes, syncs, locks and renames first ask the
 * fault seam, so tests can inject errno values. Byte-range locks are open file description locks,
 * tied to the File's descriptor. Whole-file writes go to a uniquely named temporary that is synced
 * and then renamed over the target, and a sweep removes temporaries whose owning process is gone.
 */
#include "platform/os/file.h"

#include "platform/os/fault.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace declarix::os {

Status ErrnoStatus(const std::string& what, const std::string& path, int err) {
  std::string msg = path + ": " + what + ": " + std::strerror(err);
  if (err == ENOENT) return Status::NotFound(msg);
  return Status::IOError(msg);
}

File::~File() { Close(); }

// The moved-from File keeps fd_ at -1, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The descriptor already held is closed before this File takes over the other's.
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

Status File::Open(const std::string& path, Mode mode) {
  // Any earlier descriptor is closed first; if the open fails, the File stays closed.
  Close();
  int flags = (mode == Mode::kReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return ErrnoStatus("open", path, errno);
  fd_ = fd;
  path_ = path;
  return Status::OK();
}

Status File::Create(const std::string& path) {
  Close();
  // O_TRUNC empties an existing file; new files get 0666 minus the process umask.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoStatus("create", path, errno);
  fd_ = fd;
  path_ = path;
  return Status::OK();
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Stops at end of file without an error, so *got may be less than n. On a read error *got is left
// untouched.
Status File::ReadSome(uint64_t offset, void* buf, size_t n, size_t* got) const {
  size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return ErrnoStatus("read", path_, errno);
    }
    // pread returns 0 at end of file.
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  *got = done;
  return Status::OK();
}

Status File::ReadAt(uint64_t offset, void* buf, size_t n) const {
  size_t got = 0;
  Status s = ReadSome(offset, buf, n, &got);
  if (!s.ok()) return s;
  // A short read here means the file ends before offset + n.
  if (got != n) return Status::Corruption(path_ + ": truncated file");
  return Status::OK();
}

Status File::WriteAt(uint64_t offset, const void* buf, size_t n) {
  // An injected fault fails the whole write before any byte reaches the file.
  if (const int err = fault::Check(fault::Op::kWrite)) return ErrnoStatus("write", path_, err);
  size_t done = 0;
  const auto* p = static_cast<const char*>(buf);
  while (done < n) {
    // pwrite may write fewer bytes than asked, so the loop continues from where it stopped.
    ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return ErrnoStatus("write", path_, errno);
    }
    done += static_cast<size_t>(r);
  }
  return Status::OK();
}

Status File::Size(uint64_t* size) const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return ErrnoStatus("stat", path_, errno);
  *size = static_cast<uint64_t>(st.st_size);
  return Status::OK();
}

Status File::Truncate(uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return ErrnoStatus("truncate", path_, errno);
  return Status::OK();
}

Status File::Sync() {
  if (const int err = fault::Check(fault::Op::kSync)) return ErrnoStatus("sync", path_, err);
  // fdatasync flushes the data, plus only the metadata needed to read that data back.
  if (::fdatasync(fd_) != 0) return ErrnoStatus("sync", path_, errno);
  return Status::OK();
}

namespace {

struct flock LockRange(short type, uint64_t start, uint64_t len) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(len);
  // The F_OFD_* commands fail with EINVAL unless l_pid is 0.
  fl.l_pid = 0;  // open file description locks
  return fl;
}

short LockType(File::LockKind kind) {
  return kind == File::LockKind::kShared ? F_RDLCK : F_WRLCK;
}

}  // namespace

Status File::TryLock(uint64_t start, uint64_t len, LockKind kind) {
  if (const int err = fault::Check(fault::Op::kLock)) {
    // F_OFD_SETLK reports a conflicting lock as EAGAIN or EACCES, so these map to Locked rather
    // than to an I/O error; injected values follow the same rule.
    if (err == EAGAIN || err == EACCES) return Status::Locked(path_);
    return ErrnoStatus("lock", path_, err);
  }
  struct flock fl = LockRange(LockType(kind), start, len);
  for (;;) {
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return Status::OK();
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return Status::Locked(path_);
    return ErrnoStatus("lock", path_, errno);
  }
}

Status File::Lock(uint64_t start, uint64_t len, LockKind kind) {
  // Unlike in TryLock, an injected EAGAIN here becomes an ordinary I/O error.
  if (const int err = fault::Check(fault::Op::kLock)) return ErrnoStatus("lock", path_, err);
  struct flock fl = LockRange(LockType(kind), start, len);
  for (;;) {
    // F_OFD_SETLKW waits until the range is free. A signal interrupts the wait with EINTR, and the
    // loop starts the wait again.
    if (::fcntl(fd_, F_OFD_SETLKW, &fl) == 0) return Status::OK();
    if (errno == EINTR) continue;
    return ErrnoStatus("lock", path_, errno);
  }
}

Status File::Unlock(uint64_t start, uint64_t len) {
  struct flock fl = LockRange(F_UNLCK, start, len);
  if (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) return ErrnoStatus("unlock", path_, errno);
  return Status::OK();
}

Status File::HeldElsewhere(uint64_t start, uint64_t len, LockKind kind, bool* held) const {
  struct flock fl = LockRange(LockType(kind), start, len);
  for (;;) {
    // F_OFD_GETLK ignores locks held through this same open file description. It rewrites fl with
    // the first conflicting lock, or sets l_type to F_UNLCK when there is none.
    if (::fcntl(fd_, F_OFD_GETLK, &fl) == 0) break;
    if (errno == EINTR) continue;
    return ErrnoStatus("lock test", path_, errno);
  }
  *held = fl.l_type != F_UNLCK;
  return Status::OK();
}

namespace {

// statfs(2) magic numbers of the local file systems.
constexpr unsigned long kLocalFileSystems[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0x01021994,  // tmpfs
    0x794C7630,  // overlayfs
    0x858458F6,  // ramfs
    0xF2F52010,  // f2fs
    0x2FC12FC1,  // zfs
    0x3153464A,  // jfs
    0x52654973,  // reiserfs
    0x4244,      // hfs
    0x4D44,      // vfat
    0x2011BAB0,  // exfat
    0x5346544E,  // ntfs
    0x7366746E,  // ntfs3
};

FileSystemKind KindOf(const struct statfs& fs) {
  // f_type is masked to 32 bits, so magic numbers with the top bit set compare equal whatever the
  // width and sign of f_type.
  const auto type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL;
  for (unsigned long local : kLocalFileSystems)
    if (type == local) return FileSystemKind::kLocal;
  // Any file system not in the list counts as networked.
  return FileSystemKind::kNetworked;
}

}  // namespace

FileSystemKind FileSystemOf(int fd) {
  struct statfs fs;
  // A file system that cannot be queried is treated as networked.
  if (::fstatfs(fd, &fs) != 0) return FileSystemKind::kNetworked;
  return KindOf(fs);
}

FileSystemKind FileSystemOfPath(const std::string& path) {
  struct statfs fs;
  if (::statfs(path.c_str(), &fs) != 0) return FileSystemKind::kNetworked;
  return KindOf(fs);
}

// Tells whether a write through one descriptor is seen by a fresh read of the file: it bumps a
// counter byte and reads the byte back. Several workstations can probe the same file, so byte 1
// stays locked exclusively around the read-modify-write.
Status ProbeCoherence(const std::string& probe_path, bool* coherent) {
  *coherent = true;
  File writer;
  Status s = writer.Open(probe_path, File::Mode::kReadWrite);
  if (s.IsNotFound()) s = writer.Create(probe_path);
  if (!s.ok()) return s;
  // Byte 0 is the probe; byte 1 locked while one workstation probes.
  s = writer.Lock(1, 1, File::LockKind::kExclusive);
  if (!s.ok()) return s;
  uint8_t old = 0;
  size_t got = 0;
  s = writer.ReadSome(0, &old, 1, &got);
  // An empty file starts the counter at 1; otherwise the counter wraps at 256, so 255 becomes 0.
  const uint8_t value = static_cast<uint8_t>(got == 1 ? old + 1 : 1);
  if (s.ok()) s = writer.WriteAt(0, &value, 1);
  if (s.ok()) {
    // Read back past the client's page cache where the file system allows
    // it (direct I/O, an aligned block), through a descriptor opened afresh.
    uint8_t back = 0;
    // O_DIRECT needs the buffer, length and offset aligned to the block size, hence the aligned
    // 4096-byte block. A file system that refuses direct I/O makes open or pread fail.
    int fd = ::open(probe_path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
    void* block = nullptr;
    ssize_t got_direct = -1;
    if (fd >= 0 && ::posix_memalign(&block, 4096, 4096) == 0) {
      got_direct = ::pread(fd, block, 4096, 0);
      if (got_direct >= 1) back = *static_cast<uint8_t*>(block);
    }
    std::free(block);
    if (fd >= 0) ::close(fd);
    // When the direct read got nothing, an ordinary read through a newly opened File is used
    // instead.
    if (got_direct < 1) {
      File reader;
      s = reader.Open(probe_path, File::Mode::kRead);
      if (s.ok()) s = reader.ReadAt(0, &back, 1);
    }
    // On any error *coherent keeps its initial true.
    if (s.ok()) *coherent = back == value;
  }
  // The lock is released even after a failure. An unlock error is returned only when nothing
  // failed before it.
  const Status unlocked = writer.Unlock(1, 1);
  if (s.ok()) s = unlocked;
  return s;
}

bool FileExists(const std::string& path) {
  struct stat st;
  // Only regular files count; directories and other kinds give false.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Status ReadWholeFile(const std::string& path, std::string* out) {
  File f;
  Status s = f.Open(path, File::Mode::kRead);
  if (!s.ok()) return s;
  uint64_t size = 0;
  s = f.Size(&size);
  if (!s.ok()) return s;
  // The string is sized from fstat and then cut to what was actually read, so a file that shrank
  // after fstat yields only the bytes read.
  out->assign(size, '\0');
  size_t got = 0;
  s = f.ReadSome(0, out->data(), size, &got);
  out->resize(got);
  return s;
}

Status WriteWholeFile(const std::string& path, const std::string& data) {
  // A name of its own for every writer, so that two workstations saving the
  // same file at once never write into one temporary file.
  static std::atomic<unsigned> serial{0};
  // For example, the first write of report.txt by process 4242 uses report.txt.4242-0.tmp~, the
  // form TemporaryOwner parses.
  std::string tmp = path + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(serial.fetch_add(1)) + ".tmp~";
  {
    File f;
    Status s = f.Create(tmp);
    if (!s.ok()) return s;
    s = f.WriteAt(0, data.data(), data.size());
    // Because the sync comes before the rename, the new contents are already on disk once the
    // target name points at the new file.
    if (s.ok()) s = f.Sync();
    if (!s.ok()) {
      // The temporary is closed and removed, so a failed write leaves the target untouched.
      f.Close();
      ::unlink(tmp.c_str());
      return s;
    }
  }
  // rename replaces the target in one step, so readers see either the whole old file or the whole
  // new one. On failure the temporary is removed, and the error names the target path.
  if (const int injected = fault::Check(fault::Op::kRename);
      injected != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = injected != 0 ? injected : errno;
    ::unlink(tmp.c_str());
    return ErrnoStatus("rename", path, err);
  }
  return Status::OK();
}

Status RenameFile(const std::string& from, const std::string& to) {
  if (const int err = fault::Check(fault::Op::kRename)) return ErrnoStatus("rename", from, err);
  if (::rename(from.c_str(), to.c_str()) != 0) return ErrnoStatus("rename", from, errno);
  return Status::OK();
}

Status RemoveFile(const std::string& path) {
  // A file that is already gone counts as removed.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return ErrnoStatus("delete", path, errno);
  return Status::OK();
}

Status CreateNewFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // An existing file is left as it is and counts as success; only a newly created file starts
    // empty.
    if (errno == EEXIST) return Status::OK();
    return ErrnoStatus("create", path, errno);
  }
  ::close(fd);
  return Status::OK();
}

Status CopyFile(const std::string& from, const std::string& to) {
  std::string data;
  Status s = ReadWholeFile(from, &data);
  if (!s.ok()) return s;
  // Writing through WriteWholeFile means the destination is replaced by a single rename.
  return WriteWholeFile(to, data);
}

namespace {

// The process number in a temporary name, 0 when the name is not one.
long TemporaryOwner(const std::string& name) {
  std::string rest;
  // For example, report.txt.4242-0.tmp~ and x.4242.rebuild~ both give 4242. The suffix is dropped,
  // the text after the last dot is cut at any dash, and what remains must be 1 to 9 digits.
  for (const char* suffix : {".tmp~", ".rebuild~"}) {
    const size_t n = std::strlen(suffix);
    if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) rest = name.substr(0, name.size() - n);
  }
  if (rest.empty()) return 0;
  const size_t dot = rest.rfind('.');
  // A name with no dot, or whose last dot comes first, has no owner.
  if (dot == std::string::npos || dot == 0) return 0;
  std::string id = rest.substr(dot + 1);
  const size_t dash = id.find('-');
  if (dash != std::string::npos) id.resize(dash);
  // At most nine digits keeps std::stol within range; anything else, an empty id included, gives
  // 0.
  if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stol(id);
}

}  // namespace

int RemoveStaleTemporaries(const std::string& dir, int min_age_seconds) {
  DIR* d = ::opendir(dir.c_str());
  // A directory that cannot be opened removes nothing.
  if (d == nullptr) return 0;
  int removed = 0;
  const time_t now = ::time(nullptr);
  while (struct dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    const long pid = TemporaryOwner(name);
    if (pid <= 0) continue;
    // kill with signal 0 only probes: success means the process exists, and EPERM means it exists
    // under another user. Only ESRCH shows that the owner is gone.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to ask
    const std::string path = JoinPath(dir, name);
    struct stat st;
    // lstat does not follow a symbolic link that carries a temporary's name, so only regular files
    // are removed.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Files modified less than min_age_seconds ago are kept.
    if (now - st.st_mtime < min_age_seconds) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  // An empty dir gives the bare name, and a trailing slash is not doubled.
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace declarix::os
